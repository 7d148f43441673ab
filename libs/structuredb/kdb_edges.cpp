/*
 * Keeps the edges of a structure in a list of slots and owns those it lists. An edge enters its
 * slot from its constructor and leaves it from its destructor, so creating or deleting one changes
 * the set. Marking, compaction and sorting then move or drop edges and pass an old-to-new index
 * map to the region set, because region borders name edges by index. The point-related methods
 * work the other way: they apply or extend a map of point indices, or carry an edge's region to
 * its end points.
 */
#include <structuredb/kdb_edges.h>

#include <structuredb/kdb_regions.h>

#include <algorithm>
#include <ostream>
#include <vector>

// The ends are stored in ascending order, so 7 and 3 become 3 and 7, and an edge compares the same
// whichever way it was given. Registering may change index and destroys another edge already in
// that slot.
KDBEdge::KDBEdge(int32_t a, int32_t b, int32_t k, int32_t idx, KDBEdges* set)
    : index(idx), firstPoint(a < b ? a : b), secondPoint(a < b ? b : a), kind(k), owner(set)
{
    if (set)
        set->registerEdge(this);
}

// The owner is null for a free-standing edge and for one that the set is deleting itself; neither
// has a slot to give up.
KDBEdge::~KDBEdge()
{
    if (owner)
        owner->unregisterEdge(this);
}

// Breaks the ascending order of the ends set up by the constructor; renumberPoints() restores it.
int32_t KDBEdge::swapEnds()
{
    std::swap(firstPoint, secondPoint);
    return firstPoint;
}

// With close false the bracket stays open, so the caller can add more before closing it. Without
// an owner there are no coordinates to look up, and the point indices are written instead.
void KDBEdge::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(";
    if (owner) {
        owner->coordinate(firstPoint)->print(out, true);
        out << "-";
        owner->coordinate(secondPoint)->print(out, true);
    } else {
        out << "#" << firstPoint << "-#" << secondPoint;
    }
    if (close)
        out << ")";
}

KDBEdges::KDBEdges() { edges = this; }

KDBEdges::~KDBEdges()
{
    for (int32_t i = 0; i < edgeCount(); ++i)
        destroyAt(i);
    edgeList.count = 0;
}

KDBEdge* KDBEdges::edge(int32_t i) const { return i >= 0 && i < edgeCount() ? slot(i) : nullptr; }

// Cutting the list does not delete the edges behind the new end, so they must be destroyed first.
// Growing from 3 to 6 leaves slots 3, 4 and 5 empty.
void KDBEdges::setCount(int32_t n)
{
    const int32_t old = edgeCount();
    if (n > old) {
        if (uint32_t(n) > edgeList.capacity)
            edgeList.resize(uint32_t(n));
        else
            edgeList.count = uint32_t(n);
    } else {
        edgeList.count = uint32_t(n < 0 ? 0 : n);
    }
    // Slots beyond the old count may hold stale pointers of a cut list.
    for (int32_t i = old; i < n; ++i)
        slot(i) = nullptr;
}

// The index must lie within the list. A placeholder is taken out of its slot but not deleted.
void KDBEdges::destroyAt(int32_t i)
{
    KDBEdge* e = slot(i);
    slot(i) = nullptr;
    if (e && !e->isPlaceholder()) {
        // Without this the destructor would call unregisterEdge(), which finds the slot already
        // empty and searches the whole list in vain.
        e->owner = nullptr;
        delete e;
    }
}

// Index -1 means append. With 3 edges listed, index 5 grows the list to 6 and leaves slots 3 and 4
// empty; an index below -1 makes the edge an unlisted placeholder.
void KDBEdges::registerEdge(KDBEdge* e)
{
    if (e->index == -1)
        e->index = edgeCount();
    if (e->index < 0) {
        e->flags = KDBObjectFlags::Placeholder;
        return;
    }
    if (e->index >= edgeCount())
        setCount(e->index + 1);
    // The test keeps an edge that registers again in its own slot from being deleted.
    if (slot(e->index) != e)
        destroyAt(e->index);
    slot(e->index) = e;
}

// Empties the slot without closing the gap, so other edges keep their indices. The search from the
// end serves edges whose index no longer matches their slot.
void KDBEdges::unregisterEdge(KDBEdge* e)
{
    if (e->index >= 0 && e->index < edgeCount() && slot(e->index) == e) {
        slot(e->index) = nullptr;
        return;
    }
    for (int32_t i = edgeCount(); i > 0; --i) {
        if (slot(i - 1) == e) {
            slot(i - 1) = nullptr;
            return;
        }
    }
}

