// The OpenGL Context page over a real (software) context: the driver's
// strings fill the table. With ZP_TEST_OUT set, the table's rows are written
// to glinfo.txt there, one "NAME<TAB>VALUE" line each.
#include <framework/dialogs/tests/dialogtest.h>

#include <framework/dialogs/fileinfodlg.h>

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTextEdit>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cstdlib>

namespace Zp5d {
namespace {

class FileInfoGLTest : public ::testing::Test, public ZpTest::WindowFixture {};

// The page under test is the last one in the dialog's list, and its table is read through a text
// cursor.
TEST_F(FileInfoGLTest, TableHoldsTheDriversStrings)
{
    // The context has to be current before the dialog is built, because the table's values come
    // from the driver of the current context.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));

    CFileInfoDlg dialog(window());
    auto* page = dynamic_cast<QTextEdit*>(dialog.pages().back());
    ASSERT_NE(page, nullptr);
    QTextCursor cursor(page->document());
    // The document starts with an empty block ahead of the table; one character further the cursor
    // stands in the first cell, where currentTable() finds the table.
    cursor.movePosition(QTextCursor::NextCharacter);
    QTextTable* table = cursor.currentTable();
    ASSERT_NE(table, nullptr);
    QStringList lines;
    // Row 0 is the header and is skipped, so lines[i] holds table row i + 1: lines[2] is row 3.
    for (int row = 1; row < table->rows(); ++row) {
        lines << table->cellAt(row, 0).firstCursorPosition().block().text() + QLatin1Char('\t') +
                     table->cellAt(row, 1).firstCursorPosition().block().text();
    }
    context.doneCurrent();
    // A fatal check, because the lines below index the list directly.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith("GL_VERSION\t"));
    // Longer than the name plus its tab means that the value is not empty.
    EXPECT_GT(lines[2].size(), QString("GL_VERSION\t").size());
    EXPECT_TRUE(lines[1].startsWith("GL_RENDERER\t"));
    EXPECT_TRUE(lines.filter(QRegularExpression("^GL_EXTENSIONS\t.+")).size() == 1);

    // An unset or empty variable skips the file and leaves the test's result to the checks above.
    if (const char* out = std::getenv("ZP_TEST_OUT"); out && *out) {
        QFile file(QString::fromLocal8Bit(out) + "/glinfo.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write((lines.join('\n') + '\n').toUtf8());
    }
}

} // namespace
} // namespace Zp5d
