/*
 * Stores a structure's points with their nodes and finds points by position. A point built with a
 * list enters it through addPoint, which may replace an older point and updates the order state.
 * That state is one of three: the array itself is sorted (inOrder), an index of a sorted part and
 * an unsorted tail stands beside it, or the index is dropped until findPoint has sortPoints
 * rebuild it. Searches try the grid lines first and then bisect. A full sortPoints ends in
 * compactPoints, which renumbers the points and passes the map to the mesh lists.
 */
#include <structuredb/kdb_coordinates.h>

#include <structuredb/kdb_regions.h>
#include <structuredb/kdb_warnings.h>

#include <utility/dw_heap.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <cstdio>
#include <iostream>
#include <ostream>

namespace {

// Formats in a local buffer with up to 15 significant digits, so the stream's own precision
// setting has no effect on the result.
void printNumber(std::ostream& out, double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%-.15g", v);
    out << buf;
}

} // namespace

// Passing a list hands the point over: addPoint stores it, may change its index (-1 becomes the
// next position), and the list deletes it later.
KDBCoordinate::KDBCoordinate(int32_t idx, double px, double py, double pz, KDBCoordinates* list)
    : index(idx), x(px), y(py), z(pz), owner(list)
{
    if (list)
        list->addPoint(this);
}

KDBCoordinate::KDBCoordinate(int32_t idx, KDBCoordinates* list) : index(idx), owner(list)
{
    // Cleared before addPoint, which tests the flag: an undefined point must not widen the box.
    flags &= ~Defined;
    if (list)
        list->addPoint(this);
}

KDBCoordinate::~KDBCoordinate()
{
    for (int32_t i = nodeTotal; i > 0; --i) {
        // The count is read again at each step, so a position that vanished while a node was being
        // deleted is skipped.
        if (i > nodeTotal)
            continue;
        KDBNode* n = nodeAt(i - 1);
        removeNodeAt(i - 1);
        if (n) {
            countNode(n, -1);
            // The link is cut before the delete, so the node no longer refers to a point that is
            // being destroyed. Placeholder nodes are detached but not deleted.
            n->point = nullptr;
            if (!n->isPlaceholder())
                delete n;
        }
    }
}

void KDBCoordinate::Collapsed(KDBCoordinate*)
{
    std::cerr << "KDBCoordinate::Collapsed(KDBCoordinate*) not supported\nexcept in an KDBWellConnectedStructure."
              << std::endl;
}

void KDBCoordinate::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(";
    printNumber(out, x);
    out << ",";
    printNumber(out, y);
    out << ",";
    printNumber(out, z);
    if (close)
        out << ")";
}

// Dummy is tested as a bit and comes first, so a dummy node counts as one whatever its other type
// bits are. A node must have the same type when it is counted in and out, or the four counters
// stop adding up to nodeTotal.
void KDBCoordinate::countNode(const KDBNode* n, int delta)
{
    if (n->type & KDBNode::Dummy)
        dummyNodeCount = int16_t(dummyNodeCount + delta);
    else if (n->type == KDBNode::Normal)
        regionNodeCount = int16_t(regionNodeCount + delta);
    else if (n->type == KDBNode::Material)
        materialNodeCount = int16_t(materialNodeCount + delta);
    else
        virtualNodeCount = int16_t(virtualNodeCount + delta);
}

namespace {

// Storage of a point's node list of more than one node: a power of two of
// entries, so that its size follows from the count.
int32_t nodeCapacity(int32_t count)
{
    // Counts 3 and 4 give 4, counts 5 to 8 give 8. No capacity is stored, so allocation and
    // release must both derive it from the count held at that time.
    int32_t c = 2;
    while (c < count)
        c *= 2;
    return c;
}

KDBNode** newNodeArray(int32_t capacity)
{
    const std::size_t bytes = std::size_t(capacity) * sizeof(KDBNode*);
    return static_cast<KDBNode**>(KDBPool::inUse ? KDBPool::allocate(bytes) : DW_heapAllocate(bytes, "KDBCoordinate"));
}

// KDBPool::inUse must have the value it had when the array was allocated, because it alone decides
// which allocator gets the memory back.
void freeNodeArray(KDBNode** array, int32_t capacity)
{
    if (KDBPool::inUse)
        KDBPool::release(array, std::size_t(capacity) * sizeof(KDBNode*));
    else
        DW_heapFree(array);
}

} // namespace

static_assert(sizeof(void*) != 8 || sizeof(KDBCoordinate) <= 56, "a point packs into 56 bytes");
static_assert(sizeof(void*) != 8 || sizeof(KDBNode) <= 48, "a node packs into 48 bytes");

// Takes the entry out of the list but neither deletes the node nor touches the counters by type;
// callers pair it with countNode.
void KDBCoordinate::removeNodeAt(int32_t position)
{
    const int32_t n = nodeTotal;
    if (position < 0 || position >= n)
        return;
    if (n == 1) {
        nodeSlot.one = nullptr;
    } else if (n == 2) {
        KDBNode** array = nodeSlot.many;
        // Two nodes become one, which moves back into the slot: removing position 0 keeps entry 1,
        // removing position 1 keeps entry 0.
        nodeSlot.one = array[1 - position];
        freeNodeArray(array, 2);
    } else if (nodeCapacity(n - 1) < nodeCapacity(n)) {
        // Crossing a power of two, for example from 5 nodes to 4, shrinks the storage from 8
        // entries to 4. Keeping the larger array would make a later release compute the wrong
        // size.
        KDBNode** array = nodeSlot.many;
        KDBNode** fewer = newNodeArray(nodeCapacity(n - 1));
        std::copy(array, array + position, fewer);
        std::copy(array + position + 1, array + n, fewer + position);
        freeNodeArray(array, nodeCapacity(n));
        nodeSlot.many = fewer;
    } else {
        KDBNode** array = nodeSlot.many;
        std::copy(array + position + 1, array + n, array + position);
    }
    nodeTotal = uint16_t(n - 1);
}

