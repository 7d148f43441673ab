// The file information dialog: the current view's pages first, then the
// OpenGL table; pages a view built are destroyed with the dialog; an index
// outside the list selects nothing.
#include <framework/dialogs/tests/dialogtest.h>

#include <framework/dialogs/fileinfodlg.h>
#include <framework/views/viewmanager.h>

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTextTable>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace Zp5d {
namespace {

using ZpTest::FakeView2D;
using ZpTest::WindowFixture;

// The column 0 texts of the top-level items, in tree order, which the tests compare with the order
// of the pages.
QStringList treeTitles(const CFileInfoDlg& dialog)
{
    QStringList titles;
    for (int i = 0; i < dialog.m_pTreeWidget->topLevelItemCount(); ++i)
        titles << dialog.m_pTreeWidget->topLevelItem(i)->text(0);
    return titles;
}

// Relies on the OpenGL page being the last one. Returns null when that page is no text edit or the
// cursor meets no table, so callers assert on the result before using it.
QTextTable* openGLTable(const CFileInfoDlg& dialog)
{
    auto* page = dynamic_cast<QTextEdit*>(dialog.pages().back());
    if (!page)
        return nullptr;
    QTextCursor cursor(page->document());
    // Steps over the empty block ahead of the table into its first cell; at the document's start
    // currentTable() would be null.
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.currentTable();
}

class FileInfoTest : public ::testing::Test, public WindowFixture {};

TEST_F(FileInfoTest, WithoutAViewOnlyTheOpenGLContext)
{
    CFileInfoDlg dialog(window());
    EXPECT_EQ(dialog.windowTitle(), "File Info");
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(treeTitles(dialog), QStringList("OpenGL Context"));
    EXPECT_EQ(dialog.m_pPanelLabel->text(), "OpenGL Context");
    // With no view there is a single page, so front() here and back() below are the same widget.
    EXPECT_EQ(dialog.m_pStackedWidget->currentWidget(), dialog.pages().front());
    EXPECT_TRUE(dialog.m_pTreeWidget->isHeaderHidden());
    EXPECT_EQ(dialog.m_pTreeWidget->maximumWidth(), 180);

    // Header row plus one row per property, read-only, two columns.
    auto* page = dynamic_cast<QTextEdit*>(dialog.pages().back());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isReadOnly());
    QTextTable* table = openGLTable(dialog);
    ASSERT_NE(table, nullptr);
    // The expected row count is taken from the manager rather than fixed, so the test holds
    // whatever number of properties it reports; the extra row is the header.
    const auto properties = manager()->openGLInfo();
    EXPECT_EQ(table->rows(), int(properties.size()) + 1);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "String");
    EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), "Value");
    // On QFont's weight scale 75 is bold and 50 is normal: the header row is bold, the property
    // names below it are not.
    EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().charFormat().fontWeight(), 75);
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().text(), "GL_VENDOR");
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().charFormat().fontWeight(), 50);
    EXPECT_EQ(table->format().cellPadding(), 3);
    EXPECT_EQ(table->format().border(), 1);
}

TEST_F(FileInfoTest, TheViewsPagesComeFirstAndDieWithTheDialog)
{
    FakeView2D* view = add2D();
    // Set before the dialog is built, since the view makes one label per title when it is asked
    // for its pages.
    view->pageTitles = QStringList{"Junk Parameters", "Bias Info"};
    // A QPointer turns null when its widget is destroyed, so the pages can still be tested after
    // the dialog has gone; plain pointers would dangle.
    std::vector<QPointer<QWidget>> pages;
    {
        CFileInfoDlg dialog(window());
        EXPECT_EQ(treeTitles(dialog), QStringList({"Junk Parameters", "Bias Info", "OpenGL Context"}));
        EXPECT_EQ(dialog.m_pPanelLabel->text(), "Junk Parameters");
        // Selecting an item by hand must move both the heading and the stack: tree item 1 goes
        // with the second page the view handed out.
        dialog.m_pTreeWidget->setCurrentItem(dialog.m_pTreeWidget->topLevelItem(1));
        EXPECT_EQ(dialog.m_pPanelLabel->text(), "Bias Info");
        EXPECT_EQ(dialog.m_pStackedWidget->currentWidget(), view->handedPages[1]);
        // The list includes the OpenGL page, so the check after the block covers the dialog's own
        // page as well as the view's two.
        for (QWidget* page : dialog.pages())
            pages.emplace_back(page);
    }
    for (const QPointer<QWidget>& page : pages)
        EXPECT_TRUE(page.isNull());
}

TEST_F(FileInfoTest, GivenPagesAndTheFirstShown)
{
    // The labels are made without a parent and handed to the dialog; each page's window title
    // becomes its tree entry.
    std::vector<QWidget*> given;
    for (const char* title : {"Region Info", "Impurity Info"}) {
        auto* page = new QLabel(title);
        page->setWindowTitle(title);
        given.push_back(page);
    }
    {
        // The index counts from zero, so 1 opens on the second given page.
        CFileInfoDlg dialog(manager(), given, 1);
        EXPECT_EQ(treeTitles(dialog), QStringList({"Region Info", "Impurity Info", "OpenGL Context"}));
        EXPECT_EQ(dialog.m_pPanelLabel->text(), "Impurity Info");
    }
    // Outside the list: nothing selected, the heading keeps its placeholder.
    auto* page = new QLabel("x");
    page->setWindowTitle("X");
    QPointer<QWidget> watched(page);
    {
        // One given page and the OpenGL page make two entries, so 7 lies past the end.
        CFileInfoDlg dialog(manager(), {page}, 7);
        EXPECT_TRUE(dialog.m_pTreeWidget->selectedItems().isEmpty());
        EXPECT_EQ(dialog.m_pPanelLabel->text(), "TextLabel");
    }
    // A given page is destroyed with the dialog even when it was never selected.
    EXPECT_TRUE(watched.isNull());
}

} // namespace
} // namespace Zp5d
