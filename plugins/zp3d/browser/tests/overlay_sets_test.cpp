// The legend, title, marker and ruler sets. The dangers: an offset row that
// clamps a negative offset when its editor merely opens and closes; the
// title's shown text reduced to "user title or empty", so that undo brings
// back nothing; previews left as steps; the ruler's three "Visible" rows
// wired to one flag; a ruler outside the scene's rulers recording steps; and
// the misspelt row label "corrected".
#include <zp3d/browser/tests/browser_test_support.h>

#include <framework/propertyeditor/delegate.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/browser/property_sets.h>

#include <QStyleOptionViewItem>

using namespace Zp3d;
using namespace Zp3d::Testing;
using Zp5d::Journal::CRecordingPause;

// Texts in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Each test starts with a fresh view and a tree rebuilt from it. The order in SetUp matters: the
// accessors below go through `view`, so they can be used once makeView() has run. They are
// dynamic_casts, so an overlay of another type comes back as null.
struct OverlaySets : BrowserFixture {
    void SetUp() override
    {
        BrowserFixture::SetUp();
        makeView();
        browser()->Rebuild();
    }
    CLegendCore* legend() const { return dynamic_cast<CLegendCore*>(view->scene()->contourLegend()); }
    CTitleObject* title() const { return dynamic_cast<CTitleObject*>(view->scene()->title()); }
    CMarkerContainerObject* markers() const { return dynamic_cast<CMarkerContainerObject*>(view->scene()->markers()); }
    CRulerContainerObject* rulers() const { return dynamic_cast<CRulerContainerObject*>(view->scene()->rulers()); }
    // Runs f while the journal's recording is paused. Tests prepare their state this way so that
    // undoDepth() still reads 0 when the rows are first used. The pause ends with this call, so
    // later edits through rows are recorded again.
    template <class F>
    void quietly(F f)
    {
        CRecordingPause pause(view->journal());
        f();
    }
    // The marker is built with the scene's container as parent, and the tests do not delete it.
    // Creation order matters to callers: MarkerContainerVarious finds its first marker at index 0
    // and its third at index 2.
    CMarkerObject* marker(const char* name, bool hidden)
    {
        CMarkerObject* m = nullptr;
        quietly([&] { m = new CMarkerObject(name, markers(), {0, 0, 0}, Qt::yellow, Qt::black, hidden, view->journal()); });
        return m;
    }
    // `hidden` sets the flag of the ruler itself. Ticks and tick labels start shown, and the three
    // colours start as red, green and blue, so a row that reads or writes the wrong part gives a
    // different value.
    CRulerObject* ruler(const char* name, bool hidden)
    {
        CRulerObject* r = nullptr;
        quietly([&] {
            r = new CRulerObject(name, rulers(), {0, 0, 0}, {0, 0, 1}, 0.02, true, 5, Qt::red, hidden, Qt::green, false,
                                 Qt::blue, false, view->journal());
        });
        return r;
    }
    // The value cell of a row inside a top-level group.
    static QModelIndex cellIn(const QString& group, const QString& label)
    {
        // The ruler's set has a "Visible" and a "Color" row in each of its three groups, so the
        // label alone does not identify a row. A group that is not found gives an invalid index,
        // on which setData fails.
        for (int r = 0; r < model()->rowCount(); ++r) {
            const QModelIndex g = model()->index(r, 0);
            if (g.data().toString() == group)
                return cell(label, g);
        }
        return QModelIndex();
    }
    // Opens the row's real editor, fills it from the model and closes it
    // (the delegate's commit), as a click in and out of the cell does.
    static void openAndClose(const QString& label)
    {
        const QModelIndex index = cell(label);
        Zp5d::PropertyEditor::CDelegate* delegate = editor()->propertyDelegate();
        QWidget* w = delegate->createEditor(editor()->viewport(), QStyleOptionViewItem(), index);
        // A fatal assertion leaves just this helper, not the test that called it; the failure is
        // recorded and the caller goes on with its next line.
        ASSERT_NE(w, nullptr);
        delegate->setEditorData(w, index);
        // The delegate writes back whatever the editor holds, edited or not. If the editor had
        // clamped -20 to a minimum of 0 while being filled, this line would store 0 in the object
        // and record a step.
        delegate->setModelData(w, model(), index);
        delegate->destroyEditor(w, index);
    }
};

