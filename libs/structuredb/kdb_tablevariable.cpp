/*
 * Holds the description of a quantity and the dictionary of such descriptions keyed by id. Name,
 * units and value live in fields of their own, while the remaining attributes sit in an ordered
 * map, mostly as text; the setters route keys 1 to 3 to the fields. The store creates or updates
 * an entry by merging a description into it, so what the description leaves unset stays as it was.
 * Searching works the other way round: a variable serves as the pattern, each stored one is scored
 * against it, and the best positive score wins.
 */
#include <structuredb/kdb_tablevariable.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

// Allocated once and not deleted, so the reference stays usable even while static objects are
// being destroyed.
const KorFileItem& emptyItem()
{
    static const KorFileItem* const empty = new KorFileItem();
    return *empty;
}

bool isTextKind(KorFileItemType t)
{
    return t == KorFileItemType::Char || t == KorFileItemType::UChar || t == KorFileItemType::String;
}

// Appends each cell at the end without searching for its place, which keeps the order because the
// source is already sorted. The target is cleared first, so the two maps must not be the same one.
void copyAttributes(KDBAttributeMap& to, const KDBAttributeMap& from)
{
    to.clear();
    for (uint32_t i = 0; i < from.count; ++i)
        to.insertAt(to.count, from.at(i), nullptr);
}

} // namespace

DW_String KDB_itemText(const KorFileItem& item)
{
    // The conversion runs on a copy, so the caller's item is left untouched.
    KorFileItem copy(item);
    return copy.asString();
}

KDBTableVariable::KDBTableVariable(const KDBTableVariable& other)
    : m_id(other.m_id), m_name(other.m_name), m_units(other.m_units), m_value(other.m_value),
      m_hasValue(other.m_hasValue)
{
    copyAttributes(m_attributes, other.m_attributes);
}

KDBTableVariable& KDBTableVariable::operator=(const KDBTableVariable& other)
{
    assign(other);
    return *this;
}

void KDBTableVariable::assign(const KDBTableVariable& other)
{
    // Without this check a self-assignment would lose the attributes, since copyAttributes clears
    // its target before reading the source.
    if (&other == this)
        return;
    m_id = other.m_id;
    m_name = other.m_name;
    m_units = other.m_units;
    m_hasValue = other.m_hasValue;
    m_value = other.m_value;
    copyAttributes(m_attributes, other.m_attributes);
}

void KDBTableVariable::setName(const DW_String& name)
{
    // putAttribute can leave a cell under this key in the map; dropping it keeps the field as the
    // one place that holds the name. The value and units setters do the same for their keys.
    m_attributes.remove(KDBAttrName);
    m_name = name;
}

void KDBTableVariable::setValue(const KorFileItem& item)
{
    m_attributes.remove(KDBAttrValue);
    m_value = item;
    m_hasValue = item.type() != KorFileItemType::None;
}

void KDBTableVariable::setUnits(const DW_String& units)
{
    m_attributes.remove(KDBAttrUnits);
    if (units.text() && std::strcmp(units.text(), "---") == 0)
        m_units = DW_String();
    else
        m_units = units;
}

void KDBTableVariable::setLogScale(uint32_t n)
{
    // Stored as a number, not as text like the values from setAttribute; integerAttribute reads
    // both forms.
    m_attributes.findOrInsert(KDBAttrLogScale)->value.setUInt32(n);
}

void KDBTableVariable::setAttribute(int32_t key, const KorFileItem& item)
{
    switch (key) {
    case 0: m_attributes.remove(0); return;
    case KDBAttrName: setName(KDB_itemText(item)); return;
    // The value is reduced to its text here, and an item with empty text means no value. setValue,
    // by contrast, keeps the item's own type.
    case KDBAttrValue: {
        m_attributes.remove(KDBAttrValue);
        const DW_String text = KDB_itemText(item);
        m_value = text.length() ? KorFileItem(text) : KorFileItem();
        m_hasValue = text.length() != 0;
        return;
    }
    case KDBAttrUnits: setUnits(KDB_itemText(item)); return;
    default: break;
    }
    if (item.type() == KorFileItemType::None) {
        m_attributes.remove(key);
        return;
    }
    m_attributes.findOrInsert(key)->value = KorFileItem(KDB_itemText(item));
}

