/*
 * Keeps a mesh's regions with their attributes and borders, and the electrode names drawn from
 * those attributes. A region built with a set puts itself into that set's list through
 * insertRegion, and the set then owns it. Four built-in regions stand outside the list and answer
 * for the special or unknown numbers, so lookups by id have a region to return. Edges and nodes
 * hold pointers to regions while elements hold region numbers, so replacing, deleting or
 * renumbering regions has to update both kinds of reference. The geometry code reads the borders
 * to get bounding boxes, to snap points to a grid and to reduce a 2D mesh to one dimension.
 */
#include <structuredb/kdb_regions.h>

#include <structuredb/kdb_lists.h>
#include <structuredb/kdb_warnings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>
#include <vector>

namespace {

// Electrode numbers from region attributes beyond this are reported and
// skipped: one attribute must not make a runaway list of names.
constexpr int64_t kMaxElectrodeNumber = 100000;

KDBRegion* makeBuiltIn(int32_t index, int32_t material)
{
    // The null set keeps the constructor from inserting the region, so the set must hold and
    // delete it separately from its list.
    KDBRegion* r = new KDBRegion(material, index, nullptr);
    r->flags = KDBObjectFlags::Placeholder;
    r->id = index;
    return r;
}

} // namespace

// A border starts with room for a few entries and grows by half again: a
// mesh given by tables makes a region of four borders for every cell, and
// room for a thousand in each cost 4 KB a cell.
constexpr int32_t kBorderRoom = 16;

// An index of -1 asks for the next free place, which insertRegion fills in for both index and id.
// Indices below -1 are for regions that stay unlisted, so their arrays start without room.
KDBRegion::KDBRegion(int32_t mat, int32_t idx, KDBRegions* set)
    : KDBIndexedObject(idx), id(idx), material(mat), owner(set), attributeKeys(idx < -1 ? 0 : 10),
      attributeValues(idx < -1 ? 0 : 10), border(idx < -1 ? 0 : kBorderRoom)
{
    // Comes last because inserting can delete the region that held this index and hand its edges
    // and nodes to this one.
    if (set)
        set->insertRegion(this);
}

// Deletes the attribute values it owns but does not take the region out of the owner's list;
// whoever deletes a listed region must clear or replace its entry.
KDBRegion::~KDBRegion()
{
    for (int32_t i = 0; i < attributeValues.count(); ++i)
        delete attributeValues[i];
}

void KDBRegion::validate(bool) {}

// The element is an edge index in meshes of up to two dimensions and a triangle index in 3D, as
// boundingBox reads it. Neither range nor duplicates are checked here.
void KDBRegion::addBorderElement(int32_t element) { border.append(element); }

// Takes the place within the border, not the element number; a place outside the border is
// ignored.
void KDBRegion::removeBorderElementAt(int32_t position)
{
    if (border.contains(position))
        border.removeAt(position);
}

void KDBRegion::clearBorderElements() { border.clear(); }

// With close false the parenthesis stays open, so a caller can add more fields before ending it.
void KDBRegion::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(id=" << id << ",mat=" << material;
    out.flush();
    if (close)
        out << ")";
}

KDBRegions::KDBRegions(int32_t capacity)
    : regionList(capacity), electrodeNames(capacity), electrodePoints(capacity),
      defaultRegion(makeBuiltIn(DefaultIndex, -2)), outsideRegion(makeBuiltIn(Outside, Outside)),
      ambientRegion(makeBuiltIn(Ambient, 0)), backSideRegion(makeBuiltIn(BackSide, BackSide))
{
    regionSet = this;
    regions = this;
}

