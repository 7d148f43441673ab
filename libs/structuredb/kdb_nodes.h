#pragma once
// KDBNode: one value-carrying node of a mesh point; KDBNodes: the structure's
// node set with its value columns.

#include "kdb_flags.h"
#include "kdb_growarray.h"
#include "kdb_regionspointer.h"

#include <cstdint>
#include <iosfwd>

class KDBCoordinate;
class KDBCoordinates;
class KDBNodes;
class KDBRegion;

class KDBNode : public KDBObjectFlags {
public:
    // Type bits; 0 is Normal.
    enum : int32_t { Normal = 0, Material = 1, Border = 2, Surface = 4, Dummy = 8 };

    KDBNode(int32_t index, KDBCoordinate* point, KDBRegion* region, int32_t material, const double* values,
            KDBNodes* owner);
    KDBNode(const KDBNode&) = delete;
    KDBNode& operator=(const KDBNode&) = delete;
    ~KDBNode() override;
    virtual void print(std::ostream& out, bool close) const;

    int32_t effectiveMaterial() const;
    int32_t regionIndex() const;
    int32_t zPlane() const;
    int32_t valueCount() const;
    bool hasRealValues() const;

    int32_t index;
    KDBCoordinate* point;
    KDBRegion* region;
    int32_t material;
    KDBNodes* owner;
    double* values = nullptr;
    int32_t type = Normal;
    int32_t ilavFlags = 0;
    double* auxiliary = nullptr;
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

    KDBArray<int32_t> columns;
    int32_t columnsChanged = 1;
    int32_t zColumn = -1;
    KDBArray<KDBNode*> nodes;
    double* defaultRow = nullptr;
    KDBNode defaultNode;
    // The structure's point list (set by the point list's constructor).
    KDBCoordinates* pointList = nullptr;
};
