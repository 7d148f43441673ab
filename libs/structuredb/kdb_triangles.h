#pragma once
// KDBTriangle: one triangle of a 2D mesh (or of the cross-section that prisms
// extrude); KDBTriangles: the structure's triangle list.

#include <structuredb/kdb_coordinates.h>
#include <structuredb/kdb_flags.h>
#include <structuredb/kdb_growarray.h>
#include <structuredb/kdb_regionspointer.h>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <utility>
#include <vector>

class KDBTriangles;

class KDBTriangle : public KDBObjectFlags {
public:
    KDBTriangle(int32_t p0, int32_t p1, int32_t p2, int32_t region, KDBTriangles* owner);
    KDBTriangle(const KDBTriangle&) = delete;
    KDBTriangle& operator=(const KDBTriangle&) = delete;
    ~KDBTriangle() override = default;
    // Splits the triangle (and its neighbour across an edge) at (x, y);
    // returns the point there, or an existing corner within the tolerance.
    virtual KDBCoordinate* insertPoint(double x, double y, std::vector<KDBTriangle*>* newTriangles, double tolerance);
    virtual void copyInto(KDBCoordinate* a, KDBCoordinate* b, KDBCoordinate* c);
    virtual void print(std::ostream& out, bool close) const;
    virtual void notify(int32_t flag);

    int32_t index() const;
    KDBNode* node(int32_t k) const;
    double doubleArea() const;
    int32_t replaceNeighbour(const KDBTriangle* oldTriangle, const KDBTriangle* newTriangle);
    KDBCoordinate* corner(int32_t k) const;

    int32_t region;
    int32_t points[3];
    int32_t neighbours[3] = {-1, -1, -1};
    KDBTriangles* owner;
};

// Lists of edge entries by unordered point pair, for collapseDegenerate.
using KDBEdgeLists = std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>>;

class KDBTriangles : public virtual KDBCoordinates, public virtual KDBRegionsPointer {
public:
    // isDefault: the process-wide list of triangles made without a list.
    explicit KDBTriangles(int32_t capacity = 0, int32_t isDefault = 0);
    ~KDBTriangles() override;

    virtual KDBTriangle* addTriangle(KDBCoordinate* a, KDBCoordinate* b, KDBCoordinate* c, KDBRegion* region);
    virtual KDBTriangle* addTriangleByIndex(int32_t a, int32_t b, int32_t c, int32_t region);
    virtual void collapseDegenerate(KDBIndexMap* pointMap, KDBEdgeLists* edgeMap, KDBIndexMap* triangleMap);
    virtual void notifyTriangles(int32_t flag);

    int32_t triangleCount() const { return triangleList.count(); }
    // Markers for -1025, -1024, -1023; the default triangle for every other
    // index outside the list (or an empty slot).
    KDBTriangle* triangle(int32_t index) const;
    bool isLive(int32_t index) const;
    int32_t appendCopy(const KDBTriangle* t);
    void orient();
    void remapRegions(const KDBIndexMap& map);
    void registerBoundaryNodes();
    void clear();
    // Neighbour k of the triangle becomes the boundary marker its edge lies on.
    void classifyBoundaryEdge(KDBTriangle* t, int32_t k);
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