KDBRegions::~KDBRegions()
{
    // Only real regions are deleted in this loop; the four built-in ones are deleted by name
    // below. The owner is cleared first so that no region being destroyed still refers to the set.
    for (int32_t i = 0; i < regionList.count(); ++i) {
        KDBRegion* r = regionList[i];
        if (r && !r->isPlaceholder()) {
            r->owner = nullptr;
            delete r;
        }
    }
    regionList.clear();
    for (int32_t i = 0; i < electrodeNames.count(); ++i)
        KDBFreeText(electrodeNames[i]);
    for (int32_t i = 0; i < electrodePoints.count(); ++i)
        delete electrodePoints[i];
    delete defaultRegion;
    delete outsideRegion;
    delete ambientRegion;
    delete backSideRegion;
    if (regionSet == this)
        regionSet = nullptr;
}

KDBRegion* KDBRegions::newRegion(int32_t index, int32_t material) { return new KDBRegion(material, index, this); }

KDBRegion* KDBRegions::region(int32_t index) const
{
    switch (index) {
    case Outside: return outsideRegion;
    case BackSide: return backSideRegion;
    case Ambient: return ambientRegion;
    default: break;
    }
    // Indices from files are not trusted: one beyond the list is the default region too.
    if (index < 0 || index >= regionList.count())
        return defaultRegion;
    // Can be null: inserting at index 5 into a list of two leaves places 2 to 4 empty until they
    // are filled.
    return regionList[index];
}

// Places a region by its index: -1 appends it, any other negative index only marks it as a
// placeholder and leaves it unlisted, and an index already taken replaces the region there. The
// replaced region is deleted, so pointers to it kept elsewhere than in edges and nodes become
// invalid.
void KDBRegions::insertRegion(KDBRegion* r)
{
    if (r->index == -1)
        r->index = regionList.count();
    if (r->index < 0) {
        r->flags |= KDBObjectFlags::Placeholder;
        return;
    }
    if (r->id < 0)
        r->id = r->index;
    if (r->index < regionList.count()) {
        KDBRegion* old = regionList[r->index];
        // The test against r itself lets a region be inserted again at its own place without being
        // deleted.
        if (old && old != r && !old->isPlaceholder()) {
            // Edges and nodes of the old region now belong to the one at its index.
            for (int32_t i = 0; i < edgeCount(); ++i)
                if (KDBEdge* e = edge(i); e && e->region == old)
                    e->region = r;
            for (int32_t i = 0; i < nodeCount(); ++i)
                if (KDBNode* nd = nodes[i]; nd && nd->region == old)
                    nd->region = r;
            old->owner = nullptr;
            delete old;
        }
        regionList[r->index] = r;
        return;
    }
    // The list grows by half its capacity only once it is full: widening it
    // on every append made the capacity, and the copying, grow with 1.5 to
    // the power of the region count.
    regionList.growFilled(r->index + 1, nullptr);
    regionList[r->index] = r;
}

// Rewrites each border entry from its old element number to the new one. The map answers -1 for an
// element that is gone, and that entry is dropped.
void KDBRegions::renumberBorders(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < regionList.count(); ++i) {
        KDBRegion* r = regionList[i];
        if (!r || r->isPlaceholder())
            continue;
        // Runs from the end so that removing an entry does not shift those still to be visited.
        for (int32_t k = r->border.count(); k > 0; --k) {
            const int32_t v = map(r->border[k - 1]);
            if (v == -1) {
                r->removeBorderElementAt(k - 1);
                kdbWarn() << "Warning: Region #" << i + 1 << " has border with no edge. (border removed) " << std::endl;
            } else {
                r->border[k - 1] = v;
            }
        }
    }
}

// Changes the point numbers in place and keeps each list's length, so a point the map answers with
// -1 stays in the list as -1. A null list is normal for an electrode collectElectrodes has just
// added.
void KDBRegions::renumberElectrodePoints(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < electrodePoints.count(); ++i) {
        KDBArray<int32_t>* list = electrodePoints[i];
        if (!list) {
            kdbWarn() << "Warning: Electrode #" << i + 1 << std::endl << " appears to have no points." << std::endl;
            continue;
        }
        for (int32_t k = 0; k < list->count(); ++k)
            (*list)[k] = map((*list)[k]);
    }
}

