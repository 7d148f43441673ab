// A test program of the shared main of the GUI and GL tests in which one test
// shows a box that nobody answers, between tests that show none or answer
// their own: run by the modal guard's test, never an entry of its own (its
// first test is meant to fail).
#include <framework/testsupport/widget_test_start.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Ends a box that no guard closed, so that a start-up without the guard
// shows in seconds rather than at the entry's timeout. No race with the
// guard: it decides as the box is shown, before any timer can fire.
constexpr int kUnguardedBoxMs = 3000;

TEST(Planted, ABoxNobodyAnswers)
{
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            std::puts("the box waited: no guard closed it");
            std::fflush(stdout);
            box->close();
        }
    });
    fallback.start(kUnguardedBoxMs);
    QMessageBox::information(nullptr, QStringLiteral("Planted box"), QStringLiteral("Nobody answers this."));
}

TEST(Planted, ATestAfterItKeepsItsOwnResult) {}

TEST(Planted, ADialogTheTestAnswersIsNoFault)
{
    QDialog dialog;
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    ZpTest::attended([&] { EXPECT_EQ(dialog.exec(), QDialog::Accepted); });
}

} // namespace
