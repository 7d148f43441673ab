// The frame of the display dialogs: an apply that reaches views it must
// not, commits more or less than one step per view, cannot be undone, keeps
// a plot its view no longer shows, or an equality that misses a field is
// what fails here.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/dialogs/display/displayframe.h>
#include <zp2d/graphics/plot.h>
#include <framework/resources/resources.h>
#include <zp2d/view/view2d.h>

#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <QDoubleValidator>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

const char kLabel[] = "Test Display";

// GoogleTest builds a new fixture for each test, so views opened and selected in one test are not
// carried into the next.
struct FrameTest : ::testing::Test {
    ViewFixture f;

    View* meshView() { return f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"))); }
    View* xyView() { return f.open(f.ivFile("a.dat")); }
};

// A dialog whose one control is a number written into the special flags.
class WordDialog : public DisplayDialog {
public:
    // The three buttons are created before connectButtonRow() receives them, since it is given
    // their pointers.
    WordDialog(QWidget* parent, CView* view) : DisplayDialog(parent, view)
    {
        ok = new QPushButton(this);
        cancel = new QPushButton(this);
        applyButton = new QPushButton(this);
        connectButtonRow(ok, cancel, applyButton);
    }
    // The counter lets a test tell an apply that ran from one that did not, even where the flag
    // word alone would not show it.
    void apply() override
    {
        ++applies;
        applyToSelectedViews(view(), PlotTypeMesh, kLabel, [this](CView&, Plot& p) { setSpecialFlags(p, word); });
    }
    void fillFrom(Plot& p) override { word = p.flags[1]; }

    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* applyButton;
    int word = 0;
    int applies = 0;
};

// Three views are selected, two of them mesh views, and a fourth mesh view stays unselected. This
// separates the two conditions for a change: being selected and showing a plot of the requested
// type.
TEST_F(FrameTest, ApplyChangesEachSelectedViewOfTheTypeWithOneStepPerView)
{
    View* a = meshView();
    View* xy = xyView();
    View* b = meshView();
    View* unselected = meshView();
    ASSERT_TRUE(a && xy && b && unselected);
    for (View* v : {a, xy, b})
        v->setSelected(true);
    const int before = a->plot()->flags[1];
    const int xyBefore = xy->plot()->flags[1];
    // Flipping a bit guarantees a word unlike the current one, whatever the sample's flags are, so
    // a step must be recorded.
    const int word = before ^ 0x400;
    int seen = 0;
    std::vector<CView*> order;
    // The view passed in is deliberately the unselected one, to show that the selection decides
    // what is changed.
    const int matching = applyToSelectedViews(unselected, PlotTypeMesh, kLabel, [&](CView& target, Plot& p) {
        order.push_back(&target);
        ++seen;
        setSpecialFlags(p, word);
    });
    EXPECT_EQ(matching, 2);
    // The mesh views are visited in the order they were opened, with the xy view between them left
    // out.
    EXPECT_EQ(order, (std::vector<CView*>{a, b}));
    EXPECT_EQ(a->plot()->flags[1], word);
    EXPECT_EQ(b->plot()->flags[1], word);
    // The dialog's own view is not among the selected views: untouched.
    EXPECT_EQ(unselected->plot()->flags[1], before);
    EXPECT_FALSE(unselected->journal()->canUndo());
    EXPECT_EQ(xy->plot()->flags[1], xyBefore);
    EXPECT_FALSE(xy->journal()->canUndo());
    for (View* v : {a, b}) {
        EXPECT_EQ(v->journal()->undoLabel(), QString::fromLatin1(kLabel));
        EXPECT_TRUE(v->needsRerender());
        v->journal()->undo();
        EXPECT_EQ(v->plot()->flags[1], before);
        // One step, and it was the whole apply.
        EXPECT_FALSE(v->journal()->canUndo());
        // Redo has to bring back the same word, which shows that the step holds both the old and
        // the new state.
        v->journal()->redo();
        EXPECT_EQ(v->plot()->flags[1], word);
    }
}

// With ApplyCommitEveryView the xy view is committed and repainted too, yet the callback still
// runs for the mesh plot alone.
TEST_F(FrameTest, CommitEveryViewReachesOtherTypesWithoutChangingThem)
{
    View* mesh = meshView();
    View* xy = xyView();
    ASSERT_TRUE(mesh && xy);
    mesh->setSelected(true);
    xy->setSelected(true);
    xy->setRerender(false);
    // The manager's count is compared as a difference because opening and selecting the views may
    // already have raised it.
    int updatesBefore = f.manager.updates;
    int menuRefreshes = 0;
    viewShell().updateActions = [&] { ++menuRefreshes; };
    int changed = 0;
    applyToSelectedViews(mesh, PlotTypeMesh, kLabel, [&](CView&, Plot&) { ++changed; },
                         ApplyCommitEveryView | ApplyRefreshMenus);
    // The shell is shared, and its callback refers to a local of this test, so it is reset before
    // that local goes out of scope.
    viewShell() = ViewShell();
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(xy->needsRerender());
    // Two refreshes for two selected views: one per committed view, not one per apply and not one
    // per changed plot.
    EXPECT_EQ(menuRefreshes, 2);
    EXPECT_EQ(f.manager.updates, updatesBefore + 2);
    // Nothing differed, so no step was recorded anywhere.
    EXPECT_FALSE(mesh->journal()->canUndo());
    EXPECT_FALSE(xy->journal()->canUndo());
}

TEST_F(FrameTest, AJournalThatDoesNotRecordGetsTheChangeButNoStep)
{
    View* mesh = meshView();
    ASSERT_TRUE(mesh);
    const int word = mesh->plot()->flags[1] ^ 0x2;
    {
        // The pause lasts for this block, so it covers the whole apply and has ended before the
        // journal is checked.
        Zp5d::Journal::CRecordingPause pause(mesh->journal());
        applyToSelectedViews(mesh, PlotTypeMesh, kLabel, [&](CView&, Plot& p) { setSpecialFlags(p, word); });
    }
    EXPECT_EQ(mesh->plot()->flags[1], word);
    EXPECT_FALSE(mesh->journal()->canUndo());
}

// The return value and the journal must agree: false leaves nothing to commit, true leaves one
// change that the commit turns into a step.
TEST_F(FrameTest, SpecialFlagsRecordOnlyAChange)
{
    View* mesh = meshView();
    ASSERT_TRUE(mesh);
    Plot& p = *mesh->plot();
    EXPECT_FALSE(setSpecialFlags(p, p.flags[1]));
    mesh->journal()->commitTransaction(QStringLiteral("none"));
    EXPECT_FALSE(mesh->journal()->canUndo());
    // This needs bit 0x8000 to be clear in the sample's flags; setting a bit that is already set
    // would be no change.
    EXPECT_TRUE(setSpecialFlags(p, p.flags[1] | 0x8000));
    mesh->journal()->commitTransaction(QStringLiteral("one"));
    EXPECT_TRUE(mesh->journal()->canUndo());
}

// A kept plot is handed out just while the view passed in still shows it. Nothing kept, a null
// view, a plot of no view and a deleted plot all give null.
TEST_F(FrameTest, KeptPlotIsGoneOnceTheViewShowsAnother)
{
    View* mesh = meshView();
    ASSERT_TRUE(mesh);
    KeptPlot kept;
    EXPECT_EQ(kept.in(mesh), nullptr);
    kept.keep(mesh->plot());
    EXPECT_EQ(kept.in(mesh), mesh->plot());
    EXPECT_EQ(kept.in(nullptr), nullptr);
    // A plot that still exists but is no longer the view's.
    auto* other = new Plot();
    other->setType(PlotTypeMesh);
    KeptPlot keptOther;
    keptOther.keep(other);
    EXPECT_EQ(keptOther.in(mesh), nullptr);
    // A plot that was deleted is never handed out.
    delete other;
    EXPECT_EQ(keptOther.in(mesh), nullptr);
}

// Runs one dialog through Apply, Cancel and OK in turn. The apply counter goes 1, 1, 2, and the
// dialog's word is changed directly in place of a user's edit.
TEST_F(FrameTest, OkAppliesAndHidesCancelOnlyHidesApplyStaysOpen)
{
    View* mesh = meshView();
    ASSERT_TRUE(mesh);
    mesh->setSelected(true);
    WordDialog dialog(nullptr, mesh);
    // Filling with null leaves the dialog without a plot; fillFrom() takes a reference and has
    // nothing to read here.
    dialog.fill(nullptr);
    EXPECT_EQ(dialog.plot(), nullptr);
    // Setting the plot through the base class must reach fillFrom(), which the word copied from
    // the plot proves below.
    static_cast<ViewDialog&>(dialog).setPlot(mesh->plot());
    EXPECT_EQ(dialog.plot(), mesh->plot());
    EXPECT_EQ(dialog.word, mesh->plot()->flags[1]);
    EXPECT_TRUE(dialog.ok->isDefault());

    dialog.show();
    dialog.word ^= 0x1;
    dialog.applyButton->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(mesh->plot()->flags[1], dialog.word);

    dialog.word ^= 0x2;
    dialog.cancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.applies, 1);
    // The dialog still holds the flipped 0x2 bit while the plot does not, so the cancelled edit
    // stayed in the dialog.
    EXPECT_NE(mesh->plot()->flags[1], dialog.word);