// Detaches n without deleting it. Walking from the end means that a removal shifts only entries
// already looked at.
void KDBCoordinate::removeNode(KDBNode* n)
{
    for (int32_t i = nodeTotal; i > 0; --i) {
        if (nodeAt(i - 1) == n) {
            removeNodeAt(i - 1);
            countNode(n, -1);
        }
    }
}

// Compacts the list in one pass and resizes the storage once, keeping the order of the nodes that
// stay. Dropped nodes are uncounted but not deleted. The predicate must not change this list,
// since the pass holds a pointer into it.
void KDBCoordinate::removeNodesWhere(const std::function<bool(const KDBNode*)>& drop)
{
    const int32_t n = nodeTotal;
    if (n == 0)
        return;
    KDBNode** nodes = nodeData();
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        KDBNode* node = nodes[i];
        if (drop(node))
            countNode(node, -1);
        else
            nodes[kept++] = node;
    }
    if (kept == n)
        return;
    // The storage follows from the count: one node in the slot itself, more
    // in an array of the power of two that holds them.
    if (n > 1) {
        KDBNode** array = nodeSlot.many;
        if (kept <= 1) {
            nodeSlot.one = kept ? array[0] : nullptr;
            freeNodeArray(array, nodeCapacity(n));
        } else if (nodeCapacity(kept) < nodeCapacity(n)) {
            KDBNode** fewer = newNodeArray(nodeCapacity(kept));
            std::copy(array, array + kept, fewer);
            freeNodeArray(array, nodeCapacity(n));
            nodeSlot.many = fewer;
        }
    } else {
        nodeSlot.one = nullptr;
    }
    nodeTotal = uint16_t(kept);
}

// Callers choose a position that keeps the list sorted. The node's type must be final by now, as
// countNode picks the counter from it.
void KDBCoordinate::insertNode(int32_t position, KDBNode* n)
{
    const int32_t count = nodeTotal;
    // Thrown before anything changes, so the list stays as it was.
    if (count >= maxNodes)
        throw std::length_error("too many nodes on one point");
    position = std::clamp(position, 0, count);
    n->flags |= KDBNode::Marked;
    if (count == 0) {
        nodeSlot.one = n;
    } else if (count == 1 || nodeCapacity(count + 1) > nodeCapacity(count)) {
        // A count of 1 needs its own test, since nodeCapacity(1) is already 2 although the node
        // sits in the slot. Otherwise growth happens at powers of two: the third node takes the
        // storage from 2 to 4, the fifth from 4 to 8.
        const int32_t capacity = count == 1 ? 2 : nodeCapacity(count + 1);
        KDBNode** old = nodeData();
        KDBNode** more = newNodeArray(capacity);
        std::copy(old, old + position, more);
        more[position] = n;
        std::copy(old + position, old + count, more + position + 1);
        // A single node was held in the slot, so there is no array to release.
        if (count > 1)
            freeNodeArray(old, nodeCapacity(count));
        nodeSlot.many = more;
    } else {
        KDBNode** array = nodeSlot.many;
        // Source and target overlap and the entries move up, so they are copied from the end.
        std::copy_backward(array + position, array + count, array + count + 1);
        array[position] = n;
    }
    nodeTotal = uint16_t(count + 1);
    countNode(n, +1);
}

