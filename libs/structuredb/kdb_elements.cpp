// Construction and destruction of the element lists: triangles, prisms and
// tetrahedra with their built-in placeholder elements.
#include <structuredb/kdb_prisms.h>
#include <structuredb/kdb_tetrahedra.h>
#include <structuredb/kdb_triangles.h>

namespace {

// Assigns the whole word instead of adding bits: 0x1f sets bits 0 to 4, so the element counts as
// defined and retired, and isPlaceholder() finds the BuiltIn bit.
template <typename T>
void placeholder(T& element)
{
    element.flags = KDBObjectFlags::Placeholder;
}

} // namespace

KDBTriangles* KDBTriangles::defaultList = nullptr;
KDBTetrahedra* KDBTetrahedra::defaultList = nullptr;

// Without a list the owner is the default list, or null if there is none at that moment.
KDBTriangle::KDBTriangle(int32_t p0, int32_t p1, int32_t p2, int32_t r, KDBTriangles* list)
    : region(r), points{p0, p1, p2}, owner(list ? list : KDBTriangles::defaultList)
{
}

// The four built-in triangles are members with this list as owner, -1 for every point and a
// negative region each. Only the first list that asks becomes the default.
KDBTriangles::KDBTriangles(int32_t capacity, int32_t isDefault)
    : triangleList(capacity), defaultTriangle(-1, -1, -1, -2, this), outsideTriangle(-1, -1, -1, -1025, this),
      backSideTriangle(-1, -1, -1, -1024, this), ambientTriangle(-1, -1, -1, -1023, this)
{
    placeholder(defaultTriangle);
    placeholder(outsideTriangle);
    placeholder(backSideTriangle);
    placeholder(ambientTriangle);
    triangles = this;
    if (isDefault && !defaultList)
        defaultList = this;
}

KDBTriangles::~KDBTriangles()
{
    for (int32_t i = 0; i < triangleList.count(); ++i) {
        // Retired triangles (split or collapsed) belong to nobody else: only
        // the built-in ones are not freed here.
        KDBTriangle* t = triangleList[i];
        if (t && !t->isPlaceholder())
            delete t;
    }
    triangleList.clear();
    // A triangle made later without a list would otherwise take a destroyed list as its owner.
    if (defaultList == this)
        defaultList = nullptr;
}

KDBTetrahedron::KDBTetrahedron(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t r)
    : region(r), corners{c0, c1, c2, c3}
{
}

KDBTetrahedra::KDBTetrahedra(int32_t capacity, int32_t isDefault)
    : defaultTetrahedron(-1, -1, -1, -1, -2), outsideTetrahedron(-1, -1, -1, -1, -1025),
      ambientTetrahedron(-1, -1, -1, -1, -1023), backSideTetrahedron(-1, -1, -1, -1, -1024)
{
    items.reserveAtLeast(capacity);
    tetrahedra = this;
    if (isDefault && !defaultList)
        defaultList = this;
}

KDBTetrahedra::~KDBTetrahedra()
{
    releaseTetrahedra();
    if (defaultList == this)
        defaultList = nullptr;
}

void KDBTetrahedra::releaseTetrahedra() { items.releaseStorage(); }

KDBPrism::KDBPrism(int32_t t, int32_t r, int32_t lo, int32_t hi, int32_t i, KDBPrisms* list)
    : index(i), triangle(t), region(r), lowerPlane(lo), upperPlane(hi), owner(list)
{
}

KDBPrisms::KDBPrisms(int32_t capacity) : prismList(capacity), defaultPrism(-1, -1, -1, -1, -2, this)
{
    placeholder(defaultPrism);
    prisms = this;
}

KDBPrisms::~KDBPrisms()
{
    for (int32_t i = 0; i < prismList.count(); ++i) {
        KDBPrism* p = prismList[i];
        // The built-in prism is a member of this list, not a heap block of its own, so it must not
        // be deleted.
        if (p && !p->isPlaceholder())
            delete p;
    }
    prismList.clear();
}

// Each corner is looked up once by its old index, so mappings do not chain: with 5 to 2 and 2 to
// 0, a corner 5 becomes 2. A corner the map lacks becomes -1. Every entry of the list must be
// non-null.
void KDBTetrahedra::remapCorners(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < items.count(); ++i)
        for (int32_t& c : items[i]->corners)
                c = map.entries.contains(c) ? map.entries[c] : -1;
}