    // Showing the dialog again does not refill it here, so OK now writes the edit that Cancel had
    // left pending.
    dialog.show();
    dialog.ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.applies, 2);
    EXPECT_EQ(mesh->plot()->flags[1], dialog.word);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FrameTest, ListRowsIconsAndToggles)
{
    QListWidgetItem item(QStringLiteral("Doping (cm-3)"));
    EXPECT_EQ(listItemText(&item), QStringLiteral("Doping (cm-3)"));
    // A row may hold a number instead of a string; its text is then the number written out, "42"
    // here.
    item.setData(Qt::DisplayRole, 42);
    EXPECT_EQ(listItemText(&item), QStringLiteral("42"));
    EXPECT_TRUE(listItemText(nullptr).isEmpty());

    // The icon lookups below depend on the resources, so they are registered first.
    Zp5d::registerResources();
    EXPECT_FALSE(displayIcon(QStringLiteral("m2dmesh")).isNull());
    EXPECT_TRUE(displayIcon(QStringLiteral("no_such_picture")).isNull());
    QPushButton button(QStringLiteral("text"));
    // Starts from a button with text and not checkable, so each expectation below shows a change
    // made by the call.
    setupIconToggle(&button, displayIcon(QStringLiteral("m2dmesh")));
    EXPECT_TRUE(button.isCheckable());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.iconSize(), QSize(32, 32));
}

