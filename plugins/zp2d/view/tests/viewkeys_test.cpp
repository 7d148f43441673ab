// Keys of the 2D view: panning every selected zoomed view, the snap, grid
// and point-information toggles, tags on standard output, the bias text,
// the help dialog and the keys that are not taken.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/view/keyboardshortcutsdlg.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/view/viewkeys.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/view2d.h>

#include <framework/journal/journal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <framework/views/actionid.h>
#include <framework/views/viewrun.h>
#include <testsupport/test_paths.h>
#include <QDialog>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

bool key(View* v, int code, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, code, mods);
    e.setAccepted(false);
    v->keyPressEvent(&e);
    return e.isAccepted();
}

TEST(ViewKeys, ArrowsPanEverySelectedZoomedView)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    Zp5d::Settings::CTools::instance().pannerJump().setValue(2);
    struct Case {
        Qt::KeyboardModifiers mods;
        bool reversed;
        double delta;
    };
    const Case cases[] = {{Qt::NoModifier, false, 1.0 / 16}, {Qt::ShiftModifier, false, 1.0 / 64},
                          {Qt::NoModifier, true, -1.0 / 16}};
    for (const Case& c : cases) {
        v->plot()->axisFlipped[0] = c.reversed;
        v->plot()->setZoom(XYPair{0.5, 0.5}, XYPair{4, 4});
        const bool reversedNow = v->plot()->isAxisReversed(0);
        if (reversedNow != c.reversed)
            continue; // this plot type decides reversal otherwise
        EXPECT_TRUE(key(v, Qt::Key_Right, c.mods));
        // The step's share of the view, to the nearest whole pixel of the
        // plot, so that the bands already drawn can move with it.
        const GrfMapping mapping(*v->plot(), 0, 0);
        const double perUnit = mapping.width * mapping.zoomX;
        const double moved = v->plot()->zoomOffset.x - 0.5;
        EXPECT_NEAR(moved * perUnit, std::round(moved * perUnit), 1e-6);
        EXPECT_NEAR(moved, c.delta, 0.5 / perUnit + 1e-12);
        EXPECT_GT(moved * c.delta, 0.0);
        EXPECT_EQ(v->journal()->undoLabel(), "Pan Right");
    }
    v->plot()->axisFlipped[0] = false;

    View* w = f.open(f.ivFile("b.dat"));
    View* still = f.open(f.ivFile("c.dat"));
    ASSERT_TRUE(w && still);
    v->setSelected(true);
    w->setSelected(true);
    still->setSelected(true);
    v->plot()->setZoom(XYPair{0.5, 0.5}, XYPair{4, 4});
    w->plot()->setZoom(XYPair{0.5, 0.5}, XYPair{2, 2});
    const bool stillHadStep = still->journal()->canUndo();
    key(v, Qt::Key_Down);
    EXPECT_EQ(v->journal()->undoLabel(), "Pan Down");
    EXPECT_EQ(w->journal()->undoLabel(), "Pan Down");
    EXPECT_EQ(still->journal()->canUndo(), stillHadStep); // not zoomed: untouched
    EXPECT_DOUBLE_EQ(still->plot()->zoomOffset.y, 0.0);
}

