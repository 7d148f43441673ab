/*
 * Turns a quantity id into a name, a unit and a log flag by walking a chain of sources until one
 * answers. A variable, given or found in the structure, comes first with its override attributes,
 * then with its own description for certain id ranges, and may then swap the id for an alias. The
 * built-in rules, the numbered families and the table rows follow, and after them the structure's
 * database and the variable's node attributes. The three lookups keep nearly the same order, so a
 * new source usually belongs in all of them. Loading the program also hands the node list a
 * reduced log test that needs no structure.
 */
#include <structuredb/kdb_nodequantity.h>

#include <structuredb/kdb_nodes.h>
#include <structuredb/kdb_tableiddb.h>

#include <cstdio>

namespace {

// The format takes exactly one int, the member number counted from one, and log is handed out
// unchanged as the 0 or 1 result.
struct TrapFamily {
    const char* format;
    const char* units;
    int32_t log;
};

// Families 1022-1049: id = 1000 * family + (number - 1).
const TrapFamily trapFamilies[] = {
    {"Bound State Energy (Longitudinal) #%d", "/eV", 0},
    {"Wave Function (Longitudinal) #%d", "/cm~{1/2}", 0},
    {"Bound State Energy (Transverse 1) #%d", "/eV", 0},
    {"Wave Function (Transverse 1) #%d", "/cm~{1/2}", 0},
    {"Bound State Energy (Transverse 2) #%d", "/eV", 0},
    {"Wave Function (Transverse 2) #%d", "/cm~{1/2}", 0},
    {"Bound State Energy (heavy holes) #%d", "/cm~{1/2}", 0},
    {"Wave Function (heavy holes) #%d", "/cm~{1/2}", 0},
    {"Bound State Energy (light holes) #%d", "/cm~{1/2}", 0},
    {"Wave Function (light holes) #%d", "/cm~{1/2}", 0},
    {"Bound State Energy (split-off holes) #%d", "/cm~{1/2}", 0},
    {"Wave Function (split-off holes) #%d", "/cm~{1/2}", 0},
    {"Light intensity for mode #%d", "---", 0},
    {"Donor Trap DOS #%d", "/cm~#", 1},
    {"Donor Trap Ionized Density #%d", "/cm~#", 1},
    {"Donor Trap f_T #%d", "---", 0},
    {"Acceptor Trap DOS #%d", "/cm~#", 1},
    {"Acceptor Trap Ionized Density #%d", "/cm~#", 1},
    {"Acceptor Trap f_T #%d", "---", 0},
    {"Hydrogen Trap DOS #%d", "/cm~#", 1},
    {"Hydrogen Trap Ionized Density #%d", "/cm~#", 1},
    {"Hydrogen Trap f_T #%d", "---", 0},
    {"Donor Int. Trap DOS #%d", "/cm~@", 1},
    {"Donor Int. Trap Ionized Density #%d", "/cm~@", 1},
    {"Donor Int. Trap f_T #%d", "---", 0},
    {"Acceptor Int. Trap DOS #%d", "/cm~@", 1},
    {"Acceptor Int. Trap Ionized Density #%d", "/cm~@", 1},
    {"Acceptor Int. Trap f_T #%d", "---", 0},
};

const TrapFamily* trapFamily(int32_t id)
{
    if (id < 1022000 || id > 1049999)
        return nullptr;
    // The array needs one row per thousand in the range, 28 in all, in id order. Id 1035004 picks
    // row 13, the donor trap density of states, and becomes number 5.
    return &trapFamilies[id / 1000 - 1022];
}

// Null covers both an id outside the table and an empty row, so callers simply go on to their next
// source.
const NodeQuantityRow* namedRow(int32_t id)
{
    if (id < 0 || id >= nodeQuantityTableSize || !nodeQuantityTable[id].name)
        return nullptr;
    return &nodeQuantityTable[id];
}

// Ids whose own variable name, units and log flag come before the built-in rules.
bool ownsDescription(int32_t id)
{
    // The gap between the two ranges holds the numbered families, which keep their built-in
    // wording unless an override attribute is set.
    return (id >= 9000 && id <= 1021999) || id > 1050000;
}

DW_String number(const char* format, int32_t n)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, n);
    return DW_String::fromCString(buffer);
}