void KDBTableVariable::putAttribute(int32_t key, const KorFileItem& item)
{
    m_attributes.findOrInsert(key)->value = item;
}

void KDBTableVariable::merge(const KDBTableVariable& other)
{
    if (&other == this)
        return;
    // Attributes go first, so that cells stored under keys 1 to 3 are overridden by the other's
    // own name, units and value below. An empty item in the other removes the attribute of that
    // key here.
    for (uint32_t i = 0; i < other.m_attributes.count; ++i) {
        const KDBAttributeCell* cell = other.m_attributes.at(i);
        setAttribute(cell->key, cell->value);
    }
    if (!other.m_name.isEmptyHandle())
        setName(other.m_name);
    if (!other.m_units.isEmptyHandle())
        setUnits(other.m_units);
    // Copied directly to keep the item's type; a missing value in the other leaves this one's
    // value alone.
    if (other.m_hasValue) {
        m_value = other.m_value;
        m_hasValue = true;
    }
}

bool KDBTableVariable::hasAttribute(int32_t key) const
{
    return !m_attributes.find(key).notFound;
}

KorFileItem KDBTableVariable::attribute(int32_t key) const
{
    const DW_FindResult r = m_attributes.find(key);
    return r.notFound ? emptyItem() : m_attributes.at(r.index)->value;
}

int64_t KDBTableVariable::integerAttribute(int32_t key) const
{
    const DW_FindResult r = m_attributes.find(key);
    // An absent attribute and a stored 0 look alike to the caller; hasAttribute tells them apart.
    if (r.notFound)
        return 0;
    const KorFileItem& item = m_attributes.at(r.index)->value;
    // Attributes hold text; "2.0" or "1e3" still read as the number they say.
    if (item.type() == KorFileItemType::String)
        return KorFileItem::doubleToInt64(item.asDouble());
    return item.asInt64();
}

DW_String KDBTableVariable::textAttribute(int32_t key) const
{
    const DW_FindResult r = m_attributes.find(key);
    if (r.notFound)
        return DW_String();
    DW_String text = KDB_itemText(m_attributes.at(r.index)->value);
    return text.length() ? text : DW_String();
}

DW_String KDBTableVariable::unitsText() const
{
    return m_units.isEmptyHandle() ? DW_String::fromLiteral("---") : m_units;
}

namespace {

// Attributes hold text, so a zero may arrive as "0" or "0.0".
bool holdsZeroOrEmpty(const KorFileItem& item)
{
    if (item.type() != KorFileItemType::String)
        return item.isZero();
    const char* t = item.text().text();
    if (!t || !*t)
        return true;
    char* end = nullptr;
    const double v = std::strtod(t, &end);
    // The whole text has to be a number: "0.0" counts as zero, but "0 V" stops at the space and
    // does not.
    return end && *end == 0 && v == 0.0;
}

} // namespace

// The type of a, the pattern's item, picks the comparison. A text must agree byte for byte, so "1"
// does not match "1.0", whereas the number 1 is compared as a double and does match the text
// "1.0".
int KDB_matchItems(const KorFileItem& a, const KorFileItem& b)
{
    if (a.type() == KorFileItemType::None) {
        if (b.type() == KorFileItemType::None)
            return 0;
        return holdsZeroOrEmpty(b) ? 1 : -1;
    }
    if (isTextKind(a.type())) {
        const DW_String ta = KDB_itemText(a);
        const DW_String tb = KDB_itemText(b);
        if (ta.length() == tb.length() && (ta.length() == 0 || std::memcmp(ta.text(), tb.text(), ta.length()) == 0))
            return 0;
        return -1;
    }
    return a.asDouble() == b.asDouble() ? 0 : -1;
}