// Each text is both validated and read, so the test catches a validator and a reader that follow
// different number formats.
TEST_F(FrameTest, NumberEditsCheckAndReadInOneLocale)
{
    // A desktop whose own numbers use a decimal comma.
    const QLocale previous;
    // German uses the period to group digits, so code that followed the default locale would not
    // read "0.25" as a quarter. The default is changed before the validator is made, in case it is
    // picked up at creation.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QLineEdit edit;
    edit.setValidator(numberValidator(&edit));
    struct Case {
        const char* text;
        QValidator::State state;
        double value;
    };
    // An empty field is Intermediate because typing can still complete it, while "abc" cannot
    // become a number; both read as 0.
    const Case cases[] = {
        {"0.25", QValidator::Acceptable, 0.25},
        {"-1.5e3", QValidator::Acceptable, -1500.0},
        {"", QValidator::Intermediate, 0.0},
        {"abc", QValidator::Invalid, 0.0},
    };
    for (const Case& c : cases) {
        // validate() takes its text by non-const reference and may alter it, so it works on a copy
        // and the edit gets the original.
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(edit.validator()->validate(text, pos), c.state) << c.text;
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(editNumber(&edit), c.value) << c.text;
    }
    // The default locale is process-wide and would otherwise leak into later tests.
    QLocale::setDefault(previous);
    EXPECT_EQ(editNumber(nullptr), 0.0);
}

