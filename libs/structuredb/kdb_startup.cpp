// Objects of the structure library made before main in every program that
// links it: the default structure (quantity names when no structure is at
// hand) and the owner lists of triangles and tetrahedra made without a list.
#include "kdb_structure.h"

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