TEST_F(OverlaySets, LegendRows)
{
    CLegendCore* l = legend();
    ASSERT_NE(l, nullptr);
    // The position list has seven entries, 0 to 6, so 7 is the first value past its end. Both
    // values are set before the set is shown, so the rows are built from them.
    quietly([&] {
        l->setConstraint(2);
        l->setPosition(7);
    });
    browser()->ShowProperties(view->scene()->contourLegend());
    EXPECT_EQ(groups(), (QStringList{"Legend", "Constraints"}));
    EXPECT_EQ(cell("Name").data().toString(), "Contour Legend");
    EXPECT_EQ(cell("Constraint").data().toString(), "Constrained") << "any id but 1";
    EXPECT_EQ(cell("Position").data().toString(), "Off") << "a position past the list";
    EXPECT_EQ(choices("Position"), (QStringList{"Off", "Top Left", "Middle Left", "Bottom Left", "Bottom Right",
                                                "Middle Right", "Top Right"}));

    // Going by way of the title gives the legend a new set whose start value is 3. The undo
    // further down must come back to this value.
    quietly([&] { l->setPosition(3); });
    browser()->ShowProperties(view->scene()->title());
    browser()->ShowProperties(view->scene()->contourLegend());
    // A preview changes the legend at once but leaves the journal alone.
    for (int p : {2, 4, 6}) {
        preview("Position", p);
        EXPECT_EQ(l->position(), p);
    }
    EXPECT_EQ(undoDepth(), 0) << "previews record nothing";
    // The last preview has already put the legend at 6, yet this commit must record a step. The
    // row therefore has to compare with its start value 3 and not with the current one, and undo
    // goes from 6 to 3, skipping 2 and 4.
    commit("Position", 6);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Legend Position");
    view->journal()->undo();
    EXPECT_EQ(l->position(), 3);
    view->journal()->redo();

    // The depth is read again because the redone position step is on the stack; what counts is
    // that it does not grow.
    const int before = undoDepth();
    commit("Horizontal Offset", l->horizontalOffset());
    EXPECT_EQ(undoDepth(), before) << "an unchanged offset";
    // The cast also proves that the row is a spin box item. This is the range for an offset that
    // is not negative; NegativeOffsetSurvivesAnUneditedEditor covers the wider one.
    auto* spin = dynamic_cast<Zp5d::PropertyEditor::CIntSpinBoxItem*>(model()->item(cell("Vertical Offset")));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 2048);

    ASSERT_TRUE(cell("Backgroud Color").isValid()) << "the row keeps its historical spelling";
    EXPECT_FALSE(cell("Background Color").isValid());
    // Row label and undo label are separate texts, and the misspelling belongs to the row label
    // alone.
    commit("Backgroud Color", "#010203");
    EXPECT_EQ(l->backgroundColor(), QColor("#010203"));
    EXPECT_EQ(view->journal()->undoLabel(), "Legend Background Color");

    // Each value has to differ from the current one. A commit without a change adds no step, and
    // undoLabel() would then still give the label of the row before. That is why Constraint, set
    // to 2 above, is committed as 1.
    const struct {
        const char* row;
        QVariant value;
        const char* undo;
    } rows[] = {{"Visible", false, "Legend Visible"},
                {"Foreground Color", "#0a0b0c", "Legend Foreground Color"},
                {"Constraint", 1, "Legend Constraint"},
                {"Horizontal Offset", 33, "Legend Horizontal Offset"},
                {"Vertical Offset", 44, "Legend Vertical Offset"}};
    for (const auto& r : rows) {
        commit(r.row, r.value);
        EXPECT_EQ(view->journal()->undoLabel(), r.undo) << r.row;
    }
    // Checked after the loop, so that a row which overwrites the value of an earlier one is
    // noticed too. The row says "Visible" while the object keeps the opposite flag: committing
    // false makes hidden() true.
    EXPECT_TRUE(l->hidden());
    EXPECT_EQ(l->constraint(), 1);
    EXPECT_EQ(l->horizontalOffset(), 33);
    EXPECT_EQ(l->verticalOffset(), 44);
}