// Follows three applies of the junction layer: one that just switches the layer on, one where a
// different set of the plot differs, and one with a real edit. An observer collects the kind of
// each recorded change, so the test sees which setter ran and not just the final state.
TEST_F(FrameTest, MeshLayerSetsTheDisplayOnlyWhenTheRecordDiffersAndShowsTheLayer)
{
    View* mesh = meshView();
    View* xy = xyView();
    ASSERT_TRUE(mesh && xy);
    mesh->setSelected(true);
    xy->setSelected(true);
    Plot& p = *mesh->plot();
    // The layer bit is cleared and the display reset by direct assignment, outside the journal, so
    // undo cannot go back past this state.
    p.flags[1] &= ~0x200;
    p.display = PlotDisplaySet();

    // The edited set equals the plot's and everything else is at its
    // defaults: no display step, but the layer is switched on.
    QStringList steps;
    const PlotMementoObserver previous =
        setPlotMementoObserver([&](const char* kind, const QString&, const QString&) { steps << kind; });
    PlotDisplaySet scratch;
    applyMeshLayerToSelection(mesh, scratch, 0x10, 0x200, kLabel);
    // Exactly one entry is expected: a needless display change would add a second one.
    EXPECT_EQ(steps, QStringList({"CPlotSetSpcFlagsMemento"}));
    EXPECT_TRUE(p.flags[1] & 0x200);
    ASSERT_TRUE(mesh->journal()->canUndo());
    mesh->journal()->undo();
    EXPECT_FALSE(p.flags[1] & 0x200);
    EXPECT_FALSE(mesh->journal()->canUndo());

    // Another set of the plot differs from its default: the comparison of
    // the whole record sees it, so setDisplay runs although the junction
    // set itself is unchanged; the plot's other set is not touched.
    p.display.mesh.regions.selector = -102;
    // The layer bit is set beforehand, so the flag word has nothing to change and the display
    // change is the single entry expected.
    p.flags[1] |= 0x200;
    steps.clear();
    applyMeshLayerToSelection(mesh, scratch, 0x10, 0x200, kLabel);
    EXPECT_EQ(steps, QStringList({"CPlotSetDispAttrMemento"}));
    // The observer refers to the local list of steps, so the earlier one is put back before the
    // test ends.
    setPlotMementoObserver(previous);
    ASSERT_TRUE(mesh->journal()->canUndo());
    // The scratch set holds the default selector, yet -102 survives: mask 0x10 lets the junction
    // set through and leaves the region set alone.
    EXPECT_EQ(p.display.mesh.regions.selector, -102);

    // A real edit is applied and undone.
    scratch.mesh.junctions.contourValue = 0.25;
    applyMeshLayerToSelection(mesh, scratch, 0x10, 0x200, kLabel);
    EXPECT_EQ(p.display.mesh.junctions.contourValue, 0.25);
    // This undoes the last apply alone and brings back 0.5, the default factor.
    mesh->journal()->undo();
    EXPECT_EQ(p.display.mesh.junctions.contourValue, 0.5);
    // The xy plot was never changed.
    EXPECT_EQ(xy->plot()->display.mesh.junctions.contourValue, 0.5);
}

