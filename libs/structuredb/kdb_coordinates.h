#pragma once
// KDBCoordinate: one mesh point with its nodes; KDBCoordinates: the shared
// point list of a structure, with its search index, z-planes and grid lines.

#include "kdb_flags.h"
#include "kdb_growarray.h"
#include "kdb_junk.h"
#include "kdb_nodes.h"
#include "kdb_simarea.h"

#include <cstdint>
#include <iosfwd>

class KDBCoordinates;
class KDBEdges;
class KDBPrisms;
class KDBRegion;
class KDBRegions;
class KDBTetrahedra;
class KDBTriangles;

class KDBCoordinate : public KDBObjectFlags {
public:
    KDBCoordinate(int32_t index, double x, double y, double z, KDBCoordinates* list);
    KDBCoordinate(int32_t index, KDBCoordinates* list);
    KDBCoordinate(const KDBCoordinate&) = delete;
    KDBCoordinate& operator=(const KDBCoordinate&) = delete;
    ~KDBCoordinate() override;
    virtual void Collapsed(KDBCoordinate* other);
    virtual void print(std::ostream& out, bool close) const;

    int32_t nodeCount() const { return nodes.count(); }
    KDBNode* nodeAt(int32_t i) const { return nodes[i]; }
    // Takes every entry of this node out of the list, lowering its type's count.
    void removeNode(KDBNode* node);
    void countNode(const KDBNode* node, int delta);
    void insertNode(int32_t position, KDBNode* node);
    // The point's Normal node in the region, created when missing.
    KDBNode* regionNode(KDBRegion* region, const double* values);
    void validate(bool verbose);

    int32_t index;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    KDBArray<KDBNode*> nodes;
    int16_t regionNodeCount = 0;
    int16_t materialNodeCount = 0;
    int16_t virtualNodeCount = 0;
    int16_t dummyNodeCount = 0;
    KDBCoordinates* owner;
    uint32_t pointKind = 0;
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
    // The point in the slot, or the default point for an empty or invalid slot.
    KDBCoordinate* coordinate(int32_t index);
    int32_t addPoint(KDBCoordinate* point);
    void validatePoints(bool verbose);

    // The structure's dimension, computed once: the number of axes of the
    // simulation area whose maximum exceeds its minimum.
    int32_t dimension();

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
    int32_t zPlanePointCount = 0;
    KDBCoordinate defaultPoint;
};
