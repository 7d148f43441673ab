// Rulers from a drag (point location on triangles and quadrilaterals, values
// of the face's region, numbering, size, failures, the undo step) and the
// ruler window (table, natural order, selection into the scene, Delete as
// one step, the list kept or rebuilt, the temporary ruler's life).
#include <zp3d/windows/tests/tool_window_test_support.h>

#include <zp3d/windows/ruler_from_drag.h>

#include <zp3d/geometry/gdb_elements.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// The number of a ruler's name "Ruler #n".
int numberOf(const CRulerObject& ruler)
{
    // The prefix "Ruler #" is seven characters long, so "Ruler #12" gives 12. A name with another
    // ending gives 0 from toInt instead of stopping the test.
    const QString name = ruler.name();
    EXPECT_TRUE(name.startsWith("Ruler #")) << name.toStdString();
    return name.mid(7).toInt();
}

// Two faces over nodes of their own, appended to the loaded geometry: a
// triangle of region 0 and a quadrilateral of region 1, sharing node a0.
// Every value set holds the same value for each of the structure's quantities.
struct DragFixture : ToolWindowFixture {
    std::unique_ptr<View> view;
    // Borrowed from the view's structure object, so it is used only while the view lives. Only
    // nodes are added to it: the two faces stay with the fixture, out of its face list, and reach
    // the code under test through the drag.
    GDBStructure* g = nullptr;
    std::unique_ptr<GDBTriangle> triangle;
    std::unique_ptr<GDBQuad> quad;
    int32_t a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0, b3 = 0;

    // The base SetUp must run first, because it installs the overlay objects and the plug-in
    // before a view is loaded. Setting current makes the plug-in's view source answer with this
    // view.
    void SetUp() override
    {
        ToolWindowFixture::SetUp();
        view = loadedView();
        current = view.get();
        g = view->scene()->structureObject()->geometry();
        // The shared node carries two value sets, 3 for region 0 and 100 for region 1. A value
        // read at this one point therefore tells which region was looked up.
        a0 = node({0, 0, 0}, {{0, 3}, {1, 100}});
        a1 = node({1, 0, 0}, {{0, 6}});
        a2 = node({0, 1, 0}, {{0, 9}});
        b1 = node({0, 0, 1}, {{1, 200}});
        b2 = node({0, 1, 1}, {{1, 300}});
        b3 = node({0, 1, 0.5}, {{1, 400}});
        const int32_t t[3] = {a0, a1, a2};
        // The triangle lies in the plane z = 0 and the quadrilateral in x = 0, and each is given
        // the unit vector perpendicular to its plane. In (y, z) the quad's corners are (0, 0), (0,
        // 1), (1, 1) and (1, 0.5), so its 0-2 diagonal is the line y = z.
        triangle = std::make_unique<GDBTriangle>(900, t, Point3d{0, 0, 1}, 0, -1);
        const int32_t q[4] = {a0, b1, b2, b3};
        quad = std::make_unique<GDBQuad>(901, q, Point3d{1, 0, 0}, 1, -1);
    }
    void TearDown() override
    {
        view.reset();
        ToolWindowFixture::TearDown();
    }

    int32_t node(const Point3d& p, const std::vector<std::pair<int32_t, double>>& sets)
    {
        // The size is read before the push, so the index is the place the node is about to take.
        // Faces refer to nodes by this index.
        const auto index = int32_t(g->nodes.size());
        auto* n = new GDBNode(p, index);
        for (const auto& s : sets) {
            auto* set = new GDBValueSet;
            set->region = s.first;
            set->values.assign(g->impurities.size(), s.second);
            n->valueSets.push_back(set);
        }
        g->nodes.push_back(n);
        return index;
    }
    // Fills in the fixture's own view. A test that needs another view overwrites d.view
    // afterwards, and a face may be null to stand for a drag that missed.
    RulerDrag drag(GDBFace* from, const Point3d& start, GDBFace* to, const Point3d& end)
    {
        RulerDrag d;
        d.view = view.get();
        d.startFace = from;
        d.endFace = to;
        d.start = start;
        d.end = end;
        return d;
    }
    // Every quantity holds the same number within a value set, so the first quantity speaks for
    // all of them. front() needs a geometry with at least one quantity.
    static double startOf(const CRulerObject& r) { return r.quantities().front().startValue; }
    static double endOf(const CRulerObject& r) { return r.quantities().front().endValue; }
};