// Offsets may be negative (set files write them); opening and closing the
// editor of such an offset must leave it and the journal alone.
TEST_F(OverlaySets, NegativeOffsetSurvivesAnUneditedEditor)
{
    // The legend's vertical offset is left at its initial 10 as a comparison: an ordinary value
    // must come through the same open and close unchanged.
    CLegendCore* l = legend();
    quietly([&] {
        l->setHorizontalOffset(-20);
        title()->setVerticalOffset(-7);
    });
    // The set has to be shown after the quiet changes, because the range of an offset row depends
    // on the value it is built with.
    browser()->ShowProperties(view->scene()->contourLegend());
    openAndClose("Horizontal Offset");
    EXPECT_EQ(l->horizontalOffset(), -20);
    openAndClose("Vertical Offset");
    EXPECT_EQ(l->verticalOffset(), 10);
    browser()->ShowProperties(view->scene()->title());
    openAndClose("Vertical Offset");
    EXPECT_EQ(title()->verticalOffset(), -7);
    EXPECT_EQ(undoDepth(), 0);
    // A row with the plain range of 0 to 2048 has no place for -3. This one was built around -7,
    // so its range reaches below zero and the commit goes through.
    commit("Vertical Offset", -3);
    EXPECT_EQ(title()->verticalOffset(), -3) << "within the widened range";
}

TEST_F(OverlaySets, TitleTextFallsBackButUndoKeepsTheShownText)
{
    CTitleObject* t = title();
    quietly([&] { t->setDefaultTitleText("Dev"); });
    // A null user title means that none was set, and the default text is shown instead. The rest
    // of the test depends on this difference between null and empty.
    ASSERT_TRUE(t->userTitle().isNull());
    browser()->ShowProperties(t);
    EXPECT_EQ(groups(), (QStringList{"Title", "Constraints"}));
    EXPECT_EQ(cell("Text").data().toString(), "Dev");
    // The old value of this step is the text on display, "Dev", not the null user title. Undo
    // therefore writes "Dev" as a user title; it does not return to the state without one.
    commit("Text", "New");
    EXPECT_EQ(t->displayedTitle(), "New");
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Title Text");
    view->journal()->undo();
    EXPECT_EQ(t->displayedTitle(), "Dev");
    EXPECT_FALSE(t->userTitle().isNull()) << "the shown text became the user title";
    EXPECT_EQ(t->userTitle(), "Dev");

    // The title is shown anew so that its row starts from the text that the undo left.
    browser()->ShowProperties(view->scene()->contourLegend());
    browser()->ShowProperties(t);
    // QString("") is empty but not null. Both checks are needed: isEmpty() is true for a null
    // string as well, while a null user title would bring "Dev" back on display.
    commit("Text", "");
    EXPECT_TRUE(t->displayedTitle().isEmpty()) << "an empty user title is shown, not the structure's";
    EXPECT_FALSE(t->userTitle().isNull());

    commit("Subtitle Text", "sub");
    EXPECT_EQ(t->displayedSubtitle(), "sub");
    EXPECT_EQ(view->journal()->undoLabel(), "Subtitle Text");

    // Neither 5 nor -1 has an entry in its list. The rows must still show a proper choice, "Left"
    // and "Bottom", and not an empty cell.
    quietly([&] {
        t->setHorizontalAlign(5);
        t->setVerticalAlign(-1);
    });
    browser()->ShowProperties(view->scene()->contourLegend());
    browser()->ShowProperties(t);
    EXPECT_EQ(cell("Horizontal Alignment").data().toString(), "Left");
    EXPECT_EQ(cell("Vertical Alignment").data().toString(), "Bottom");
    // The two alignment commits replace the ids 5 and -1 set above, so they are real changes and
    // leave a step each.
    const struct {
        const char* row;
        QVariant value;
        const char* undo;
    } rows[] = {{"Visible", false, "Title Visible"},
                {"Color", "#112233", "Title Color"},
                {"Constraint", 1, "Title Constraint"},
                {"Horizontal Alignment", 2, "Title Horizontal Alignment"},
                {"Horizontal Offset", 12, "Title Horizontal Offset"},
                {"Vertical Alignment", 1, "Title Vertical Alignment"},
                {"Vertical Offset", 13, "Title Vertical Offset"}};
    for (const auto& r : rows) {
        commit(r.row, r.value);
        EXPECT_EQ(view->journal()->undoLabel(), r.undo) << r.row;
    }
    EXPECT_TRUE(t->isHidden());
    EXPECT_EQ(t->horizontalAlign(), 2);
    EXPECT_EQ(t->verticalAlign(), 1);
    EXPECT_EQ(t->constraintId(), 1);
}

