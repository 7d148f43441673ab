#pragma once
// Look-ups and additions on the structure's small lists (probes, circuit
// elements, material records), kept beside the list classes.

#include <structuredb/kdb_lists.h>

#include <utility/dw_string.h>
#include <recordfile/korfile_item.h>

#include <cstdint>

class KDBStructure;

class KDBListAccess {
public:
    // The probe with that index, searched from the last; created (named
    // "#<index + 1>") and appended when there is none.
    static KDBProbe* probe(KDBProbes& probes, int32_t index);
    static KDBProbe* findProbe(const KDBProbes& probes, int32_t index);
    // Appends a private copy of the text; returns its index.
    static int32_t addCircuitElement(KDBCircuitElements& elements, const char* text);
    // The text form of a record's item in that column; the empty handle for
    // column -1 or a column the record does not have.
    static DW_String itemText(const KDBMaterials& record, int32_t column);
    // The text form of a record item.
    static DW_String itemString(const KorFileItem& item);
    // The position of the first material format code 20, or -1.
    static int32_t materialNameColumn(const KDBStructure& structure);
};
