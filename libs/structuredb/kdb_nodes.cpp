/*
 * Keeps the nodes of a mesh and the array of column values that each node may carry. A node enters
 * the list by its index on construction and leaves both the list and its point on destruction, so
 * code that takes the list apart must first cut those links. The column list defines the layout of
 * the value arrays, and whatever changes it has to bring the arrays, the z-plane column and the
 * default row into step. Dummy nodes are provisional: resolving them either passes their values to
 * matching nodes at the same point or turns them into real nodes, after which the list is
 * compacted.
 */
#include <structuredb/kdb_nodes.h>

#include <structuredb/kdb_coordinates.h>
#include <structuredb/kdb_regions.h>
#include <structuredb/kdb_valuearrays.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace {
constexpr int32_t kAmbientRegion = -1023;
// When columns are added, the region and ilav ids get none, while the column of the z-plane id is
// remembered in zColumn.
constexpr int32_t kRegionQuantity = 513;
constexpr int32_t kZPlaneQuantity = 600;
constexpr int32_t kIlavQuantity = 601;
} // namespace

bool (*KDBNodes::isConcentration)(int32_t) = nullptr;

// A material of -1 means "take it from the region", and without a region the node becomes a dummy.
// Any other value, 0 included, is the node's own material. The point's node list is not touched
// here.
KDBNode::KDBNode(int32_t idx, KDBCoordinate* p, KDBRegion* r, int32_t mat, const double* initial, KDBNodes* set)
    : index(idx), point(p), region(r), owner(set), material(mat)
{
    if (mat == -1) {
        if (r) {
            material = r->material;
            type = Normal;
        } else {
            type = Dummy;
        }
    } else {
        type = Material;
    }
    // The initial row must hold one double for each column the set has at this moment; it is
    // copied.
    if (initial && owner && owner->columnCount() > 0) {
        values = KDBValueArrays::allocate(owner->columnCount());
        std::memcpy(values, initial, sizeof(double) * size_t(owner->columnCount()));
        flags |= OwnsValues;
    }
    if (r && r->index == kAmbientRegion) {
        type |= Material | Surface;
        if (point)
            point->pointKind |= 4;
    }
    // Nodes with a negative index or without a set stay out of the list, as the default node does.
    if (owner && index >= 0)
        owner->registerNode(this);
}

KDBNode::~KDBNode()
{
    KDBValueArrays::release(values);
    // The index must still be the node's slot here, since the list looks it up by that number.
    if (owner && index >= 0)
        owner->forgetNode(this);
    if (point)
        point->removeNode(this);
}

int32_t KDBNode::effectiveMaterial() const
{
    // A plain node reads its region's material afresh, so a later change to the region shows
    // through; the copy in material is then ignored.
    if (type & (Material | Surface))
        return material;
    return region ? region->material : -1;
}

int32_t KDBNode::regionIndex() const { return region ? region->index : -1; }

int32_t KDBNode::zPlane() const
{
    // A missing array or z-plane column yields -1, so two nodes without planes count as lying in
    // the same one.
    if (!values || !owner || owner->zColumn < 0 || owner->zColumn >= owner->columnCount())
        return -1;
    return KDBTruncate(values[owner->zColumn]);
}

int32_t KDBNode::valueCount() const { return owner ? owner->columnCount() : 0; }

bool KDBNode::hasRealValues() const
{
    if (!values)
        return false;
    // Once there is a z-plane column, having an array is not enough: the node must also be flagged
    // as owning its values.
    return !(owner && owner->zColumn >= 0) || (flags & OwnsValues);
}

void KDBNode::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(";
    if (point)
        point->print(out, true);
    out << ",reg#=" << (region ? region->id : -1) << ",mat=" << effectiveMaterial() << ",type=" << type << "-";
    // Normal is compared as a whole value and the others are tested as bits, so several words can
    // appear in a row, such as MaterialSurface.
    if (type == Normal)
        out << "Normal";
    if (type & Material)
        out << "Material";
    if (type & Dummy)
        out << "Dummy";
    if (type & Surface)
        out << "Surface";
    if (type & Border)
        out << "Border";
    if (close)
        out << ")";
}

