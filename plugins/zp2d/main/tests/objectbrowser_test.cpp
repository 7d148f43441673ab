// The object-browser link of the 2D views and the quantity list box: a
// browser that reacts for a view that is not current, follows a stale tree
// item to a freed plot, or a list that moves its selection on a right click
// loses what the engineer selected.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/main/objectbrowser.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/utils/qtzplistbox.h>
#include <framework/propertyeditor/treeview.h>

#include <QMainWindow>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;

struct ObjectBrowserTest : ::testing::Test {
    QMainWindow window;
    PluginFixture fixture;
    Zp5d::CView* current = nullptr;
    std::function<Zp5d::CView*(CView*)> previous;

    void SetUp() override
    {
        Zp5d::CObjectBrowserDock::create(&window);
        previous = CObjectBrowser::currentViewResolver();
        CObjectBrowser::currentViewResolver() = [this](CView*) { return current; };
    }
    void TearDown() override
    {
        CObjectBrowser::currentViewResolver() = previous;
        Zp5d::CObjectBrowserDock::destroy();
    }
    QTreeWidget* tree() { return Zp5d::CObjectBrowserDock::instance()->objectTree(); }
    QTreeWidgetItem* addItem(CObject* object)
    {
        auto* item = new QTreeWidgetItem(tree());
        item->setData(0, kObjectRole, QVariant::fromValue(object));
        return item;
    }
};

TEST_F(ObjectBrowserTest, OnlyTheCurrentViewsBrowserSelects)
{
    auto* plotA = new Plot;
    auto* plotB = new Plot;
    FakeView* a = fixture.show(plotA);
    FakeView* b = fixture.show(plotB);
    CObjectBrowser browserA(a);
    CObjectBrowser browserB(b);
    QTreeWidgetItem* itemA = addItem(plotA);

    // A 3D view (or none) is current: no 2D browser reacts.
    current = nullptr;
    itemA->setSelected(true);
    EXPECT_EQ(browserA.current(), nullptr);
    EXPECT_FALSE(plotA->isSelected());

    itemA->setSelected(false);
    current = a;
    itemA->setSelected(true);
    EXPECT_EQ(browserA.current(), plotA);
    EXPECT_TRUE(plotA->isSelected());
    EXPECT_EQ(browserB.current(), nullptr);

    // Clearing the selection: current none, and the property tree empty.
    tree()->clearSelection();
    EXPECT_EQ(browserA.current(), nullptr);
    EXPECT_TRUE(plotA->isSelected()); // the browser never deselects
    QAbstractItemModel* model = Zp5d::CObjectBrowserDock::instance()->propertyView()->model();
    EXPECT_EQ(model ? model->rowCount() : 0, 0);
}

TEST_F(ObjectBrowserTest, StaleItemsAndDeletedBrowsersAreIgnored)
{
    auto* plot = new Plot;
    FakeView* view = fixture.show(plot);
    current = view;
    auto browser = std::make_unique<CObjectBrowser>(view);

    // An item whose plot is gone holds a freed pointer: never followed.
    Plot* gone = new Plot;
    QTreeWidgetItem* stale = addItem(gone);
    delete gone;
    stale->setSelected(true);
    EXPECT_EQ(browser->current(), nullptr);

    // A deleted browser is disconnected from the shared tree.
    browser.reset();
    stale->setSelected(false);
    QTreeWidgetItem* item = addItem(plot);
    item->setSelected(true); // ASan: no call into the deleted browser
    EXPECT_FALSE(plot->isSelected());
}

TEST(QtZpListBox, RightPressesLeaveTheSelection)
{
    QtZpListBox list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.resize(200, 200);
    list.show();
    list.setCurrentRow(0);
    const QPoint onB = list.visualItemRect(list.item(1)).center();
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QTest::mousePress(list.viewport(), Qt::RightButton, modifiers, onB);
        QTest::mouseRelease(list.viewport(), Qt::RightButton, modifiers, onB);
        EXPECT_EQ(list.currentRow(), 0);
        EXPECT_FALSE(list.item(1)->isSelected());
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onB);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(list.item(1)->isSelected());
}

} // namespace
