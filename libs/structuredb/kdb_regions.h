#pragma once
// KDBRegion: one region of the mesh with its material, attributes and border;
// KDBRegions: the structure's region set with the electrodes and the built-in
// placeholder regions.

#include "kdb_coordinates.h"
#include "kdb_edges.h"
#include "kdb_flags.h"
#include "kdb_growarray.h"
#include "kdb_prisms.h"
#include "kdb_tetrahedra.h"
#include "kdb_triangles.h"

#include <cstdint>
#include <iosfwd>

class KDBRegions;

class KDBIndexedObject : public KDBObjectFlags {
public:
    explicit KDBIndexedObject(int32_t i) : index(i) {}
    int32_t index;
};

class KDBRegion : public KDBIndexedObject {
public:
    KDBRegion(int32_t material, int32_t index, KDBRegions* set);
    KDBRegion(const KDBRegion&) = delete;
    KDBRegion& operator=(const KDBRegion&) = delete;
    ~KDBRegion() override;
    virtual void validate(bool verbose);
    virtual void addBorderElement(int32_t element);
    virtual void removeBorderElementAt(int32_t position);
    virtual void clearBorderElements();
    virtual void print(std::ostream& out, bool close) const;

    int32_t id;
    int32_t material;
    KDBRegions* owner;
    KDBArray<int32_t> border;
};

class KDBRegions : public virtual KDBCoordinates,
                   public virtual KDBEdges,
                   public virtual KDBTriangles,
                   public virtual KDBPrisms,
                   public virtual KDBTetrahedra {
public:
    // The special region numbers that elements and nodes may hold.
    enum : int32_t { Outside = -1025, BackSide = -1024, Ambient = -1023, DefaultIndex = -2 };

    explicit KDBRegions(int32_t capacity = 10);
    ~KDBRegions() override;

    virtual KDBRegion* newRegion(int32_t index, int32_t material);

    int32_t regionCount() const { return regionList.count(); }
    // Placeholders for the special numbers, the default region for any other
    // index outside the list, else the entry (may be null).
    KDBRegion* region(int32_t index) const;
    void insertRegion(KDBRegion* region);
    void renumberBorders(const KDBIndexMap& map);
    void renumberElectrodePoints(const KDBIndexMap& map);

    KDBArray<KDBRegion*> regionList;
    KDBArray<char*> electrodeNames;
    KDBArray<KDBArray<int32_t>*> electrodePoints;
    KDBRegion* defaultRegion;
    KDBRegion* outsideRegion;  // -1025
    KDBRegion* ambientRegion;  // -1023
    KDBRegion* backSideRegion; // -1024
};
