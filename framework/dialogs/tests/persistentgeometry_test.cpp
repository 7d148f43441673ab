// The in-memory geometry of a dialog class: a new dialog opens where the last
// one of its class was destroyed, once the event loop runs; each class keeps
// its own; a dialog destroyed before the loop never receives the restore.
#include <framework/dialogs/persistentgeometry.h>

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace Zp5d {
namespace {

class FirstDlg : public QDialog, public TPersistentGeometry<FirstDlg> {
public:
    FirstDlg() { resize(300, 200); }
};

class SecondDlg : public QDialog, public TPersistentGeometry<SecondDlg> {
public:
    SecondDlg() { resize(250, 150); }
};

TEST(PersistentGeometry, ReopensWhereTheLastOneWasDestroyed)
{
    EXPECT_FALSE(FirstDlg::savedGeometry().isValid());
    const QRect moved(140, 120, 420, 310);
    {
        FirstDlg first;
        QApplication::processEvents();
        EXPECT_EQ(first.size(), QSize(300, 200)); // the first of a run is left alone
        first.show();
        first.setGeometry(moved);
        QApplication::processEvents();
    }
    EXPECT_EQ(FirstDlg::savedGeometry(), moved);
    FirstDlg again;
    EXPECT_EQ(again.size(), QSize(300, 200)); // restored by the loop, not at once
    QApplication::processEvents();
    EXPECT_EQ(again.geometry(), moved);

    // The other class keeps its own.
    {
        SecondDlg other;
        QApplication::processEvents();
        EXPECT_EQ(other.size(), QSize(250, 150));
    }
    EXPECT_NE(SecondDlg::savedGeometry(), moved);
    EXPECT_EQ(FirstDlg::savedGeometry(), moved);
}

TEST(PersistentGeometry, TwoAliveTheLastDestroyedDecidesAndAnEarlyDeathIsQuiet)
{
    auto* a = new FirstDlg;
    auto* b = new FirstDlg;
    QApplication::processEvents();
    EXPECT_EQ(a->geometry(), b->geometry());
    b->setGeometry(QRect(10, 20, 333, 222));
    delete a;
    delete b;
    EXPECT_EQ(FirstDlg::savedGeometry(), QRect(10, 20, 333, 222));

    // Destroyed before the loop runs: the pending restore dies with it.
    delete new FirstDlg;
    QApplication::processEvents();
}

} // namespace
} // namespace Zp5d