// Starts at the maximum and loses a point for each thing the candidate has beyond the pattern; a
// contradiction ends with 0. For example, a pattern with one attribute and nothing else, against a
// candidate with that attribute, two more, a name and units but no value, scores INT32_MAX - 4.
int32_t KDBTableVariable::matchScore(const KDBTableVariable& candidate) const
{
    int64_t score = INT32_MAX;
    if (!m_name.isEmptyHandle()) {
        if (candidate.m_name.isEmptyHandle() || m_name.compare(candidate.m_name) != 0)
            return 0;
    } else if (!candidate.m_name.isEmptyHandle()) {
        score = INT32_MAX - 1;
    }

    int64_t missing = 0;
    for (uint32_t i = 0; i < m_attributes.count; ++i) {
        const KDBAttributeCell* mine = m_attributes.at(i);
        const DW_FindResult r = candidate.m_attributes.find(mine->key);
        if (r.notFound) {
            // An empty item in the pattern asks for the attribute to be absent or empty, so
            // absence is a mismatch just for non-empty items.
            if (mine->value.type() != KorFileItemType::None)
                return 0;
            ++missing;
            continue;
        }
        const int m = KDB_matchItems(mine->value, candidate.m_attributes.at(r.index)->value);
        if (m < 0)
            return 0;
        score -= m;
    }
    // The pattern's count less the missing ones is the number matched, so this subtracts the
    // candidate's surplus attributes: 2 in the pattern with 1 missing, against 3 in the candidate,
    // gives 2 - 3 - 1 = -2.
    score += int64_t(m_attributes.count) - int64_t(candidate.m_attributes.count) - missing;

    if (m_hasValue) {
        if (!candidate.m_hasValue)
            return 0;
        const int m = KDB_matchItems(m_value, candidate.m_value);
        if (m < 0)
            return 0;
        score -= m;
    } else if (candidate.m_hasValue) {
        score -= 1;
    }

    if (!m_units.isEmptyHandle()) {
        if (candidate.m_units.isEmptyHandle() || m_units.compare(candidate.m_units) != 0)
            return 0;
    } else if (!candidate.m_units.isEmptyHandle()) {
        score -= 1;
    }
    return score > 0 ? static_cast<int32_t>(score) : 0;
}

bool KDBTableVariable::axisFlag() const
{
    // An absent attribute reads as 0 and so gives true; values 2 and 3 give false, 1 and 4 give
    // true.
    return (integerAttribute(KDBAttrFlags) & 2) == 0;
}

// Characters of the first set below force quotes around the text; those of the second also take a
// backslash inside them. Thus a b$ is written as "a b\$", and an empty text writes nothing.
void KDB_printQuoted(std::ostream& out, const char* text, uint32_t length)
{
    if (!text || length == 0)
        return;
    auto quoting = [](unsigned char c) {
        // strchr also finds the terminating zero of its set, hence the extra test for c.
        return std::strchr(" \t'#&()*;<>?[]^{|}", c) != nullptr && c != 0;
    };
    auto escaping = [](unsigned char c) { return std::strchr("!\"$\\`", c) != nullptr && c != 0; };
    auto writeEscaped = [&out](unsigned char c) {
        switch (c) {
        case '\b': out << "\\b"; return true;
        case '\n': out << "\\n"; return true;
        case '\f': out << "\\f"; return true;
        case '\r': out << "\\r"; return true;
        default: break;
        }
        if ((c < '!' || c > '~') && c != ' ' && c != '\t') {
            char buffer[8];
            // Three octal digits, two bits then three and three: byte 233 becomes \351.
            std::snprintf(buffer, sizeof buffer, "\\%o%o%o", (c >> 6) & 3, (c >> 3) & 7, c & 7);
            out << buffer;
            return true;
        }
        return false;
    };

    // A single special character gets a backslash instead of quotes, and a tab becomes \t, while
    // in longer texts a tab is written as it is between quotes.
    if (length == 1) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        if (c == '\t')
            out << "\\t";
        else if (quoting(c) || escaping(c))
            out << '\\' << static_cast<char>(c);
        else if (!writeEscaped(c))
            out << static_cast<char>(c);
        return;
    }
    // The opening quote comes before any character, so the text is scanned in full first.
    bool quote = false;
    for (uint32_t i = 0; i < length && !quote; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        quote = quoting(c) || escaping(c);
    }
    if (quote)
        out << '"';
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (writeEscaped(c))
            continue;
        if (quote && escaping(c))
            out << '\\';
        out << static_cast<char>(c);
    }
    if (quote)
        out << '"';
}

