/*
 * Answers what a material number is called, which class it has and which colour it gets, from the
 * structure's own data, the built-in table and generated defaults. A KDBMaterialAnswers finds the
 * format columns, then collect() notes per material the first record and regions that can answer;
 * name(), materialClass() and colour() consult these notes, each in its own order of precedence.
 * The static KDBMaterialVocabulary look-ups build such an object for a single material and ask it
 * once. The notes point into the structure, so they hold only while its lists stay unchanged.
 */
#include <structuredb/kdb_material.h>

#include <structuredb/kdb_structure.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

const MaterialRow* namedBuiltin(int32_t material)
{
    // A row with an empty name marks a number without a built-in material and counts as missing,
    // like a number outside the table.
    if (material < 0 || material >= builtinMaterialCount || !builtinMaterials[material].name[0])
        return nullptr;
    return &builtinMaterials[material];
}

int32_t columnOf(const KDBStructure& s, int32_t key)
{
    for (int32_t i = 0; i < s.materialFormat.count(); ++i)
        if (s.materialFormat[i] == key)
            return i;
    return -1;
}

const KorFileItem* itemAt(const KDBMaterials* record, int32_t column)
{
    if (!record || column < 0 || !record->items.contains(column))
        return nullptr;
    return record->items[column];
}

DW_String itemText(const KorFileItem* item)
{
    if (!item)
        return DW_String::fromLiteral("");
    KorFileItem copy(*item);
    return copy.asString();
}

int32_t truncated(const KorFileItem* item)
{
    return static_cast<int32_t>(KorFileItem::doubleToInt64(item->asDouble()));
}

// Generated "Material #<n>" texts, one per number for the life of the
// process. Hashed: numbers come in any order (a cross-section makes its
// regions from its last point on), and a sorted array shifts for each. The
// 2D conversion and the 3D geometry build ask from their own threads.
DW_String cachedGenericName(int32_t material)
{
    static std::mutex lock;
    // Allocated once and never deleted, so it stays usable by code that still asks for names
    // during process exit.
    static auto* const cache = new std::unordered_map<int32_t, DW_String>();
    const std::lock_guard<std::mutex> hold(lock);
    // operator[] inserts an empty handle for a new number, which the test below takes as the sign
    // to build the text. Both happen under the lock, and the name is returned by value.
    DW_String& name = (*cache)[material];
    if (name.isEmptyHandle()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "Material #%d", material);
        name = DW_String::fromCString(buffer);
    }
    return name;
}

DW_String regionLookup(KDBRegions* set, int32_t material)
{
    // A region set that is not a KDBStructure has no vocabulary to ask, so it gets the empty
    // handle.
    const KDBStructure* s = dynamic_cast<const KDBStructure*>(set);
    return s ? KDBMaterialVocabulary::materialName(*s, material) : DW_String();
}

// A region without a name attribute of its own asks the vocabulary.
const bool regionLookupInstalled = (KDBRegions::materialNameLookup = &regionLookup, true);

} // namespace

int32_t KDBMaterialVocabulary::materialNameColumn(const KDBStructure& structure)
{
    return columnOf(structure, KDBMaterialNameKey);
}

DW_String KDBMaterialVocabulary::materialName(const KDBStructure& s, int32_t material)
{
    return KDBMaterialAnswers(s, material).name(material);
}

int32_t KDBMaterialVocabulary::materialClass(const KDBStructure& s, int32_t material)
{
    return KDBMaterialAnswers(s, material).materialClass(material);
}

int32_t KDBMaterialVocabulary::derivedColour(int32_t working)
{
    // The product is taken in 64 bits because material numbers can be large. For working values
    // from 0 up the result is 2 to 63 or 74 to 82, skipping 64 to 73: working 1 gives 7 and so 9,
    // working 10 gives 70 and so 82.
    const int32_t r = static_cast<int32_t>((int64_t(working) * 7) % 71);
    return r + 2 <= 63 ? r + 2 : r + 12;
}

