#include <structuredb/kdb_datatables.h>

KDBDataTable::KDBDataTable(int32_t n, KDBDataTables* o)
    : columnCount(n > 0 ? n : 0), columnIds(new int32_t[columnCount > 0 ? columnCount : 1]), rows(100), owner(o)
{
}

KDBDataTable::~KDBDataTable()
{
    for (int32_t i = 0; i < rows.count(); ++i)
        delete[] rows[i];
    delete[] columnIds;
}

double* KDBDataTable::addRow()
{
    double* row = new double[columnCount > 0 ? columnCount : 1];
    rows.append(row);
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
    KDBDataTable* t = new KDBDataTable(columnCount, this);
    tables.append(t);
    return t;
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
