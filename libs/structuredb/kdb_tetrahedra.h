#pragma once
// KDBTetrahedron: one element of a 3D unstructured mesh; KDBTetrahedra: the
// structure's tetrahedron list.

#include "kdb_coordinates.h"
#include "kdb_flags.h"
#include "kdb_growarray.h"
#include "kdb_regionspointer.h"

#include <cstdint>
#include <iosfwd>

class KDBTetrahedra;

class KDBTetrahedron : public KDBObjectFlags {
public:
    KDBTetrahedron(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t region, KDBTetrahedra* owner);
    KDBTetrahedron(const KDBTetrahedron&) = delete;
    KDBTetrahedron& operator=(const KDBTetrahedron&) = delete;
    ~KDBTetrahedron() override = default;

    int32_t region;
    int32_t corners[4];
    int32_t neighbours[4] = {-1, -1, -1, -1};
    KDBTetrahedra* owner;
};

class KDBTetrahedra : public virtual KDBCoordinates, public virtual KDBRegionsPointer {
public:
    // isDefault: the process-wide list of tetrahedra made without a list.
    explicit KDBTetrahedra(int32_t capacity = 0, int32_t isDefault = 0);
    ~KDBTetrahedra() override;

    int32_t tetrahedronCount() const { return items.count(); }
    // Every corner through the map; an index beyond the map becomes -1.
    void remapCorners(const KDBIndexMap& map);

    KDBArray<KDBTetrahedron*> items;
    int32_t oriented = 0;
    KDBTetrahedron defaultTetrahedron;
    KDBTetrahedron outsideTetrahedron;  // -1025
    KDBTetrahedron ambientTetrahedron;  // -1023
    KDBTetrahedron backSideTetrahedron; // -1024

    static KDBTetrahedra* defaultList;
};