DW_String (*KDBRegions::materialNameLookup)(KDBRegions*, int32_t) = nullptr;

// --- boxes

KDBBox::KDBBox()
{
    // Starting with the limits reversed makes the box empty, and the first point then sets both
    // sides without a special case.
    for (int a = 0; a < 3; ++a) {
        lo[a] = DBL_MAX;
        hi[a] = -DBL_MAX;
    }
}

// A NaN coordinate changes nothing, since its comparisons are false and min and max then keep the
// old limit.
void KDBBox::extend(double x, double y, double z)
{
    const double v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], v[a]);
        hi[a] = std::max(hi[a], v[a]);
    }
}

// Adding an empty box leaves this one unchanged, because its reversed limits lose every
// comparison.
void KDBBox::extend(const KDBBox& o)
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], o.lo[a]);
        hi[a] = std::max(hi[a], o.hi[a]);
    }
}

// --- region attributes

namespace {

// One shared object answers for all absent keys, so it must never be written through.
const KorFileItem& emptyValue()
{
    static const KorFileItem empty;
    return empty;
}

} // namespace

// Keys and values are parallel arrays searched from the front; slotFor appends to both together
// and keeps each key single.
const KorFileItem* KDBRegion::attribute(int32_t key) const
{
    for (int32_t i = 0; i < attributeKeys.count(); ++i)
        if (attributeKeys[i] == key)
            return attributeValues[i];
    return &emptyValue();
}

bool KDBRegion::hasAttribute(int32_t key) const
{
    for (int32_t i = 0; i < attributeKeys.count(); ++i)
        if (attributeKeys[i] == key)
            return true;
    return false;
}

// An absent key reads as 0, the same as a stored 0; use hasAttribute to tell them apart.
int64_t KDBRegion::integerAttribute(int32_t key) const
{
    return hasAttribute(key) ? attribute(key)->asInt64() : 0;
}

const char* KDBRegion::textAttribute43() const
{
    // This return also protects the shared empty value: the cast below drops const and may attach
    // text, which is only right for an item this region owns.
    if (!hasAttribute(ElectrodeNameKey))
        return nullptr;
    KorFileItem* item = const_cast<KorFileItem*>(attribute(ElectrodeNameKey));
    if (item->text().length() == 0) {
        // Numbers are given their text once, kept with the item.
        const DW_String text = item->asString();
        if (item->text().length() == 0 && text.length() > 0)
            item->attachText(text);
    }
    return item->text().text() ? item->text().text() : "";
}

// Gives only the stored text, whereas materialName also converts a value without text and falls
// back to the lookup by material number.
DW_String KDBRegion::nameAttribute() const
{
    if (!hasAttribute(MaterialNameKey))
        return DW_String();
    return attribute(MaterialNameKey)->text();
}

DW_String KDBRegion::materialName() const
{
    if (hasAttribute(MaterialNameKey))
        return const_cast<KorFileItem*>(attribute(MaterialNameKey))->asString();
    if (owner && KDBRegions::materialNameLookup)
        return KDBRegions::materialNameLookup(owner, material);
    return DW_String();
}

// Finds the item for a key or adds a blank one. The region owns the new item, and its destructor
// deletes it.
KorFileItem* KDBRegion::slotFor(int32_t key)
{
    for (int32_t i = 0; i < attributeKeys.count(); ++i)
        if (attributeKeys[i] == key)
            return attributeValues[i];
    KorFileItem* item = new KorFileItem;
    attributeKeys.append(key);
    attributeValues.append(item);
    return item;
}

void KDBRegion::setIntegerAttribute(int32_t key, int64_t value)
{
    KorFileItem* item = slotFor(key);
    item->setInt32(int32_t(value));
    // Drops the text textAttribute43 may have attached for the earlier number; otherwise that old
    // text would still be returned.
    item->attachText(DW_String());
}