// The paint after arrow keys alone takes the contoured data as the last
// paint digested them; a write in place meanwhile shows a moment later by
// itself, and at once when anything but a move asked for the paint, before
// or after the move.
TEST(ViewKeys, DataWrittenInPlaceWhilePanningShowSoon)
{
    ViewFixture f;
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")), 400, 300);
    ASSERT_NE(view, nullptr);
    Plot* plot = view->plot();
    plot->flags[1] |= MeshShowContours;
    ASSERT_FALSE(plot->display.mesh.contours.empty());
    ContourSet& set = plot->display.mesh.contours[0];
    set.autoMin = set.autoMax = false;
    KTFStructure* s = ktf_slot(plot->levels[0].slot);
    ASSERT_NE(s, nullptr);
    const auto at = std::find(s->quantityIds.begin(), s->quantityIds.end(), set.quantity);
    ASSERT_NE(at, s->quantityIds.end());
    const size_t position = size_t(at - s->quantityIds.begin());
    // Every value mirrored within the set's range: the bands swap ends.
    auto mirror = [&] {
        for (auto& records : s->nodeValues)
            for (KTFNodeValues& r : records)
                if (position < r.values.size())
                    r.values[position] = set.minValue + set.maxValue - r.values[position];
    };
    auto paint = [&] {
        view->render();
        return *view->image();
    };
    auto waitForRefresh = [&](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!view->needsRerender() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return view->needsRerender();
    };
    plot->setZoom(XYPair{0.25, 0.25}, XYPair{2, 2});
    view->refresh();
    const QImage start = paint();

    // Moves alone, nothing written: no repaint is asked for after them.
    key(view, Qt::Key_Right);
    paint();
    key(view, Qt::Key_Left);
    EXPECT_EQ(paint(), start);
    EXPECT_FALSE(waitForRefresh(1000)) << "a check found a change where there is none";

    // Written in place, then moves: the check asks for the paint that shows it.
    mirror();
    key(view, Qt::Key_Right);
    paint();
    key(view, Qt::Key_Left);
    paint();
    ASSERT_TRUE(waitForRefresh(5000)) << "the change was not found";
    const QImage shown = paint();
    view->refresh();
    EXPECT_EQ(paint(), shown) << "what the check painted is not the data";
    EXPECT_NE(shown, start);

    // A refresh for a change after a move: the paint digests the data anew.
    mirror();
    key(view, Qt::Key_Right);
    view->refresh();
    paint();
    key(view, Qt::Key_Left);
    EXPECT_EQ(paint(), start);

    // And before a move: that paint, too, shows the data at once.
    mirror();
    view->refresh();
    key(view, Qt::Key_Right);
    const QImage moved = paint();
    view->refresh();
    EXPECT_EQ(moved, paint()) << "a refresh before the move was taken for a move";
}

