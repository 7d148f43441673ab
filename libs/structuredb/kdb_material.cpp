#include <structuredb/kdb_material.h>

#include <structuredb/kdb_structure.h>

#include <utility/dw_maps.h>

#include <cstdio>
#include <cstring>

namespace {

const MaterialRow* namedBuiltin(int32_t material)
{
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

// The first material record with this number, or null.
const KDBMaterials* recordOf(const KDBStructure& s, int32_t material)
{
    for (int32_t i = 0; i < s.materials.count(); ++i)
        if (s.materials[i] && s.materials[i]->id == material)
            return s.materials[i];
    return nullptr;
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

// Generated "Material #<n>" texts, one per number for the life of the process.
DW_String cachedGenericName(int32_t material)
{
    static DW_IdNameMap* const cache = new DW_IdNameMap();
    DW_IdNameCell* cell = cache->findOrInsert(material);
    if (cell->name.isEmptyHandle()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "Material #%d", material);
        cell->name = DW_String::fromCString(buffer);
    }
    return cell->name;
}

// Regions in region order; placeholders only where asked for.
template <typename Visit>
const KDBRegion* firstRegion(const KDBStructure& s, int32_t material, bool placeholders, Visit accept)
{
    for (int32_t i = 0; i < s.regionList.count(); ++i) {
        const KDBRegion* r = s.regionList[i];
        if (!r || r->material != material || (!placeholders && r->isPlaceholder()))
            continue;
        if (accept(*r))
            return r;
    }
    return nullptr;
}

DW_String regionLookup(KDBRegions* set, int32_t material)
{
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
    const int32_t nameColumn = columnOf(s, KDBMaterialNameKey);
    if (nameColumn >= 0) {
        if (const KDBMaterials* record = recordOf(s, material))
            return itemText(itemAt(record, nameColumn));
    }
    const KDBTableVariable* v = s.variable(material);
    if (v) {
        if (v->hasAttribute(KDBAttrDisplayName))
            return itemText(&v->attributes().at(v->attributes().find(KDBAttrDisplayName).index)->value);
        if (material > 9999 && !v->name().isEmptyHandle())
            return v->name();
    }
    const KDBRegion* named = firstRegion(s, material, false, [](const KDBRegion& r) {
        return r.hasAttribute(KDBMaterialNameKey) && KDB_itemText(*r.attribute(KDBMaterialNameKey)).length() > 0;
    });
    if (named)
        return KDB_itemText(*named->attribute(KDBMaterialNameKey));
    if (material == -1)
        return DW_String::fromLiteral("None");
    if (const MaterialRow* row = namedBuiltin(material))
        return DW_String::fromLiteral(row->name);
    if (v && v->hasAttribute(KDBAttrDefinedName))
        return itemText(&v->attributes().at(v->attributes().find(KDBAttrDefinedName).index)->value);
    return cachedGenericName(material);
}

int32_t KDBMaterialVocabulary::materialClass(const KDBStructure& s, int32_t material)
{
    const KDBTableVariable* v = s.variable(material);
    if (v && v->hasAttribute(KDBAttrMaterialClass))
        return static_cast<int32_t>(v->integerAttribute(KDBAttrMaterialClass));
    const int32_t classColumn = columnOf(s, KDBMaterialClassKey);
    if (classColumn >= 0) {
        if (const KorFileItem* item = itemAt(recordOf(s, material), classColumn))
            return truncated(item);
    }
    const KDBRegion* classed =
        firstRegion(s, material, true, [](const KDBRegion& r) { return r.hasAttribute(KDBMaterialClassKey); });
    if (classed)
        return truncated(classed->attribute(KDBMaterialClassKey));
    if (const MaterialRow* row = namedBuiltin(material))
        return row->materialClass;
    return 0;
}

int32_t KDBMaterialVocabulary::derivedColour(int32_t working)
{
    const int32_t r = static_cast<int32_t>((int64_t(working) * 7) % 71);
    return r + 2 <= 63 ? r + 2 : r + 12;
}

int32_t KDBMaterialVocabulary::materialColour(const KDBStructure& s, int32_t material, int32_t* fromData)
{
    const int32_t colourColumn = columnOf(s, KDBMaterialColourKey);
    if (colourColumn >= 0) {
        if (const KorFileItem* item = itemAt(recordOf(s, material), colourColumn)) {
            if (fromData)
                *fromData = 1;
            return truncated(item);
        }
    }
    const KDBRegion* coloured =
        firstRegion(s, material, false, [](const KDBRegion& r) { return r.hasAttribute(KDBMaterialColourKey); });
    if (coloured) {
        if (fromData)
            *fromData = 1;
        return truncated(coloured->attribute(KDBMaterialColourKey));
    }
    if (fromData)
        *fromData = 0;
    int32_t working = material;
    if (const MaterialRow* row = namedBuiltin(material)) {
        if (row->colour != -1)
            return row->colour;
        if (std::strncmp(row->name, "User ", 5) == 0) {
            working = 0;
            const DW_String name = materialName(s, material);
            for (uint32_t i = 0; i < name.length(); ++i) {
                const unsigned char c = static_cast<unsigned char>(name.text()[i]);
                if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128)
                    working += c & 31;
            }
        }
    }
    return derivedColour(working);
}

void KDBMaterialVocabulary::setMaterialName(KDBStructure& s, int32_t material, const DW_String& name)
{
    int32_t column = columnOf(s, KDBMaterialNameKey);
    if (column < 0) {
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