// Each entry changes one field the mesh record equality must see.
TEST(MeshDisplayEquality, EveryFieldCounts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Edit = std::function<void(Mesh2dDisplay&)>;
    // Each edit must move its field away from the default, or the inequality check below fails.
    // Some entries lengthen a list without touching its count, such as the contour material list,
    // so the lists themselves have to be compared. The custom order entry needs at least three
    // default colours, with the first and third different.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"region style", [](Mesh2dDisplay& m) { m.regions.style = 1; }},
        {"region colour-by", [](Mesh2dDisplay& m) { m.regions.selector = -102; }},
        {"contour 3 quantity", [](Mesh2dDisplay& m) { m.contours[2].quantity = 4; }},
        {"contour minimum", [](Mesh2dDisplay& m) { m.contours[0].minValue = 1e15; }},
        {"contour auto max", [](Mesh2dDisplay& m) { m.contours[1].autoMax = false; }},
        {"contour steps", [](Mesh2dDisplay& m) { m.contours[0].steps = 12; }},
        {"contour outline", [](Mesh2dDisplay& m) { m.contours[0].outline = true; }},
        {"contour colour set", [](Mesh2dDisplay& m) { m.contours[0].colours = 9; }},
        {"contour material list", [](Mesh2dDisplay& m) { m.contours[0].materials.push_back(3); }},
        {"contour legend title", [](Mesh2dDisplay& m) { m.contours[0].name = QStringLiteral("N"); }},
        {"contour custom order",
         [](Mesh2dDisplay& m) { std::swap(m.contours[0].customColours[0], m.contours[0].customColours[2]); }},
        {"contour custom length", [](Mesh2dDisplay& m) { m.contours[0].customColours.pop_back(); }},
        {"3D elevation", [](Mesh2dDisplay& m) { m.threeD.quantity = 2; }},
        {"3D eye", [](Mesh2dDisplay& m) { m.threeD.transform.view.y = 50; }},
        {"3D factors", [](Mesh2dDisplay& m) { m.threeD.transform.factors.z = 2; }},
        {"3D projection", [](Mesh2dDisplay& m) { m.threeD.transform.perspective = 1; }},
        {"3D flag", [](Mesh2dDisplay& m) { m.threeD.transform.noSort = false; }},
        {"3D log axes", [](Mesh2dDisplay& m) { m.threeD.logFlags = 4; }},
        {"3D surface parts", [](Mesh2dDisplay& m) { m.threeD.boxFlags = 0x1f; }},
        {"vector region list", [](Mesh2dDisplay& m) { m.vectors.regions = {0, 2}; }},
        {"vector material list", [](Mesh2dDisplay& m) { m.vectors.materials = {1}; }},
        {"vector grid", [](Mesh2dDisplay& m) { m.vectors.gridY = 7; }},
        {"light list", [](Mesh2dDisplay& m) { m.light.materials = {5}; }},
        {"light beams", [](Mesh2dDisplay& m) { m.light.beams = 3; }},
        {"junction flags", [](Mesh2dDisplay& m) { m.junctions.show = 3; }},
        {"depletion factor", [](Mesh2dDisplay& m) { m.junctions.contourValue = 0.75; }},
        {"lines mode", [](Mesh2dDisplay& m) { m.lines.mode = 2; }},
        {"lines highlight", [](Mesh2dDisplay& m) { m.lines.highlight = 3; }},
        {"lines colour set", [](Mesh2dDisplay& m) { m.lines.colours = 8; }},
        {"cutlines in use", [](Mesh2dDisplay& m) { m.lines.cutlineCount = 1; }},
        {"cutline points", [](Mesh2dDisplay& m) { m.cutlines[24].to = {1.0, 2.0}; }},
        {"cutline state", [](Mesh2dDisplay& m) { m.cutlines[3].state = 1; }},
        {"NaN limit", [nan](Mesh2dDisplay& m) { m.contours[0].maxValue = nan; }},
    };
    const Mesh2dDisplay base;
    EXPECT_TRUE(base == Mesh2dDisplay());
    for (const auto& [name, edit] : edits) {
        Mesh2dDisplay changed;
        edit(changed);
        // Checked in both directions, so a comparison that looks at the fields of one side alone,
        // such as the length of a list, is caught.
        EXPECT_FALSE(changed == base) << name;
        EXPECT_FALSE(base == changed) << name;
        // A second record gets the same edit independently, which shows that equality rests on
        // values and not on being the same object.
        Mesh2dDisplay same;
        edit(same);
        // A NaN never compares equal, not even to the same record.
        if (std::string(name) != "NaN limit")
            EXPECT_TRUE(changed == same) << name;
        else
            EXPECT_FALSE(changed == same) << name;
    }
}

// Checks the comparison of a contour set and of a 3D transform on their own, without the mesh
// record around them.
TEST(MeshDisplayEquality, ContourSetAndTransformFieldsShareTheRules)
{
    ContourSet a, b;
    a.materials = {1, 2};
    a.materialCount = 2;
    b.materials = {1, 2};
    b.materialCount = 2;
    EXPECT_TRUE(a == b);
    // The same materials in another order make a different set.
    b.materials = {2, 1};
    EXPECT_FALSE(a == b);
    // The count stays at 2 while the list has three entries, so an entry beyond the count still
    // makes a difference.
    b.materials = {1, 2, 3};
    EXPECT_FALSE(a == b);
    // Copying the first set back removes the earlier differences, leaving the colour as the one
    // thing under test.
    b = a;
    b.customColours[1] = QColor(0, 254, 0);
    EXPECT_FALSE(a == b);

    GRF3DTransform t, u;
    EXPECT_TRUE(t == u);
    u.view.x = 99.5;
    EXPECT_FALSE(t == u);
    u = t;
    // The default must be true for this to be a change; the assignment above has already undone
    // the altered eye position.
    u.noSort = false;
    EXPECT_FALSE(t == u);
}

} // namespace