// The check of data written in place while panning, by its timing: it
// comes a moment after a single move, it comes while moves go on without a
// pause (a check put off by each move would never come), and once the
// change is shown, moves alone ask for no repaint. (The limits bound a hang;
// the check is due a quarter of a second after the move.)
TEST(ViewKeys, TheDataCheckComesAfterOneMoveAndDuringLongRunsOnly)
{
    ViewFixture f;
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")), 200, 150);
    ASSERT_NE(view, nullptr);
    Plot* plot = view->plot();
    plot->flags[1] |= MeshShowContours;
    ASSERT_FALSE(plot->display.mesh.contours.empty());
    ContourSet& set = plot->display.mesh.contours[0];
    set.autoMin = set.autoMax = false;
    KTFStructure* s = ktf_slot(plot->levels[0].slot);
    ASSERT_NE(s, nullptr);
    const auto at = std::find(s->quantityIds.begin(), s->quantityIds.end(), set.quantity);
    ASSERT_NE(at, s->quantityIds.end());
    const size_t position = size_t(at - s->quantityIds.begin());
    auto mirror = [&] {
        for (auto& records : s->nodeValues)
            for (KTFNodeValues& r : records)
                if (position < r.values.size())
                    r.values[position] = set.minValue + set.maxValue - r.values[position];
    };
    // A repaint asked for by anything but a move: the check's.
    auto checked = [&] { return view->needsRerender() && !view->viewMovedOnly(); };
    auto waitForCheck = [&](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!checked() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return checked();
    };
    int turn = 0;
    auto move = [&] {
        key(view, turn++ % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
        view->render();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    plot->setZoom(XYPair{0.25, 0.25}, XYPair{2, 2});
    view->refresh();
    view->render();

    // One move after a write: the check comes a moment later.
    mirror();
    move();
    EXPECT_TRUE(waitForCheck(2000)) << "no check within two seconds of a move";
    view->render();

    // A write, then moves one after another: the check comes among them.
    mirror();
    bool during = false;
    QElapsedTimer run;
    run.start();
    while (!during && run.elapsed() < 3000) {
        move();
        during = checked();
    }
    EXPECT_TRUE(during) << "no check during " << turn << " moves";
    view->render();

    // Shown: moves alone ask for nothing more.
    QElapsedTimer quiet;
    quiet.start();
    bool again = false;
    while (!again && quiet.elapsed() < 1000) {
        move();
        again = checked();
    }
    EXPECT_FALSE(again || waitForCheck(600)) << "moves alone asked for a repaint once the change was shown";
}

TEST(ViewKeys, TogglesAndUntakenKeys)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_TRUE(v && mesh);
    auto& snap = Zp5d::Settings::C1D2DPlot::instance().snapMode();
    snap.setValue(2);
    key(v, Qt::Key_S);
    EXPECT_EQ(snap.value(), 0);
    key(v, Qt::Key_S);
    EXPECT_EQ(snap.value(), 1);
    EXPECT_EQ(v->statusLabel(View::StatusSnap)->text(), "Snap: Point");
    snap.setValue(0);

    key(v, Qt::Key_I);
    EXPECT_TRUE(v->showNearestPointInfo);
    EXPECT_FALSE(v->showAllPointsInfo);
    key(v, Qt::Key_I, Qt::ShiftModifier);
    EXPECT_TRUE(v->showAllPointsInfo);
    key(mesh, Qt::Key_I);
    EXPECT_FALSE(mesh->showNearestPointInfo);

    // G rides in the open transaction: the next committed step undoes it too.
    const int flags = v->plot()->flags[0];
    EXPECT_TRUE(key(v, Qt::Key_G));
    EXPECT_NE(v->plot()->flags[0], flags);
    key(v, Qt::Key_G);
    EXPECT_EQ(v->plot()->flags[0], flags);
    key(v, Qt::Key_G);
    v->triggerAction(Zp5d::ActionIds::WindowSelectAll, false);
    v->plot()->setZoom(XYPair{0, 0}, XYPair{2, 2});
    v->journal()->commitTransaction(QStringLiteral("Zoomed"));
    v->journal()->undo();
    EXPECT_EQ(v->plot()->flags[0], flags);

    EXPECT_TRUE(key(v, Qt::Key_Return));
    EXPECT_FALSE(key(v, Qt::Key_Enter)); // the keypad's
    EXPECT_FALSE(key(v, Qt::Key_F5));
}

TEST(ViewKeys, BiasTextRules)
{
    Zp2dTest::resetPreferences();
    Zp2dTest::SlotBuilder none;
    EXPECT_TRUE(biasInfoText(none.slot(), 0, 0).isEmpty());
    const int parametrised = ktf_registerquantity(5210, QStringLiteral("Data 10 (p)"));
    Zp2dTest::SlotBuilder slot;
    slot.biasSet({5001, parametrised, 5220, 1}, {{1.0}, {2.0}, {3.0}, {4.0}});
    const QString text = biasInfoText(slot.slot(), 0, 1);
    EXPECT_TRUE(text.startsWith("Bias Info, Level 2:\n\n")) << text.toStdString();
    EXPECT_EQ(text.count('\n'), 2 + 2) << text.toStdString(); // 5220 and 1 only
    // An index outside the list: the header alone.
    EXPECT_EQ(biasInfoText(slot.slot(), 7, 0), "Bias Info, Level 1:\n\n");
    // Many quantities: lines stop once the text reaches 1024 characters.
    std::vector<int> ids;
    std::vector<std::vector<double>> columns;
    for (int i = 0; i < 200; ++i) {
        ids.push_back(1);
        columns.push_back({double(i)});
    }
    Zp2dTest::SlotBuilder many;
    many.biasSet(ids, columns);
    const QString long_ = biasInfoText(many.slot(), 0, 0);
    EXPECT_GE(long_.size(), 1024);
    EXPECT_LT(long_.size(), 1024 + 100);
    Zp2dTest::freeAllSlots();
}

TEST(ViewKeys, HelpListsFifteenLines)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    int shown = 0;
    const auto look = [&shown](QDialog* dialog) {
        auto* help = dynamic_cast<KeyboardShortcutsDlg*>(dialog);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->windowTitle(), "Keyboard Shortcuts");
        EXPECT_EQ(help->size(), QSize(750, 298));
        EXPECT_EQ(help->mpText->document()->blockCount(), 15);
        ++shown;
    };
    {
        const Zp5d::DialogRunnerInPlace runner([&look](QDialog* dialog) {
            look(dialog);
            return dialog->result();
        });
        key(v, Qt::Key_H);
    }
    EXPECT_EQ(shown, 1);
}

// Points the cursor seam at a device point of the view.
struct CursorAt {
    CursorAt(ViewFixture& f, View* v, QPoint device)
    {
        const QPoint global = f.manager.host.mapToGlobal(device + QPoint(v->x(), v->y()));
        previous = setCursorPositionSource([global] { return global; });
    }
    ~CursorAt() { setCursorPositionSource(previous); }
    CursorPosition previous;
};

