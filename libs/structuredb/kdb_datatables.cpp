/*
 * Allocates and frees numeric tables: a KDBDataTables owns its tables, and each table owns its
 * column id array and its separately allocated rows, so deleting a table releases everything it
 * holds.
 */
#include <structuredb/kdb_datatables.h>

#include <utility/dw_heap.h>

#include <memory>

// Column ids and rows come from the counted heap: what a file's tables
// hold is what its reader keeps.
KDBDataTable::KDBDataTable(int32_t n, KDBDataTables* o)
    : columnCount(n > 0 ? n : 0),
      columnIds(static_cast<int32_t*>(
          DW_heapAllocate(sizeof(int32_t) * size_t(columnCount > 0 ? columnCount : 1), "KDBDataTable"))),
      rows(100), owner(o)
{
}

KDBDataTable::~KDBDataTable()
{
    for (int32_t i = 0; i < rows.count(); ++i)
        DW_heapFree(rows[i]);
    DW_heapFree(columnIds);
}

double* KDBDataTable::addRow()
{
    // A table without columns still asks for room for one value, so the size is never zero.
    double* row = static_cast<double*>(
        DW_heapAllocate(sizeof(double) * size_t(columnCount > 0 ? columnCount : 1), "KDBDataTable"));
    try {
        rows.append(row);
    } catch (...) {
        // The list did not take the row, so it is freed before the exception goes on.
        DW_heapFree(row);
        throw;
    }
    return row;
}

int32_t KDBDataTable::columnOf(int32_t quantityId) const
{
    for (int32_t c = 0; c < columnCount; ++c)
        if (columnIds[c] == quantityId)
            return c;
    return -1;
}

KDBDataTables::~KDBDataTables()
{
    removeAllTables();
}

KDBDataTable* KDBDataTables::addTable(int32_t columnCount)
{
    // Holds the table until the list has it, so a throwing append deletes it.
    std::unique_ptr<KDBDataTable> t(new KDBDataTable(columnCount, this));
    tables.append(t.get());
    return t.release();
}

void KDBDataTables::removeTable(int32_t index)
{
    if (!tables.contains(index))
        return;
    delete tables[index];
    tables.removeAt(index);
}

void KDBDataTables::removeAllTables()
{
    for (int32_t i = 0; i < tables.count(); ++i)
        delete tables[i];
    tables.clear();
}
