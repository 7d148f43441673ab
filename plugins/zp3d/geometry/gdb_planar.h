#pragma once
// Planar structures: the two-dimensional cross-section of a geometry database
// along a plane, in the plane's own coordinates u = p . axisU, v = p . axisV.
// GDBStructure::cutByPlane makes one of two kinds: the surface-mesh cut
// (outline segments of a structure without volume elements) and the
// volume-mesh cut (triangulated element cross-sections with interpolated
// values). The slice shows it and the export writes it as a 2D structure file.

#include <zp3d/geometry/gdb_primitives.h>
#include <zp3d/geometry/gdb_records.h>

#include <errorstatus/status.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class KDBStructure;

namespace Zp3d {

class GDBElement;
class GDBPlanarStruct;
class GDBStructure;

// An axis-aligned box in the plane coordinates. The canonical empty box is
// four zeros with empty set.
struct BoundingBox2D {
    double minU = 0.0;
    double minV = 0.0;
    double maxU = 0.0;
    double maxV = 0.0;
    bool empty = true;

    // The first point sets min and max; each later coordinate lowers the
    // minimum or else raises the maximum.
    void extend(double u, double v);
    // An empty other changes nothing; an empty box becomes a copy of other.
    void unite(const BoundingBox2D& other);
};

inline bool operator==(const BoundingBox2D& a, const BoundingBox2D& b)
{
    return a.minU == b.minU && a.minV == b.minV && a.maxU == b.maxU && a.maxV == b.maxV && a.empty == b.empty;
}

class GDBPlanarPoint {
public:
    GDBPlanarPoint(double pu, double pv, int32_t pointIndex) : u(pu), v(pv), index(pointIndex) {}
    GDBPlanarPoint(const GDBPlanarPoint&) = delete;
    GDBPlanarPoint& operator=(const GDBPlanarPoint&) = delete;
    ~GDBPlanarPoint();

    // The point's set for the region, or null.
    GDBValueSet* valueSet(int32_t region) const;
    // Takes the set; when the point already has one for the same region the
    // new set is deleted instead and the result is false.
    bool addValueSet(GDBValueSet* set);

    double u;
    double v;
    std::vector<GDBValueSet*> valueSets;
    int32_t index;
};

class GDBPlanarRegion {
public:
    GDBPlanarRegion(GDBPlanarStruct* owner, int32_t index, const GDBRegion& source);

    // The box of the region's triangles, or else of its edges; cached.
    BoundingBox2D bounds();
    void addEdgeIndex(int32_t edge) { edgeIndices.push_back(edge); }

    int32_t index;
    int32_t sourceRegion;
    int32_t materialCode;
    int32_t electrodeNumber;
    bool boundsValid = false;
    bool electrode;
    bool substrate;
    QString name;
    BoundingBox2D cachedBounds;
    GDBPlanarStruct* owner;
    std::vector<int32_t> edgeIndices;
    std::vector<int32_t> triangleIndices;
};

// A material group of the planar regions.
class GDBPlanarMaterial {
public:
    GDBPlanarMaterial(const QString& groupName, int32_t code, const QColor& groupColour)
        : name(groupName), materialCode(code), colour(groupColour)
    {
    }

    QString name;
    int32_t materialCode;
    QColor colour;
    std::vector<int32_t> regionIndices;
};

// Counter-clockwise in (u, v) with a doubled area of at least 1e-15.
struct GDBPlanarTriangle {
    int32_t region = -1;
    int32_t index = -1;
    int32_t p0 = -1;
    int32_t p1 = -1;
    int32_t p2 = -1;
};

struct GDBPlanarEdge {
    bool boundary = false;
    int32_t triangleCount = 0;
    int32_t index = -1;
    int32_t lo = -1;
    int32_t hi = -1;
    int32_t triangle0 = -1;
    int32_t triangle1 = -1;
    int32_t region = -1;
};

class GDBPlanarStruct {
public:
    // Copies the plane, the axes (normal = axisU x axisV, unit length), the
    // database's file texts and its quantities with their ranges, groups the
    // vector quantities and sorts both lists.
    GDBPlanarStruct(const GDBStructure& database, const double cutPlane[4], const Point3d& u, const Point3d& v);
    GDBPlanarStruct(const GDBPlanarStruct&) = delete;
    GDBPlanarStruct& operator=(const GDBPlanarStruct&) = delete;
    virtual ~GDBPlanarStruct();

    // 0 for the surface-mesh cut, 1 for the volume-mesh cut.
    virtual int kind() const = 0;
    // Fills the structure; false when the cut is empty.
    virtual bool build(const GDBStructure& database, bool projectVectors) = 0;