TEST_F(OverlaySets, MarkerRows)
{
    CMarkerObject* m = marker("m1", false);
    // Neighbours of m1, one hidden and one shown. The set shown below is for m1 alone, hence the
    // single group "Marker".
    marker("m2", true);
    marker("m3", false);
    // The markers were created after the rebuild in SetUp, so the browser has to be rebuilt to
    // take them in.
    browser()->Rebuild();
    browser()->ShowProperties(m);
    EXPECT_EQ(groups(), (QStringList{"Marker"}));
    for (const char* c : {"#ff0000", "#00ff00", "#0000ff"})
        preview("Color", c);
    EXPECT_EQ(m->color(), QColor("#0000ff"));
    EXPECT_EQ(undoDepth(), 0);
    commit("Color", "#0000ff");
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Marker Color");
    view->journal()->undo();
    EXPECT_EQ(m->color(), QColor(Qt::yellow)) << "one step from the original colour";
    // The redo brings the depth back to 1, the number that the check for the unchanged name
    // compares with.
    view->journal()->redo();

    // The "Text" row edits the name given to the constructor, so "m1" is the value it already has.
    commit("Text", "m1");
    EXPECT_EQ(undoDepth(), 1) << "an unchanged name";
    commit("Text", "");
    EXPECT_EQ(m->name(), "") << "an empty name is accepted";
    EXPECT_EQ(view->journal()->undoLabel(), "Marker Text");
    commit("Text Color", "#445566");
    EXPECT_EQ(view->journal()->undoLabel(), "Marker Text Color");
    commit("Visible", false);
    EXPECT_TRUE(m->isHidden());
    EXPECT_EQ(view->journal()->undoLabel(), "Marker Visible");
}

TEST_F(OverlaySets, MarkerContainerVarious)
{
    // Two shown markers and one hidden one make the flags mixed. That puts "(Various)" at index 0
    // and moves "false" to 1 and "true" to 2.
    marker("a", false);
    CMarkerObject* b = marker("b", true);
    marker("c", false);
    browser()->Rebuild();
    browser()->ShowProperties(markers());
    EXPECT_EQ(groups(), (QStringList{"Markers"}));
    EXPECT_EQ(choices("Visible"), (QStringList{"(Various)", "false", "true"}));
    EXPECT_EQ(cell("Visible").data().toString(), "(Various)");
    preview("Visible", 1);
    for (CObject* x : markers()->markers())
        EXPECT_TRUE(x->isHidden());
    // Back to "(Various)": each marker gets its own recorded flag again. The set must have kept
    // the flags from before the first preview, since with all three markers hidden the mixture can
    // no longer be read from the objects.
    preview("Visible", 0);
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(markers()->markers()[0]->isHidden());
    // Measured against the record, just b changes, from hidden to shown. The step must hold that
    // one change, so that undo hides b and leaves the other two shown.
    commit("Visible", 2);
    for (CObject* x : markers()->markers())
        EXPECT_FALSE(x->isHidden());
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Markers Visible");
    view->journal()->undo();
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(markers()->markers()[0]->isHidden()) << "the step holds the one marker that changed";
    EXPECT_FALSE(markers()->markers()[2]->isHidden());
}

