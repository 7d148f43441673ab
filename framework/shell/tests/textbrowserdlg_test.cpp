// The text browser that shows the command-line help: a long line scrolls
// instead of wrapping, the text cannot be changed, Tab leaves the text for
// the Exit button, and the window resizes around a fixed Exit corner. The
// test plays the person who reads it (the dialog is modal).
#include <framework/shell/textbrowserdlg.h>
#include <framework/testsupport/widget_test_start.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace Zp5d {
namespace {

TEST(TextBrowserDlg, FormAsBuilt)
{
    CTextBrowserDlg dialog;
    EXPECT_EQ(dialog.objectName(), "TextBrowserDlg");
    EXPECT_EQ(dialog.windowTitle(), "Zephrane");
    EXPECT_EQ(dialog.size(), QSize(610, 420));
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.m_pExitButton->text(), "Exit");
    EXPECT_FALSE(dialog.m_pExitButton->isDefault());
    EXPECT_TRUE(dialog.m_pTextEdit->isReadOnly());
    EXPECT_FALSE(dialog.m_pTextEdit->isUndoRedoEnabled());
    EXPECT_EQ(dialog.m_pTextEdit->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_TRUE(dialog.m_pTextEdit->tabChangesFocus());
}

// The line of 300 characters is wider than the dialog, so without wrapping the horizontal scroll
// bar must appear and have a range.
TEST(TextBrowserDlg, LongLinesScrollAndTheTextStaysAsSet)
{
    CTextBrowserDlg dialog;
    const QString line(300, QLatin1Char('x'));
    dialog.m_pTextEdit->setPlainText(line);
    // The dialog is modal, so it is shown as attended; otherwise the modal guard would close it
    // and fail the test.
    ZpTest::attended([&] { dialog.show(); });
    QApplication::processEvents();
    EXPECT_TRUE(dialog.m_pTextEdit->horizontalScrollBar()->isVisible());
    EXPECT_GT(dialog.m_pTextEdit->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(dialog.m_pTextEdit->document()->blockCount(), 1);

    dialog.m_pTextEdit->setFocus();
    // Both typing and deleting are tried, as either would change the text if the editor were not
    // read-only.
    QTest::keyClicks(dialog.m_pTextEdit, QStringLiteral("typed"));
    QTest::keyClick(dialog.m_pTextEdit, Qt::Key_Backspace);
    EXPECT_EQ(dialog.m_pTextEdit->toPlainText(), line);
}

TEST(TextBrowserDlg, TabMovesToExitAndEachWayOutCloses)
{
    CTextBrowserDlg dialog;
    ZpTest::attended([&] { dialog.show(); });
    // A widget gets the keyboard focus only in the active window, so the dialog is activated
    // before the focus is set and the events are processed.
    QApplication::setActiveWindow(&dialog);
    dialog.m_pTextEdit->setFocus();
    QApplication::processEvents();
    // Tab moves on because the editor passes it to the focus chain; the Exit button must be next
    // in that chain.
    QTest::keyClick(dialog.m_pTextEdit, Qt::Key_Tab);
    EXPECT_TRUE(dialog.m_pExitButton->hasFocus());

    // Exit accepts, Escape rejects.
    dialog.m_pExitButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // The same dialog is shown again, so the second result must replace the Accepted left by the
    // first.
    ZpTest::attended([&] { dialog.show(); });
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TextBrowserDlg, ResizingGrowsTheTextAndKeepsExitInTheCorner)
{
    CTextBrowserDlg dialog;
    ZpTest::attended([&] { dialog.show(); });
    QApplication::processEvents();
    const QSize textBefore = dialog.m_pTextEdit->size();
    // Measured from the dialog's far corner to the button's. QRect's bottomRight lies one pixel
    // inside the true edge: a button covering x 500 to 599 in a width of 610 gives a gap of 11.
    // Both measurements include that pixel, so they can be compared.
    const QPoint cornerGap =
        QPoint(dialog.width(), dialog.height()) - dialog.m_pExitButton->geometry().bottomRight();
    // Larger than the form in both directions, so the text must grow in width and in height.
    dialog.resize(900, 700);
    QApplication::processEvents();
    EXPECT_GT(dialog.m_pTextEdit->width(), textBefore.width());
    EXPECT_GT(dialog.m_pTextEdit->height(), textBefore.height());
    EXPECT_EQ(QPoint(dialog.width(), dialog.height()) - dialog.m_pExitButton->geometry().bottomRight(), cornerGap);
}

} // namespace
} // namespace Zp5d