namespace {

KDBNodes* nodesOf(KDBCoordinates* list) { return list ? list->nodeSet() : nullptr; }

bool hasZColumn(const KDBNodes* set) { return set && set->zColumn >= 0; }

// asinh scale for concentrations: A(v) = asinh(v / 1e10), S(u) = sinh(u) * 1e10.
double concentrationScale(double v) { return std::asinh(v / 1e10); }
double concentrationUnscale(double u)
{
    // Keeps the result finite: asinh(1.797e288) is about 664.4, less 0.5 and rounded down gives
    // 663, and sinh(663) * 1e10 is about 4e297, still below the largest double.
    static const double bound = std::floor(std::asinh(1.7976931348623158e288) - 0.5);
    if (u > bound)
        u = bound;
    else if (u < -bound)
        u = -bound;
    return std::sinh(u) * 1e10;
}

struct V3 {
    double x, y, z;
};
V3 pos(const KDBNode* n) { return n->point ? V3{n->point->x, n->point->y, n->point->z} : V3{0, 0, 0}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Computes the weights of a, b and c for p dropped perpendicularly onto their plane. With a =
// (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.25,5) the height is removed and the weights
// are 0.5, 0.25 and 0.25.
void triangleWeights(V3 p, V3 a, V3 b, V3 c, double w[3])
{
    const V3 ab = sub(b, a), ac = sub(c, a);
    const double e = dot(ab, ab), h = dot(ac, ac), f = dot(ab, ac);
    V3 d = sub(p, a);
    V3 n = cross(ab, ac);
    const double len = std::sqrt(dot(n, n));
    if (len > 0) {
        n = {n.x / len, n.y / len, n.z / len};
        const double nd = dot(n, d);
        d = {d.x - nd * n.x, d.y - nd * n.y, d.z - nd * n.z};
    }
    const double den = e * h - f * f;
    const double u = (dot(d, ab) * h - dot(d, ac) * f) / den;
    const double v = (dot(d, ac) * e - dot(d, ab) * f) / den;
    w[0] = 1 - u - v;
    w[1] = u;
    w[2] = v;
    // A negative w[0] means that p lies beyond side bc, and the weights are moved onto that side.
    // For u = 1.5 and v = 1 they become 0, 0.6 and 0.4; for u = -0.2 and v = 1.5 all the weight
    // goes to c.
    if (w[0] < 0) {
        w[0] = 0;
        if (u < 0) {
            w[1] = 0;
            w[2] = 1;
        } else if (v < 0) {
            w[1] = 1;
            w[2] = 0;
        } else {
            w[1] = u / (u + v);
            w[2] = v / (u + v);
        }
    }
}

} // namespace

// Places n right after the last node that sorts before it, and so ahead of its equals. A duplicate
// is reported but still inserted.
void KDBCoordinate::addNode(KDBNode* n)
{
    int32_t position = 0;
    for (int32_t i = nodeTotal; i > 0; --i)
        if (nodeAt(i - 1)->less(n)) {
            position = i;
            break;
        }
    if (position < nodeTotal && nodeAt(position)->equal(n))
        kdbWarn() << "Warning: Duplicate node added to coordinate #" << index << " (Zephrane #" << index + 1 << ")."
                  << std::endl;
    insertNode(position, n);
}

// Restores the order after the sort key of n has changed, by swapping it towards its place. The
// other nodes must already be in order. A node that is not on this point is ignored, and no
// counter changes.
void KDBCoordinate::resortNode(KDBNode* n)
{
    int32_t i = -1;
    KDBNode** nodes = nodeData();
    for (int32_t k = 0; k < nodeTotal; ++k)
        if (nodes[k] == n) {
            i = k;
            break;
        }
    if (i < 0)
        return;
    while (i > 0 && n->less(nodes[i - 1])) {
        std::swap(nodes[i], nodes[i - 1]);
        --i;
    }
    while (i + 1 < nodeTotal && nodeAt(i + 1)->less(n)) {
        std::swap(nodes[i], nodes[i + 1]);
        ++i;
    }
}

// A null region stands for index -1. Without a match the result is the node set's shared default
// node, which does not belong to this point, or null when there is no set.
KDBNode* KDBCoordinate::nodeInRegion(const KDBRegion* r)
{
    const int32_t wanted = r ? r->index : -1;
    for (int32_t i = nodeTotal; i > 0; --i) {
        KDBNode* n = nodeAt(i - 1);
        if (n->type == KDBNode::Normal && n->regionIndex() == wanted)
            return n;
    }
    KDBNodes* set = nodesOf(owner);
    return set ? &set->defaultNode : nullptr;
}

// Finds the node of r or creates it in order. The search relies on normal nodes being sorted by
// region: with nodes for regions 1 and 3 and region 2 wanted, it passes 3, stops at 1 and inserts
// between them. The initial values matter only when a node is created.
KDBNode* KDBCoordinate::regionNode(KDBRegion* r, const double* initial)
{
    const int32_t wanted = r ? r->index : -1;
    int32_t position = 0;
    for (int32_t i = nodeTotal; i > 0; --i) {
        KDBNode* n = nodeAt(i - 1);
        if (n->type != KDBNode::Normal || n->regionIndex() > wanted)
            continue;
        if (n->regionIndex() == wanted)
            return n;
        position = i;
        break;
    }
    KDBNodes* set = nodesOf(owner);
    KDBNode* n = set ? set->newNode(this, r, initial) : new KDBNode(-1, this, r, -1, initial, nullptr);
    insertNode(position, n);
    return n;
}

// Like regionNode, but sorted by layer within a region. With layers 0 and 4 present and layer 2
// wanted, it passes 4, stops at 0 and inserts between them. A zPlane of -1 or a set without a z
// column falls back to regionNode.
KDBNode* KDBCoordinate::regionLayerNode(KDBRegion* r, int32_t zPlane, const double* initial)
{
    KDBNodes* set = nodesOf(owner);
    if (zPlane == -1 || !hasZColumn(set))
        return regionNode(r, initial);
    const int32_t wanted = r ? r->index : -1;
    int32_t position = 0;
    for (int32_t i = nodeTotal; i > 0; --i) {
        KDBNode* n = nodeAt(i - 1);
        if (n->type != KDBNode::Normal || n->regionIndex() > wanted)
            continue;
        if (n->regionIndex() != wanted || n->zPlane() < zPlane) {
            position = i;
            break;
        }
        if (n->zPlane() == zPlane)
            return n;
    }
    std::vector<double> temporary;
    const double* values = initial;
    // Without initial values the new node still needs its layer, so it gets a row of zeros with
    // zPlane in the z column.
    if (!values) {
        temporary.assign(size_t(set->columnCount()), 0.0);
        temporary[size_t(set->zColumn)] = zPlane;
        values = temporary.data();
    }
    KDBNode* n = set->newNode(this, r, values);
    if (!initial)
        n->flags &= ~KDBObjectFlags::OwnsValues; // carries only its layer: no real values
    insertNode(position, n);
    return n;
}

KDBNode* KDBCoordinate::surfaceNode(KDBRegion* r)
{
    int32_t position = 0;
    for (int32_t i = nodeTotal; i > 0; --i) {
        KDBNode* n = nodeAt(i - 1);
        if (r) {
            // The list is sorted by type and then by region, so the first surface node at or below
            // r, or the first node of a lower type, ends the search from the back. A new node goes
            // right after it.
            if ((n->type == KDBNode::Surface && n->regionIndex() <= r->index) || n->type < KDBNode::Surface) {
                if (n->type == KDBNode::Surface && n->region == r) {
                    pointKind |= 4;
                    return n;
                }
                position = i;
                break;
            }
        } else if (n->type < 6) {
            if (n->type == (KDBNode::Surface | KDBNode::Material)) {
                pointKind |= 4;
                return n;
            }
            position = i;
            break;
        }
    }
    KDBNodes* set = nodesOf(owner);
    KDBNode* n = set ? set->addSurfaceNode(this, r, nullptr) : new KDBNode(-1, this, r, 0, nullptr, nullptr);
    if (!set)
        n->type = KDBNode::Surface;
    pointKind |= 4;
    insertNode(position, n);
    return n;
}

KDBNode* KDBCoordinate::addDummyNode(int32_t material, int32_t ilav, const double* initial)
{
    KDBNodes* set = nodesOf(owner);
    KDBNode* n = set ? set->addDummyNode(this, material, initial) : new KDBNode(-1, this, nullptr, material, initial, nullptr);
    // Set before addNode, because countNode would otherwise book the node under another counter.
    n->type |= KDBNode::Dummy;
    n->ilavFlags = ilav;
    addNode(n);
    return n;
}

KDBNode* KDBCoordinate::addMaterialNode(int32_t material, const double* initial)
{
    KDBNodes* set = nodesOf(owner);
    KDBNode* n = set ? set->addNode(this, material, initial) : new KDBNode(-1, this, nullptr, material, initial, nullptr);
    addNode(n);
    return n;
}

// Unlike regionNode, this creates a node even if r already has one here; addNode then warns when
// the two compare equal.
KDBNode* KDBCoordinate::addRegionNode(KDBRegion* r, const double* initial)
{
    KDBNodes* set = nodesOf(owner);
    KDBNode* n = set ? set->newNode(this, r, initial) : new KDBNode(-1, this, r, -1, initial, nullptr);
    addNode(n);
    return n;
}

KDBNode* KDBCoordinate::addRegionNode(KDBRegion* r, int32_t ilav, const double* initial)
{
    KDBNodes* set = nodesOf(owner);
    KDBNode* n = set ? set->newNode(this, r, initial) : new KDBNode(-1, this, r, -1, initial, nullptr);
    n->ilavFlags = ilav;
    addNode(n);
    return n;
}

namespace {

// Fills the values of t with the weighted sum of the source rows, column by column in the layout
// of t's own set. A source without values contributes the default row, or 0 if there is none.
void interpolateInto(KDBNode* t, const KDBNode* const* from, const double* w, int count)
{
    KDBNodes* set = t->owner;
    if (!set)
        return;
    if (!t->hasRealValues())
        t->ensureValues();
    if (!t->values)
        return;
    for (int32_t j = 0; j < set->columnCount(); ++j) {
        // Concentrations are averaged on the asinh scale, since they span many decades: halfway
        // between 0 and 1e14 gives about 7.1e11, not 5e13. Without an isConcentration hook,
        // columns are averaged linearly.
        const bool concentration = KDBNodes::isConcentration && KDBNodes::isConcentration(set->columns[j]);
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            const double* row = from[k]->values ? from[k]->values : set->defaultRow;
            const double v = row ? row[j] : 0.0;
            sum += w[k] * (concentration ? concentrationScale(v) : v);
        }
        t->values[j] = concentration ? concentrationUnscale(sum) : sum;
    }
}

} // namespace