const KDBTableIdDB* tableIds(const KDBNodes& nodes)
{
    // Gives null for a node list that is not part of a structure, and callers then do without the
    // database.
    return dynamic_cast<const KDBTableIdDB*>(&nodes);
}

const KDBTableVariable* variableOf(const KDBNodes& nodes, int32_t id, const KDBTableVariable* given)
{
    if (given)
        return given;
    const KDBTableIdDB* db = tableIds(nodes);
    return db ? db->variable(id) : nullptr;
}

int32_t aliasOr(const KDBTableVariable* v, int32_t id)
{
    // Zero stands for no alias, so a variable cannot be aliased to quantity 0.
    const int32_t alias = v ? static_cast<int32_t>(v->integerAttribute(KDBAttrAliasId)) : 0;
    return alias != 0 ? alias : id;
}

// Interpolation of node values treats log-scale quantities as concentrations;
// without a structure at hand only the built-in rules answer.
bool builtinConcentration(int32_t id)
{
    if (id == -2 || id == -3)
        return true;
    if (const TrapFamily* f = trapFamily(id))
        return f->log != 0;
    const NodeQuantityRow* row = namedRow(id);
    return row && row->log != 0;
}

// The comma expression exists for its side effect during start-up. The pointer itself is
// constant-initialised to null, which happens before any dynamic initialiser, so the order of
// source files cannot undo this assignment.
const bool concentrationHookInstalled = (KDBNodes::isConcentration = &builtinConcentration, true);

} // namespace

DW_String KDBNodeQuantities::quantityName(const KDBNodes& nodes, int32_t id, const KDBTableVariable* given)
{
    const KDBTableVariable* v = variableOf(nodes, id, given);
    if (v) {
        DW_String text = v->textAttribute(KDBAttrOverrideName);
        // Presence decides, not content: an override without text yields an empty name and ends
        // the search.
        if (v->hasAttribute(KDBAttrOverrideName))
            return text.isEmptyHandle() ? DW_String::fromLiteral("") : text;
        if (ownsDescription(id) && v->name().length())
            return v->name();
        // From here on the built-in rules see the alias, while v still refers to the variable of
        // the original id.
        id = aliasOr(v, id);
    }
    if (id == -2)
        return DW_String::fromLiteral("Abs Net Doping");
    if (id == -3)
        return DW_String::fromLiteral("Abs Net Active Doping");
    // The last three digits count from zero and the shown number from one, so 1022000 ends in #1.
    if (const TrapFamily* f = trapFamily(id))
        return number(f->format, id - 1000 * (id / 1000) + 1);
    if (id == -100)
        return DW_String::fromLiteral("Function 1");
    if (id == -101)
        return DW_String::fromLiteral("Function 2");
    if (id == -1)
        return DW_String::fromLiteral("None");
    if (const NodeQuantityRow* row = namedRow(id))
        return DW_String::fromLiteral(row->name);
    const KDBTableIdDB* db = tableIds(nodes);
    if (id >= 9000 && id <= 9999 && db)
        return db->quantityName(id, nullptr);
    // Coming after the table rows, this attribute can name just those ids that the built-in rules
    // leave open.
    if (v && v->hasAttribute(KDBAttrNodeName))
        return v->textAttribute(KDBAttrNodeName).isEmptyHandle() ? DW_String::fromLiteral("")
                                                                 : v->textAttribute(KDBAttrNodeName);
    if (id >= 1000 && id <= 1300)
        return DW_String::fromLiteral("User imp (undef)");
    // Without a structure, or below 10000, the id itself is the last resort: -7 without a variable
    // becomes "Impurity #-7".
    if (id < 10000 || !db)
        return number("Impurity #%d", id);
    return db->quantityName(id, v);
}

