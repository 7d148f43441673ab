#pragma once
// KDBTableIdDB: the structure's dictionary of table variables (user quantity
// ids) and the naming of table quantities: display names, units, log-scale
// preference and the titles of the coordinate axes.

#include <structuredb/kdb_lists.h>
#include <structuredb/kdb_regions.h>
#include <structuredb/kdb_tablevariable.h>

#include <utility/dw_string.h>
#include <recordfile/korfile_item.h>

#include <cstdint>

class KDBTableIdDB : public virtual KDBRegions,
                     public virtual KDBProbes,
                     public virtual KDBCircuitElements,
                     public KDBTableVariableStore {
public:
    KDBTableIdDB() = default;
    ~KDBTableIdDB() override = default;

    // Name and units of a table quantity: the id is upgraded from the old
    // numbering first; the latest result is also kept process-wide, so a raw
    // pointer to it stays valid until the next call.
    DW_String quantityName(int32_t id, const KDBTableVariable* variable = nullptr) const;
    DW_String quantityUnits(int32_t id, const KDBTableVariable* variable = nullptr) const;
    // 1 for a logarithmic axis, else 0 (also when nothing is known).
    int32_t quantityLogScale(int32_t id, const KDBTableVariable* variable = nullptr) const;

    // The rules behind quantityName / quantityUnits, on an id of the current
    // numbering; the variable is looked up by id when not given.
    DW_String composeQuantityName(int32_t id, const KDBTableVariable* variable) const;
    DW_String composeQuantityUnits(int32_t id, const KDBTableVariable* variable) const;
    // Name of an id that no rule names: from its variable, else "Unknown#<id>".
    DW_String variableQuantityName(int32_t id) const;
    DW_String circuitNodeVoltageName(const char* format, int32_t baseId, int32_t nodeKey, int32_t node,
                                     const KorFileItem& part, const char* suffix) const;
    // "<prefix> <A>><B>" from the two electrode names.
    DW_String electrodePairName(const char* prefix, int32_t a, int32_t b) const;

    // Adds a variable for the id whose attribute 21 is the name.
    KDBTableVariable* defineNamedVariable(int32_t id, const DW_String& name);

    // Quantity id, title and flag of axis 0-2 (x, y, z).
    int32_t axisQuantity(int32_t axis);
    DW_String axisTitle(int32_t axis);
    bool axisFlag(int32_t axis);

private:
    DW_String electrodeLabel(int32_t electrode, const char* label) const;
    DW_String layerLabel(int32_t layer, const char* label) const;
    DW_String variableQuantityName(int32_t id, const KDBTableVariable* variable) const;
    DW_String fallbackQuantityUnits(int32_t id, const KDBTableVariable* variable) const;
    int32_t fallbackLogScale(int32_t id, const KDBTableVariable* variable) const;
};