// The region comes from na. A node here that already has real values is returned unchanged, and if
// na has none the node is returned without interpolation.
KDBNode* KDBCoordinate::interpolatedNode(const KDBNode* na, const KDBNode* nb, const KDBNode* nc)
{
    KDBNode* t = regionNode(na->region, nullptr);
    if (!na->hasRealValues() || t->hasRealValues())
        return t;
    double w[3];
    triangleWeights(V3{x, y, z}, pos(na), pos(nb), pos(nc), w);
    const KDBNode* from[3] = {na, nb, nc};
    interpolateInto(t, from, w, 3);
    return t;
}

KDBNode* KDBCoordinate::interpolatedNode(const KDBNode* na, const KDBNode* nb)
{
    KDBNode* t = regionNode(na->region, nullptr);
    if (t->hasRealValues())
        return t;
    const V3 pa = pos(na), pb = pos(nb);
    const V3 ab = sub(pb, pa);
    // The fraction along the line from na to nb at which this point projects, held to 0..1. With
    // ends at 0 and 4, a point at 1 gives weights 0.75 and 0.25, and a point at 6 gives 0 and 1.
    double m = dot(sub(V3{x, y, z}, pa), ab) / dot(ab, ab);
    m = m < 0 ? 0 : m > 1 ? 1 : m;
    const double w[2] = {1 - m, m};
    const KDBNode* from[2] = {na, nb};
    interpolateInto(t, from, w, 2);
    return t;
}

// Compares the stored counters with a fresh count of the nodes and reports differences to standard
// error, without repairing them. The heading is written once, ahead of the first difference.
void KDBCoordinate::validate(bool verbose)
{
    std::ostream& err = std::cerr;
    bool header = false;
    auto writeHeader = [&]() {
        if (header)
            return;
        err << "Validating Coordinate ";
        print(err, true);
        err << ":" << std::endl;
        header = true;
    };
    // The first node speaks for the whole list: if it lacks the Counted flag, the counter checks
    // below are left out.
    const bool counted = nodeTotal > 0 && nodeAt(0) && (nodeAt(0)->flags & KDBNode::Counted);
    if (verbose) {
        err << "Validating Coordinate ";
        print(err, true);
        err << std::endl;
        header = true;
        if (counted)
            err << "Node counts reg=" << regionNodeCount << " mat=" << materialNodeCount
                << " virtual=" << virtualNodeCount << " dummy=" << dummyNodeCount << " total=" << nodeTotal
                << std::endl;
    }
    if (owner && (!owner->points.contains(index) || owner->points[index] != this)) {
        writeHeader();
        err << "Index is wrong." << std::endl;
    }
    if (!counted)
        return;
    int32_t reg = 0, mat = 0, virt = 0;
    for (int32_t i = 0; i < nodeTotal; ++i) {
        const KDBNode* n = nodeAt(i);
        if (!n || n->isRetired()) {
            err << "Warning: a phony node is attached to coordinate " << index << "." << std::endl;
            continue;
        }
        // Dummy nodes are not recounted; a wrong dummyNodeCount shows up in the comparison of the
        // total instead.
        if (n->type & KDBNode::Dummy)
            continue;
        if (n->type == KDBNode::Normal)
            ++reg;
        else if (n->type == KDBNode::Material)
            ++mat;
        else
            ++virt;
    }
    if (reg != regionNodeCount) {
        if (!header) {
            err << "Validating Coordinate " << index << "(" << x << "," << y << "," << z << "):" << std::endl;
            header = true;
        }
        err << "Number of region nodes is wrong. " << reg << " != " << regionNodeCount << std::endl;
    }
    if (mat != materialNodeCount) {
        writeHeader();
        err << "Number of material nodes is wrong. " << mat << " != " << materialNodeCount << std::endl;
    }
    if (virt != virtualNodeCount) {
        writeHeader();
        err << "Number of virtual nodes is wrong. " << virt << " != " << virtualNodeCount << std::endl;
    }
    const int32_t sum = regionNodeCount + materialNodeCount + virtualNodeCount + dummyNodeCount;
    if (sum != nodeTotal) {
        writeHeader();
        err << "Total number of nodes is wrong. " << nodeTotal << " != " << sum << std::endl;
    }
}

