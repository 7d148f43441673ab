#pragma once
// KDBDataTables: the structure's numeric tables whose columns are quantities
// (one table per bias set of a structure file, one row per bias point).

#include <structuredb/kdb_growarray.h>
#include <structuredb/kdb_tableiddb.h>

#include <utility/dw_heap.h>

#include <cstdint>

class KDBDataTables;

class KDBDataTable : public DW_HeapObject {
public:
    // Column ids and row values are undefined until the caller sets them.
    KDBDataTable(int32_t columnCount, KDBDataTables* owner);
    KDBDataTable(const KDBDataTable&) = delete;
    KDBDataTable& operator=(const KDBDataTable&) = delete;
    ~KDBDataTable();

    // A new row of columnCount values at the end; earlier rows never move.
    double* addRow();
    // The first column with that quantity id, or -1.
    int32_t columnOf(int32_t quantityId) const;
    int32_t columnId(int32_t column) const { return columnIds[column]; }
    int32_t rowCount() const { return rows.count(); }
    double value(int32_t column, int32_t row) const { return rows[row][column]; }

    const int32_t columnCount;
    int32_t* const columnIds;
    KDBArray<double*> rows;
    KDBDataTables* owner;
};

class KDBDataTables : public KDBTableIdDB {
public:
    KDBDataTables() : tables(100) {}
    ~KDBDataTables() override;

    // No range checks: callers loop over the counts.
    int32_t tableCount() const { return tables.count(); }
    int32_t rowCount(int32_t table) const { return tables[table]->rowCount(); }
    int32_t columnCount(int32_t table) const { return tables[table]->columnCount; }
    double value(int32_t table, int32_t column, int32_t row) const { return tables[table]->value(column, row); }
    // The structure parameters' value(id) stays visible beside the table value.
    using KDBJunk::value;
    using KDBNodes::columnCount;
    KDBDataTable* table(int32_t index) const { return tables[index]; }

    KDBDataTable* addTable(int32_t columnCount);
    // Indices outside the list are ignored.
    void removeTable(int32_t index);
    void removeAllTables();

    // 1 when quantity ids read from a file already use the current numbering;
    // the reader clears it at the start of every read.
    int32_t idsAreCurrent = 1;
    KDBArray<KDBDataTable*> tables;
};