void KDBRegion::setNameAttribute(const DW_String& text) { slotFor(MaterialNameKey)->setText(text); }

void KDBRegion::setTextAttribute43(const char* text) { slotFor(ElectrodeNameKey)->setString(text); }

// Border entries are read as edges up to two dimensions and as triangles in 3D. A placeholder, a
// region without an owner or a mesh of dimension 0 gives an empty box.
KDBBox KDBRegion::boundingBox() const
{
    KDBBox box;
    if (isPlaceholder() || !owner)
        return box;
    const int32_t d = owner->dimension();
    if (d == 0)
        return box;
    auto add = [&](int32_t p) {
        // Entries that name no real point (bad indices from a file) add nothing.
        if (owner->points.contains(p) && owner->points[p])
            box.extend(owner->points[p]->x, owner->points[p]->y, owner->points[p]->z);
    };
    for (int32_t k = 0; k < border.count(); ++k) {
        if (d <= 2) {
            if (const KDBEdge* e = owner->edge(border[k])) {
                add(e->firstPoint);
                add(e->secondPoint);
            }
        } else if (owner->triangleList.contains(border[k]) && owner->triangleList[border[k]]) {
            for (int32_t p : owner->triangleList[border[k]]->points)
                add(p);
        }
    }
    return box;
}

// --- region set

KDBRegion* KDBRegions::findRegionById(int32_t id) const
{
    // Special numbers get their built-in region and other negative ids the default one, so this
    // method does not return null.
    if (id < 0)
        return region(id);
    // A listed region's id is its place in the list (insertRegion and
    // compactRegions set both), so the region of an id is found there, not
    // by a walk over the list for every record that names a region.
    KDBRegion* r = id < regionList.count() ? regionList[id] : nullptr;
    return r && !r->isPlaceholder() && r->id == id ? r : defaultRegion;
}

// The material matters only when a region has to be created; one that already has this id keeps
// its own.
KDBRegion* KDBRegions::regionById(int32_t id, int32_t material)
{
    KDBRegion* r = findRegionById(id);
    // A negative id may rightly resolve to the default region, so it is returned before that
    // result can be taken as "not found".
    if (id < 0 || r != defaultRegion)
        return r;
    return newRegion(id, material);
}

// Returns the first match in list order, or appends a new region when no entry has the material.
KDBRegion* KDBRegions::regionForMaterial(int32_t material)
{
    for (int32_t i = 0; i < regionList.count(); ++i)
        if (KDBRegion* r = regionList[i]; r && r->material == material)
            return r;
    return newRegion(-1, material);
}

DW_String KDBRegions::electrodeName(int32_t electrode) const
{
    if (electrode >= 0 && electrode < electrodeNames.count() && electrodeNames[electrode] &&
        electrodeNames[electrode][0])
        return DW_String::fromCString(electrodeNames[electrode]);
    char buf[24];
    // Electrodes count from 0 but are shown from 1, so electrode 4 without a name becomes "#05".
    // Widening before adding 1 avoids overflow at the largest index.
    std::snprintf(buf, sizeof buf, "#%02lld", static_cast<long long>(electrode) + 1);
    return DW_String::fromCString(buf);
}