TEST(ViewKeys, RegionTextOfTheTriangleUnderThePoint)
{
    Zp2dTest::resetPreferences();
    MaterialInfo oxide;
    oxide.name = QStringLiteral("Oxide");
    oxide.resolve(ByName);
    if (oxide.id < 0) {
        MaterialInfo::add(2, QStringLiteral("Oxide"), 1);
        oxide.id = 2;
    }
    Zp2dTest::SlotBuilder slot;
    slot.points({{0, 0}, {1, 0}, {0, 1}, {1, 1}}).region(oxide.id).triangle(0, 1, 2, 0).triangle(1, 3, 2, 5);
    KTFRegion& region = slot.data()->regions[0];
    region.parameterIds = {40, 43, 19, 9999};
    region.parameters.resize(4);
    region.parameters[0].value = 1.5e-7;
    region.parameters[1].text = QStringLiteral("gate");
    region.parameters[2].intValue = 7;
    region.parameters[3].intValue = 12;
    region.parameterCount = 4;
    EXPECT_EQ(regionInfoText(slot.slot(), QPointF(0.2, 0.2)),
              "Region Number: 1\n\nMaterial: Oxide\n"
              "Silicon e- lifetime: 1.5e-07\n"
              "Region name: gate\n"
              "Region color: 7\n"
              "(unknown regparam): 12\n");
    // Outside every triangle, and a triangle whose region index has no record.
    EXPECT_TRUE(regionInfoText(slot.slot(), QPointF(2.0, 2.0)).isEmpty());
    EXPECT_TRUE(regionInfoText(slot.slot(), QPointF(0.9, 0.9)).isEmpty());
    EXPECT_TRUE(regionInfoText(-1, QPointF(0.2, 0.2)).isEmpty());
    Zp2dTest::freeAllSlots();
}

TEST(ViewKeys, RegionBoxAtTheCursorOfAMesh)
{
    ViewFixture f;
    View* mesh = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(mesh, nullptr);
    const Plot& p = *mesh->plot();
    const Plot::Area a = p.plotArea();
    {
        CursorAt at(f, mesh, QPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2));
        f.boxes.lines.clear();
        key(mesh, Qt::Key_R);
        ASSERT_EQ(f.boxes.lines.size(), 1);
        EXPECT_TRUE(f.boxes.lines[0].contains("Zephrane Information")) << f.boxes.lines[0].toStdString();
        EXPECT_TRUE(f.boxes.lines[0].contains("Region Number: ")) << f.boxes.lines[0].toStdString();
    }
    {
        // Far outside the mesh: no box.
        CursorAt at(f, mesh, QPoint(-5000, -5000));
        f.boxes.lines.clear();
        key(mesh, Qt::Key_R);
        EXPECT_TRUE(f.boxes.lines.isEmpty());
    }
}

TEST(ViewKeys, TagsGoToStandardOutputUnlessTheCutlineTakesT)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->overlayFiles({f.ivFile("b.dat")}));
    ASSERT_EQ(v->plot()->levelCount, 2);
    ktf_slot(v->plot()->levels[0].slot)->headerNumber = 41;
    ktf_slot(v->plot()->levels[1].slot)->headerNumber = 7;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(key(v, Qt::Key_T));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tag on level 1 = 41\nTag on level 2 = 7\n");
}

// A cutline stand-in that takes the keys it is told to.
class KeyTool : public QDialog, public ToolBase {
public:
    explicit KeyTool(QWidget* parent) : QDialog(parent) {}
    void mousePress(QMouseEvent*, CView*) override {}
    void mouseMove(QMouseEvent*) override {}
    void mouseRelease(QMouseEvent*) override {}
    void setView(CView*) override {}
    bool toolKey(int key) override
    {
        keys.push_back(key);
        return takeT || key != Qt::Key_T;
    }
    static inline std::vector<int> keys;
    static inline bool takeT = false;
};

TEST(ViewKeys, CutlineKeysGoToTheCutlineTool)
{
    const ToolDialogMaker previous =
        setToolDialogMaker(ToolCutline, [](QWidget* parent) -> QDialog* { return new KeyTool(parent); });
    {
        ViewFixture f;
        View* v = f.open(f.ivFile("a.dat"));
        ASSERT_NE(v, nullptr);
        KeyTool::keys.clear();
        KeyTool::takeT = true;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(key(v, Qt::Key_T));
        EXPECT_TRUE(key(v, Qt::Key_Return));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(KeyTool::keys, (std::vector<int>{Qt::Key_T, Qt::Key_Return}));
        // A cutline that leaves T alone: the tags are written.
        KeyTool::takeT = false;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(key(v, Qt::Key_T));
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Tag on level 1 = ", 0), 0u);
    }
    setToolDialogMaker(ToolCutline, previous);
}