TEST_F(OverlaySets, RulerRowsEachActOnTheirOwnFlag)
{
    CRulerObject* r = ruler("R1", false);
    browser()->Rebuild();
    browser()->ShowProperties(r);
    EXPECT_EQ(groups(), (QStringList{"Ruler", "Ticks", "Tick Labels"}));
    struct Row {
        const char* group;
        const char* undo;
        std::function<bool()> hidden;
    };
    // The rows are listed in the order in which the loop hides them; the check on j relies on it.
    const Row rows[] = {{"Ruler", "Ruler Visible", [r] { return r->isHidden(); }},
                        {"Ticks", "Ruler Ticks Visible", [r] { return r->areTicksHidden(); }},
                        {"Tick Labels", "Ruler Labels Visible", [r] { return r->areLabelsHidden(); }}};
    // The flags add up from pass to pass. After i = 1 the ruler and its ticks are hidden and the
    // labels are still shown, so j <= i gives true, true, false. If the rows shared one flag, the
    // first pass would fail at j = 1.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(model()->setData(cellIn(rows[i].group, "Visible"), false, Qt::EditRole));
        EXPECT_EQ(view->journal()->undoLabel(), rows[i].undo);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(rows[j].hidden(), j <= i) << rows[i].group << " touched " << rows[j].group;
    }
    // The lambdas capture nothing, so they convert to plain function pointers and are given the
    // ruler when called.
    const struct {
        const char* group;
        const char* undo;
        QColor (*read)(const CRulerObject*);
    } colours[] = {{"Ruler", "Ruler Color", [](const CRulerObject* x) { return x->rulerColor(); }},
                   {"Ticks", "Ruler Tick Color", [](const CRulerObject* x) { return x->tickColor(); }},
                   {"Tick Labels", "Ruler Label Color", [](const CRulerObject* x) { return x->labelColor(); }}};
    for (const auto& c : colours) {
        ASSERT_TRUE(model()->setData(cellIn(c.group, "Color"), "#0f0f0f", Qt::EditRole));
        EXPECT_EQ(view->journal()->undoLabel(), c.undo);
        EXPECT_EQ(c.read(r), QColor("#0f0f0f")) << c.group;
    }

    auto* spin = dynamic_cast<Zp5d::PropertyEditor::CIntSpinBoxItem*>(model()->item(cell("No. of Ticks")));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 50);
    commit("No. of Ticks", 0);
    EXPECT_EQ(r->tickCount(), 0);
    EXPECT_EQ(view->journal()->undoLabel(), "Ruler Ticks");
    commit("No. of Ticks", 50);
    EXPECT_EQ(r->tickCount(), 50);
    // setData is called directly because its result is the point here: a value past the maximum is
    // refused with false, and the ruler keeps its 50 ticks.
    EXPECT_FALSE(model()->setData(cell("No. of Ticks"), 51, Qt::EditRole));
    EXPECT_EQ(r->tickCount(), 50);
}

TEST_F(OverlaySets, RulerContainerAndTheViewsOwnRuler)
{
    CRulerObject* a = ruler("A", false);
    CRulerObject* b = ruler("B", true);
    browser()->Rebuild();
    browser()->ShowProperties(rulers());
    EXPECT_EQ(groups(), (QStringList{"Rulers"}));
    EXPECT_EQ(cell("Visible").data().toString(), "(Various)");
    // With mixed flags index 1 is "false". A changes, while B was hidden already.
    commit("Visible", 1);
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Rulers Visible");
    // The choice now holds index 0 of the two-entry list: index 1 is "true".
    preview("Visible", 1);
    EXPECT_FALSE(a->isHidden());
    EXPECT_FALSE(b->isHidden());
    // The earlier commit made "both hidden" the new record. The preview has just shown both
    // rulers, but the commit compares with the record, so hiding them again is no change.
    commit("Visible", 0);
    EXPECT_EQ(undoDepth(), 1) << "all hidden again: nothing changed";

    // Leaving and coming back builds the row from the rulers themselves. Both are hidden, so
    // "(Various)" is not offered and index 0 is "false".
    browser()->ShowProperties(a);
    browser()->ShowProperties(rulers());
    EXPECT_EQ(choices("Visible"), (QStringList{"false", "true"}));
    EXPECT_EQ(cell("Visible").data().toString(), "false");
    commit("Visible", 0);
    EXPECT_EQ(undoDepth(), 1);

    // A ruler the ruler window holds for itself is not among the scene's
    // rulers: its edits record nothing.
    CRulerObject own("own", nullptr, {0, 0, 0}, {1, 0, 0}, 0.02, false, 5, Qt::red, false, Qt::green, false, Qt::blue,
                     false, view->journal());
    // The ruler was given the view's journal, so the missing steps below must come from its not
    // being in the scene's container. It is declared before the set and so outlives it.
    std::unique_ptr<CProperties> set(makePropertySet(propertySetKind(&own), nullptr, &own));
    // The set is built by hand, without the browser, so the rows of the rulers' set must be
    // cleared first; otherwise cell("Visible") could find the container's row.
    editor()->resetModel();
    set->Build(editor());
    commit("No. of Ticks", 7);
    commit("Visible", false);
    EXPECT_EQ(own.tickCount(), 7);
    EXPECT_TRUE(own.isHidden());
    EXPECT_EQ(undoDepth(), 1);
    // The set goes first and then its rows, both while the ruler still exists, so the shared
    // editor keeps no row for a local object.
    set.reset();
    editor()->resetModel();
}

} // namespace