KDBEdge* KDBEdges::newEdge(int32_t index, int32_t a, int32_t b, int32_t kind) { return new KDBEdge(a, b, kind, index, this); }

// Replaces the edge at an index, or appends for -1, and returns the index used.
int32_t KDBEdges::setEdge(int32_t index, int32_t a, int32_t b, int32_t kind)
{
    if (index == -1)
        index = edgeCount();
    if (index < -1) {
        // Such an edge would be a placeholder that is never listed and that
        // nobody could free: none is made; the index is handed back as asked.
        return index;
    }
    if (index >= edgeCount())
        setCount(index + 1);
    destroyAt(index);
    // The returned pointer can be dropped because the constructor has already put the edge into
    // its slot.
    newEdge(index, a, b, kind);
    return index;
}

int32_t KDBEdges::appendEdge(int32_t a, int32_t b, int32_t kind) { return setEdge(-1, a, b, kind); }

void KDBEdges::clearEdges()
{
    for (int32_t i = 0; i < edgeCount(); ++i)
        destroyAt(i);
    edgeList.count = 0;
}

// A request below the edge count is raised to it, so no listed edge is lost: with 10 edges, asking
// for 4 gives 10.
void KDBEdges::setEdgeCapacity(int32_t n)
{
    if (n < edgeCount())
        n = edgeCount();
    if (uint32_t(n) == edgeList.capacity)
        return;
    const uint32_t keep = edgeList.count;
    edgeList.reallocate(uint32_t(n), &edgeList.capacity);
    edgeList.count = keep;
}

// Keeps just the edges named by some region's border. The marks are cleared, set again from the
// borders, and edges left unmarked lose Defined, which makes the compaction delete them. Without a
// region set, no edge is marked and all are dropped.
void KDBEdges::markBorderEdges()
{
    bool outside = false;
    for (int32_t i = 0; i < edgeCount(); ++i)
        if (KDBEdge* e = slot(i); e && !e->isPlaceholder())
            e->flags &= ~KDBEdge::OnBorder;
    if (regionSet) {
        for (int32_t r = 0; r < regionSet->regionCount(); ++r) {
            KDBRegion* region = regionSet->regionList[r];
            if (!region || region->isPlaceholder())
                continue;
            for (int32_t k = 0; k < region->border.count(); ++k) {
                const int32_t idx = region->border[k];
                // An entry naming no edge (a bad index from a file) marks
                // nothing; the list is not grown to reach it, and the
                // compaction removes the entry.
                if (idx < 0 || idx >= edgeCount()) {
                    outside = true;
                    continue;
                }
                if (KDBEdge* e = slot(idx))
                    e->flags |= KDBEdge::OnBorder;
            }
        }
    }
    for (int32_t i = 0; i < edgeCount(); ++i)
        if (KDBEdge* e = slot(i); e && !e->isPlaceholder() && !(e->flags & KDBEdge::OnBorder))
            e->flags &= ~KDBObjectFlags::Defined;
    compactEdges(outside);
}

void KDBEdges::compactEdges() { compactEdges(false); }

// Closes the gaps and drops edges that are not Defined. Slots {A, empty, C} become {A, C}, with
// the map 0 to 0, 1 to -1 and 2 to 1. With renumberBorders true the borders are renumbered even if
// no edge moved.
void KDBEdges::compactEdges(bool renumberBorders)
{
    const int32_t n = edgeCount();
    KDBIndexMap map(n, -1);
    bool changed = renumberBorders;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        KDBEdge* e = slot(i);
        if (!e)
            continue;
        if (e->flags & KDBObjectFlags::Defined) {
            if (e->index != kept)
                changed = true;
            map.set(i, kept);
            e->index = kept;
            // The old slot is emptied before the new one is filled; when both are the same slot,
            // the reverse order would lose the edge.
            slot(i) = nullptr;
            slot(kept++) = e;
        } else {
            changed = true;
            destroyAt(i);
        }
    }
    // Empty entries cut from the list count as dropped: border entries naming them go too.
    if (kept != n)
        changed = true;
    edgeList.count = uint32_t(kept);
    if (changed && regionSet)
        regionSet->renumberBorders(map);
}