TEST_F(DragFixture, ValuesAtNodesCentroidsAndQuadHalves)
{
    // Node to node: exactly the node values, each of its face's region.
    RulerDrag d = drag(triangle.get(), {1, 0, 0}, quad.get(), {0, 1, 1});
    // A ruler that is not anchored enters no container, so the test has to own it. An anchored one
    // belongs to the scene and must not be put in a unique_ptr.
    std::unique_ptr<CRulerObject> r(CreateRulerFromDrag(d, false));
    ASSERT_NE(r, nullptr);
    // This has to be an ASSERT, since the loop below indexes both lists with the same i.
    ASSERT_EQ(r->quantities().size(), g->impurities.size());
    for (size_t i = 0; i < g->impurities.size(); ++i) {
        EXPECT_EQ(r->quantities()[i].name, g->impurities[i]->name) << "the geometry's stored order";
        EXPECT_EQ(r->quantities()[i].startValue, 6);
        EXPECT_EQ(r->quantities()[i].endValue, 300);
    }

    // A tolerance of 0 demands the exact node value, because a corner should get weight 1 and the
    // others 0. In the first quad half, y = 0.25 is the weight of b2 and z = 0.75 is b1 plus b2,
    // giving 0.25, 0.5, 0.25 and the value 200. In the second half the weights 0.25, 0.25, 0.5 on
    // a0, b2, b3 give 300. The last row lies 1e-9 outside the triangle and must still be accepted.
    const struct {
        GDBFace* face;
        Point3d point;
        double value;
        double tolerance;
        const char* what;
    } cases[] = {
        {triangle.get(), {1.0 / 3, 1.0 / 3, 0}, 6, 1e-12, "triangle centroid of 3, 6, 9"},
        {triangle.get(), {0, 0, 0}, 3, 0, "the shared node takes the triangle's region value"},
        {quad.get(), {0, 0, 0}, 100, 0, "the shared node takes the quad's region value"},
        {quad.get(), {0, 0.25, 0.75}, 0.25 * 100 + 0.5 * 200 + 0.25 * 300, 1e-12, "first half of the quad (0, 1, 2)"},
        {quad.get(), {0, 0.75, 0.5}, 0.25 * 100 + 0.25 * 300 + 0.5 * 400, 1e-12, "second half of the quad (0, 2, 3)"},
        {triangle.get(), {0.3, 0.7, 0}, 0.3 * 6 + 0.7 * 9, 1e-12, "on an edge"},
        {triangle.get(), {0.3 + 1e-9, 0.7, 0}, 0.3 * 6 + 0.7 * 9, 1e-8, "a rounding error beyond an edge"},
    };
    // The end stays at node a2, whose value in region 0 is 9, so only the start varies. No start
    // in the table may equal that point, because a drag without length makes no ruler.
    for (const auto& c : cases) {
        RulerDrag at = drag(c.face, c.point, triangle.get(), {0, 1, 0});
        std::unique_ptr<CRulerObject> ruler(CreateRulerFromDrag(at, false));
        ASSERT_NE(ruler, nullptr) << c.what;
        EXPECT_NEAR(startOf(*ruler), c.value, c.tolerance) << c.what;
        EXPECT_EQ(endOf(*ruler), 9) << c.what;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(DragFixture, LocationRefusesPointsBeyondAnEdge)
{
    // Inside the unit quad's (0, 2, 3) half but beyond the edge 0-2 of the
    // first triangle: unsigned areas would weight nodes 0, 1, 2 here.
    FacePoint at;
    // In the first half the weight of b2 would be y = 0.15, and z = 0.1 would then need -0.05 on
    // b1, so that half has to be refused. The second half fits with 0.85 on a0, 0.05 on b2 and 0.1
    // on b3.
    ASSERT_TRUE(locateOnFace(*g, *quad, {0, 0.15, 0.1}, at));
    EXPECT_EQ(at.nodes[1], b2);
    EXPECT_EQ(at.nodes[2], b3);
    EXPECT_NEAR(at.weights[0] + at.weights[1] + at.weights[2], 1.0, 1e-15);
    // Here x + y = 1.2 leaves a weight of -0.2 for node a0. In the next check x = -0.1 is itself
    // the negative weight, that of a1.
    EXPECT_FALSE(locateOnFace(*g, *triangle, {0.6, 0.6, 0}, at)) << "beyond the hypotenuse";
    EXPECT_FALSE(locateOnFace(*g, *triangle, {-0.1, 0.5, 0}, at));
}

TEST_F(DragFixture, FailuresReportOnlyWhatTheUserShouldSee)
{
    RulerDrag ok = drag(triangle.get(), {0, 0, 0}, quad.get(), {0, 1, 1});
    std::unique_ptr<CRulerObject> first(CreateRulerFromDrag(ok, false));
    ASSERT_NE(first, nullptr);
    // The number is read from a first success and not assumed to be 1, because the count is shared
    // between views and rulers made by earlier tests may have moved it on.
    const int number = numberOf(*first);

    // Ends 1e-13 apart, or a face missing: nothing, no message, no repaint.
    const int updates = manager.updates;
    RulerDrag close = drag(triangle.get(), {0.5, 0.25, 0}, triangle.get(), {0.5 + 1e-13, 0.25, 0});
    EXPECT_EQ(CreateRulerFromDrag(close, true), nullptr);
    // The end point is a real node of the quad, so the missing face is the only reason for this
    // drag to fail.
    RulerDrag noFace = drag(triangle.get(), {0, 0, 0}, nullptr, {0, 1, 1});
    EXPECT_EQ(CreateRulerFromDrag(noFace, true), nullptr);
    EXPECT_EQ(manager.updates, updates);
    EXPECT_TRUE(reports.empty());

    // A point off its face: "Internal Error", a repaint, no number used up.
    RulerDrag off = drag(triangle.get(), {2, 2, 0}, quad.get(), {0, 1, 1});
    // At (2, 2, 0) the weight of a0 would be 1 - 2 - 2 = -3, far outside what rounding could
    // explain. The end is valid, so the message comes from the start alone.
    EXPECT_EQ(CreateRulerFromDrag(off, true), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_STREQ(reports[0].title(), "Internal Error");
    EXPECT_STREQ(reports[0].text(), "Cannot compute the barycentric position of a point on a triangle");
    EXPECT_GT(manager.updates, updates);
    // The failing drags ask for an anchored ruler on purpose: one left half made would show up
    // here in the container or as a step in the journal.
    EXPECT_TRUE(rulers(*view)->rulers().empty());
    EXPECT_FALSE(view->journal()->canUndo());

    // No structure: "Empty View", no number used up.
    View empty(&manager, 100, 100);
    RulerDrag none = drag(triangle.get(), {0, 0, 0}, quad.get(), {0, 1, 1});
    // The faces and points stay good ones, which leaves the view without a structure as the only
    // cause. The second report also shows that each failure adds exactly one.
    none.view = &empty;
    EXPECT_EQ(CreateRulerFromDrag(none, true), nullptr);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_STREQ(reports[1].title(), "Empty View");

    // The count goes on from the last success, in another view as well.
    std::unique_ptr<View> other = loadedView();
    RulerDrag there = drag(other->scene()->structureObject()->geometry()->faces.front(), {0, 0, 0},
                           other->scene()->structureObject()->geometry()->faces.front(), {0, 0, 0});
    // The zero points given above are placeholders. The ends are moved to two corners of the face,
    // as equal ends would yield no ruler at all.
    const GDBFace& f = *there.startFace;
    const GDBStructure& og = *other->scene()->structureObject()->geometry();
    there.start = og.nodes[size_t(f.node(0))]->position;
    there.end = og.nodes[size_t(f.node(1))]->position;
    there.view = other.get();
    std::unique_ptr<CRulerObject> second(CreateRulerFromDrag(there, false));
    ASSERT_NE(second, nullptr);
    // Four drags failed since the first ruler, yet the number has gone up by one only.
    EXPECT_EQ(numberOf(*second), number + 1);
    std::unique_ptr<CRulerObject> third(CreateRulerFromDrag(ok, false));
    // Back in the first view the count continues from the second view's ruler, so it is not kept
    // per view.
    EXPECT_EQ(numberOf(*third), number + 2);
}

TEST_F(DragFixture, SizeFollowsTheStructureBox)
{
    RulerDrag d = drag(triangle.get(), {0, 0, 0}, quad.get(), {0, 1, 1});
    std::unique_ptr<CRulerObject> r(CreateRulerFromDrag(d, false));
    const BoundingBox box = view->scene()->structureBoundingBox();
    // The width is 2 percent of the box's radius, whatever the length of the drag.
    EXPECT_NEAR(r->width(), 0.02 * box.radius(), 1e-15);

    // A cube whose diagonal is 10 gets rulers 0.1 wide.
    std::unique_ptr<View> big = loadedView(Fixtures::tetcube(1, true, 10.0 / std::sqrt(3.0)));
    const GDBStructure& bg = *big->scene()->structureObject()->geometry();
    RulerDrag bd;
    bd.view = big.get();
    bd.startFace = bd.endFace = bg.faces.front();
    bd.start = bg.nodes[size_t(bd.startFace->node(0))]->position;
    bd.end = bg.nodes[size_t(bd.startFace->node(1))]->position;
    std::unique_ptr<CRulerObject> sized(CreateRulerFromDrag(bd, false));
    ASSERT_NE(sized, nullptr);
    // The cube's edge is 10 / sqrt(3), so its diagonal is 10 and the radius of its box is 5. The
    // expected width is then 0.02 * 5 = 0.1.
    EXPECT_NEAR(sized->width(), 0.1, 1e-12);
}

TEST_F(DragFixture, AnchoredIsOneStepATemporaryNone)
{
    Zp5d::Journal::CJournal& journal = *view->journal();
    RulerDrag d = drag(triangle.get(), {0, 0, 0}, quad.get(), {0, 1, 1});
    std::unique_ptr<CRulerObject> temporary(CreateRulerFromDrag(d, false));
    EXPECT_FALSE(temporary->isAnchored());
    EXPECT_FALSE(journal.canUndo()) << "a temporary ruler records nothing";
    EXPECT_TRUE(rulers(*view)->rulers().empty());

    // The same drag is used again with anchoring on, so the container entry and the undo step can
    // come only from that flag.
    CRulerObject* anchored = CreateRulerFromDrag(d, true);
    ASSERT_NE(anchored, nullptr);
    EXPECT_TRUE(anchored->isAnchored());
    ASSERT_EQ(rulers(*view)->rulers().size(), 1u);
    EXPECT_EQ(journal.undoLabel(), "Create Ruler");
    journal.undo();
    EXPECT_TRUE(rulers(*view)->rulers().empty());
    EXPECT_FALSE(journal.canUndo()) << "the ruler and its quantities were one step";
    journal.redo();
    ASSERT_EQ(rulers(*view)->rulers().size(), 1u);
    // The ruler is fetched from the container again, since the undo has taken out the one that
    // `anchored` pointed to.
    auto* back = dynamic_cast<CRulerObject*>(rulers(*view)->rulers().front());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->quantities().size(), g->impurities.size());
    // 300 is b2's value in region 1, so the redo brings back the values as well as the number of
    // quantities.
    EXPECT_EQ(back->quantities().front().endValue, 300);
}

// The window over a view with rulers made by hand.
struct RulerWindowFixture : ToolWindowFixture {
    std::unique_ptr<View> view;

    void SetUp() override
    {
        ToolWindowFixture::SetUp();
        view = loadedView();
        current = view.get();
    }
    void TearDown() override
    {
        // The windows go before the view whose temporary ruler they may show.
        ToolWindows::instance()->close(RulerWindow);
        view.reset();
        ToolWindowFixture::TearDown();
    }
    // Anchored rulers get the scene's container as parent. Temporary ones get none, so whoever
    // receives the pointer must see to their deletion; the tests pass them on to the view's
    // pendingRuler or to the window.
    CRulerObject* ruler(const Point3d& a, const Point3d& b, bool anchored = true)
    {
        return new CRulerObject(anchored ? "anchored" : "temporary", anchored ? rulers(*view) : nullptr, a, b, 0.1,
                                anchored, 5, Qt::red, false, Qt::yellow, false, Qt::black, false, view->journal());
    }
    static QString text(QTableWidget* t, int row, int column)
    {
        // item() returns null for a cell that was never filled. The marker text turns that into a
        // failed comparison instead of a crash.
        QTableWidgetItem* item = t->item(row, column);
        return item ? item->text() : QString("<none>");
    }
};

TEST_F(RulerWindowFixture, TableOfEndsQuantitiesAndLength)
{
    CRulerObject* r = ruler({0, 0, 0}, {3, 4, 0});
    // Q10 is added before Q2 so that stored and natural order differ. Plain string order would
    // also put "Q10" first, so only a natural sort can pass the checks below.
    r->addQuantity({"Q10", 2, 7});
    r->addQuantity({"Q2", 1, 0.5});
    r->setSelected(true);
    RulerUtilWin* w = rulerWindow();
    ASSERT_NE(w, nullptr);
    QTableWidget* t = w->m_pTableWidget;
    // Three rows for the coordinates and one for each of the two quantities. The length is 5
    // because the ends differ by 3 and 4.
    ASSERT_EQ(t->rowCount(), 5);
    EXPECT_EQ(w->m_pLengthLineEdit->text(), "5");
    EXPECT_EQ(w->m_pRulerNameLabel->text(), "anchored");
    const char* rows[3][4] = {{"X", "0", "3", "3"}, {"Y", "0", "4", "4"}, {"Z", "0", "0", "0"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(text(t, row, column), rows[row][column]) << row << "," << column;
    EXPECT_FALSE(t->item(0, 1)->flags() & Qt::ItemIsEditable);

    // Natural order with "Sort Quantity" on, stored order with it off; the
    // delta stays with its quantity.
    EXPECT_EQ(text(t, 3, 0), "Q2");
    EXPECT_EQ(text(t, 4, 0), "Q10");
    // The delta is end minus start: 7 - 2 = 5 for Q10 and 0.5 - 1 = -0.5 for Q2. A sort that moved
    // names without their values would mix them up.
    EXPECT_EQ(text(t, 4, 3), "5");
    EXPECT_EQ(text(t, 3, 3), "-0.5");
    // The preference outlives the window, but the base TearDown resets all settings, so later
    // tests start from the defaults again.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    w->SetView(view.get());
    EXPECT_EQ(text(t, 3, 0), "Q10");
    EXPECT_EQ(text(t, 3, 3), "5");
    EXPECT_EQ(text(t, 4, 0), "Q2");

    // Twelve significant digits.
    CRulerObject* fine = ruler({0.1234567890123456, 0, 0}, {1, 0, 0});
    // The first ruler has to be deselected, because the window shows the properties of the first
    // selected one.
    r->setSelected(false);
    fine->setSelected(true);
    w->SetView(view.get());
    EXPECT_EQ(text(t, 0, 1), "0.123456789012");
}

TEST_F(RulerWindowFixture, SelectionGoesIntoTheSceneAndDeleteIsOneStep)
{
    // The lengths 1, 2 and 3 identify the rulers later on, in the length field and by the x of
    // their ends after the undo.
    CRulerObject* a = ruler({0, 0, 0}, {1, 0, 0});
    CRulerObject* b = ruler({0, 0, 0}, {2, 0, 0});
    CRulerObject* c = ruler({0, 0, 0}, {3, 0, 0});
    auto* marker = new CMarkerObject("m", markers(*view), {0, 0, 0}, Qt::red, Qt::black, false, view->journal());
    marker->setSelected(true);
    // Closes the creations as a step of their own. Without it they could not be told apart from
    // the deletion, and the "setup" label at the end would prove nothing.
    view->journal()->commitTransaction("setup");
    RulerUtilWin* w = rulerWindow();
    QListWidget* list = w->m_pListWidget;
    ASSERT_EQ(list->count(), 3);
    EXPECT_FALSE(w->m_pDeletePushButton->isEnabled());
    // Both sides are brought to the CObjectRuler pointer that the item data holds, so the
    // comparison is between pointers of one type.
    EXPECT_EQ(list->item(0)->data(kRulerItemRole).value<CObjectRuler*>(), static_cast<CObjectRuler*>(a));

    // Selecting two items selects both rulers alone and shows the first.
    list->item(2)->setSelected(true);
    // The third item is selected before the first, so a length of 1 shows that list order decides
    // which ruler is displayed, not the order of the clicks.
    list->item(0)->setSelected(true);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(c->isSelected());
    EXPECT_FALSE(marker->isSelected()) << "every other selection is cleared first";
    EXPECT_EQ(w->m_pLengthLineEdit->text(), "1");
    EXPECT_TRUE(w->m_pDeletePushButton->isEnabled());

    // The same count refreshes the items in place.
    QListWidgetItem* first = list->item(0);
    w->SetView(view.get());
    EXPECT_EQ(list->item(0), first);
    EXPECT_TRUE(list->item(0)->isSelected());

    QTest::mouseClick(w->m_pDeletePushButton, Qt::LeftButton);
    ASSERT_EQ(rulers(*view)->rulers().size(), 1u);
    EXPECT_EQ(rulers(*view)->rulers().front(), static_cast<CObject*>(b));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    EXPECT_FALSE(w->m_pDeletePushButton->isEnabled());
    EXPECT_EQ(view->journal()->undoLabel(), "Delete Ruler");
    view->journal()->undo();
    // The undo goes straight to the journal, so the view's follow-up work is called by hand. The
    // list must then show three rows without a SetView from the test.
    view->afterUndo();
    ASSERT_EQ(rulers(*view)->rulers().size(), 3u) << "one step brings both back";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<CRulerObject*>(rulers(*view)->rulers()[i])->end().x, double(i + 1))
            << "each in its old place";
    // One undo has uncovered the setup step, so deleting two rulers left exactly one step behind.
    EXPECT_EQ(view->journal()->undoLabel(), "setup");
    EXPECT_EQ(list->count(), 3) << "a different count rebuilds the list";
}

TEST_F(RulerWindowFixture, TemporaryRulerLivesUntilReplacedOrRefreshed)
{
    RulerUtilWin* w = rulerWindow();
    CRulerObject* temporary = ruler({0, 0, 0}, {0, 0, 2}, false);
    // Registers the ruler as the view's pending one, so the window has something to replace
    // further down.
    view->rulerDrag().pendingRuler = temporary;
    w->SetCurrentRuler(view.get(), temporary);
    EXPECT_EQ(w->m_pLengthLineEdit->text(), "2");
    EXPECT_EQ(w->m_pListWidget->count(), 0) << "only the properties show it";

    // A newer temporary one replaces (and deletes) it.
    CRulerObject* newer = ruler({0, 0, 0}, {0, 0, 3}, false);
    w->SetCurrentRuler(view.get(), newer);
    // The window itself has moved the pending pointer on to the newer ruler. From here `temporary`
    // points to a deleted object and must not be used.
    EXPECT_EQ(view->rulerDrag().pendingRuler, newer);
    EXPECT_EQ(w->m_pLengthLineEdit->text(), "3");

    // Hiding and showing the window refreshes it: the temporary ruler goes.
    w->hide();
    EXPECT_GT(neighbours.actionUpdates, 0) << "hiding refreshes the main window's actions";
    ToolWindows::instance()->show(RulerWindow);
    EXPECT_EQ(view->rulerDrag().pendingRuler, nullptr);
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    EXPECT_TRUE(w->m_pLengthLineEdit->text().isEmpty());

    // A temporary ruler left at the view's end dies with the view.
    view->rulerDrag().pendingRuler = ruler({0, 0, 0}, {0, 0, 4}, false);
}

TEST_F(RulerWindowFixture, WithoutAViewEverythingIsEmpty)
{
    // The ruler is selected so that the empty table and the disabled button below come from the
    // missing view and not from a missing selection.
    ruler({0, 0, 0}, {1, 0, 0})->setSelected(true);
    RulerUtilWin* w = rulerWindow();
    EXPECT_EQ(w->m_pListWidget->count(), 1);
    // The plug-in's current view is cleared along with the one passed in, so neither offers the
    // window a view to work on.
    current = nullptr;
    w->SetView(nullptr);
    EXPECT_EQ(w->m_pListWidget->count(), 0);
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    EXPECT_FALSE(w->m_pDeletePushButton->isEnabled());
    // The slot is called directly because a disabled button would swallow a click. The ruler is
    // still selected in its scene and must survive.
    w->OnDelete();
    EXPECT_EQ(rulers(*view)->rulers().size(), 1u);
    EXPECT_FALSE(w->m_pAnchorCheckBox->isChecked());
    EXPECT_FALSE(w->m_pSnapCheckBox->isChecked());
    EXPECT_EQ(w->windowTitle(), "Ruler");
    EXPECT_EQ(w->size(), QSize(525, 602));
}

} // namespace
