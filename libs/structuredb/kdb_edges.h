#pragma once
// KDBEdge: a mesh edge between two points, bordering a region; KDBEdges: the
// structure's edge set with border marking, compaction, sorting and the
// collapsing of zero-length edges.

#include <structuredb/kdb_coordinates.h>
#include <structuredb/kdb_flags.h>
#include <structuredb/kdb_regionspointer.h>

#include <utility/dw_ptrarray.h>

#include <cstdint>
#include <iosfwd>

class KDBEdges;
class KDBRegion;

class KDBRegionRef {
public:
    KDBRegion* region = nullptr;
};

class KDBEdge : public KDBObjectFlags, public KDBRegionRef {
public:
    enum : uint32_t { OnBorder = 2 };
    enum : int32_t { BetweenRegions = 0, OuterSurface = 2 };

    KDBEdge(int32_t firstPoint, int32_t secondPoint, int32_t kind, int32_t index, KDBEdges* set);
    KDBEdge(const KDBEdge&) = delete;
    KDBEdge& operator=(const KDBEdge&) = delete;
    ~KDBEdge() override;
    virtual void print(std::ostream& out, bool close) const;
    virtual int32_t swapEnds();

    int32_t index;
    int32_t firstPoint;
    int32_t secondPoint;
    int32_t kind;
    KDBEdges* owner;
};

class KDBEdges : public virtual KDBCoordinates, public virtual KDBRegionsPointer {
public:
    KDBEdges();
    ~KDBEdges() override;

    virtual void clearEdges();
    virtual void collapseCoincidentEdges(KDBIndexMap* pointMap);
    virtual KDBEdge* newEdge(int32_t index, int32_t firstPoint, int32_t secondPoint, int32_t kind);

    int32_t edgeCount() const { return int32_t(edgeList.count); }
    // The entry at the index; null for an empty entry or an index outside the list.
    KDBEdge* edge(int32_t index) const;
    int32_t setEdge(int32_t index, int32_t firstPoint, int32_t secondPoint, int32_t kind);
    int32_t appendEdge(int32_t firstPoint, int32_t secondPoint, int32_t kind);
    // The last defined edge joining p and q (either way round), else a new one of kind 0.
    int32_t edgeBetween(int32_t p, int32_t q);
    void markBorderEdges();
    void compactEdges();
    void sortEdges();
    void renumberPoints(const KDBIndexMap& pointMap);
    void propagateRegionsToPoints();
    // Capacity exactly n (never below the count: no edge is dropped).
    void setEdgeCapacity(int32_t n);

    // Registration of an edge at its index (the edge constructor).
    void registerEdge(KDBEdge* edge);
    void unregisterEdge(KDBEdge* edge);

    DW_PtrArray edgeList;

private:
    KDBEdge*& slot(int32_t i) const { return reinterpret_cast<KDBEdge**>(edgeList.data)[i]; }
    void setCount(int32_t n);
    void destroyAt(int32_t i);
    void compactEdges(bool renumberBorders);
};
