#pragma once
// KDBNode: one value-carrying node of a mesh point; KDBNodes: the structure's
// node set with its value columns.

#include <structuredb/kdb_flags.h>
#include <structuredb/kdb_growarray.h>
#include <structuredb/kdb_regionspointer.h>

#include <cstdint>
#include <iosfwd>

class KDBCoordinate;
class KDBCoordinates;
class KDBNodes;
class KDBRegion;

class KDBNode final : public KDBElementFlags {
public:
    // Type bits; 0 is Normal.
    enum : int32_t { Normal = 0, Material = 1, Border = 2, Surface = 4, Dummy = 8 };

    KDBNode(int32_t index, KDBCoordinate* point, KDBRegion* region, int32_t material, const double* values,
            KDBNodes* owner);
    KDBNode(const KDBNode&) = delete;
    KDBNode& operator=(const KDBNode&) = delete;
    ~KDBNode();
    void print(std::ostream& out, bool close) const;

    int32_t effectiveMaterial() const;
    int32_t regionIndex() const;
    int32_t zPlane() const;
    int32_t valueCount() const;
    // Values present and, when the set has a z column, owned by the node.
    bool hasRealValues() const;
    void ensureValues();
    void ensureValuesFromPoint();
    void setIlavFlags(int32_t value);
    int compare(const KDBNode* other) const;
    bool equal(const KDBNode* other) const;
    bool less(const KDBNode* other) const;
    // Merges a Dummy node into matching nodes of its point (destroying it) or
    // makes it a real node. The node may be gone afterwards.
    void resolveDummy();

    // Ordered so that the record packs into 48 bytes (the type beside the
    // flags byte): a structure holds one per point and region.
    int16_t type = Normal;
    int32_t index;
    KDBCoordinate* point;
    KDBRegion* region;
    KDBNodes* owner;
    double* values = nullptr;
    int32_t material;
    int32_t ilavFlags = 0;
};

class KDBNodes : public virtual KDBRegionsPointer {
public:
    KDBNodes();
    ~KDBNodes() override;

    int32_t nodeCount() const { return nodes.count(); }
    KDBNode* node(int32_t index) const { return nodes.contains(index) ? nodes[index] : nullptr; }
    // Stores a node at its index (growing the list); used by the node constructor.
    void registerNode(KDBNode* node);
    // The node's list entry becomes empty (the node is being destroyed).
    void forgetNode(KDBNode* node);

    int32_t columnCount() const { return columns.count(); }
    // A Normal node of the region on the point, appended to the set (not to the point's list).
    KDBNode* newNode(KDBCoordinate* point, KDBRegion* region, const double* values);
    KDBNode* addNode(KDBCoordinate* point, int32_t material, const double* values);
    KDBNode* addSurfaceNode(KDBCoordinate* point, KDBRegion* region, const double* values);
    KDBNode* addDummyNode(KDBCoordinate* point, int32_t material, const double* values);
    // Merges columns; map receives each incoming id's column (-1 for the
    // pseudo-quantities 513 and 601). Returns the number of columns added.
    int32_t addValueColumns(int32_t count, const int32_t* ids, int32_t* map, int32_t* added, int32_t* regionColumn);
    void setValueColumns(int32_t count, const int32_t* ids);
    int32_t removeValueColumn(int32_t quantityId);
    int32_t columnOf(int32_t quantityId) const;
    void compactNodes();
    void resolveDummyNodes();
    virtual void renumberByPoints();

    // The set's ambient (-1023) and default regions, when it has a region set.
    KDBRegion* ambientRegion() const;
    KDBRegion* defaultRegionOfSet() const;

    // Whether a node quantity is a concentration (interpolated on the asinh
    // scale); answered by the node-quantity vocabulary when it is linked in.
    static bool (*isConcentration)(int32_t quantityId);

    KDBArray<int32_t> columns;
    int32_t columnsChanged = 1;
    int32_t zColumn = -1;
    KDBArray<KDBNode*> nodes;
    double* defaultRow = nullptr;
    void rebuildDefaultRow();
    KDBNode defaultNode;
    // The structure's point list (set by the point list's constructor).
    KDBCoordinates* pointList = nullptr;
};