void KDBCoordinates::validatePoints(bool verbose)
{
    for (int32_t i = 0; i < points.count(); ++i) {
        KDBCoordinate* p = points[i] ? points[i] : &defaultPoint;
        if (!p->isRetired())
            p->validate(verbose);
    }
}

KDBCoordinates::KDBCoordinates(int32_t capacity)
    : points(capacity), sortedPoints(capacity), zPlanes(100), defaultPoint(-2, nullptr)
{
    pointList = this;
}

KDBCoordinates::~KDBCoordinates()
{
    for (int32_t i = 0; i < points.count(); ++i) {
        KDBCoordinate* p = points[i];
        if (p && !p->isRetired()) {
            // Cleared first, so that nothing run by the delete can reach this list through the
            // point while the list is going away.
            p->owner = nullptr;
            delete p;
        }
    }
    points.clear();
}

KDBCoordinate* KDBCoordinates::coordinateFallback(int32_t) { return &defaultPoint; }
KDBCoordinate* KDBCoordinates::coordinateFallback2(int32_t) { return &defaultPoint; }

KDBCoordinate* KDBCoordinates::newCoordinate(int32_t index, double x, double y, double z)
{
    return new KDBCoordinate(index, x, y, z, this);
}

KDBCoordinate* KDBCoordinates::newCoordinate(int32_t index) { return new KDBCoordinate(index, this); }

KDBCoordinate* KDBCoordinates::coordinate(int32_t index)
{
    // Indices from files are not trusted: anything outside the list is the default point.
    if (!points.contains(index) || !points[index])
        return coordinateFallback(index);
    return points[index];
}

// Orders by z, then y, then x, the same order in which findOnGrid numbers grid points, with x
// running fastest.
bool KDBCoordinates::before(const KDBCoordinate* a, const KDBCoordinate* b)
{
    if (a->z != b->z)
        return a->z < b->z;
    if (a->y != b->y)
        return a->y < b->y;
    return a->x < b->x;
}

