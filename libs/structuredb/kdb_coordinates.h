#pragma once
// KDBCoordinate: one mesh point with its nodes; KDBCoordinates: the shared
// point list of a structure, with its search index, z-planes and grid lines.

#include <structuredb/kdb_flags.h>
#include <structuredb/kdb_growarray.h>
#include <structuredb/kdb_junk.h>
#include <structuredb/kdb_nodes.h>
#include <structuredb/kdb_simarea.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class KDBCoordinates;
class KDBEdges;
class KDBPrisms;
class KDBRegion;
class KDBRegions;
class KDBTetrahedra;
class KDBTriangles;

// A point: 56 bytes, its nodes listed in place when it has one (the usual
// case) and in an array of a power-of-two size from the element pool when it
// has more.
class KDBCoordinate final : public KDBElementFlags {
public:
    // Nodes one point may list (its count is 16 bits).
    static constexpr int32_t maxNodes = 0xffff;

    KDBCoordinate(int32_t index, double x, double y, double z, KDBCoordinates* list);
    KDBCoordinate(int32_t index, KDBCoordinates* list);
    KDBCoordinate(const KDBCoordinate&) = delete;
    KDBCoordinate& operator=(const KDBCoordinate&) = delete;
    ~KDBCoordinate();
    void Collapsed(KDBCoordinate* other);
    void print(std::ostream& out, bool close) const;

    int32_t nodeCount() const { return nodeTotal; }
    KDBNode* nodeAt(int32_t i) const { return nodeTotal > 1 ? nodeSlot.many[i] : nodeSlot.one; }
    // Takes every entry of this node out of the list, lowering its type's count.
    void removeNode(KDBNode* node);
    // The same for every node that drop picks, in one pass over the list.
    void removeNodesWhere(const std::function<bool(const KDBNode*)>& drop);
    void countNode(const KDBNode* node, int delta);
    // Throws std::length_error when the point already lists maxNodes nodes.
    void insertNode(int32_t position, KDBNode* node);
    // Inserts at the node's place in node order (a duplicate is reported and kept).
    void addNode(KDBNode* node);
    void resortNode(KDBNode* node);
    // The last Normal node of the region, or the node set's default node.
    KDBNode* nodeInRegion(const KDBRegion* region);
    // The point's Normal node in the region, created when missing.
    KDBNode* regionNode(KDBRegion* region, const double* values);
    KDBNode* regionLayerNode(KDBRegion* region, int32_t zPlane, const double* values);
    KDBNode* surfaceNode(KDBRegion* region);
    KDBNode* addDummyNode(int32_t material, int32_t ilavFlags, const double* values);
    KDBNode* addMaterialNode(int32_t material, const double* values);
    KDBNode* addRegionNode(KDBRegion* region, const double* values);
    KDBNode* addRegionNode(KDBRegion* region, int32_t ilavFlags, const double* values);
    // The node of na's region, given values interpolated from the corners
    // of a triangle (or the ends of a segment) when it has none yet.
    KDBNode* interpolatedNode(const KDBNode* na, const KDBNode* nb, const KDBNode* nc);
    KDBNode* interpolatedNode(const KDBNode* na, const KDBNode* nb);
    void validate(bool verbose);

    // The fields are ordered to pack: the small ones beside the flags byte.
    uint8_t pointKind = 0;

private:
    uint16_t nodeTotal = 0;

public:
    int32_t index;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

private:
    // The node list's entries, contiguous: the slot itself for up to one.
    KDBNode** nodeData() { return nodeTotal > 1 ? nodeSlot.many : &nodeSlot.one; }
    void removeNodeAt(int32_t position);
    union {
        KDBNode* one;
        KDBNode** many;
    } nodeSlot = {nullptr};

public:
    KDBCoordinates* owner;
    int16_t regionNodeCount = 0;
    int16_t materialNodeCount = 0;
    int16_t virtualNodeCount = 0;
    int16_t dummyNodeCount = 0;
};

class KDBCoordinates : public virtual KDBJunk, public virtual KDBNodes, public virtual KDBSimulationArea {
public:
    explicit KDBCoordinates(int32_t capacity = 1000);
    ~KDBCoordinates() override;

    virtual KDBCoordinate* coordinateFallback(int32_t index);
    virtual KDBCoordinate* coordinateFallback2(int32_t index);
    virtual KDBCoordinate* newCoordinate(int32_t index, double x, double y, double z);
    virtual KDBCoordinate* newCoordinate(int32_t index);

