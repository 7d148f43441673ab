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
    virtual void print(std::ostream& out, bool close) const;

    int32_t GetIndex() const;
    // Six times the signed volume; positive for a right-handed corner order.
    double volume() const;
    void validate() const;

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

    virtual void checkCollapsed();

    // A new tetrahedron appended to the list (the default list when none is given).
    static KDBTetrahedron* createTetrahedron(KDBTetrahedra* list, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                                             int32_t region);
    int32_t tetrahedronCount() const { return items.count(); }
    KDBTetrahedron* tetrahedron(int32_t index) const;
    void orientTetrahedra();
    void remapRegions(const KDBIndexMap& map);
    void validateTetrahedra();
    // Every corner through the map; an index beyond the map becomes -1.
    void remapCorners(const KDBIndexMap& map);
    // Deletes every tetrahedron and gives the list's storage back; the list is empty.
    void releaseTetrahedra();

    KDBArray<KDBTetrahedron*> items;
    int32_t oriented = 0;
    KDBTetrahedron defaultTetrahedron;
    KDBTetrahedron outsideTetrahedron;  // -1025
    KDBTetrahedron ambientTetrahedron;  // -1023
    KDBTetrahedron backSideTetrahedron; // -1024

    static KDBTetrahedra* defaultList;
};