namespace {

bool samePosition(const KDBCoordinate* a, const KDBCoordinate* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

// A point's exact position as a key: -0 and 0 are one position, and a
// position with a NaN equals none.
struct PositionKey {
    double x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Adding 0.0 turns -0 into 0, so positions that compare equal also have equal bits for the hash.
// On false the key is left unset.
bool keyOf(const KDBCoordinate* p, PositionKey* key)
{
    if (std::isnan(p->x) || std::isnan(p->y) || std::isnan(p->z))
        return false;
    *key = {p->x + 0.0, p->y + 0.0, p->z + 0.0};
    return true;
}

// Hashing the bits agrees with operator== only because keyOf has already removed -0 and NaN.
struct PositionHash {
    size_t operator()(const PositionKey& k) const
    {
        uint64_t bits[3];
        std::memcpy(&bits[0], &k.x, sizeof(double));
        std::memcpy(&bits[1], &k.y, sizeof(double));
        std::memcpy(&bits[2], &k.z, sizeof(double));
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (uint64_t b : bits)
            h = (h ^ b) * 0xff51afd7ed558ccdULL, h ^= h >> 32;
        return size_t(h);
    }
};

// Sorting order: missing and undefined points after every defined point.
bool sortsBefore(const KDBCoordinate* a, const KDBCoordinate* b)
{
    const bool aLive = a && a->isDefined();
    const bool bLive = b && b->isDefined();
    // Two points that are both missing or undefined come out as equal in either direction, which
    // keeps this a valid ordering for the standard sort and merge.
    if (!aLive || !bLive)
        return aLive && !bLive;
    return KDBCoordinates::before(a, b);
}

} // namespace

// Leaves the rebuilding to the next findPoint or sortPoints, so a run of changes costs one sort.
// The array order is given up too, as inOrder must not stay set when the index is dropped.
void KDBCoordinates::dropSearchIndex()
{
    if (indexDropped)
        return;
    clearIndex();
    indexDropped = 1;
    inOrder = 0;
}

// Collects new points unsorted, so that adding many does not shift a sorted array for each one.
// The counts detect duplicates without a sort, and they outlive the tail because they cover the
// sorted part as well.
struct KDBCoordinates::IndexTail {
    template <typename T>
    using Heap = DW_HeapAllocator<T>;
    // Taken since the last sort, in the order they came; null where one left.
    std::vector<KDBCoordinate*, Heap<KDBCoordinate*>> points;
    // Where each point sits in the tail, so that leaveIndex can blank its entry without a scan and
    // without shifting the others.
    std::unordered_map<const KDBCoordinate*, size_t, std::hash<const KDBCoordinate*>,
                       std::equal_to<const KDBCoordinate*>, Heap<std::pair<const KDBCoordinate* const, size_t>>>
        slots;
    // Entries of the whole index (sorted part and tail) at each position.
    std::unordered_map<PositionKey, int32_t, PositionHash, std::equal_to<PositionKey>,
                       Heap<std::pair<const PositionKey, int32_t>>>
        counts;
};

void KDBCoordinates::clearIndex()
{
    sortedPoints.clear();
    indexTail.reset();
}

// The point must not be in the index yet; taking it twice would overwrite its slot and count its
// position twice.
void KDBCoordinates::takeIntoIndex(KDBCoordinate* p)
{
    if (!indexTail)
        indexTail = std::make_unique<IndexTail>();
    indexTail->slots[p] = indexTail->points.size();
    indexTail->points.push_back(p);
    PositionKey key;
    if (keyOf(p, &key))
        ++indexTail->counts[key];
}

// Must run while p still has the position it was indexed under, since the count is looked up by
// position. The tail is tried first through its map; the sorted part needs a scan.
void KDBCoordinates::leaveIndex(const KDBCoordinate* p)
{
    bool left = false;
    if (indexTail) {
        const auto slot = indexTail->slots.find(p);
        if (slot != indexTail->slots.end()) {
            indexTail->points[slot->second] = nullptr;
            indexTail->slots.erase(slot);
            left = true;
        }
    }
    for (int32_t k = sortedPoints.count(); k > 0 && !left; --k)
        if (sortedPoints[k - 1] == p) {
            sortedPoints.removeAt(k - 1);
            left = true;
        }
    PositionKey key;
    if (!left || !indexTail || !keyOf(p, &key))
        return;
    const auto count = indexTail->counts.find(key);
    // Erased at zero, because indexHoldsPositionOf tests whether the key exists, not its value.
    if (count != indexTail->counts.end() && --count->second <= 0)
        indexTail->counts.erase(count);
}

bool KDBCoordinates::indexHoldsPositionOf(const KDBCoordinate* p) const
{
    PositionKey key;
    return indexTail && keyOf(p, &key) && indexTail->counts.count(key) != 0;
}

void KDBCoordinates::sortIndexTail()
{
    if (!indexTail || indexTail->points.empty())
        return;
    auto& tail = indexTail->points;
    // Entries blanked by leaveIndex go first; sortsBefore would otherwise carry them to the end of
    // the index.
    tail.erase(std::remove(tail.begin(), tail.end(), nullptr), tail.end());
    // Stable, and the sorted part first among equals: a point at the
    // position of earlier ones stays after them, as one inserted there would.
    std::stable_sort(tail.begin(), tail.end(), sortsBefore);
    std::vector<KDBCoordinate*, DW_HeapAllocator<KDBCoordinate*>> merged;
    merged.reserve(size_t(sortedPoints.count()) + tail.size());
    std::merge(sortedPoints.data(), sortedPoints.data() + sortedPoints.count(), tail.begin(), tail.end(),
               std::back_inserter(merged), sortsBefore);
    sortedPoints.clear();
    sortedPoints.reserveAtLeast(int32_t(merged.size()));
    for (KDBCoordinate* q : merged)
        sortedPoints.append(q);
    // The tail and its slots are emptied, but the counts stay, since the positions are still in
    // the index.
    tail.clear();
    tail.shrink_to_fit();
    indexTail->slots.clear();
}

// Counts from the sorted part alone, so it belongs after a rebuild, when the tail is empty.
void KDBCoordinates::countIndexPositions()
{
    if (!indexTail)
        indexTail = std::make_unique<IndexTail>();
    indexTail->counts.clear();
    PositionKey key;
    for (int32_t k = 0; k < sortedPoints.count(); ++k)
        if (keyOf(sortedPoints[k], &key))
            ++indexTail->counts[key];
}

const KDBArray<KDBCoordinate*>& KDBCoordinates::searchIndex()
{
    sortIndexTail();
    return sortedPoints;
}

// The index files a point under its position, and the old one is already overwritten here, so the
// whole index is dropped rather than one entry moved.
void KDBCoordinates::pointMoved(KDBCoordinate* p)
{
    extendArea(p);
    dropSearchIndex();
}

// Stores p and returns its index. An index below -1 marks a placeholder that is not stored, and -1
// appends. A different live point already in the slot is deleted, so pointers to it end here.
int32_t KDBCoordinates::addPoint(KDBCoordinate* p)
{
    int32_t i = p->index;
    if (i < -1) {
        p->flags = KDBObjectFlags::Placeholder;
        return i;
    }
    if (i == -1) {
        i = points.count();
        p->index = i;
    }
    if (p->isDefined())
        extendArea(p);
    if (i < points.count()) {
        KDBCoordinate* old = points[i];
        if (old && old != p && !old->isRetired()) {
            // The search index must not keep the point that goes.
            leaveIndex(old);
            old->owner = nullptr;
            delete old;
        }
    } else {
        const int32_t oldCount = points.count();
        points.growFilled(i + 1, nullptr);
        // Adding index 8 to a list of 5 leaves slots 5 to 7 empty, and with such a gap past the
        // grid neither the index nor the array order is kept.
        if (i > oldCount && i >= gridCount)
            dropSearchIndex();
    }
    points[i] = p;
    // Grid points are found through the grid lines, so they take no part in the order or the
    // index.
    if (i < gridCount)
        return i;

    if (inOrder) {
        const int32_t n = points.count();
        const KDBCoordinate* prev = i >= 1 ? (points[i - 1] ? points[i - 1] : &defaultPoint) : nullptr;
        const KDBCoordinate* next = n - i - 1 >= 2 ? (points[i + 1] ? points[i + 1] : &defaultPoint) : nullptr;
        // before() is strict, so neighbours at the same position do not break the order.
        const bool broken = (prev && before(p, prev)) || (next && before(next, p));
        if (!broken)
            return i;
        inOrder = 0;
        clearIndex();
        // The array can no longer be searched, so the index takes over with the other defined
        // points. p is left out here because it is taken further down, after the check for
        // duplicates.
        for (int32_t k = gridCount; k < n; ++k) {
            KDBCoordinate* q = points[k];
            if (q && q != p && q->isDefined())
                takeIntoIndex(q);
        }
    }

    if (!indexDropped) {
        if (!p->isDefined()) {
            dropSearchIndex();
            return i;
        }
        // A point on a grid point is that point's; any other joins the index,
        // after every point already at its position.
        int32_t position = 0;
        // Tolerance 0 asks for an exact match with the lines. The call can itself create or define
        // the grid point at this position.
        const bool onGrid = findOnGrid(p, 0.0, &position);
        if (onGrid || indexHoldsPositionOf(p))
            kdbWarn() << "Error: Two coordinates exist at the same point (" << p->x << "," << p->y << "," << p->z
                      << ")." << std::endl;
        if (!onGrid && !inOrder)
            takeIntoIndex(p);
    }
    return i;
}

KDBCoordinate* KDBCoordinates::searchEntry(int32_t position) const
{
    // Positions count from gridCount in both the array and the index.
    if (searchesArray())
        return points.contains(position) ? points[position] : nullptr;
    // With gridCount 100, position 103 is slot 103 of the array but entry 3 of the index.
    const int32_t k = position - gridCount;
    return sortedPoints.contains(k) ? sortedPoints[k] : nullptr;
}

// Succeeds when p matches a grid line on all three axes, and writes the index of that grid point.
// A search can change the list: a missing grid point is created and an undefined one is given p's
// position.
bool KDBCoordinates::findOnGrid(const KDBCoordinate* p, double tol, int32_t* position)
{
    if (gridCount > 0) {
        int32_t line[3] = {-1, -1, -1};
        const double v[3] = {p->x, p->y, p->z};
        bool onGrid = true;
        for (int a = 0; a < 3 && onGrid; ++a) {
            const KDBArray<double>& lines = gridLines[a];
            const int32_t n = lines.count();
            int32_t lo = 0, hi = n; // first line not below v
            while (lo < hi) {
                const int32_t mid = lo + (hi - lo) / 2;
                if (lines[mid] < v[a])
                    lo = mid + 1;
                else
                    hi = mid;
            }
            if (lo < n && lines[lo] == v[a]) {
                line[a] = lo;
            } else if (tol > 0) {
                const bool hasLower = lo > 0;
                const bool hasUpper = lo < n;
                const double dLower = hasLower ? v[a] - lines[lo - 1] : HUGE_VAL;
                const double dUpper = hasUpper ? lines[lo] - v[a] : HUGE_VAL;
                if (hasLower && dLower <= tol && dLower <= dUpper)
                    line[a] = lo - 1;
                else if (hasUpper && dUpper <= tol)
                    line[a] = lo;
                else
                    onGrid = false;
            } else {
                onGrid = false;
            }
        }
        if (onGrid) {
            const int32_t nx = gridLines[0].count();
            const int32_t ny = gridLines[1].count();
            // With 3 lines in x and 2 in y, lines x 1, y 0, z 1 give (1 * 2 + 0) * 3 + 1 = 7.
            const int32_t index = (line[2] * ny + line[1]) * nx + line[0];
            *position = index;
            KDBCoordinate* q = points.contains(index) ? points[index] : nullptr;
            if (q && !q->isRetired()) {
                if (!q->isDefined()) {
                    q->x = p->x;
                    q->y = p->y;
                    q->z = p->z;
                    q->flags |= KDBObjectFlags::Defined;
                    if (q->owner)
                        q->owner->pointMoved(q);
                }
                return true;
            }
            newCoordinate(index, p->x, p->y, p->z);
            return true;
        }
    }
    return false;
}

// On true the position names the matching point; on false it is where p would be inserted. Past
// the grid, positions are those of searchEntry and not always slots of the array. The tolerance is
// tolNum / tolDen, or 0 if tolDen is 0.
bool KDBCoordinates::findPoint(const KDBCoordinate* p, double tolNum, double tolDen, int32_t* position)
{
    if (indexDropped)
        sortPoints(true);
    const double tol = tolDen != 0.0 ? tolNum / tolDen : 0.0;
    if (findOnGrid(p, tol, position))
        return true;
    // The bisection sees only the sorted part, so points added since the last search must be
    // merged in first.
    sortIndexTail();

    const int32_t start = gridCount;
    const int32_t end = searchesArray() ? points.count() : gridCount + sortedPoints.count();
    if (end <= start) {
        *position = start;
        return false;
    }
    auto entryBefore = [&](int32_t k, const KDBCoordinate* q) {
        // Whether entry k comes before q; missing or undefined entries sort last.
        return sortsBefore(searchEntry(k), q);
    };
    auto qBefore = [&](const KDBCoordinate* q, int32_t k) { return sortsBefore(q, searchEntry(k)); };
    int32_t lo = start, hi = end;
    const int32_t hint = searchHint;
    // Tries the place of the last search. Each bound moves only after a comparison has proved it,
    // so an outdated hint costs time but cannot change the result.
    if (hint >= start && hint < end) {
        if (hint + 1 < end && qBefore(p, hint + 1))
            hi = hint + 1;
        if (hint > start && entryBefore(hint - 1, p))
            lo = hint;
    }
    while (lo < hi) { // first entry not before p
        const int32_t mid = lo + (hi - lo) / 2;
        if (entryBefore(mid, p))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < end && searchEntry(lo) && searchEntry(lo)->isDefined() && samePosition(searchEntry(lo), p)) {
        searchHint = lo;
        *position = lo;
        return true;
    }
    // Without an exact match, the entries on either side of lo are measured and the nearer one
    // counts if its distance is below the tolerance. Squares are compared, which saves the root.
    if (tol > 0) {
        auto dist2 = [&](int32_t k) {
            const KDBCoordinate* q = k >= start && k < end ? searchEntry(k) : nullptr;
            if (!q || !q->isDefined())
                return HUGE_VAL;
            const double dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
            return dx * dx + dy * dy + dz * dz;
        };
        const double below = dist2(lo - 1);
        const double above = dist2(lo);
        const double best = below < above ? below : above;
        if (best < (tolNum * tolNum) / (tolDen * tolDen)) {
            *position = below < above ? lo - 1 : lo;
            searchHint = *position;
            return true;
        }
    }
    *position = lo;
    searchHint = lo;
    return false;
}

// With prepareOnly it just rebuilds a dropped index and leaves the array and the point numbers
// alone. Otherwise it sorts the array itself after the grid points, deletes what does not belong
// there and renumbers.
void KDBCoordinates::sortPoints(bool prepareOnly)
{
    if (inOrder)
        return;
    if (points.count() == 0) {
        inOrder = 1;
        indexDropped = 0;
        return;
    }
    const int32_t first = gridCount < points.count() ? gridCount : points.count();
    if (prepareOnly) {
        if (indexDropped) {
            clearIndex();
            for (int32_t k = first; k < points.count(); ++k)
                if (points[k] && points[k]->isDefined())
                    sortedPoints.append(points[k]);
            std::sort(sortedPoints.data(), sortedPoints.data() + sortedPoints.count(), sortsBefore);
            countIndexPositions();
            indexDropped = 0;
        }
        return;
    }
    if (!indexDropped) {
        sortIndexTail();
        // Points after the grid that the index does not hold (undefined ones) go.
        std::vector<bool> indexed(size_t(points.count()), false);
        // A point counts as indexed only if its own index leads back to the same pointer. The rest
        // are deleted, including points that addPoint kept out of the index because they lay on a
        // grid point.
        for (int32_t k = 0; k < sortedPoints.count(); ++k) {
            const int32_t idx = sortedPoints[k]->index;
            if (idx >= 0 && idx < points.count() && points[idx] == sortedPoints[k])
                indexed[size_t(idx)] = true;
        }
        for (int32_t k = first; k < points.count(); ++k) {
            KDBCoordinate* q = points[k];
            if (q && !indexed[size_t(k)] && !q->isRetired()) {
                q->owner = nullptr;
                delete q;
            }
        }
        points.truncate(first);
        for (int32_t k = 0; k < sortedPoints.count(); ++k)
            points.append(sortedPoints[k]);
        clearIndex();
    } else {
        // Missing and undefined points sort to the end, where compactPoints removes them.
        std::sort(points.data() + first, points.data() + points.count(), sortsBefore);
    }
    // Set before compactPoints, whose last step would drop the index again if the array were not
    // marked as sorted.
    inOrder = 1;
    indexDropped = 0;
    compactPoints();
}

void KDBCoordinates::compactPoints()
{
    const int32_t n = points.count();
    // Maps old point numbers to new ones; -1 remains for points that are removed. Without a grid,
    // if point 1 of 0 to 3 is undefined, then 0, 2 and 3 become 0, 1 and 2.
    KDBIndexMap map(n, -1);
    if (gridCount > 0) {
        for (int a = 0; a < 3; ++a) {
            if (gridLines[a].count() == 0)
                continue;
            min[a] = gridLines[a][0];
            updateRealFaces();
            max[a] = gridLines[a][gridLines[a].count() - 1];
            updateRealFaces();
        }
    } else if (!fixed) {
        // The box is rebuilt from the points that stay, through extendArea below, so removed
        // points no longer stretch it.
        resetBox();
    }
    bool changed = false;
    const int32_t first = gridCount < n ? gridCount : n;
    for (int32_t k = 0; k < first; ++k)
        map.set(k, k);
    int32_t next = first;
    for (int32_t k = first; k < n; ++k) {
        KDBCoordinate* q = points[k];
        if (!q)
            continue;
        if (!q->isDefined() || q->isSkipped()) {
            points[k] = nullptr;
            if (!q->isRetired()) {
                q->owner = nullptr;
                delete q;
            }
            changed = true;
            continue;
        }
        extendArea(q);
        if (q->index != next || k != next)
            changed = true;
        // References name points by their index, which a sort in place no
        // longer matches with the slot.
        map.set(q->index, next);
        q->index = next;
        // Emptied before the write below: next may equal k, and clearing afterwards would lose the
        // point.
        points[k] = nullptr;
        points[next++] = q;
    }
    points.truncate(next);
    if (!changed)
        return;
    if (edges)
        edges->renumberPoints(map);
    if (triangles)
        triangles->remapPoints(map);
    if (tetrahedra)
        tetrahedra->remapCorners(map);
    if (regions)
        regions->renumberElectrodePoints(map);
    // Points deleted above may still be listed in the index, so it cannot be kept.
    if (!inOrder && !indexDropped)
        dropSearchIndex();
}

// Counts the axes along which the box has an extent: 0..1, 0..2 and 0..0 give 2. Since 0 also
// means not yet computed, a result of 0 is worked out again on the next call.
int32_t KDBCoordinates::dimension()
{
    if (cachedDimension == 0) {
        int32_t d = 0;
        for (int a = 0; a < 3; ++a)
            if (max[a] > min[a])
                ++d;
        cachedDimension = d;
    }
    return cachedDimension;
}