// With no set and index -2 the default node does not register itself, and the placeholder flag
// keeps the clean-up loops from deleting a member object.
KDBNodes::KDBNodes() : columns(0), nodes(1000), defaultNode(-2, nullptr, nullptr, -1, nullptr, nullptr)
{
    defaultNode.flags = KDBObjectFlags::Placeholder;
}

KDBNodes::~KDBNodes()
{
    for (int32_t i = 0; i < nodes.count(); ++i) {
        KDBNode* n = nodes[i];
        if (n && !n->isPlaceholder()) {
            // The list goes away, and the points were destroyed before the
            // node set (nodes they held are gone already).
            n->owner = nullptr;
            n->point = nullptr;
            delete n;
        }
    }
    nodes.clear();
    delete[] defaultRow;
}

void KDBNodes::registerNode(KDBNode* n)
{
    // Growing leaves null in skipped slots, so loops over the list must expect null entries.
    if (n->index >= nodes.count())
        nodes.growFilled(n->index + 1, nullptr);
    nodes[n->index] = n;
}

void KDBNodes::forgetNode(KDBNode* n)
{
    // The slot is cleared just when it still holds this node, because another one may have been
    // registered under the same index since.
    if (nodes.contains(n->index) && nodes[n->index] == n)
        nodes[n->index] = nullptr;
}

KDBNode* KDBNodes::newNode(KDBCoordinate* p, KDBRegion* r, const double* initial)
{
    // Using the current count as the index makes the registration an append, and the list then
    // owns the node.
    return new KDBNode(nodes.count(), p, r, -1, initial, this);
}

KDBRegion* KDBNodes::ambientRegion() const { return regionSet ? regionSet->ambientRegion : nullptr; }
KDBRegion* KDBNodes::defaultRegionOfSet() const { return regionSet ? regionSet->defaultRegion : nullptr; }

KDBNode* KDBNodes::addNode(KDBCoordinate* p, int32_t mat, const double* initial)
{
    // Material 0 marks a surface node, which goes to the ambient region instead of the default
    // one.
    if (mat == 0)
        return addSurfaceNode(p, nullptr, initial);
    KDBRegion* r = defaultRegionOfSet();
    KDBNode* n = new KDBNode(nodes.count(), p, r, mat, initial, this);
    return n;
}

KDBNode* KDBNodes::addSurfaceNode(KDBCoordinate* p, KDBRegion* r, const double* initial)
{
    KDBRegion* region = r ? r : ambientRegion();
    KDBNode* n = new KDBNode(nodes.count(), p, region, 0, initial, this);
    const bool ambient = region && region->index == kAmbientRegion;
    // The constructor marked the node as Material because 0 was passed. That is overwritten here,
    // so outside the ambient region it is a pure surface node and compares by region index.
    n->type = KDBNode::Surface | (ambient ? KDBNode::Material : 0);
    if (p)
        p->pointKind |= 4;
    return n;
}

KDBNode* KDBNodes::addDummyNode(KDBCoordinate* p, int32_t mat, const double* initial)
{
    KDBNode* n = new KDBNode(nodes.count(), p, defaultRegionOfSet(), mat, initial, this);
    // The bit is added to the type already chosen, so the kind of node is still known when the
    // dummy is resolved.
    n->type |= KDBNode::Dummy;
    return n;
}

// Holds one zero per column, or null when there are none. Pointers to the previous row are invalid
// afterwards.
void KDBNodes::rebuildDefaultRow()
{
    delete[] defaultRow;
    defaultRow = nullptr;
    if (columns.count() > 0)
        defaultRow = new double[size_t(columns.count())]();
}

