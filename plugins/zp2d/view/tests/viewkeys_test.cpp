// Keys of the 2D view: panning every selected zoomed view, the snap, grid
// and point-information toggles, tags on standard output, the bias text,
// the help dialog and the keys that are not taken.

#include "viewfixture.h"

#include <keyboardshortcutsdlg.h>
#include <ktffile.h>
#include <plot.h>
#include <settings.h>
#include <slots.h>
#include <view2d.h>

#include <journal.h>

#include <QKeyEvent>
#include <QLabel>
#include <actionid.h>
#include <QTextBrowser>

#include <gtest/gtest.h>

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
        EXPECT_DOUBLE_EQ(v->plot()->zoomOffset.x, 0.5 + c.delta);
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

TEST(ViewKeys, TogglesAndUntakenKeys)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    View* mesh = f.open(QStringLiteral(ZP_SAMPLES_DIR "/diode2d.str"));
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
    viewShell().runDialog = [&shown](QDialog* dialog) {
        auto* help = dynamic_cast<KeyboardShortcutsDlg*>(dialog);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->windowTitle(), "Keyboard Shortcuts");
        EXPECT_EQ(help->size(), QSize(750, 298));
        EXPECT_EQ(help->mpText->document()->blockCount(), 15);
        ++shown;
    };
    key(v, Qt::Key_H);
    viewShell().runDialog = nullptr;
    EXPECT_EQ(shown, 1);
}

} // namespace