// Fills the name list from defined regions whose attribute 42 is not zero. Attribute 46 gives the
// number, counted from 1, and attribute 43 the name.
void KDBRegions::collectElectrodes()
{
    // Goes from last to first, so when several named regions share a number, the name of the one
    // with the lowest index is written last and stays.
    for (int32_t i = regionList.count(); i > 0; --i) {
        KDBRegion* r = regionList[i - 1];
        if (!r || !(r->flags & KDBObjectFlags::Defined) || r->integerAttribute42() == 0)
            continue;
        int64_t number = r->integerAttribute(KDBRegion::ElectrodeNumberKey);
        if (number < 0)
            continue;
        const char* name = r->textAttribute43();
        // Zero means no number was given: a name such as "#7" supplies 7, else the last number in
        // the list is taken, or 1 if the list is empty. An overlong number in the name is capped
        // by strtol and then stopped by the limit below.
        if (number == 0) {
            long fromName = 0;
            if (name && name[0] == '#' && name[1] >= '0' && name[1] <= '9')
                fromName = std::strtol(name + 1, nullptr, 10);
            if (fromName >= 1)
                number = fromName;
            else
                number = electrodeNames.count() > 0 ? electrodeNames.count() : 1;
        }
        if (number > kMaxElectrodeNumber) {
            kdbWarn() << "Warning: Bad electrode number " << number << " detected\n";
            continue;
        }
        // Fills the numbers skipped over: with two electrodes and number 5 it appends "#3", "#4"
        // and "#5". Names and point lists grow together so that one index serves both.
        for (int32_t n = electrodeNames.count() + 1; n <= number; ++n) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "#%d", n);
            electrodeNames.append(KDBCopyText(buf));
            electrodePoints.append(nullptr);
        }
        if (name) {
            char* copy = KDBCopyText(name);
            KDBFreeText(electrodeNames[int32_t(number - 1)]);
            electrodeNames[int32_t(number - 1)] = copy;
        }
    }
}

// Built from the region borders, so a point that no border reaches does not widen the box.
KDBBox KDBRegions::boundingBox() const
{
    KDBBox box;
    for (int32_t i = 0; i < regionList.count(); ++i)
        if (const KDBRegion* r = regionList[i]; r && !r->isPlaceholder())
            box.extend(r->boundingBox());
    return box;
}

void KDBRegions::orientElements()
{
    KDBTriangles::orient();
    KDBPrisms::orient();
    orientTetrahedra();
}

// Rounds v to the nearest multiple of n/d, halves upward: 0.37 with n = 1 and d = 10 gives
// floor(4.2) / 10 = 0.4. A zero n leaves v as it is; otherwise d must not be zero, being the
// divisor.
double KDBRegions::roundToGrid(double v, double n, double d)
{
    if (n == 0.0)
        return v;
    return std::floor(v * d / n + 0.5) * n / d;
}

// Outside 2D this only warns and still rounds. Points that land on the same place are not merged
// here.
void KDBRegions::RoundMesh(double n, double d)
{
    const int32_t dim = dimension();
    if (dim != 2) {
        kdbWarn() << "Warning: KDB: KDBRegions::RoundMesh() is only support for 2d." << std::endl;
        if (dim > 2)
            kdbWarn() << "              It will almost certainly break in 3D mode." << std::endl;
    }
    orientElements();
    for (int32_t i = pointCount(); i > 0; --i) {
        KDBCoordinate* p = points[i - 1];
        if (!p)
            continue;
        for (double* c : {&p->x, &p->y, &p->z})
            if (*c != 0.0)
                *c = roundToGrid(*c, n, d);
        // Called once per point, after all three coordinates have their new values.
        pointMoved(p);
    }
}

// Rounds the box to the grid, then moves coordinates near or beyond a side onto it. For a box from
// 0 to 1 and a step of 0.01, 0.004 becomes 0 and 0.995 becomes 1, while 0.5 stays. With n zero the
// step is 0 and only coordinates outside the box move.
void KDBRegions::snapToBoundingBox(double n, double d)
{
    KDBBox box = boundingBox();
    if (box.isEmpty())
        return;
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = roundToGrid(box.lo[a], n, d);
        box.hi[a] = roundToGrid(box.hi[a], n, d);
    }
    const double step = d != 0.0 ? n / d : 0.0;
    for (int32_t i = pointCount(); i > 0; --i) {
        KDBCoordinate* p = points[i - 1];
        if (!p)
            continue;
        double* v[3] = {&p->x, &p->y, &p->z};
        for (int a = 0; a < 3; ++a) {
            if (*v[a] < box.lo[a] + step && *v[a] != box.lo[a])
                *v[a] = box.lo[a];
            else if (*v[a] > box.hi[a] - step && *v[a] != box.hi[a])
                *v[a] = box.hi[a];
        }
    }
    for (int a = 0; a < 3; ++a) {
        min[a] = box.lo[a];
        max[a] = box.hi[a];
    }
    // Comes after both the points and the stored limits have their final values.
    updateRealFaces();
}