// Maps each requested id to its column, adding the ones not yet there. With columns 5 and 7, the
// ids 7, 513, 9 give the map 1, -1, 2 and a return value of 1. regionColumn receives the position
// in ids, here 1, and is left alone if 513 does not occur.
int32_t KDBNodes::addValueColumns(int32_t count, const int32_t* ids, int32_t* map, int32_t* addedFlag,
                                  int32_t* regionColumn)
{
    const int32_t oldCount = columns.count();
    int32_t added = 0;
    if (addedFlag)
        *addedFlag = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ids[i];
        int32_t column = -1;
        if (id == kRegionQuantity) {
            if (regionColumn)
                *regionColumn = i;
        } else if (id != kIlavQuantity) {
            // The search includes columns appended earlier in this loop, so an id given twice gets
            // one column.
            for (int32_t c = 0; c < columns.count(); ++c)
                if (columns[c] == id) {
                    column = c;
                    break;
                }
            if (column < 0) {
                column = columns.append(id);
                if (id == kZPlaneQuantity)
                    zColumn = column;
                ++added;
                if (addedFlag)
                    *addedFlag = 1;
            }
        }
        if (map)
            map[i] = column;
    }
    if (added) {
        columnsChanged = 1;
        const int32_t newCount = columns.count();
        for (int32_t k = 0; k < nodes.count(); ++k) {
            KDBNode* n = nodes[k];
            if (!n || !n->values)
                continue;
            double* fresh = KDBValueArrays::allocateZeroed(newCount);
            // New columns go to the end, so the old values keep their positions and a straight
            // copy is enough.
            std::memcpy(fresh, n->values, sizeof(double) * size_t(oldCount));
            KDBValueArrays::release(n->values);
            n->values = fresh;
        }
    }
    rebuildDefaultRow();
    return added;
}

void KDBNodes::setValueColumns(int32_t count, const int32_t* ids)
{
    // Every value array holds one value per column, and readers rely on it:
    // arrays follow the new count, keeping their values, new ones zero.
    const int32_t oldCount = columns.count();
    const int32_t newCount = count > 0 ? count : 0;
    if (newCount != oldCount)
        for (int32_t k = 0; k < nodes.count(); ++k) {
            KDBNode* n = nodes[k];
            if (!n || !n->values)
                continue;
            double* fresh = KDBValueArrays::allocateZeroed(newCount);
            // Values are kept by position, not by id. Replacing columns 5, 7 by 7, 5 leaves the
            // numbers where they are, so a caller that reorders ids must move the values itself.
            if (fresh)
                std::memcpy(fresh, n->values, sizeof(double) * size_t(std::min(oldCount, newCount)));
            KDBValueArrays::release(n->values);
            n->values = fresh;
        }
    columns.clear();
    zColumn = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = columns.append(ids[i]);
        // Ids are taken without a check for duplicates, and the first z-plane column wins.
        if (ids[i] == kZPlaneQuantity && zColumn < 0)
            zColumn = c;
    }
    rebuildDefaultRow();
    columnsChanged = 1;
}

int32_t KDBNodes::columnOf(int32_t id) const
{
    // Searching from the end finds the last column when an id occurs more than once.
    for (int32_t c = columns.count(); c > 0; --c)
        if (columns[c - 1] == id)
            return c - 1;
    return -1;
}

int32_t KDBNodes::removeValueColumn(int32_t id)
{
    const int32_t column = columnOf(id);
    if (column < 0)
        return -1;
    const int32_t oldCount = columns.count();
    columns.removeAt(column);
    columnsChanged = 1;
    // Later columns move down by one: with the z-plane in column 3, removing column 1 makes it 2.
    if (zColumn == column)
        zColumn = -1;
    else if (zColumn > column)
        --zColumn;
    for (int32_t k = 0; k < nodes.count(); ++k) {
        KDBNode* n = nodes[k];
        if (!n || !n->values)
            continue;
        double* fresh = KDBValueArrays::allocate(oldCount - 1);
        for (int32_t c = 0, j = 0; c < oldCount; ++c)
            if (c != column)
                fresh[j++] = n->values[c];
        KDBValueArrays::release(n->values);
        n->values = fresh;
    }
    rebuildDefaultRow();
    return column;
}

