// The object tree and the property-set framework. The dangers: a tree whose
// shape, selection or expansion drifts from the scene on a rebuild; a menu
// offering more than Hide and Show; the wrong set for a kind; edits that
// record one step per preview, or record when nothing changed or recording
// is off; "(Various)" indexes off by one; and rows or sets deleted under an
// open editor or a running handler.
#include <zp3d/browser/tests/browser_test_support.h>

#include <zp3d/view/view_actions.h>

#include <framework/propertyeditor/delegate.h>
#include <framework/views/viewrun.h>

#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QPointer>
#include <QTreeWidgetItemIterator>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

using BrowserTree = BrowserFixture;

// "depth name [hidden]" per item, in display order.
std::vector<std::string> treeLines()
{
    std::vector<std::string> lines;
    for (QTreeWidgetItemIterator it(BrowserFixture::tree()); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        lines.push_back(std::to_string(depth) + " " + (*it)->text(0).toStdString() +
                        ((*it)->isHidden() ? " hidden" : ""));
    }
    return lines;
}

QTreeWidgetItem* itemOf(const CObject* object)
{
    for (QTreeWidgetItemIterator it(BrowserFixture::tree()); *it; ++it)
        if (itemObject(*it) == object)
            return *it;
    return nullptr;
}

TEST_F(BrowserTree, ShapeFollowsTheScene)
{
    makeView();
    Scene* scene = view->scene();
    CObjectStruct* structure = scene->structureObject();
    // An isosurface container whose display is off keeps a hidden item.
    structure->createIsosurfaces(0, 1e16, 0, false);
    ASSERT_NE(structure->isosurfaceContainer(), nullptr);
    scene->displayMode()->setIsosurfaceDisplayOn(false);
    browser()->Rebuild();
    std::vector<std::string> lines = treeLines();
    // Isosurface names are the objects' own; only their count and state matter.
    std::vector<std::string> head(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"0 Scene", "1 Structure", "2 Silicon", "3 substrate", "2 Oxide",
                                              "3 oxide"}));
    // A hidden item keeps no text: the refresh pass only hides it.
    EXPECT_EQ(lines[6], "2  hidden");
    EXPECT_EQ(itemObject(itemOf(structure->isosurfaceContainer())), structure->isosurfaceContainer());
    const std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"1 Coordinate System", "2 X Axis", "2 Y Axis", "2 Z Axis", "1 Title"}))
        << "no legend that is not shown, no empty marker or ruler container";
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Markers"), std::string::npos);
    EXPECT_EQ(scene->cutplaneTool(), nullptr);
}

TEST_F(BrowserTree, WithoutStructureOnlyTheSceneItem)
{
    makeView("");
    browser()->Rebuild();
    EXPECT_EQ(treeLines(), (std::vector<std::string>{"0 Scene"}));
    EXPECT_EQ(groups(), QStringList{"Scene"});
}

TEST_F(BrowserTree, SelectionAndExpansionLiveInTheScene)
{
    makeView();
    Scene* scene = view->scene();
    CObjectStruct* structure = scene->structureObject();
    CObjectMaterial* oxide = structure->materials()[1];
    CObjectRegion* region = oxide->regions()[0];

    // Collapsing by hand is kept across a rebuild.
    browser()->Rebuild();
    ASSERT_TRUE(itemOf(structure)->isExpanded());
    itemOf(structure)->setExpanded(false);
    EXPECT_FALSE(structure->isExpanded());
    browser()->Rebuild();
    EXPECT_FALSE(itemOf(structure)->isExpanded());

    // A region selected in the scene opens its ancestors, which remember it.
    region->setSelected(true);
    browser()->Rebuild();
    ASSERT_NE(itemOf(region), nullptr);
    EXPECT_TRUE(itemOf(region)->isSelected());
    EXPECT_TRUE(itemOf(oxide)->isExpanded());
    EXPECT_TRUE(itemOf(structure)->isExpanded());
    EXPECT_TRUE(oxide->isExpanded());
    EXPECT_TRUE(structure->isExpanded());
    EXPECT_EQ(groups(), QStringList{"Scene"}) << "regions have no set yet: the stand-in is the scene's";
    region->setSelected(false);
    browser()->Rebuild();
    EXPECT_TRUE(itemOf(oxide)->isExpanded());

    // Nothing selected: the scene's set, and the scene selected the next time.
    scene->clearSelection();
    browser()->Rebuild();
    EXPECT_TRUE(tree()->selectedItems().isEmpty());
    EXPECT_EQ(browser()->shownObject(), scene);
    EXPECT_TRUE(scene->isSelected());
    browser()->Rebuild();
    ASSERT_EQ(tree()->selectedItems().size(), 1);
    EXPECT_EQ(itemObject(tree()->selectedItems().front()), scene);
}

