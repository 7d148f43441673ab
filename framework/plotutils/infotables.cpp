/*
 * Inserts a full-width table with its header row filled in, and writes single cells, a helper the
 * header uses as well.
 */
#include <framework/plotutils/infotables.h>

#include <QTextCursor>
#include <QTextTable>

namespace Zp5d {

namespace {
constexpr int kBorder = 1;
constexpr int kCellPadding = 3;
constexpr int kCellSpacing = 0;
constexpr int kBoldWeight = 75;
} // namespace

QTextTable* insertInfoTable(QTextCursor& cursor, int rowCount, const QStringList& titles)
{
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setBorder(kBorder);
    format.setCellPadding(kCellPadding);
    format.setCellSpacing(kCellSpacing);
    format.setMargin(0);
    // One row more than asked for: the titles take row 0, so callers' data starts at row 1.
    QTextTable* table = cursor.insertTable(rowCount + 1, titles.size(), format);
    QTextCharFormat header = cursor.charFormat();
    header.setFontWeight(kBoldWeight);
    for (int c = 0; c < titles.size(); ++c) {
        QTextTableCell cell = table->cellAt(0, c);
        // Starts from the cell's own format, so only the vertical alignment changes.
        QTextCharFormat centred = cell.format();
        centred.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cell.setFormat(centred);
        setInfoTableCell(table, 0, c, titles[c], header, Qt::AlignCenter);
    }
    return table;
}

void setInfoTableCell(QTextTable* table, int row, int column, const QString& text, const QTextCharFormat& format,
                      Qt::Alignment alignment)
{
    // Text goes in at the cell's start and replaces nothing: a second call on the same cell puts
    // its text before the first.
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.insertText(text, format);
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(alignment);
    cursor.setBlockFormat(block);
}

} // namespace Zp5d
