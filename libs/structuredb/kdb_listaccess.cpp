/*
 * Finds or adds entries in the structure's probe and circuit element lists and turns record items
 * into text, leaving the lists as owners of what is added.
 */
#include <structuredb/kdb_listaccess.h>

#include <structuredb/kdb_material.h>

#include <cstring>

KDBProbe* KDBListAccess::findProbe(const KDBProbes& list, int32_t index)
{
    // Null entries are skipped, and of several probes with the same index the last one wins.
    for (int32_t i = list.probes.count() - 1; i >= 0; --i)
        if (list.probes[i] && list.probes[i]->index == index)
            return list.probes[i];
    return nullptr;
}

KDBProbe* KDBListAccess::probe(KDBProbes& list, int32_t index)
{
    if (KDBProbe* p = findProbe(list, index))
        return p;
    KDBProbe* p = new KDBProbe(index, DW_String());
    list.probes.append(p);
    return p;
}

int32_t KDBListAccess::addCircuitElement(KDBCircuitElements& list, const char* text)
{
    char* copy = KDBCopyText(text);
    try {
        return list.elements.append(copy);
    } catch (...) {
        // The list did not take the copy, so it is released here before the exception goes on.
        KDBFreeText(copy);
        throw;
    }
}

DW_String KDBListAccess::itemText(const KDBMaterials& record, int32_t column)
{
    if (column < 0 || !record.items.contains(column) || !record.items[column])
        return DW_String();
    return itemString(*record.items[column]);
}

DW_String KDBListAccess::itemString(const KorFileItem& item)
{
    // asString works on a copy, so the caller's item stays as it was.
    KorFileItem copy(item);
    return copy.asString();
}

int32_t KDBListAccess::materialNameColumn(const KDBStructure& structure)
{
    return KDBMaterialVocabulary::materialNameColumn(structure);
}