TEST(ViewKeys, FileInfoRunsTheManagersDialogWithTheViewsPages)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    int made = 0;
    QPointer<QDialog> dialog;
    f.manager.fileInfoMaker = [&](const std::vector<QWidget*>& pages, int flag) -> QDialog* {
        ++made;
        EXPECT_EQ(flag, 0);
        for (QWidget* page : pages)
            delete page;
        dialog = new QDialog;
        return dialog;
    };
    int ran = 0;
    {
        const Zp5d::DialogRunnerInPlace runner([&](QDialog* d) {
            EXPECT_EQ(d, dialog.data());
            ++ran;
            return d->result();
        });
        key(v, Qt::Key_J);
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(dialog.isNull()); // deleted after it ran
}

const char* const kPlane = "RSMFILE plane\n"
                           "OUTPUT y 0 1\n"
                           "INPUT A 0 10 5\n"
                           "INPUT B 0 1 0.5\n"
                           "MODEL POLY\n"
                           "LINEAR 20 1\n";

TEST(ViewKeys, SpotHeightsLabelEveryLevelAroundTheCursor)
{
    ViewFixture f;
    const QString file = f.write("plane.rsm", kPlane);
    View* v = f.open(file, 500, 400);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->plot()->type, PlotTypeRsm);
    ASSERT_TRUE(v->overlayFiles({file, file, file, file}));
    Plot& p = *v->plot();
    ASSERT_EQ(p.levelCount, 5);
    RsmDisplay& r = p.display.rsm;
    r.twoD.xName = QStringLiteral("A");
    r.twoD.yName = QStringLiteral("B");
    // One input: V does nothing.
    r.mode = 0;
    const size_t before = p.labels.size();
    key(v, Qt::Key_V);
    EXPECT_EQ(p.labels.size(), before);
    r.mode = 1;
    p.transformData();
    const Plot::Area a = p.plotArea();
    const QPoint c((a.left + a.right) / 2, (a.top + a.bottom) / 2);
    CursorAt at(f, v, c);
    key(v, Qt::Key_V);
    ASSERT_EQ(p.labels.size(), before + 5);
    QPointF w;
    grf_deviceToWorld(c, &w, p, 2, -1, false);
    const double expected = ktfrsm_evalpair(*ktf_slot(p.levels[0].slot)->rsm, "A", w.x(), "B", w.y());
    const QPoint offsets[] = {{-20, -20}, {-20, 20}, {20, 20}, {20, -20}};
    const int anchors[] = {3, 5, 2, 0};
    for (int i = 0; i < 5; ++i) {
        // Each level's model has its own name (repeated loads are renamed).
        const QString name = ktf_slot(p.levels[size_t(i)].slot)->rsm->outputName;
        const QString text = QStringLiteral(" %1 = %2").arg(name, QString::number(expected, 'g', 6));
        const auto found = std::find_if(p.labels.begin(), p.labels.end(),
                                        [&](const ZPLabel& l) { return l.text == text; });
        ASSERT_NE(found, p.labels.end()) << text.toStdString();
        QPointF tp;
        grf_deviceToWorld(c + offsets[i % 4], &tp, p, 2, -1, false);
        EXPECT_EQ(found->align, anchors[i % 4]) << i;
        EXPECT_DOUBLE_EQ(found->fromX, tp.x()) << i;
        EXPECT_DOUBLE_EQ(found->fromY, tp.y()) << i;
        EXPECT_EQ(found->toX, w.x());
        EXPECT_EQ(found->toY, w.y());
        EXPECT_EQ(found->scale, 1);
        EXPECT_EQ(found->rotation, 0);
        EXPECT_FALSE(found->flag);
    }
    // A logarithmic value scale writes log10 of the value, or the log-zero
    // value for a value of 0 or less; a model without the input gives -1.
    r.zLog = 1;
    r.twoD.xName = QStringLiteral("Missing");
    key(v, Qt::Key_V);
    const double logZero = v->application()->logZero;
    int logLabels = 0;
    for (const ZPLabel& label : p.labels)
        logLabels += label.text.startsWith(" Log y") &&
                     label.text.endsWith(QStringLiteral(" = %1").arg(QString::number(logZero, 'g', 6)));
    EXPECT_EQ(logLabels, 5);
}

} // namespace
