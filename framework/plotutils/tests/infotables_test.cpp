// The file-information tables: layout, header row and cell formats.
#include <framework/plotutils/infotables.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace Zp5d;

TEST(InfoTables, HeaderRowAndLayout)
{
    // A cursor on an empty document is all the fixture needs, as the table is built straight into
    // that document.
    QTextDocument document;
    QTextCursor cursor(&document);
    // The number passed counts data rows; the header row comes on top, so 2 gives the 3 rows
    // checked below.
    QTextTable* table = insertInfoTable(cursor, 2, {"Name", "Value"});
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
    const QTextTableFormat format = table->format();
    EXPECT_EQ(format.border(), 1.0);
    EXPECT_EQ(format.cellPadding(), 3.0);
    EXPECT_EQ(format.cellSpacing(), 0.0);
    EXPECT_EQ(format.width(), QTextLength(QTextLength::PercentageLength, 100));
    for (int c = 0; c < 2; ++c) {
        const QTextTableCell cell = table->cellAt(0, c);
        QTextCursor at = cell.firstCursorPosition();
        // Keeping the anchor selects the whole header text, which selectedText needs.
        at.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        EXPECT_EQ(at.selectedText(), c == 0 ? "Name" : "Value");
        EXPECT_EQ(at.charFormat().fontWeight(), 75);
        // The mask drops the vertical alignment bits, so a flag there cannot disturb the
        // comparison.
        EXPECT_EQ(at.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(cell.format().verticalAlignment(), QTextCharFormat::AlignMiddle);
    }
    // Row 1 is the first data row; the insertion leaves it without text until setInfoTableCell
    // fills it.
    EXPECT_TRUE(table->cellAt(1, 0).firstCursorPosition().block().text().isEmpty());
}

TEST(InfoTables, CellTextFormatAndAlignment)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable* table = insertInfoTable(cursor, 1, {"A", "B"});
    QTextCharFormat normal;
    normal.setFontWeight(50);
    // Row indices include the header, so row 1 is the single data row of this table.
    setInfoTableCell(table, 1, 0, "left", normal, Qt::AlignLeft);
    setInfoTableCell(table, 1, 1, "42", normal, Qt::AlignRight);
    const QTextBlock left = table->cellAt(1, 0).firstCursorPosition().block();
    const QTextBlock right = table->cellAt(1, 1).firstCursorPosition().block();
    EXPECT_EQ(left.text(), "left");
    EXPECT_EQ(right.text(), "42");
    EXPECT_EQ(left.blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(right.blockFormat().alignment(), Qt::AlignRight);
    QTextCursor inRight = table->cellAt(1, 1).firstCursorPosition();
    // charFormat reports the character before the cursor, so one step places it behind the 4 of
    // 42.
    inRight.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(inRight.charFormat().fontWeight(), 50);
}
