// A real Ctrl-drag in a 3D view under Xvfb: cube2 drawn with the default
// camera, the ruler window open with "Anchor ruler" on, a press, a Control
// move and a release over two points of the cube: one ruler joins the scene
// between the picked points, with Potential (= z on cube2) at both ends.
#include <zp3d/windows/tests/tool_window_test_support.h>

#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <framework/views/shaderlibrary.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableWidget>

#include <cstdio>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

struct RulerDragView : ToolWindowFixture {
    void SetUp() override
    {
        ToolWindowFixture::SetUp();
        // One left by an earlier test holds programs of another context's group.
        ASSERT_EQ(Zp5d::ShaderLibrary::instance(), nullptr);
        ASSERT_TRUE(manager.makeContext());
        ASSERT_TRUE(Zp5d::ShaderLibrary::build(&manager));
    }
    void TearDown() override
    {
        Zp5d::ShaderLibrary::destroy();
        ToolWindowFixture::TearDown();
    }
    static void send(View& view, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, at, button, buttons, modifiers);
        if (type == QEvent::MouseButtonPress)
            view.mousePressEvent(&e);
        else if (type == QEvent::MouseMove)
            view.mouseMoveEvent(&e);
        else
            view.mouseReleaseEvent(&e);
    }
};

TEST_F(RulerDragView, ControlDragBetweenTwoPointsOfTheCubeMakesOneRuler)
{
    auto view = std::make_unique<View>(&manager, kWidth, kHeight);
    view->resize(kWidth, kHeight);
    std::unique_ptr<KDBStructure> s = Fixtures::cube2();
    ASSERT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
    view->journal()->startRecording();
    current = view.get();
    view->render();

    RulerUtilWin* w = rulerWindow();
    ASSERT_NE(w, nullptr);
    w->m_pAnchorCheckBox->setChecked(true);

    // Two pixels over the cube, and what the view's own pick finds there.
    const QPoint from(kWidth / 2 - 12, kHeight / 2 + 10);
    const QPoint to(kWidth / 2 + 14, kHeight / 2 - 12);
    Point3d expected[2];
    const QPoint pixels[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
        auto* region = dynamic_cast<CObjectRegion*>(view->pickObject(pixels[i]));
        ASSERT_NE(region, nullptr) << "pixel " << i << " is over the cube";
        ASSERT_NE(view->pickFaceAt(pixels[i], region, false, expected[i]), nullptr);
    }

    send(*view, QEvent::MouseButtonPress, from, Qt::ControlModifier);
    send(*view, QEvent::MouseMove, (from + to) / 2, Qt::ControlModifier);
    EXPECT_EQ(view->mouseState(), MouseRulerDrag);
    send(*view, QEvent::MouseMove, to, Qt::ControlModifier);
    send(*view, QEvent::MouseButtonRelease, to, Qt::ControlModifier);

    auto* container = rulers(*view);
    ASSERT_EQ(container->rulers().size(), 1u);
    auto* ruler = dynamic_cast<CRulerObject*>(container->rulers().front());
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(ruler->isAnchored());
    EXPECT_TRUE(ruler->isSelected());
    for (int k = 0; k < 3; ++k) {
        const double* a = &ruler->start().x;
        const double* b = &ruler->end().x;
        EXPECT_NEAR(a[k], (&expected[0].x)[k], 1e-9);
        EXPECT_NEAR(b[k], (&expected[1].x)[k], 1e-9);
    }
    const RulerQuantity* potential = nullptr;
    for (const RulerQuantity& q : ruler->quantities())
        if (q.name == "Potential")
            potential = &q;
    ASSERT_NE(potential, nullptr);
    EXPECT_NEAR(potential->startValue, expected[0].z, 1e-6);
    EXPECT_NEAR(potential->endValue, expected[1].z, 1e-6);
    EXPECT_EQ(view->journal()->undoLabel(), "Create Ruler");

    // The window lists it and shows it.
    ASSERT_EQ(w->m_pListWidget->count(), 1);
    EXPECT_TRUE(w->m_pListWidget->item(0)->isSelected());
    QTableWidget* t = w->m_pTableWidget;
    ASSERT_EQ(t->rowCount(), int(ruler->quantities().size()) + 3);
    std::printf("%s, length %s\n", qPrintable(ruler->name()), qPrintable(w->m_pLengthLineEdit->text()));
    for (int row = 0; row < t->rowCount(); ++row)
        std::printf("  %-12s %-20s %-20s %s\n", qPrintable(t->item(row, 0)->text()),
                    qPrintable(t->item(row, 1)->text()), qPrintable(t->item(row, 2)->text()),
                    qPrintable(t->item(row, 3)->text()));

    // With "Anchor ruler" off the next drag is a temporary measurement.
    // (Away from the first ruler, which a pick on it would find first.)
    w->m_pAnchorCheckBox->setChecked(false);
    const QPoint again(kWidth / 2 - 20, kHeight / 2 - 15);
    const QPoint there(kWidth / 2 + 10, kHeight / 2 + 15);
    ASSERT_NE(dynamic_cast<CObjectRegion*>(view->pickObject(again)), nullptr);
    send(*view, QEvent::MouseButtonPress, again, Qt::ControlModifier);
    send(*view, QEvent::MouseMove, there, Qt::ControlModifier);
    send(*view, QEvent::MouseButtonRelease, there, Qt::ControlModifier);
    EXPECT_EQ(container->rulers().size(), 1u);
    ASSERT_NE(view->rulerDrag().pendingRuler, nullptr);
    EXPECT_EQ(w->m_pRulerNameLabel->text(), view->rulerDrag().pendingRuler->name());
    EXPECT_EQ(view->journal()->undoLabel(), "Create Ruler");
    ToolWindows::instance()->close(RulerWindow);
    view.reset();
}