TEST_F(BrowserTree, SelectingAnItemSelectsOnlyItsObject)
{
    makeView();
    browser()->Rebuild();
    CAxisObject* y = axis(1);
    tree()->clearSelection();
    itemOf(y)->setSelected(true);
    EXPECT_TRUE(y->isSelected());
    EXPECT_FALSE(view->scene()->isSelected());
    EXPECT_EQ(groups(), (QStringList{"Axis", "Label"}));
    browser()->SelectObject(axis(2));
    EXPECT_TRUE(axis(2)->isSelected());
    EXPECT_FALSE(y->isSelected());
    EXPECT_EQ(browser()->shownObject(), axis(2));
}

TEST_F(BrowserTree, ContextMenuOffersHideAndShowOnly)
{
    makeView();
    browser()->Rebuild();
    std::vector<std::vector<QAction*>> shown;
    const Zp5d::MenuRunnerInPlace runner([&](QMenu* menu, const QPoint&) {
        const QList<QAction*> actions = menu->actions();
        shown.emplace_back(actions.begin(), actions.end());
    });
    QAction* hide = mainWindowAction(Action::EditHide);
    QAction* show = mainWindowAction(Action::EditShow);
    EXPECT_TRUE(browser()->contextMenuActions(itemOf(view->scene())).empty());
    for (const CObject* object : {static_cast<const CObject*>(view->scene()->structureObject()),
                                  static_cast<const CObject*>(axis(0)),
                                  static_cast<const CObject*>(view->scene()->title())})
        EXPECT_EQ(browser()->contextMenuActions(itemOf(object)), (std::vector<QAction*>{hide, show}));

    // The popup runs for a region, not for the scene item; the clicked object ends selected.
    tree()->expandAll();
    CObjectRegion* region = regions()[0];
    browser()->OnContextMenu(tree()->visualItemRect(itemOf(view->scene())).center());
    EXPECT_TRUE(shown.empty());
    browser()->OnContextMenu(tree()->visualItemRect(itemOf(region)).center());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(region->isSelected());
}

TEST_F(BrowserTree, CallsOfANonCurrentViewChangeNothing)
{
    makeView();
    browser()->Rebuild();
    const std::vector<std::string> before = treeLines();
    current = nullptr;
    view->scene()->structureObject()->setSelected(true);
    browser()->Rebuild();
    browser()->SelectObject(axis(0));
    browser()->ShowProperties(axis(0));
    EXPECT_EQ(treeLines(), before);
    EXPECT_FALSE(axis(0)->isSelected());
    EXPECT_EQ(browser()->shownObject(), view->scene());
}

// A stand-in object of any type for the dispatch.
class TypedObject : public CObject {
public:
    explicit TypedObject(int type) : mType(type) {}
    int type() const override { return mType; }
    QString name() const override { return QString(); }
    const QPixmap* icon() const override { return nullptr; }
    void setHidden(bool) override {}
    bool isSelected() const override { return false; }
    void setSelected(bool) override {}

private:
    int mType;
};

TEST(PropertyDispatch, EveryTypeHasItsSet)
{
    const char* const expected[kObjectTypeCount] = {
        "CAxisProperties",      "CAxisContainerProperties", "CSceneProperties",
        "CIsosurfaceProperties", "CIsosurfaceContainerProperties", "CLegendProperties",
        "CMarkerProperties",    "CMarkerContainerProperties", "CMaterialProperties",
        "CRayProperties",       "CRayContainerProperties", "CRegionProperties",
        "CRulerProperties",     "CRulerContainerProperties", "CSceneProperties",
        "CStructureProperties", "CTitleProperties",        "CVectorSetProperties"};
    for (int type = 0; type < kObjectTypeCount; ++type) {
        TypedObject object(type);
        EXPECT_STREQ(propertySetClassName(propertySetKind(&object)), expected[type]) << "type " << type;
    }
    TypedObject unknown(42);
    EXPECT_STREQ(propertySetClassName(propertySetKind(&unknown)), "CSceneProperties");
    EXPECT_STREQ(propertySetClassName(propertySetKind(nullptr)), "CSceneProperties");

    // Materials by their own electrode flag, regions by their material's.
    for (bool electrode : {false, true}) {
        CObjectMaterial material(nullptr, nullptr, electrode, nullptr);
        auto* region = new CObjectRegion(&material, nullptr, "r", Qt::red, nullptr);
        EXPECT_STREQ(propertySetClassName(propertySetKind(&material)),
                     electrode ? "CContactProperties" : "CMaterialProperties");
        EXPECT_STREQ(propertySetClassName(propertySetKind(region)),
                     electrode ? "CElectrodeProperties" : "CRegionProperties");
    }
}

