#pragma once
// KDBTetrahedron: one element of a 3D unstructured mesh; KDBTetrahedra: the
// structure's tetrahedron list.

#include <structuredb/kdb_coordinates.h>
#include <structuredb/kdb_growarray.h>
#include <structuredb/kdb_pool.h>
#include <structuredb/kdb_regionspointer.h>

#include <cstdint>
#include <iosfwd>

class KDBTetrahedra;

// Plain data held by value in its list's store: a million tetrahedra cost
// their own 36 bytes, without a virtual table, a flags word, an owner
// pointer or a pointer and an allocation each. What needs the points asks
// the list. A tetrahedron is never retired: every one in a list is defined.
class KDBTetrahedron {
public:
    KDBTetrahedron(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t region);

    int32_t region;
    int32_t corners[4];
    int32_t neighbours[4] = {-1, -1, -1, -1};
};

// The tetrahedra of a list in blocks of a fixed count: an entry is reached
// by its index and never moves once made (pointers to it stay valid while
// the list grows), and a block's unused tail costs no memory until used.
// A block fills one large page, and blocks after the first are backed by
// large pages (but for the one where the reserved count ends): on a virtual
// machine, faulting in a million tetrahedra page by page costs more than
// reading them.
class KDBTetrahedronStore {
public:
    static constexpr int32_t blockSize = int32_t(KDBPool::chunkBytes / sizeof(KDBTetrahedron));

    KDBTetrahedronStore() = default;
    KDBTetrahedronStore(const KDBTetrahedronStore&) = delete;
    KDBTetrahedronStore& operator=(const KDBTetrahedronStore&) = delete;
    ~KDBTetrahedronStore() { releaseStorage(); }

    int32_t count() const { return size; }
    bool contains(int32_t i) const { return i >= 0 && i < size; }
    KDBTetrahedron* operator[](int32_t i) const { return blocks[i / blockSize] + i % blockSize; }
    KDBTetrahedron* append(const KDBTetrahedron& t);
    // Room in the block list for n tetrahedra (the blocks come as they fill).
    void reserveAtLeast(int32_t n);
    // The most tetrahedra made room for or held.
    int32_t capacity() const { return reserved > size ? reserved : size; }
    // The index of the entry at t, or -1 when t is none of this store's.
    int32_t indexOf(const KDBTetrahedron* t) const;
    // Count 0 and every block given back.
    void releaseStorage();
    // Whether the block is backed by large pages when it is mapped.
    bool largePagesFor(int32_t block) const;

private:
    KDBArray<KDBTetrahedron*> blocks;
    int32_t size = 0;
    int32_t reserved = 0;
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
    // The index of a tetrahedron of this list, -1 for any other.
    int32_t tetrahedronIndex(const KDBTetrahedron* t) const { return items.indexOf(t); }
    // Six times the signed volume; positive for a right-handed corner order.
    double tetrahedronVolume(const KDBTetrahedron& t);
    void printTetrahedron(std::ostream& out, const KDBTetrahedron& t, bool close);
    // Reports on stderr what is wrong with the tetrahedron in this list.
    void validateTetrahedron(const KDBTetrahedron& t);
    void orientTetrahedra();
    void remapRegions(const KDBIndexMap& map);
    void validateTetrahedra();
    // Every corner through the map; an index beyond the map becomes -1.
    void remapCorners(const KDBIndexMap& map);
    // Deletes every tetrahedron and gives the list's storage back; the list is empty.
    void releaseTetrahedra();

    KDBTetrahedronStore items;
    int32_t oriented = 0;
    KDBTetrahedron defaultTetrahedron;
    KDBTetrahedron outsideTetrahedron;  // -1025
    KDBTetrahedron ambientTetrahedron;  // -1023
    KDBTetrahedron backSideTetrahedron; // -1024

    static KDBTetrahedra* defaultList;
};