// Writes for example (#12,name=5 V,4=1), or (#12,name,units=V,4=1) when there is no value. With
// close false the parenthesis stays open, so more can be appended.
void KDBTableVariable::print(std::ostream& out, bool close) const
{
    out << "(#" << m_id << ",";
    if (m_name.text())
        out.write(m_name.text(), m_name.length());
    if (m_hasValue) {
        const DW_String v = KDB_itemText(m_value);
        out << "=";
        if (v.text())
            out.write(v.text(), v.length());
        if (m_units.text())
            out << " " << m_units.text();
    } else if (m_units.text()) {
        out << ",units=" << m_units.text();
    }
    for (uint32_t i = 0; i < m_attributes.count; ++i) {
        const KDBAttributeCell* cell = m_attributes.at(i);
        const DW_String t = KDB_itemText(cell->value);
        out << "," << cell->key << "=";
        KDB_printQuoted(out, t.text(), t.length());
    }
    if (close)
        out << ")";
}

const KDBTableVariable* KDBTableVariableStore::variable(int32_t id) const
{
    const DW_FindResult r = m_variables.find(id);
    return r.notFound ? nullptr : &m_variables.at(r.index)->variable;
}

// The pointer leads to the stored variable itself, so changes made through it change the
// dictionary.
KDBTableVariable* KDBTableVariableStore::variable(int32_t id)
{
    const DW_FindResult r = m_variables.find(id);
    return r.notFound ? nullptr : &m_variables.at(r.index)->variable;
}

KDBTableVariable* KDBTableVariableStore::addVariable(const KDBTableVariable& description)
{
    // An id alone is not enough to create an entry.
    const bool empty = description.attributes().count == 0 && description.name().isEmptyHandle() &&
                       description.units().isEmptyHandle() && !description.hasValue();
    if (empty)
        return variable(description.id());

    int32_t id = description.id();
    if (id == -1) {
        int32_t candidate = m_nextUserId;
        // Ids may also be claimed explicitly, so the remembered one is checked again. With 10000
        // and 10001 taken, the new variable gets 10002 and the next search starts at 10003 or
        // later.
        while (candidate < userIdLimit && variable(candidate))
            ++candidate;
        if (candidate >= userIdLimit) {
            std::fputs("Maximum number of User Defined TableIds/Variables (90000) exceeded.\n", stderr);
            // The process goes on; the variable stays out of the database.
            return nullptr;
        }
        id = candidate;
        m_nextUserId = id + 1;
        while (m_nextUserId < userIdLimit && variable(m_nextUserId))
            ++m_nextUserId;
    }
    KDBTableVariableCell* cell = m_variables.findOrInsert(id);
    // merge does not carry the id over, and the description's own may still be -1, so the id is
    // set here.
    cell->variable.setId(id);
    cell->variable.merge(description);
    return &cell->variable;
}

const KDBTableVariable* KDBTableVariableStore::bestMatch(const KDBTableVariable& pattern) const
{
    const KDBTableVariable* best = nullptr;
    int32_t bestScore = 0;
    for (uint32_t i = 0; i < m_variables.count; ++i) {
        const KDBTableVariable& v = m_variables.at(i)->variable;
        const int32_t s = pattern.matchScore(v);
        // Starting from 0 with a strict comparison shuts out non-matches, and among equal scores
        // the lowest id wins because the map is ascending.
        if (s > bestScore) {
            best = &v;
            bestScore = s;
        }
    }
    return best;
}