// Keeps nodes that are both defined and marked, in their order, and deletes the rest except
// placeholders. Of A, B, C with B unmarked, A stays at 0, C moves to 1 and the count becomes 2.
void KDBNodes::compactNodes()
{
    int32_t kept = 0;
    const int32_t n = nodes.count();
    for (int32_t k = 0; k < n; ++k) {
        KDBNode* node = nodes[k];
        if (!node)
            continue;
        const uint32_t need = KDBObjectFlags::Defined | KDBObjectFlags::Marked;
        if ((node->flags & need) == need) {
            // The slot is emptied before the node is stored, because both may be the same slot;
            // the other way round the node would be lost.
            nodes[k] = nullptr;
            node->index = kept;
            nodes[kept++] = node;
        } else if (!node->isPlaceholder()) {
            nodes[k] = nullptr;
            // Without an owner the destructor leaves the list alone, but it still removes the node
            // from its point.
            node->owner = nullptr;
            delete node;
        }
    }
    nodes.truncate(kept);
}

void KDBNodes::resolveDummyNodes()
{
    bool any = false;
    // Resolving can delete the node, which clears its slot, so the entry is not used again after
    // the call.
    for (int32_t k = nodes.count(); k > 0; --k) {
        if (k > nodes.count())
            continue;
        KDBNode* n = nodes[k - 1];
        if (n && (n->type & KDBNode::Dummy)) {
            any = true;
            n->resolveDummy();
        }
    }
    // Compacting also deletes ordinary nodes that lack either flag, so both flags must be set
    // before dummies are resolved.
    if (any)
        compactNodes();
}

void KDBNodes::renumberByPoints()
{
    if (nodes.count() == 0 || !pointList)
        return;
    // The copy preserves the old order, which is needed to find the leftover nodes and to refill
    // the cleared list.
    std::vector<KDBNode*> old(nodes.data(), nodes.data() + nodes.count());
    std::vector<KDBNode*> order;
    order.reserve(old.size());
    KDBRegion* remembered = ambientRegion();
    for (int32_t i = 0; i < pointList->pointCount(); ++i) {
        KDBCoordinate* p = pointList->points[i];
        if (!p)
            continue;
        if (p->nodeCount() == 2) {
            KDBNode* a = p->nodeAt(0);
            KDBNode* b = p->nodeAt(1);
            // At a point with two nodes, the one in the region just left comes first. After
            // regions 1, 2 a point listing 3, 2 is taken as 2, 3, so neighbouring points link up.
            if (b->region == remembered && remembered)
                std::swap(a, b);
            order.push_back(a);
            order.push_back(b);
            remembered = b->region;
            continue;
        }
        for (int32_t k = 0; k < p->nodeCount(); ++k)
            order.push_back(p->nodeAt(k));
    }
    // Nodes on no point's list keep their relative order after the others.
    for (KDBNode* n : order)
        n->flags |= KDBNode::Visiting;
    for (KDBNode* n : old)
        if (n && !(n->flags & KDBNode::Visiting) && n->owner == this)
            order.push_back(n);
    nodes.clear();
    for (KDBNode* n : order) {
        // The mark is removed before the owner test, so nodes of another set do not keep it
        // either.
        n->flags &= ~KDBNode::Visiting;
        if (n->owner != this)
            continue;
        n->index = nodes.append(n);
    }
}

void KDBNode::ensureValues()
{
    // An existing array is kept with its values and merely flagged as owned.
    if (!values && owner && owner->columnCount() > 0)
        values = KDBValueArrays::allocateZeroed(owner->columnCount());
    flags |= OwnsValues;
}

void KDBNode::ensureValuesFromPoint()
{
    if (values && (flags & OwnsValues))
        return;
    const int32_t n = valueCount();
    double* fresh = KDBValueArrays::allocateZeroed(n);
    const KDBNode* source = nullptr;
    if (point) {
        // A node of the same material at this point is the preferred source, then any node with
        // values; failing both, the new array stays zero.
        for (int32_t k = 0; k < point->nodeCount() && !source; ++k) {
            const KDBNode* o = point->nodeAt(k);
            if (o != this && o->values && o->effectiveMaterial() == effectiveMaterial())
                source = o;
        }
        for (int32_t k = 0; k < point->nodeCount() && !source; ++k) {
            const KDBNode* o = point->nodeAt(k);
            if (o != this && o->values)
                source = o;
        }
    }
    if (source && fresh)
        std::memcpy(fresh, source->values, sizeof(double) * size_t(n));
    KDBValueArrays::release(values);
    values = fresh;
    flags |= OwnsValues;
}

