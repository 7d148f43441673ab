// The View menu: where each action goes (restyling to every selected view,
// dialogs to the current one, pages to the view manager), the exclusive
// groups, the states a refresh takes from the current view, and the quantity
// box that merges the selected views' quantities without ever sending a
// quantity back while it refills itself.
#include <framework/menus/tests/menutest.h>

#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>
#include <framework/menus/viewmenu.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <gtest/gtest.h>

namespace Zp5d {
namespace {

using namespace ActionIds;
using ZpTest::FakeView2D;
using ZpTest::FakeView3D;
using ZpTest::MenuFixture;

class ViewMenuTest : public ::testing::Test, public MenuFixture {
protected:
    // The cast is unchecked and relies on the menu registered for View being a CViewMenu.
    CViewMenu* viewMenu() const { return static_cast<CViewMenu*>(window()->menu(MainMenuKind::View)); }
    QStringList boxItems() const
    {
        QStringList items;
        for (int i = 0; i < viewMenu()->quantityBox()->count(); ++i)
            items << viewMenu()->quantityBox()->itemText(i);
        return items;
    }
    // The index is taken as it is, even outside the list, because some cases below need that.
    // Adding a view makes it current and the sole selected one, so a test with several views has
    // to call select afterwards.
    FakeView2D* withQuantities(const QStringList& names, int index)
    {
        FakeView2D* view = add2D();
        view->quantityNames = names;
        view->quantityIndex = index;
        return view;
    }
};

TEST_F(ViewMenuTest, NumberedActionsAndTheirPlaces)
{
    CMainMenu* menu = window()->menu(MainMenuKind::View);
    // The menu's numbers run from 55 to 81. The ones just outside, 54 and 82, must give null, and
    // the loop below checks that there is no gap between them.
    EXPECT_EQ(menu->action(54), nullptr);
    EXPECT_EQ(menu->action(82), nullptr);
    for (int id = kFirstView; id < kFirstWindow; ++id)
        EXPECT_NE(menu->action(id), nullptr) << id;
    // The quantity chooser stands in no menu; Show From holds the six directions.
    EXPECT_FALSE(viewMenu()->actions().contains(action(ViewQuantity)));
    // The submenu is found by its object name, so that name is part of what the test fixes, along
    // with the title and the order of the directions.
    auto* showFrom = viewMenu()->findChild<QMenu*>("ViewShowFrom");
    ASSERT_NE(showFrom, nullptr);
    EXPECT_EQ(showFrom->title(), "Sho&w From");
    QStringList directions;
    for (QAction* a : showFrom->actions())
        directions << a->objectName();
    EXPECT_EQ(directions, QStringList({"ViewShowFromTop", "ViewShowFromBottom", "ViewShowFromFront",
                                       "ViewShowFromBack", "ViewShowFromLeft", "ViewShowFromRight"}));
    // A submenu's own action carries no name of its own, so the name is taken from the menu behind
    // it. Separators count as "|", which fixes the grouping along with the order.
    QStringList entries;
    for (QAction* a : viewMenu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->objectName() : a->objectName());
    EXPECT_EQ(entries.join(','),
              "ViewZoomFull,ViewZoomIn,ViewZoomOut,|,ViewNormalize,|,ViewAnnotation,ViewLevelNames,|,ViewShowFrom,|,"
              "ViewSolid,ViewMeshed,ViewEdges,ViewSolidAndMeshed,ViewPointCloud,|,ViewMaterials,ViewRegions,"
              "ViewContours,|,ViewIsosurfaces,ViewRays,ViewVectors,|,ViewDisplay,|,ViewNextPage,ViewPrevPage");
}

TEST_F(ViewMenuTest, ExclusiveGroupsAndIndependentToggles)
{
    // The view starts with Solid and Materials checked, one in each exclusive group, and
    // Isosurfaces, which stands in neither.
    FakeView2D* view = add2D();
    view->enabled = {ViewSolid, ViewMeshed, ViewMaterials, ViewContours, ViewRays, ViewIsosurfaces, ViewVectors};
    view->checked = {ViewSolid, ViewMaterials, ViewIsosurfaces};
    window()->updateActions();
    // The action group itself unchecks Solid when Meshed is clicked: the view's checked set still
    // says Solid at this point.
    action(ViewMeshed)->trigger();
    EXPECT_TRUE(action(ViewMeshed)->isChecked());
    EXPECT_FALSE(action(ViewSolid)->isChecked());
    action(ViewContours)->trigger();
    EXPECT_TRUE(action(ViewContours)->isChecked());
    EXPECT_FALSE(action(ViewMaterials)->isChecked());
    // Rays belongs to no group, so switching it on leaves Isosurfaces as it was.
    action(ViewRays)->trigger();
    EXPECT_TRUE(action(ViewRays)->isChecked());
    EXPECT_TRUE(action(ViewIsosurfaces)->isChecked());
    EXPECT_FALSE(action(ViewVectors)->isChecked());

    // The refresh takes the view's answers, even none checked in a group.
    view->checked.clear();
    window()->updateActions();
    for (int id : {ViewSolid, ViewMeshed, ViewEdges, ViewSolidAndMeshed, ViewPointCloud, ViewMaterials})
        EXPECT_FALSE(action(id)->isChecked()) << id;
}

// Where every action goes, with the flag it carries.
TEST_F(ViewMenuTest, RoutingTable)
{
    // Current means the current view alone, with the flag false. SelectedChecked means the
    // selected views with the state after the click, and Selected means the selected views with
    // the flag false whatever the action shows.
    enum Target { Current, SelectedChecked, Selected };
    const std::pair<int, Target> table[] = {
        {ViewAnnotation, Current},       {ViewDisplay, Current},         {ViewLevelNames, Current},
        {ViewNormalize, SelectedChecked}, {ViewMaterials, SelectedChecked}, {ViewRegions, SelectedChecked},
        {ViewContours, SelectedChecked}, {ViewIsosurfaces, SelectedChecked}, {ViewRays, SelectedChecked},
        {ViewVectors, SelectedChecked},  {ViewSolid, Selected},          {ViewMeshed, Selected},
        {ViewEdges, Selected},           {ViewSolidAndMeshed, Selected}, {ViewPointCloud, Selected},
        {ViewShowFromTop, Selected},     {ViewShowFromBottom, Selected}, {ViewShowFromFront, Selected},
        {ViewShowFromBack, Selected},    {ViewShowFromLeft, Selected},   {ViewShowFromRight, Selected},
        {ViewZoomFull, Selected},        {ViewZoomIn, Selected},         {ViewZoomOut, Selected},
    };
    // The third view is added last and would be current, but the select below takes that from it,
    // so it can show whether a command strays outside the selection.
    FakeView3D* first = add3D();
    FakeView3D* second = add3D();
    FakeView3D* unselected = add3D();
    select({second, first}); // second is current; both selected
    for (const auto& [id, target] : table) {
        for (FakeView3D* v : {first, second, unselected})
            v->triggered.clear();
        // Unchecked first, so that the click turns a checkable action on. Rays then has to send
        // {ViewRays, true}, whereas Solid, though checked now as well, has to send {ViewSolid,
        // false}. A plain action such as Zoom In stays unchecked and sends false.
        action(id)->setChecked(false);
        action(id)->trigger();
        const bool flag = action(id)->isChecked();
        const std::vector<std::pair<int, bool>> expected{{id, target == SelectedChecked ? flag : false}};
        EXPECT_EQ(second->triggered, expected) << objectName(id);
        // The first view is selected but not current, so it tells the two kinds of target apart:
        // it must hear nothing of Annotation, Display or Level Names.
        if (target == Current) {
            EXPECT_TRUE(first->triggered.empty()) << objectName(id);
        } else {
            EXPECT_EQ(first->triggered, expected) << objectName(id);
        }
        EXPECT_TRUE(unselected->triggered.empty()) << objectName(id);
    }
    // A checked Solid clicked again stays checked and still sends false.
    action(ViewSolid)->setChecked(true);
    first->triggered.clear();
    // A click on the checked member of an exclusive group cannot uncheck it, but triggered is
    // still sent, so the command reaches the views again.
    action(ViewSolid)->trigger();
    EXPECT_TRUE(action(ViewSolid)->isChecked());
    EXPECT_EQ(first->triggered, (std::vector<std::pair<int, bool>>{{ViewSolid, false}}));
}

TEST_F(ViewMenuTest, RefreshFromTheCurrentView)
{
    // The welcome view enables nothing of this menu.
    window()->updateActions();
    for (int id = kFirstView; id < kFirstWindow; ++id)
        EXPECT_FALSE(action(id)->isEnabled()) << id;
    FakeView3D* view = add3D();
    // The two sets overlap in Normalize alone, so taking one for the other would fail. Edges,
    // Regions and Vectors have to show as checked while they are disabled.
    view->enabled = {ViewZoomIn, ViewShowFromTop, ViewQuantity, ViewDisplay, ViewNormalize};
    view->checked = {ViewNormalize, ViewEdges, ViewRegions, ViewVectors};
    window()->updateActions();
    for (int id = kFirstView; id < kFirstWindow; ++id) {
        // The page actions depend on how many views there are and not on what the view answers;
        // they have a test of their own.
        if (id == ViewNextPage || id == ViewPrevPage)
            continue;
        EXPECT_EQ(action(id)->isEnabled(), view->enabled.count(id) > 0) << objectName(id);
        if (action(id)->isCheckable()) {
            EXPECT_EQ(action(id)->isChecked(), view->checked.count(id) > 0) << objectName(id);
        }
    }
}

TEST_F(ViewMenuTest, PagesStepThroughTheViews)
{
    FakeView2D* a = add2D();
    // One view gives nothing to step to, so both page actions stay disabled.
    window()->updateActions();
    EXPECT_FALSE(action(ViewNextPage)->isEnabled());
    EXPECT_FALSE(action(ViewPrevPage)->isEnabled());
    FakeView2D* b = add2D();
    FakeView2D* c = add2D();
    // The test asks for no refresh after adding the two views, so adding them has to bring the
    // menus up to date by itself.
    EXPECT_TRUE(action(ViewNextPage)->isEnabled());
    EXPECT_EQ(manager()->currentView(0), c);
    // The order is a, b, c with c current. Next wraps round from c to a, Previous wraps back from
    // a to c, and a second Previous goes on to b.
    action(ViewNextPage)->trigger();
    EXPECT_EQ(manager()->currentView(0), a);
    action(ViewPrevPage)->trigger();
    EXPECT_EQ(manager()->currentView(0), c);
    action(ViewPrevPage)->trigger();
    EXPECT_EQ(manager()->currentView(0), b);
    // Stepping to a page also selects it, and it alone.
    std::vector<CView*> selected;
    manager()->selectedViews(selected, 0);
    EXPECT_EQ(selected, std::vector<CView*>{b});
}

// One row of the table: for each view its quantity names and the position of its current one, then
// the sort setting, and last the items and position the box has to show.
struct QuantityCase {
    const char* name;
    std::vector<std::pair<QStringList, int>> views;
    bool sort;
    QStringList items;
    int current;
};

TEST_F(ViewMenuTest, QuantityChoiceOfTheSelection)
{
    const QString mixed = "(Various)";
    // In the first row the views stand at P and D, which differ, so "(Various)" goes on top of the
    // sorted names and is current at 0. In the natural order row Q10 is at position 0 of its list
    // but ends up at 2, after Q2 and Q9.
    const QuantityCase cases[] = {
        {"mixed, sorted", {{{"P", "D"}, 0}, {{"D", "E"}, 0}}, true, {mixed, "D", "E", "P"}, 0},
        {"mixed, file order", {{{"P", "D"}, 0}, {{"D", "E"}, 0}}, false, {mixed, "P", "D", "E"}, 0},
        {"both D", {{{"P", "D"}, 1}, {{"D", "E"}, 0}}, true, {"D", "E", "P"}, 0},
        {"empty then not", {{{}, 0}, {{"D"}, 0}}, true, {mixed, "D"}, 0},
        {"only empty", {{{}, 0}}, true, {}, -1},
        {"case differs", {{{"d", "D"}, 1}}, false, {"d", "D"}, 1},
        {"natural order", {{{"Q10", "Q9", "Q2"}, 0}}, true, {"Q2", "Q9", "Q10"}, 2},
        // A position outside the list names no current quantity.
        {"position outside", {{{"A", "B"}, 5}}, true, {"A", "B"}, -1},
        {"position outside, then named", {{{"A", "B"}, -1}, {{"B"}, 0}}, true, {mixed, "A", "B"}, 0},
    };
    for (const QuantityCase& c : cases) {
        // The views of the case before have to go, so that the selection holds just the ones made
        // for this case.
        ZpTest::deleteLiveViews();
        std::vector<CView*> views;
        for (const auto& [names, index] : c.views)
            views.push_back(withQuantities(names, index));
        select(views);
        // The setting is read during the refresh, so it has to be set before updateActions.
        Settings::CGeneral::instance().sortQuantity().setValue(c.sort);
        window()->updateActions();
        EXPECT_EQ(boxItems(), c.items) << c.name;
        EXPECT_EQ(viewMenu()->quantityBox()->currentIndex(), c.current) << c.name;
        for (CView* v : views)
            EXPECT_TRUE(static_cast<FakeView2D*>(v)->texts.empty()) << c.name; // the refill sends nothing
    }
}

TEST_F(ViewMenuTest, ChoosingAQuantitySendsItOnceToEverySelectedView)
{
    FakeView2D* a = withQuantities({"P", "D"}, 0);
    FakeView2D* b = withQuantities({"D", "E"}, 0);
    FakeView2D* other = withQuantities({"Z"}, 0);
    // The third view was added last; this takes it out of the selection, so that it can show that
    // the text goes no further.
    select({a, b});
    // The 2D view refreshes all menus from inside the box's change signal.
    for (FakeView2D* v : {a, b}) {
        // Choosing E gives -1 for the first view, which has no such name, and 1 for the second.
        // The refresh then refills the box while the choice is still being handed round, and the
        // second view must still get "E", once.
        v->onText = [this, v](const QString& text) {
            v->quantityIndex = int(v->quantityNames.indexOf(text));
            window()->updateActions();
        };
    }
    Settings::CGeneral::instance().sortQuantity().setValue(true);
    window()->updateActions();
    QComboBox* box = viewMenu()->quantityBox();
    ASSERT_EQ(box->itemText(0), "(Various)");

    // The position is looked up by text because it depends on the merged and sorted list, here
    // "(Various)", D, E, P.
    box->setCurrentIndex(box->findText("E"));
    const std::vector<std::pair<int, QString>> sent{{ViewQuantity, "E"}};
    EXPECT_EQ(a->texts, sent);
    EXPECT_EQ(b->texts, sent);
    EXPECT_TRUE(other->texts.empty());

    // The mixed entry is never sent.
    a->texts.clear();
    b->texts.clear();
    window()->updateActions();
    // Both views are sent P although the second does not list it: the text goes out without a look
    // at what a view offers. It is the one text counted below.
    box->setCurrentIndex(box->findText("P"));
    box->setCurrentIndex(box->findText("(Various)"));
    EXPECT_EQ(a->texts.size(), 1u);
    EXPECT_EQ(b->texts.size(), 1u);
}

} // namespace
} // namespace Zp5d