int32_t KDBMaterialVocabulary::materialColour(const KDBStructure& s, int32_t material, int32_t* fromData)
{
    return KDBMaterialAnswers(s, material).colour(material, fromData);
}

void KDBMaterialVocabulary::setMaterialName(KDBStructure& s, int32_t material, const DW_String& name)
{
    int32_t column = columnOf(s, KDBMaterialNameKey);
    if (column < 0) {
        // A new format code adds a column, so the existing records are padded with blank items
        // until they reach it; items and format codes correspond by position.
        column = s.materialFormat.append(KDBMaterialNameKey);
        for (int32_t i = 0; i < s.materials.count(); ++i)
            if (s.materials[i])
                while (s.materials[i]->items.count() <= column)
                    s.materials[i]->items.append(new KorFileItem());
    }
    KDBMaterials* record = nullptr;
    for (int32_t i = 0; i < s.materials.count() && !record; ++i)
        if (s.materials[i] && s.materials[i]->id == material)
            record = s.materials[i];
    // A new record starts with one blank item per format code, including a name column just added
    // above.
    if (!record) {
        record = new KDBMaterials();
        record->id = material;
        s.materials.append(record);
        for (int32_t i = 0; i < s.materialFormat.count(); ++i)
            record->items.append(new KorFileItem());
    }
    // Records read with fewer items than the format has get the missing ones.
    for (int32_t i = 0; i < record->items.count(); ++i)
        if (!record->items[i])
            record->items[i] = new KorFileItem();
    while (record->items.count() <= column)
        record->items.append(new KorFileItem());
    record->items[column]->setText(name);
}

KDBMaterialAnswers::KDBMaterialAnswers(const KDBStructure& structure)
    : s(structure), nameColumn(columnOf(structure, KDBMaterialNameKey)),
      classColumn(columnOf(structure, KDBMaterialClassKey)), colourColumn(columnOf(structure, KDBMaterialColourKey))
{
    collect(nullptr);
}

KDBMaterialAnswers::KDBMaterialAnswers(const KDBStructure& structure, int32_t only)
    : s(structure), nameColumn(columnOf(structure, KDBMaterialNameKey)),
      classColumn(columnOf(structure, KDBMaterialClassKey)), colourColumn(columnOf(structure, KDBMaterialColourKey))
{
    // The address of the parameter is enough, since collect() uses it only during this call.
    collect(&only);
}

// Each rule takes the first record or region in list order that gives its
// answer, so one pass in that order finds them all.
void KDBMaterialAnswers::collect(const int32_t* only)
{
    for (int32_t i = 0; i < s.materials.count(); ++i) {
        const KDBMaterials* record = s.materials[i];
        if (!record || (only && record->id != *only))
            continue;
        // operator[] creates the entry on first sight of the id; later records with the same id
        // leave the first one in place.
        Firsts& f = byMaterial[record->id];
        if (!f.record)
            f.record = record;
    }
    for (int32_t i = 0; i < s.regionList.count(); ++i) {
        const KDBRegion* r = s.regionList[i];
        if (!r || (only && r->material != *only))
            continue;
        // A placeholder region can still give a class, but its name and colour attributes are
        // ignored.
        const bool placeholder = r->isPlaceholder();
        const bool named = !placeholder && r->hasAttribute(KDBMaterialNameKey);
        const bool classed = r->hasAttribute(KDBMaterialClassKey);
        const bool coloured = !placeholder && r->hasAttribute(KDBMaterialColourKey);
        // Leaving here keeps regions that give nothing from adding empty entries to the map.
        if (!named && !classed && !coloured)
            continue;
        Firsts& f = byMaterial[r->material];
        // A name attribute with empty text is passed over, so a later region of the same material
        // can still supply the name.
        if (named && !f.named && KDB_itemText(*r->attribute(KDBMaterialNameKey)).length() > 0)
            f.named = r;
        if (classed && !f.classed)
            f.classed = r;
        if (coloured && !f.coloured)
            f.coloured = r;
    }
}

