#pragma once
// KDBTriangle: one triangle of a 2D mesh (or of the cross-section that prisms
// extrude); KDBTriangles: the structure's triangle list.

#include "kdb_coordinates.h"
#include "kdb_flags.h"
#include "kdb_growarray.h"
#include "kdb_regionspointer.h"

#include <cstdint>
#include <iosfwd>

class KDBTriangles;

class KDBTriangle : public KDBObjectFlags {
public:
    KDBTriangle(int32_t p0, int32_t p1, int32_t p2, int32_t region, KDBTriangles* owner);
    KDBTriangle(const KDBTriangle&) = delete;
    KDBTriangle& operator=(const KDBTriangle&) = delete;
    ~KDBTriangle() override = default;

    int32_t region;
    int32_t points[3];
    int32_t neighbours[3] = {-1, -1, -1};
    KDBTriangles* owner;
};

class KDBTriangles : public virtual KDBCoordinates, public virtual KDBRegionsPointer {
public:
    // isDefault: the process-wide list of triangles made without a list.
    explicit KDBTriangles(int32_t capacity = 0, int32_t isDefault = 0);
    ~KDBTriangles() override;

    int32_t triangleCount() const { return triangleList.count(); }
    // Every point index of every triangle (retired ones included) through the map.
    void remapPoints(const KDBIndexMap& map);

    KDBArray<KDBTriangle*> triangleList;
    uint8_t oriented = 0;
    KDBTriangle defaultTriangle;
    KDBTriangle outsideTriangle;  // -1025
    KDBTriangle backSideTriangle; // -1024
    KDBTriangle ambientTriangle;  // -1023

    // The list of triangles made without one (a start-up object).
    static KDBTriangles* defaultList;
};
