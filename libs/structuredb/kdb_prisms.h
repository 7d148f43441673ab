/*
 * Describes the layered cells of a structure: a prism refers to its triangle, region and two
 * bounding planes by integer index, and the list holds prisms by pointer. A prism also carries its
 * own index and a pointer to its owner list. The list inherits the triangle and region classes
 * virtually, so a class that joins several such virtual bases shares one copy of them.
 */
#pragma once
// KDBPrism: one layer of an extruded triangle between two z-planes; KDBPrisms:
// the structure's prism list.

#include <structuredb/kdb_flags.h>
#include <structuredb/kdb_growarray.h>
#include <structuredb/kdb_regionspointer.h>
#include <structuredb/kdb_triangles.h>

#include <cstdint>
#include <iosfwd>

class KDBPrisms;

class KDBPrism : public KDBObjectFlags {
public:
    KDBPrism(int32_t triangle, int32_t region, int32_t lowerPlane, int32_t upperPlane, int32_t index,
             KDBPrisms* owner);
    KDBPrism(const KDBPrism&) = delete;
    KDBPrism& operator=(const KDBPrism&) = delete;
    ~KDBPrism() override = default;
    virtual void print(std::ostream& out, bool close) const;

    double volume() const;
    int32_t cornerPoint(int32_t k) const;

    int32_t index;
    int32_t triangle;
    int32_t region;
    int32_t lowerPlane;
    int32_t upperPlane;
    KDBPrisms* owner;
};

class KDBPrisms : public virtual KDBTriangles, public virtual KDBRegionsPointer {
public:
    explicit KDBPrisms(int32_t capacity = 0);
    ~KDBPrisms() override;

    // Takes over the map (its storage is released here).
    virtual void remapTriangles(KDBIndexMap* map);

    int32_t prismCount() const { return prismList.count(); }
    // An index that prismList does not contain gives null, so callers must test the result.
    KDBPrism* prism(int32_t index) const { return prismList.contains(index) ? prismList[index] : nullptr; }
    KDBPrism* setPrism(int32_t index, int32_t triangle, int32_t region, int32_t lowerPlane, int32_t upperPlane);
    void remapRegions(const KDBIndexMap& map);
    void orient();
    void compact();
    void registerCornerNodes();

    KDBArray<KDBPrism*> prismList;
    uint8_t oriented = 0;
    // KDBPrism has no default constructor, so the KDBPrisms constructor has to initialise this
    // member explicitly.
    KDBPrism defaultPrism;
};