// A fine mesh, as small in size as a device (0.1 across in 30 cubes): its
// faces are a pixel or less on the screen, so the face the pick finds under a
// pixel need not hold the point where the ray through the pixel's corner, in
// single precision, meets its plane. Every drag across it makes a ruler whose
// ends lie on their faces, with no internal error, anchored or not.
TEST_F(RulerDragView, EveryDragAcrossAFineMeshMakesARuler)
{
    constexpr int kCubes = 30;
    constexpr double kCell = 0.1 / kCubes;
    auto view = std::make_unique<View>(&manager, kWidth, kHeight);
    view->resize(kWidth, kHeight);
    std::unique_ptr<KDBStructure> s = Fixtures::tetcube(kCubes, true, kCell);
    ASSERT_TRUE(view->scene()->loadStructure("/tmp/run/tetcube.str", s.get(), nullptr));
    view->journal()->startRecording();
    current = view.get();
    view->render();

    RulerUtilWin* w = rulerWindow();
    ASSERT_NE(w, nullptr);
    int drags = 0;
    for (const bool anchored : {true, false}) {
        // The anchored rulers lie where the pending ones are dragged.
        if (!anchored && rulers(*view))
            rulers(*view)->deleteAll();
        view->render();
        w->m_pAnchorCheckBox->setChecked(anchored);
        // A pending ruler is drawn where the next drag would start: one.
        for (int k = 0; k < (anchored ? 6 : 1); ++k) {
            SCOPED_TRACE(testing::Message() << (anchored ? "anchored" : "pending") << " drag " << k);
            const QPoint from(kWidth / 2 - 25 + 3 * k, kHeight / 2 - 20 + 7 * k);
            const QPoint to(kWidth / 2 + 23 - 5 * k, kHeight / 2 + 18 - 4 * k);
            auto* startRegion = dynamic_cast<CObjectRegion*>(view->pickObject(from));
            auto* endRegion = dynamic_cast<CObjectRegion*>(view->pickObject(to));
            ASSERT_TRUE(startRegion && endRegion) << "both ends over the mesh";
            Point3d expected[2];
            ASSERT_NE(view->pickFaceAt(from, startRegion, false, expected[0]), nullptr);
            ASSERT_NE(view->pickFaceAt(to, endRegion, false, expected[1]), nullptr);

            reports.clear();
            const size_t before = rulers(*view) ? rulers(*view)->rulers().size() : 0;
            send(*view, QEvent::MouseButtonPress, from, Qt::ControlModifier);
            send(*view, QEvent::MouseMove, to, Qt::ControlModifier);
            send(*view, QEvent::MouseButtonRelease, to, Qt::ControlModifier);
            ASSERT_TRUE(reports.empty()) << reports.front().text();
            const CObject* ruler = anchored ? (rulers(*view) && rulers(*view)->rulers().size() == before + 1
                                                        ? rulers(*view)->rulers().back()
                                                        : nullptr)
                                                 : view->rulerDrag().pendingRuler;
            ASSERT_NE(ruler, nullptr);
            ++drags;
            // Potential is x on the mesh: its values at the ends are the ends' x.
            const auto* made = dynamic_cast<const CRulerObject*>(ruler);
            ASSERT_NE(made, nullptr);
            for (const RulerQuantity& q : made->quantities())
                if (q.name == "Potential") {
                    EXPECT_NEAR(q.startValue, made->start().x, 1e-9);
                    EXPECT_NEAR(q.endValue, made->end().x, 1e-9);
                }
            // The ends lie on the mesh's box.
            for (const Point3d& end : {made->start(), made->end()})
                for (double c : {end.x, end.y, end.z}) {
                    EXPECT_GE(c, -1e-12);
                    EXPECT_LE(c, 0.1 + 1e-12);
                }
        }
    }
    EXPECT_EQ(drags, 7);
    ToolWindows::instance()->close(RulerWindow);
    view.reset();
}

} // namespace
