#pragma once
// KDBRegion: one region of the mesh with its material, attributes and border;
// KDBRegions: the structure's region set with the electrodes and the built-in
// placeholder regions.

#include <structuredb/kdb_coordinates.h>
#include <structuredb/kdb_edges.h>
#include <structuredb/kdb_flags.h>
#include <structuredb/kdb_growarray.h>
#include <structuredb/kdb_prisms.h>
#include <structuredb/kdb_tetrahedra.h>
#include <structuredb/kdb_triangles.h>

#include <utility/dw_string.h>
#include <recordfile/korfile_item.h>

#include <cstdint>
#include <iosfwd>

class KDBRegions;

// An axis-aligned box: minimum x, y, z, then maximum x, y, z. Empty when a
// minimum lies above its maximum.
struct KDBBox {
    double lo[3];
    double hi[3];
    KDBBox();
    bool isEmpty() const { return lo[0] > hi[0] || lo[1] > hi[1] || lo[2] > hi[2]; }
    void extend(double x, double y, double z);
    void extend(const KDBBox& other);
};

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

    // Attribute keys with a meaning in the database.
    enum : int32_t {
        ColourKey = 19,
        MaterialNameKey = 20,
        ElectrodeKindKey = 42,
        ElectrodeNameKey = 43,
        ElectrodeNumberKey = 46,
        MaterialClassKey = 51,
        ElectrodeAttributeKey = 62
    };

    // The value under the key, or a shared empty value when it is absent.
    const KorFileItem* attribute(int32_t key) const;
    bool hasAttribute(int32_t key) const;
    int64_t integerAttribute(int32_t key) const;
    int32_t integerAttribute42() const { return int32_t(integerAttribute(ElectrodeKindKey)); }
    int32_t integerAttribute46() const { return int32_t(integerAttribute(ElectrodeNumberKey)); }
    int32_t integerAttribute62() const { return int32_t(integerAttribute(ElectrodeAttributeKey)); }
    const char* textAttribute43() const;
    DW_String nameAttribute() const;
    DW_String materialName() const;
    void setIntegerAttribute(int32_t key, int64_t value);
    void setIntegerAttribute42(int32_t value) { setIntegerAttribute(ElectrodeKindKey, value); }
    void setIntegerAttribute46(int32_t value) { setIntegerAttribute(ElectrodeNumberKey, value); }
    void setNameAttribute(const DW_String& text);
    void setTextAttribute43(const char* text);
    KDBBox boundingBox() const;

    int32_t id;
    int32_t material;
    KDBRegions* owner;
    KDBArray<int32_t> attributeKeys;
    KDBArray<KorFileItem*> attributeValues;
    KDBArray<int32_t> border;

private:
    KorFileItem* slotFor(int32_t key);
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

    virtual void rebuildBorders();
    virtual KDBRegion* newRegion(int32_t index, int32_t material);
    virtual void snapToBoundingBox(double gridNumerator, double gridDenominator);
    virtual void RoundMesh(double gridNumerator, double gridDenominator);

    KDBRegion* findRegionById(int32_t id) const;
    KDBRegion* regionById(int32_t id, int32_t material);
    KDBRegion* regionForMaterial(int32_t material);
    DW_String electrodeName(int32_t electrode) const;
    int32_t electrodeCount() const { return electrodeNames.count(); }
    void collectElectrodes();
    KDBBox boundingBox() const;
    // Keeps the defined regions, renumbered; element references follow.
    void compactRegions();
    KDBRegion* triangleRegion(const KDBTriangle* triangle) const { return region(triangle->region); }
    void orientElements();
    void collapseToOneDimension();
    static double roundToGrid(double v, double gridNumerator, double gridDenominator);

    // The display name of a material number, answered by the material
    // vocabulary when it is linked in (an empty text otherwise).
    static DW_String (*materialNameLookup)(KDBRegions* set, int32_t material);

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
