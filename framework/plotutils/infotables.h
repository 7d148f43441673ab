#pragma once
// The text tables of the file-information pages, shared by the 2D and the 3D
// views: one layout (full width, border 1, padding 3, no spacing) with a bold,
// centred header row.

#include <QStringList>
#include <Qt>

class QString;
class QTextCharFormat;
class QTextCursor;
class QTextTable;

namespace Zp5d {

// Inserts at the cursor a table of rowCount data rows below a header row of
// the titles; the table belongs to the cursor's document.
QTextTable* insertInfoTable(QTextCursor& cursor, int rowCount, const QStringList& titles);
// Writes text in the format at the start of the cell and aligns the cell's first block.
void setInfoTableCell(QTextTable* table, int row, int column, const QString& text, const QTextCharFormat& format,
                      Qt::Alignment alignment);

} // namespace Zp5d