const KDBMaterialAnswers::Firsts& KDBMaterialAnswers::firsts(int32_t material) const
{
    // One shared set of null pointers answers for materials nobody noted, so callers get a valid
    // reference and the map does not grow from look-ups.
    static const Firsts none;
    const auto it = byMaterial.find(material);
    return it == byMaterial.end() ? none : it->second;
}

DW_String KDBMaterialAnswers::name(int32_t material) const
{
    const Firsts& f = firsts(material);
    // With a name column and a record the search ends here, even when the item is missing or
    // blank; the result is then an empty text and not a name from a later rule.
    if (nameColumn >= 0 && f.record)
        return itemText(itemAt(f.record, nameColumn));
    const KDBTableVariable* v = s.variable(material);
    if (v) {
        if (v->hasAttribute(KDBAttrDisplayName))
            return itemText(&v->attributes().at(v->attributes().find(KDBAttrDisplayName).index)->value);
        // A table variable's own name counts this early only for numbers from 10000 on; for
        // smaller ones the regions and the built-in table are asked first.
        if (material > 9999 && !v->name().isEmptyHandle())
            return v->name();
    }
    if (f.named)
        return KDB_itemText(*f.named->attribute(KDBMaterialNameKey));
    if (material == -1)
        return DW_String::fromLiteral("None");
    if (const MaterialRow* row = namedBuiltin(material))
        return DW_String::fromLiteral(row->name);
    // The defined name of a table variable ranks below the built-in name, unlike its display name
    // above.
    if (v && v->hasAttribute(KDBAttrDefinedName))
        return itemText(&v->attributes().at(v->attributes().find(KDBAttrDefinedName).index)->value);
    return cachedGenericName(material);
}

int32_t KDBMaterialAnswers::materialClass(int32_t material) const
{
    // Here the table variable comes before the material record, whereas name() asks the record
    // first.
    const KDBTableVariable* v = s.variable(material);
    if (v && v->hasAttribute(KDBAttrMaterialClass))
        return static_cast<int32_t>(v->integerAttribute(KDBAttrMaterialClass));
    const Firsts& f = firsts(material);
    if (classColumn >= 0) {
        // Unlike in name(), a missing item does not end the search: the regions and then the
        // built-in table are tried next.
        if (const KorFileItem* item = itemAt(f.record, classColumn))
            return truncated(item);
    }
    if (f.classed)
        return truncated(f.classed->attribute(KDBMaterialClassKey));
    if (const MaterialRow* row = namedBuiltin(material))
        return row->materialClass;
    return 0;
}

int32_t KDBMaterialAnswers::colour(int32_t material, int32_t* fromData) const
{
    const Firsts& f = firsts(material);
    if (colourColumn >= 0) {
        if (const KorFileItem* item = itemAt(f.record, colourColumn)) {
            if (fromData)
                *fromData = 1;
            return truncated(item);
        }
    }
    if (f.coloured) {
        if (fromData)
            *fromData = 1;
        return truncated(f.coloured->attribute(KDBMaterialColourKey));
    }
    // From here on the colour comes from the built-in table or the formula, not from the
    // structure's data.
    if (fromData)
        *fromData = 0;
    int32_t working = material;
    if (const MaterialRow* row = namedBuiltin(material)) {
        if (row->colour != -1)
            return row->colour;
        // Materials whose built-in name starts with "User " take their colour from the name in
        // force, so renaming one in the structure can change it.
        if (std::strncmp(row->name, "User ", 5) == 0) {
            working = 0;
            const DW_String text = name(material);
            for (uint32_t i = 0; i < text.length(); ++i) {
                const unsigned char c = static_cast<unsigned char>(text.text()[i]);
                // Sums the low five bits of digits, letters and bytes from 128 up; spaces and
                // punctuation are skipped, and upper and lower case count alike. "User 1" gives 21
                // + 19 + 5 + 18 + 17 = 80, which derivedColour turns into 75.
                if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128)
                    working += c & 31;
            }
        }
    }
    return KDBMaterialVocabulary::derivedColour(working);
}