    // The point at p's plane coordinates: the nearest existing point (first
    // of equals) when both its coordinates are nearly equal to p's, else a new one.
    GDBPlanarPoint* findOrAddPoint(const Point3d& p);
    // Appends an edge; callers pass distinct pairs.
    void addEdge(int32_t a, int32_t b, int32_t region);
    // Nothing for a clockwise or degenerate triangle, or one the region has already.
    void addTriangle(int32_t p0, int32_t p1, int32_t p2, int32_t region);
    GDBPlanarMaterial* addMaterial(int32_t code, const QString& name, const QColor& colour);
    // Material groups in order of first use by the regions.
    void assignMaterials(const GDBStructure& database);
    void collectRegionEdges();
    void collectRegionTriangles();
    // The quantity's range over the points' values in the shown regions;
    // concentrations start at 1e12.
    void computeQuantityRange(GDBImpurity& quantity) const;
    // Vector groups from the quantity copies' partner chains, then the two
    // sorted lists.
    void groupVectorQuantities();
    void sortQuantityLists();

    // The builders' steps of the volume-mesh cut. done marks the elements
    // whose face in the plane has been produced (indexed by element id).
    void cutElement(const GDBStructure& database, const GDBElement& element, const std::vector<uint8_t>& sides,
                    std::vector<uint8_t>& done);
    // One value per quantity copy, interpolated at t from a to b: linearly,
    // log-linearly for logarithmic quantities.
    void interpolateValues(GDBValueSet& target, const GDBValueSet& a, const GDBValueSet& b, double t) const;
    // A convex polygon in cyclic order as a strip of counter-clockwise triangles.
    void triangulatePolygon(const std::vector<GDBPlanarPoint*>& polygon, int32_t region);
    // The polygon's points ordered by angle around its first point, then triangulated.
    void orderAndTriangulate(const std::vector<GDBPlanarPoint*>& polygon, int32_t region);
    // Planar regions for the database regions the triangles use, in index
    // order; triangles and value sets follow, other value sets are dropped.
    void buildRegions(const GDBStructure& database);
    // One edge per distinct (side, region) of the triangles, linked to up to two of them.
    void buildEdgesFromTriangles();

    // Copies the planar structure into an empty structure of the structure
    // database, ready to be written as a 2D structure file.
    void exportToStructure(KDBStructure& out) const;

    double plane[4];
    Point3d axisU;
    Point3d axisV;
    Point3d normal;
    QString filePath;
    QString fileName;
    QString creator;
    QString title;
    QString subtitle;
    std::vector<GDBPlanarPoint*> points;
    std::vector<GDBPlanarRegion*> regions;
    std::vector<GDBPlanarMaterial*> materials;
    std::vector<GDBPlanarTriangle*> triangles;
    std::vector<GDBPlanarEdge*> edges;
    std::vector<GDBImpurity*> quantities;
    std::vector<GDBImpurity*> sortedQuantities;
    std::vector<GDBVectorImpurity*> vectorQuantities;
    std::vector<GDBVectorImpurity*> sortedVectorQuantities;

protected:
    // The triangle duplicate test again, after the regions were renumbered.
    void rekeyTriangles();

    // The builders' search structures (the point grid, the triangle set).
    struct Lookup;
    std::unique_ptr<Lookup> lookup;
};

class GDBPlanarStructSurfaceMesh : public GDBPlanarStruct {
public:
    using GDBPlanarStruct::GDBPlanarStruct;
    ~GDBPlanarStructSurfaceMesh() override;

    int kind() const override { return 0; }
    // Always true: an empty cut is an empty structure.
    bool build(const GDBStructure& database, bool projectVectors) override;
    // The closed loops of every region's edges.
    void buildOutlines();

    // Per region index, its closed loops of point indices (first point repeated last).
    std::vector<std::vector<std::vector<int32_t>>> outlines;
};

class GDBPlanarStructVolumeMesh : public GDBPlanarStruct {
public:
    using GDBPlanarStruct::GDBPlanarStruct;

    int kind() const override { return 1; }
    // False when the plane cuts no element (nor lies on a face of an
    // element-less region).
    bool build(const GDBStructure& database, bool projectVectors) override;
};

// Writes the planar structure as a 2D structure file. An existing file is
// replaced only once the new one is complete; cannotWriteFile on failure.
QKor::Error::Status writePlanarStructure(const GDBPlanarStruct& planar, const QString& path);

} // namespace Zp3d
