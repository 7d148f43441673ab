// Objects of the structure library made before main in every program that
// links it: the default structure (quantity names when no structure is at
// hand) and the owner lists of triangles and tetrahedra made without a list.
#include <structuredb/kdb_material.h>
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>

#include <cstdlib>

namespace {

KDBStructure* const g_defaultStructure = new KDBStructure(1);
KDBTetrahedra* const g_defaultTetrahedra = new KDBTetrahedra(0, 1);
KDBTriangles* const g_defaultTriangles = new KDBTriangles(0, 1);
const KDBObjectFlags g_allFlags(31);

DW_String verboseSetting()
{
    const char* v = std::getenv("KDB_VERBOSE");
    return v ? DW_String::fromCString(v) : DW_String();
}
const DW_String g_verbose = verboseSetting();

} // namespace

// The vocabularies install the material-name and concentration lookups of
// regions and nodes when their objects are linked; these references (visible,
// so never optimised away) make sure they are, in every program that links
// the library.
DW_String (*KDB_materialNamesLink)(const KDBStructure&, int32_t) = &KDBMaterialVocabulary::materialName;
DW_String (*KDB_nodeQuantityNamesLink)(const KDBNodes&, int32_t, const KDBTableVariable*) =
    &KDBNodeQuantities::quantityName;