    int32_t pointCount() const { return points.count(); }
    // Points per prism layer: the 2D point count once extruded, else all points.
    int32_t layerStride() const { return zPlanePointCount ? zPlanePointCount : points.count(); }
    // The node set of the point's list (the point's own list when standalone).
    KDBNodes* nodeSet() { return this; }
    // The point in the slot, or the default point for an empty or invalid slot.
    KDBCoordinate* coordinate(int32_t index);
    int32_t addPoint(KDBCoordinate* point);
    // The last defined point exactly at (x, y, z), else a new one appended there.
    KDBCoordinate* findOrAddPoint(double x, double y, double z);
    // Position search: true when a point at p's position (within the
    // tolerance numerator / denominator) exists; position is where it is or
    // where p belongs.
    bool findPoint(const KDBCoordinate* p, double toleranceNum, double toleranceDen, int32_t* position);
    void sortPoints(bool prepareOnly);
    void compactPoints();
    void validatePoints(bool verbose);
    void pointMoved(KDBCoordinate* point);
    void dropSearchIndex();
    // The search index in position order, with the points it took since it
    // was last sorted sorted in.
    const KDBArray<KDBCoordinate*>& searchIndex();

    // Regular grids described by parameters, and the extrusion of a 2D mesh
    // along the z-planes.
    //
    // What a few numbers of a file make, beyond its records, is held to
    // bounds of its own rather than to the file's size: a grid of a hundred
    // bytes may rightly make a million points. 2,097,152 points (a 3D grid
    // of 128 cubed, a 2D one of 2048 x 1024 lines) are twice the million of
    // the largest grids a simulation gives; a 2D grid's point costs an open
    // view some 500
    // bytes (the point, its two triangles, their 2D copies), so that such a
    // grid opens within about 1 GB.
    static constexpr int64_t maxGridPoints = int64_t(1) << 21;
    // Points the extrusion along the z-planes makes in all (the points of
    // the 2D mesh times the planes): the same bound; a layered point costs
    // a 3D view less (some 130 bytes, under 300 MB at the bound).
    static constexpr int64_t maxLayeredPoints = int64_t(1) << 21;
    // Whether a grid of these line counts (below 1 counting as 1) is within
    // maxGridPoints; when not, a warning that names the bound.
    static bool gridWithinBound(const int64_t lines[3]);
    // Empty when the extrusion of the current points along the z-planes is
    // within maxLayeredPoints (or there are no z-planes); else why not.
    std::string layerSizeProblem() const;
    int32_t generateGridFromParameters();
    void generateGridLines(int32_t nx, double xmin, double xmax, int32_t ny, double ymin, double ymax, int32_t nz,
                           double zmin, double zmax);
    int32_t buildGridPoints();
    int32_t updateGridPoints();
    int32_t GenerateCoordinatesForAllZPlanes();
    // Point order: z, then y, then x.
    static bool before(const KDBCoordinate* a, const KDBCoordinate* b);

    // The structure's dimension, computed once: the number of axes of the
    // simulation area whose maximum exceeds its minimum.
    int32_t dimension();
    void setCachedDimension(int32_t d) { cachedDimension = d; }

    KDBArray<KDBCoordinate*> points;
    KDBArray<KDBCoordinate*> sortedPoints;
    int32_t inOrder = 1;
    int32_t indexDropped = 0;
    KDBRegions* regions = nullptr;
    KDBEdges* edges = nullptr;
    KDBTriangles* triangles = nullptr;
    KDBPrisms* prisms = nullptr;
    KDBTetrahedra* tetrahedra = nullptr;
    KDBArray<double> zPlanes;
    int32_t cachedDimension = 0;
    int32_t gridGenerated = 0;
    int32_t gridCount = 0;
    int32_t gridPointsBuilt = 0;
    KDBArray<double> gridLines[3];
    // Grid lines generateGridLines has made so far: the reader holds those
    // its parameter records make to the file's size.
    int64_t gridLinesMade = 0;
    int32_t zPlanePointCount = 0;
    KDBCoordinate defaultPoint;

private:
    // The counts and bounds of a grid made from parameters.
    struct GridSpec {
        int32_t count[3];
        double lo[3];
        double hi[3];
    };
    // Whether the grid lines are still those made from the spec.
    bool linesMadeFrom(const GridSpec& spec) const;
    GridSpec gridMadeFrom{};
    bool gridMadeFromKnown = false;
    KDBCoordinate* searchEntry(int32_t i) const;
    bool searchesArray() const { return inOrder != 0; }
    int32_t searchHint = 0;

    // The grid point at p's position (within tol), made when missing;
    // false when p lies off the grid.
    bool findOnGrid(const KDBCoordinate* p, double tol, int32_t* position);
    // Points reach the search index by the hundred thousand, out of order or
    // at one position: each is only noted (with a count of the positions the
    // index holds, for the coincidence check), and the notes are sorted into
    // sortedPoints when a search or the final sort needs it, so that no point
    // costs a search or a shift of the sorted part.
    struct IndexTail;
    std::unique_ptr<IndexTail> indexTail;
    void takeIntoIndex(KDBCoordinate* p);
    void leaveIndex(const KDBCoordinate* p);
    bool indexHoldsPositionOf(const KDBCoordinate* p) const;
    void sortIndexTail();
    void countIndexPositions();
    void clearIndex();
};