void KDBRegions::collapseToOneDimension()
{
    if (dimension() != 2 || value(1) != 1.0)
        return;
    // Must come before the face tests below, which need points near the minimum x side to lie on
    // it.
    snapToBoundingBox(toleranceNumerator, toleranceDenominator);
    for (int32_t i = regionList.count(); i > 0; --i) {
        KDBRegion* r = regionList[i - 1];
        if (!r || r->isPlaceholder())
            continue;
        // Keeps only edges with both ends on the minimum x side. It runs backwards because entries
        // are removed on the way.
        for (int32_t k = r->border.count(); k > 0; --k) {
            KDBEdge* e = edge(r->border[k - 1]);
            const bool onMinX = e && points.contains(e->firstPoint) && points.contains(e->secondPoint) &&
                                points[e->firstPoint] && points[e->secondPoint] &&
                                (pointFaces(points[e->firstPoint]) & MinX) &&
                                (pointFaces(points[e->secondPoint]) & MinX);
            if (onMinX) {
                e->region = r;
            } else {
                r->removeBorderElementAt(k - 1);
                if (e)
                    e->flags &= ~KDBObjectFlags::Defined;
            }
        }
    }
    KDBTriangles::clear();
    markBorderEdges();
    compactPoints();
    sortPoints(false);
    // The border rebuild would discard these edges: with the triangles gone
    // nothing would be rebuilt in their place.
    sortEdges();
    setCachedDimension(1);
}

// Moves defined regions down over the gaps in their old order. With defined regions at 0 and 3, an
// empty place 1 and an undefined region at 2, the one at 3 moves to 1, and the map holds 0 to 0, 3
// to 1 and -1 for the rest.
void KDBRegions::compactRegions()
{
    const int32_t n = regionList.count();
    KDBIndexMap map(n, -1);
    bool changed = false;
    int32_t kept = 0;
    std::vector<KDBRegion*> removed;
    for (int32_t i = 0; i < n; ++i) {
        KDBRegion* r = regionList[i];
        // Emptied before the region is placed again; kept never exceeds i, so no unread entry is
        // overwritten.
        regionList[i] = nullptr;
        if (!r)
            continue;
        if (r->flags & KDBObjectFlags::Defined) {
            if (r->index != kept)
                changed = true;
            map.set(i, kept);
            r->index = kept;
            r->id = kept;
            regionList[kept++] = r;
        } else {
            changed = true;
            // A retired region leaves the list but is not deleted here.
            if (!r->isRetired())
                removed.push_back(r);
        }
    }
    regionList.truncate(kept);
    if (kept != n)
        changed = true;
    if (!removed.empty()) {
        // Edges and nodes hold region pointers: none may point at a deleted region.
        auto gone = [&](const KDBRegion* r) { return std::find(removed.begin(), removed.end(), r) != removed.end(); };
        for (int32_t i = 0; i < edgeCount(); ++i)
            if (KDBEdge* e = edge(i); e && gone(e->region))
                e->region = nullptr;
        for (int32_t i = 0; i < nodeCount(); ++i)
            if (KDBNode* nd = nodes[i]; nd && gone(nd->region))
                nd->region = defaultRegion;
        for (KDBRegion* r : removed) {
            r->owner = nullptr;
            delete r;
        }
    }
    // Elements store region numbers rather than pointers, so they need the map, but only if some
    // number or the list's length changed.
    if (!changed)
        return;
    KDBTriangles::remapRegions(map);
    KDBPrisms::remapRegions(map);
    KDBTetrahedra::remapRegions(map);
}