// ---------------------------------------------------------------------------
// The framework, through a set made only here: the axis's tick count.

class TickSet : public CProperties {
public:
    TickSet(CSceneObjectBrowser* browser, CAxisObject* axis, Zp5d::Journal::CJournal* journal)
        : CProperties(browser, axis, journal), mAxis(axis)
    {
    }
    void Build(Zp5d::PropertyEditor::CTreeView* editor) override
    {
        CAxisObject* a = mAxis;
        addInt(
            addGroup(root(editor), "Test"), "Ticks", 1, 20, "Test Ticks", [a](const int& v) { a->setNumMinorTicks(v); },
            [a] { return a->numMinorTicks(); });
    }

private:
    CAxisObject* mAxis;
};

using PropertyFramework = BrowserFixture;

TEST_F(PropertyFramework, PreviewsRecordNothingAndACommitRecordsOneLabelledStep)
{
    makeView();
    Zp5d::Journal::CJournal* journal = view->journal();
    // An axis outside any scene, without a journal: edited directly.
    CAxisObject loose(nullptr, Qt::red, 0, "X", nullptr);
    const int before = axis(0)->numMinorTicks();
    struct Case {
        const char* name;
        bool withJournal;
        bool recording;
        int value;
        int steps; // new undo steps
    };
    const Case cases[] = {
        {"three previews, commit", true, true, 7, 1},
        {"same value again", true, true, 7, 0},
        {"no journal", false, true, 9, 0},
        {"journal paused", true, false, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAxisObject* a = c.withJournal ? axis(0) : &loose;
        editor()->resetModel();
        TickSet set(c.withJournal ? browser() : nullptr, a, c.withJournal ? journal : nullptr);
        set.Build(editor());
        const int depth = undoDepth();
        {
            std::unique_ptr<Zp5d::Journal::CRecordingPause> pause;
            if (!c.recording)
                pause = std::make_unique<Zp5d::Journal::CRecordingPause>(journal);
            for (int v : {3, 5, c.value}) {
                preview("Ticks", v);
                EXPECT_EQ(a->numMinorTicks(), v) << "a preview shows at once";
            }
            commit("Ticks", c.value);
        }
        EXPECT_EQ(a->numMinorTicks(), c.value);
        EXPECT_EQ(undoDepth() - depth, c.steps);
        if (c.steps) {
            EXPECT_EQ(journal->undoLabel(), "Test Ticks");
        }
        editor()->resetModel();
    }
    // Undo of the one recorded step returns to the value before the editor
    // opened (the paused edit above changed the value unrecorded first).
    {
        Zp5d::Journal::CRecordingPause pause(journal);
        axis(0)->setNumMinorTicks(7);
    }
    journal->undo();
    EXPECT_EQ(axis(0)->numMinorTicks(), before);
}

TEST_F(PropertyFramework, VariousIndexesRestoreEachObjectAndRebaseAfterACommit)
{
    makeView();
    axis(0)->setHidden(true); // hidden bits 1 0 0
    browser()->ShowProperties(view->scene()->axes());
    EXPECT_EQ(choices("Visible"), (QStringList{"(Various)", "false", "true"}));
    EXPECT_EQ(cell("Visible").data().toString(), "(Various)");
    const auto bits = [this] {
        return std::vector<bool>{axis(0)->isHidden(), axis(1)->isHidden(), axis(2)->isHidden()};
    };
    preview("Visible", 1);
    EXPECT_EQ(bits(), (std::vector<bool>{true, true, true}));
    preview("Visible", 2);
    EXPECT_EQ(bits(), (std::vector<bool>{false, false, false}));
    preview("Visible", 0);
    EXPECT_EQ(bits(), (std::vector<bool>{true, false, false})) << "each axis back to its own value";
    EXPECT_EQ(undoDepth(), 0);

    commit("Visible", 2);
    EXPECT_EQ(bits(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Axes Visible");
    EXPECT_EQ(choices("Visible"), (QStringList{"(Various)", "false", "true"})) << "the row keeps its list";
    // Re-based: index 1 of the plain list ("true"); previews now index the plain list.
    preview("Visible", 0);
    EXPECT_EQ(bits(), (std::vector<bool>{true, true, true})) << "0 is now \"false\"";
    preview("Visible", 1);
    EXPECT_EQ(bits(), (std::vector<bool>{false, false, false}));
    browser()->Rebuild();
    EXPECT_EQ(choices("Visible"), (QStringList{"false", "true"}));
    EXPECT_EQ(cell("Visible").data().toString(), "true");
}

// An open editor and then another object shown: the editor goes, its
// preview is taken back, and nothing writes through the old rows.
TEST_F(PropertyFramework, ShowingAnotherObjectUnderAnOpenEditorIsSafe)
{
    makeView();
    window.show();
    browser()->Rebuild();
    browser()->SelectObject(axis(0));
    ASSERT_EQ(groups(), (QStringList{"Axis", "Label"}));
    const QModelIndex draw = cell("Draw");
    editor()->setCurrentIndex(draw);
    editor()->edit(draw);
    ASSERT_TRUE(editor()->propertyDelegate()->isEditing());
    QPointer<QComboBox> combo = editor()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    EXPECT_EQ(axis(0)->drawMode(), 1) << "previewed";

    browser()->SelectObject(axis(1));
    EXPECT_EQ(axis(0)->drawMode(), 0) << "the abandoned preview is taken back";
    if (combo)
        combo->setCurrentIndex(0);
    if (combo)
        Q_EMIT editor()->propertyDelegate()->commitData(combo);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.isNull());
    EXPECT_FALSE(editor()->propertyDelegate()->isEditing());
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_EQ(browser()->shownObject(), axis(1));

    // The same object with an editor open keeps its set.
    const QModelIndex ticks = cell("No. of Ticks");
    editor()->setCurrentIndex(ticks);
    editor()->edit(ticks);
    ASSERT_TRUE(editor()->propertyDelegate()->isEditing());
    CProperties* set = browser()->properties();
    browser()->Rebuild();
    EXPECT_EQ(browser()->properties(), set);

    // Escape closes the editor without a commit: the preview goes back.
    QPointer<QSpinBox> spin = editor()->findChild<QSpinBox*>();
    ASSERT_TRUE(spin);
    const int before = axis(1)->numMinorTicks();
    spin->setValue(before + 3);
    EXPECT_EQ(axis(1)->numMinorTicks(), before + 3);
    Q_EMIT editor()->propertyDelegate()->closeEditor(spin, QAbstractItemDelegate::RevertModelCache);
    EXPECT_EQ(axis(1)->numMinorTicks(), before);
    EXPECT_EQ(undoDepth(), 0);
    window.hide();
}

// Undo while a value is still open in the editor: the open value becomes its
// own step first, so that the undo takes back that value and leaves the step
// before it alone (it used to undo the earlier step under the open preview).
TEST_F(PropertyFramework, UndoWithAnOpenEditorTakesBackItsValue)
{
    makeView();
    window.show();
    browser()->Rebuild();
    {
        // The step before: the second axis's tick count.
        Zp5d::Journal::CTransactionScope scope(view->journal());
        axis(1)->setNumMinorTicks(axis(1)->numMinorTicks() + 2);
        view->journal()->commitTransaction("Earlier Step");
    }
    const int ticks = axis(1)->numMinorTicks();
    browser()->SelectObject(axis(0));
    const QModelIndex draw = cell("Draw");
    editor()->setCurrentIndex(draw);
    editor()->edit(draw);
    QPointer<QComboBox> combo = editor()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    ASSERT_EQ(axis(0)->drawMode(), 1);
    ASSERT_EQ(undoDepth(), 1);

    view->finishOpenEdit(); // what Edit > Undo does first
    EXPECT_FALSE(editor()->propertyDelegate()->isEditing());
    EXPECT_EQ(undoDepth(), 2);
    EXPECT_EQ(view->journal()->undoLabel(), "Axis Draw Mode");
    view->journal()->undo();
    EXPECT_EQ(axis(0)->drawMode(), 0) << "the open value is taken back";
    EXPECT_EQ(axis(1)->numMinorTicks(), ticks) << "the step before stays";
    EXPECT_EQ(view->journal()->undoLabel(), "Earlier Step");

    view->finishOpenEdit(); // no editor open: nothing happens
    EXPECT_EQ(undoDepth(), 1);
    window.hide();
}

// An axis outside every scene, shown in a browser and keeping its
// expansion, so that a browser following an item that names it shows
// without a freed object.
class OutsideAxis : public CAxisObject {
public:
    OutsideAxis() : CAxisObject(nullptr, Qt::red, 0, "X", nullptr) { makeExpandable(false); }
    bool isShownInBrowser() const override { return true; }
};

// An object deleted without a rebuild leaves a tree item that names it; a
// click on that item and the rows of a set whose object left the scene must
// not reach the freed object. An item naming an object outside the scene
// (alive, so that any touch shows) is dropped the same way first.
TEST_F(PropertyFramework, ObjectsGoneFromTheSceneAreNeverFollowed)
{
    makeView();
    Scene* scene = view->scene();
    browser()->Rebuild();
    OutsideAxis outside;
    auto* foreign = new QTreeWidgetItem(tree()->topLevelItem(0));
    CObject* const outsideObject = &outside;
    foreign->setData(0, kBrowserObjectRole, QVariant(objectPointerTypeId(), &outsideObject));
    tree()->clearSelection();
    foreign->setSelected(true);
    EXPECT_EQ(browser()->shownObject(), scene) << "the scene stands in for the outside object";
    EXPECT_TRUE(browser()->contextMenuActions(foreign).empty());
    browser()->OnItemExpanded(foreign);
    EXPECT_FALSE(outside.isExpanded());
    outside.setExpanded(true);
    browser()->OnItemCollapsed(foreign);
    EXPECT_TRUE(outside.isExpanded());
    browser()->SelectObject(&outside);
    browser()->Refresh();
    EXPECT_TRUE(foreign->icon(0).isNull());
    EXPECT_FALSE(outside.isSelected());
    EXPECT_NE(browser()->shownObject(), &outside);
    delete foreign;

    CObjectStruct* structure = scene->structureObject();
    structure->createIsosurfaces(0, 1e16, 0, false);
    ASSERT_NE(structure->isosurfaceContainer(), nullptr);
    CObjectIsosurface* isosurface = structure->isosurfaceContainer()->isosurfaces().front();
    browser()->Rebuild();
    QTreeWidgetItem* stale = itemOf(isosurface);
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(scene->deleteIsosurface(isosurface));
    tree()->clearSelection();
    stale->setSelected(true);
    EXPECT_EQ(browser()->shownObject(), scene) << "the scene stands in for the gone object";
    EXPECT_TRUE(browser()->contextMenuActions(stale).empty());
    browser()->OnItemCollapsed(stale);

    // Rows of an object outside the scene do nothing.
    CAxisObject loose(nullptr, Qt::red, 0, "X", nullptr);
    editor()->resetModel();
    TickSet set(browser(), &loose, view->journal());
    set.Build(editor());
    const int ticks = loose.numMinorTicks();
    preview("Ticks", ticks + 1);
    commit("Ticks", ticks + 2);
    EXPECT_EQ(loose.numMinorTicks(), ticks);
    editor()->resetModel();
}

// A handler whose action rebuilds the browser (as the scene's Reset does) must
// not delete the running row and set: they go when the handler has returned.
TEST_F(PropertyFramework, RebuildInsideAHandlerDefersTheDeletion)
{
    makeView();
    class RebuildingSet : public CProperties {
    public:
        RebuildingSet(CSceneObjectBrowser* b, CAxisObject* axis) : CProperties(b, axis, b->journal()), mAxis(axis) {}
        void Build(Zp5d::PropertyEditor::CTreeView* editor) override
        {
            CAxisObject* a = mAxis;
            CSceneObjectBrowser* b = browser();
            addInt(
                addGroup(root(editor), "Test"), "Ticks", 1, 20, "Test Ticks",
                [a, b](const int& v) {
                    a->setNumMinorTicks(v);
                    b->SelectObject(b->view()->scene()->axes());
                },
                [a] { return a->numMinorTicks(); });
        }
        CAxisObject* mAxis;
    };
    browser()->Rebuild();
    editor()->resetModel();
    auto* set = new RebuildingSet(browser(), axis(0));
    set->Build(editor());
    QPointer<Zp5d::PropertyEditor::CModel> rows = model();
    preview("Ticks", 6);
    EXPECT_EQ(axis(0)->numMinorTicks(), 6);
    EXPECT_TRUE(rows) << "the old rows live until the event loop";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rows);
    delete set;
}

} // namespace