void KDBNode::setIlavFlags(int32_t v)
{
    if (v == ilavFlags)
        return;
    ilavFlags = v;
    // The flags are part of the sort key in compare, so the point has to reorder its nodes once
    // the new value is stored.
    if (point)
        point->resortNode(this);
}

// Orders by type, ilav flags, material or region, then z-plane, and returns -1, 0 or 1; less
// relies on exactly -1.
int KDBNode::compare(const KDBNode* o) const
{
    if (type != o->type)
        return type < o->type ? -1 : 1;
    if (ilavFlags != o->ilavFlags)
        return ilavFlags < o->ilavFlags ? -1 : 1;
    // The types are equal by now, so both sides use the same kind of key.
    const int32_t a = (type & Material) ? material : regionIndex();
    const int32_t b = (o->type & Material) ? o->material : o->regionIndex();
    if (a != b)
        return a < b ? -1 : 1;
    // Nodes sharing one array need no look at the plane. Otherwise a node without values comes
    // first. This node's column is used for both, so both must have the same layout.
    if (owner && owner->zColumn >= 0 && values != o->values) {
        if (!values || !o->values)
            return !values ? -1 : 1;
        const double za = values[owner->zColumn];
        const double zb = o->values[owner->zColumn];
        if (za != zb)
            return za < zb ? -1 : 1;
    }
    return 0;
}

bool KDBNode::equal(const KDBNode* o) const
{
    // Nodes without a point are not equal to anything, themselves included.
    return point && o->point && point->index == o->point->index && compare(o) == 0;
}

bool KDBNode::less(const KDBNode* o) const
{
    const int32_t a = point ? point->index : -1;
    const int32_t b = o->point ? o->point->index : -1;
    if (a != b)
        return a < b;
    return compare(o) == -1;
}

// May end by deleting this node, so a caller must not touch it afterwards. A dummy without values
// is simply dropped.
void KDBNode::resolveDummy()
{
    if (!(type & Dummy))
        return;
    if (!values) {
        if (!isPlaceholder())
            delete this;
        return;
    }
    const int32_t myMaterial = effectiveMaterial();
    const int32_t myZ = zPlane();
    bool matched = false;
    bool arrayGiven = false;
    if (point) {
        for (int32_t k = point->nodeCount(); k > 0; --k) {
            KDBNode* o = point->nodeAt(k - 1);
            if (o == this || o->effectiveMaterial() != myMaterial || o->zPlane() != myZ)
                continue;
            matched = true;
            // A match that already has its own values keeps them, yet still counts as a match, so
            // the dummy goes away.
            const bool ownsOwn = o->values && (!owner || owner->zColumn < 0 || (o->flags & OwnsValues));
            if (ownsOwn)
                continue;
            KDBValueArrays::release(o->values);
            // The first match takes the array itself and later ones get copies. The local pointer
            // stays set during the loop because it is the source of those copies.
            if (!arrayGiven) {
                o->values = values;
                arrayGiven = true;
            } else {
                const int32_t n = valueCount();
                o->values = KDBValueArrays::allocate(n);
                std::memcpy(o->values, values, sizeof(double) * size_t(n));
            }
            o->flags |= OwnsValues;
        }
    }
    if (matched) {
        if (arrayGiven)
            values = nullptr; // the first match took the array over
        if (!isPlaceholder())
            delete this;
        return;
    }
    // The node is taken out of the point's counts under its old type and counted again below under
    // the new one.
    if (point)
        point->countNode(this, -1);
    type &= ~Dummy;
    if (effectiveMaterial() == 0) {
        type |= Surface;
        if (owner && owner->regionSet) {
            // Dropping the Material bit makes the node compare by region, while Surface keeps its
            // own material in force.
            type &= ~Material;
            region = owner->regionSet->ambientRegion;
        }
    }
    if (point)
        point->countNode(this, +1);
}
