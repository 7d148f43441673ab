#pragma once
// Table variables: descriptions of quantities (data-table columns, node
// quantities, axes, user impurities) keyed by quantity id, with a name, units,
// an optional value and numbered attributes whose keys are part of the
// structure-file format. KDBTableVariableStore is the dictionary the table-id
// database keeps of them.

#include <utility/dw_orderedmap.h>
#include <utility/dw_string.h>
#include <recordfile/korfile_item.h>

#include <cstdint>
#include <iosfwd>

// Attribute keys read by the structure database.
enum KDBTableAttribute : int32_t {
    KDBAttrName = 1,
    KDBAttrValue = 2,
    KDBAttrUnits = 3,
    KDBAttrLogScale = 4,
    KDBAttrBaseId = 5,
    KDBAttrCircuitNode = 7,
    KDBAttrComplexPart = 8,
    KDBAttrMaterialClass = 9,
    KDBAttrMaterialIndex = 10,
    KDBAttrFlags = 12,
    KDBAttrTableName = 13,
    KDBAttrTableUnits = 14,
    KDBAttrTableLog = 15,
    KDBAttrNodeName = 16,
    KDBAttrNodeUnits = 17,
    KDBAttrNodeLog = 18,
    KDBAttrDefinedName = 21,
    KDBAttrOverrideName = 22,
    KDBAttrOverrideUnits = 23,
    KDBAttrOverrideLog = 24,
    KDBAttrAliasId = 25,
    KDBAttrDisplayName = 29,
};

struct KDBAttributeCell {
    using Key = int32_t;
    int32_t key = 0;
    KorFileItem value;
    static int compareKeys(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};
using KDBAttributeMap = DW_OrderedMap<KDBAttributeCell>;

class KDBTableVariable {
public:
    KDBTableVariable() = default;
    explicit KDBTableVariable(int32_t id) : m_id(id) {}
    KDBTableVariable(const KDBTableVariable& other);
    KDBTableVariable& operator=(const KDBTableVariable& other);

    void assign(const KDBTableVariable& other);

    int32_t id() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    const DW_String& name() const { return m_name; }
    const DW_String& units() const { return m_units; }
    bool hasValue() const { return m_hasValue; }
    const KorFileItem& value() const { return m_value; }
    const KDBAttributeMap& attributes() const { return m_attributes; }

    void setName(const DW_String& name);
    void setValue(const KorFileItem& item);
    // "---" means no units.
    void setUnits(const DW_String& units);
    // Stores the text unchanged, "---" included: a description built this way
    // clears the stored units when merged (merge passes it to setUnits).
    void setUnitsAsGiven(const DW_String& units) { m_units = units; }
    void setLogScale(uint32_t n);
    // Keys 1-3 go to the name, value and units; an empty item removes any
    // other key; every other value is kept as its text form.
    void setAttribute(int32_t key, const KorFileItem& item);
    // Stores the item as it is, empty items included: search patterns
    // (bestMatch) need attributes that must be absent or empty.
    void putAttribute(int32_t key, const KorFileItem& item);
    // Other's attributes, then its name, units and value, into this one.
    void merge(const KDBTableVariable& other);

    bool hasAttribute(int32_t key) const;
    // A copy of the value under key, or the empty value.
    KorFileItem attribute(int32_t key) const;
    // The attribute read as an integer (0 when absent) or as text (the empty
    // handle when absent or when its text is empty).
    int64_t integerAttribute(int32_t key) const;
    DW_String textAttribute(int32_t key) const;
    int32_t logScaleAttribute() const { return static_cast<int32_t>(integerAttribute(KDBAttrLogScale)); }
    // The units, or "---" when there are none.
    DW_String unitsText() const;

    // Score of a candidate against this variable used as a pattern; 0: no match.
    int32_t matchScore(const KDBTableVariable& candidate) const;
    // False only when attribute 12 has bit 1 set.
    bool axisFlag() const;

    virtual void print(std::ostream& out, bool close) const;

private:
    int32_t m_id = -1;
    DW_String m_name;
    DW_String m_units;
    KorFileItem m_value;
    bool m_hasValue = false;
    KDBAttributeMap m_attributes;
};

// Compares two items for matchScore: 0 equal, 1 near (a empty and b zero or
// empty), -1 different.
int KDB_matchItems(const KorFileItem& a, const KorFileItem& b);
// The text form of an item (the record items' own conversion).
DW_String KDB_itemText(const KorFileItem& item);
// Writes an attribute text in the quoted form of the structure files' printed
// descriptions.
void KDB_printQuoted(std::ostream& out, const char* text, uint32_t length);

struct KDBTableVariableCell {
    using Key = int32_t;
    int32_t key = 0;
    KDBTableVariable variable;
    static int compareKeys(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};

// The dictionary of a structure's table variables, ascending by id, and the
// hand-out of user-defined ids (10000 to 99999).
class KDBTableVariableStore {
public:
    static constexpr int32_t firstUserId = 10000;
    static constexpr int32_t userIdLimit = 100000;

    KDBTableVariableStore() = default;
    KDBTableVariableStore(const KDBTableVariableStore&) = delete;
    KDBTableVariableStore& operator=(const KDBTableVariableStore&) = delete;
    virtual ~KDBTableVariableStore() = default;

    const KDBTableVariable* variable(int32_t id) const;
    KDBTableVariable* variable(int32_t id);
    // Merges the description into the stored variable of its id (creating it;
    // id -1 takes the next free user id). An empty description only looks up.
    // Null when there is nothing to return or no user id is left.
    KDBTableVariable* addVariable(const KDBTableVariable& description);
    // The stored variable with the highest positive score, first on ties.
    const KDBTableVariable* bestMatch(const KDBTableVariable& pattern) const;

    uint32_t variableCount() const { return m_variables.count; }
    const KDBTableVariable& variableAt(uint32_t i) const { return m_variables.at(i)->variable; }
    int32_t nextUserId() const { return m_nextUserId; }

private:
    DW_OrderedMap<KDBTableVariableCell> m_variables;
    int32_t m_nextUserId = firstUserId;
};
