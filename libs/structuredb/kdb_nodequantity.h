#pragma once
// The node-quantity vocabulary: names, units, log-scale flags and vector
// chains of node-value columns. Built-in rows 0-899, numbered quantum and trap
// families, user impurities, and the structure's table variables (which may
// override everything). The lookups belong with the node list; they are kept
// here as a companion so the node list stays free of the vocabulary.

#include <structuredb/kdb_tablevariable.h>

#include <utility/dw_string.h>

#include <cstdint>

class KDBNodes;

struct NodeQuantityRow {
    const char* name; // null: an empty row
    const char* units;
    int32_t log;
    int32_t next; // next vector component, -1 none
};

extern const NodeQuantityRow* const nodeQuantityTable;
extern const int32_t nodeQuantityTableSize;

class KDBNodeQuantities {
public:
    // The variable is optional; without one, the structure's variable of the
    // id is used when the node list belongs to a structure.
    static DW_String quantityName(const KDBNodes& nodes, int32_t id, const KDBTableVariable* variable = nullptr);
    static DW_String quantityUnits(const KDBNodes& nodes, int32_t id, const KDBTableVariable* variable = nullptr);
    static int32_t isLogQuantity(const KDBNodes& nodes, int32_t id, const KDBTableVariable* variable = nullptr);
    static int32_t nextVectorComponent(int32_t id);
    // Node quantities of the oldest numbering (mesh algorithm parameter 1).
    static int32_t legacyQuantityId(int32_t id);
};

// quantityName / quantityUnits into out, keeping one more reference to the
// result in a process-wide slot until the next call, so a raw pointer to the
// text stays valid after the caller drops its handle. Returns out.
DW_String& quantityNameCached(const KDBNodes& nodes, DW_String& out, int32_t id,
                              const KDBTableVariable* variable = nullptr);
DW_String& quantityUnitsCached(const KDBNodes& nodes, DW_String& out, int32_t id,
                               const KDBTableVariable* variable = nullptr);