// Orders by first and then second point and gives the edges their new places as index. Edges not
// Defined are destroyed and leave empty slots, since the list is not compacted here.
void KDBEdges::sortEdges()
{
    const int32_t n = edgeCount();
    KDBEdge** begin = reinterpret_cast<KDBEdge**>(edgeList.data);
    // Empty entries (which callers should have compacted away) go last.
    std::sort(begin, begin + n, [](const KDBEdge* a, const KDBEdge* b) {
        if (!a || !b)
            return a && !b;
        if (a->firstPoint != b->firstPoint)
            return a->firstPoint < b->firstPoint;
        return a->secondPoint < b->secondPoint;
    });
    // The map is addressed by the edges' old indices, which may be larger than the number of
    // slots, so the largest one sets its size. It starts as identity, so edges that stay need no
    // entry.
    int32_t largest = -1;
    for (int32_t i = 0; i < n; ++i)
        if (slot(i))
            largest = std::max(largest, slot(i)->index);
    KDBIndexMap map(largest + 1, -1);
    for (int32_t i = 0; i < largest + 1; ++i)
        map.set(i, i);
    bool changed = false;
    for (int32_t i = 0; i < n; ++i) {
        KDBEdge* e = slot(i);
        if (!e)
            continue;
        const int32_t old = e->index;
        if (e->flags & KDBObjectFlags::Defined) {
            if (old != i) {
                // Edges (4,5) at 0 and (1,2) at 1 trade places, so the map gets 1 to 0 and 0 to 1.
                map.set(old, i);
                e->index = i;
                changed = true;
            }
        } else if (!e->isPlaceholder()) {
            map.set(old, -1);
            destroyAt(i);
            changed = true;
        }
    }
    if (changed && regionSet)
        regionSet->renumberBorders(map);
}

// The ends are put in order again because the map can reverse them: 3 and 7, mapped to 9 and 2,
// become 2 and 9. The list itself is not sorted again.
void KDBEdges::renumberPoints(const KDBIndexMap& pointMap)
{
    for (int32_t i = 0; i < edgeCount(); ++i) {
        KDBEdge* e = slot(i);
        if (!e)
            continue;
        const int32_t a = pointMap(e->firstPoint);
        const int32_t b = pointMap(e->secondPoint);
        e->firstPoint = a < b ? a : b;
        e->secondPoint = a < b ? b : a;
    }
}

// Finds edges of zero length, by exact equality of the coordinates, and maps their ends to one
// point. The edges are marked Retired but stay listed, and their own ends change when the map is
// applied.
void KDBEdges::collapseCoincidentEdges(KDBIndexMap* pointMap)
{
    for (int32_t i = edgeCount(); i > 0; --i) {
        KDBEdge* e = slot(i - 1);
        if (!e || e->isPlaceholder())
            continue;
        const int32_t a = e->firstPoint;
        const int32_t b = e->secondPoint;
        // Ends outside the point list have no position to compare.
        if (!points.contains(a) || !points.contains(b) || !points[a] || !points[b])
            continue;
        const KDBCoordinate* pa = points[a];
        const KDBCoordinate* pb = points[b];
        if (pa->x != pb->x || pa->y != pb->y || pa->z != pb->z)
            continue;
        e->flags |= KDBObjectFlags::Retired;
        // Extends a map that is too short with identity entries, so that both ends can be looked
        // up below.
        for (int32_t end : {a, b})
            if (end >= pointMap->count())
                for (int32_t k = pointMap->count(); k <= end; ++k)
                    pointMap->set(k, k);
        // Earlier merges count too: for ends 4 and 7, where 7 already maps to 2, the members are
        // 2, 4 and 7, and both 4 and 7 then map to 2, the smallest.
        std::vector<int32_t> members = {a, b, (*pointMap)(a), (*pointMap)(b)};
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        for (size_t k = 1; k < members.size(); ++k)
            pointMap->set(members[k], members[0]);
    }
}

// Calls regionNode() on both end points with the edge's region. The result is dropped, so the call
// is made for its effect on the point; edges without a usable region are passed over.
void KDBEdges::propagateRegionsToPoints()
{
    if (!regionSet)
        return;
    for (int32_t i = 0; i < edgeCount(); ++i) {
        KDBEdge* e = slot(i);
        if (!e || e->isPlaceholder() || !e->region || e->region->isPlaceholder())
            continue;
        for (int32_t end : {e->firstPoint, e->secondPoint})
            if (points.contains(end) && points[end])
                points[end]->regionNode(e->region, nullptr);
    }
}