DW_String KDBNodeQuantities::quantityUnits(const KDBNodes& nodes, int32_t id, const KDBTableVariable* given)
{
    const KDBTableVariable* v = variableOf(nodes, id, given);
    if (v) {
        if (v->hasAttribute(KDBAttrOverrideUnits)) {
            DW_String text = v->textAttribute(KDBAttrOverrideUnits);
            return text.isEmptyHandle() ? DW_String::fromLiteral("") : text;
        }
        if (ownsDescription(id) && !v->units().isEmptyHandle())
            return v->unitsText();
        id = aliasOr(v, id);
    }
    if (id == -2 || id == -3)
        return DW_String::fromLiteral("/cm~#");
    if (const TrapFamily* f = trapFamily(id))
        return DW_String::fromLiteral(f->units);
    if (const NodeQuantityRow* row = namedRow(id))
        return DW_String::fromLiteral(row->units);
    const KDBTableIdDB* db = tableIds(nodes);
    if (id >= 9000 && id <= 9999 && db)
        return db->quantityUnits(id, nullptr);
    if (v && v->hasAttribute(KDBAttrNodeUnits)) {
        DW_String text = v->textAttribute(KDBAttrNodeUnits);
        return text.isEmptyHandle() ? DW_String::fromLiteral("") : text;
    }
    // Ids from 10000 up reach the database after the node attribute has had its chance; without a
    // structure they get the dashes below.
    if (id > 9999 && db)
        return db->quantityUnits(id, v);
    return DW_String::fromLiteral("---");
}

int32_t KDBNodeQuantities::isLogQuantity(const KDBNodes& nodes, int32_t id, const KDBTableVariable* given)
{
    const KDBTableVariable* v = variableOf(nodes, id, given);
    if (v) {
        // An override of zero forces a linear scale even on a family marked as logarithmic.
        // Attribute values are reduced to 0 or 1 on return.
        if (v->hasAttribute(KDBAttrOverrideLog))
            return v->integerAttribute(KDBAttrOverrideLog) != 0 ? 1 : 0;
        if (ownsDescription(id) && v->hasAttribute(KDBAttrLogScale))
            return v->logScaleAttribute() != 0 ? 1 : 0;
        id = aliasOr(v, id);
    }
    if (id == -2 || id == -3)
        return 1;
    if (const TrapFamily* f = trapFamily(id))
        return f->log;
    if (const NodeQuantityRow* row = namedRow(id))
        return row->log;
    const KDBTableIdDB* db = tableIds(nodes);
    if (id >= 9000 && id <= 9999 && db)
        return db->quantityLogScale(id, nullptr);
    if (v && v->hasAttribute(KDBAttrNodeLog))
        return v->integerAttribute(KDBAttrNodeLog) != 0 ? 1 : 0;
    if (id >= 10000 && db)
        return db->quantityLogScale(id, v);
    return 0;
}

int32_t KDBNodeQuantities::nextVectorComponent(int32_t id)
{
    if (id < 0 || id >= nodeQuantityTableSize)
        return -1;
    // The row's name is not checked, so an empty row still answers with its link; -1 ends the
    // chain.
    return nodeQuantityTable[id].next;
}

int32_t KDBNodeQuantities::legacyQuantityId(int32_t id)
{
    // None of the results is itself a case, so converting an id twice does no harm: 60 gives 101,
    // and 101 stays.
    switch (id) {
    case 60: return 101;
    case 80: return 115;
    case 102: return 103;
    case 207: return 127;
    default: return id;
    }
}

DW_String& quantityNameCached(const KDBNodes& nodes, DW_String& out, int32_t id, const KDBTableVariable* variable)
{
    // The slot is allocated once and not deleted, so raw pointers survive static destruction at
    // exit. It is shared by all callers, and the next name request replaces what it holds.
    static DW_String* const slot = new DW_String();
    out = KDBNodeQuantities::quantityName(nodes, id, variable);
    *slot = out;
    return out;
}

DW_String& quantityUnitsCached(const KDBNodes& nodes, DW_String& out, int32_t id, const KDBTableVariable* variable)
{
    // A slot apart from the one for names, so fetching units does not displace the last name.
    static DW_String* const slot = new DW_String();
    out = KDBNodeQuantities::quantityUnits(nodes, id, variable);
    *slot = out;
    return out;
}
