/*
 * Keeps a 2D triangle mesh: looks up triangles, splits them at a new point, orients them, merges
 * degenerate ones away and classifies the boundary. Points and neighbours are indices into the
 * owning list, and neighbour k lies across the edge opposite point k. Three negative neighbour
 * values mark kinds of boundary and resolve to placeholder triangles, so link code can treat them
 * much like real ones. Splitting and merging retire triangles instead of deleting them, which
 * keeps the indices held elsewhere valid; the memory is given back in clear. New triangles go at
 * the end of the list, and the splitting code derives their indices from that.
 */
#include <structuredb/kdb_triangles.h>

#include <structuredb/kdb_regions.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <ostream>
#include <set>

namespace {

constexpr int32_t kOutside = -1025;
constexpr int32_t kBackSide = -1024;
constexpr int32_t kAmbient = -1023;

// Exact equality, without a tolerance.
bool samePosition(const KDBCoordinate* a, const KDBCoordinate* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

} // namespace

// --- KDBTriangle

KDBCoordinate* KDBTriangle::corner(int32_t k) const { return owner ? owner->coordinate(points[k]) : nullptr; }

int32_t KDBTriangle::index() const
{
    // A placeholder carries its own marker in region, so writing its index into a neighbour slot
    // writes the marker back.
    if (isPlaceholder())
        return region;
    if (!owner)
        return -1;
    // Shortcut before the full scan: a linked neighbour usually holds this triangle's index. If
    // neighbours[2] is 4 and triangle 4 lists 7, then 7 is returned once entry 7 proves to be this
    // very object; that comparison keeps a stale link from giving a wrong index.
    for (int32_t k = 2; k >= 0; --k) {
        const int32_t n = neighbours[k];
        if (n < 0 || !owner->triangleList.contains(n) || !owner->triangleList[n])
            continue;
        const KDBTriangle* other = owner->triangleList[n];
        for (int32_t m : other->neighbours)
            if (m >= 0 && owner->triangleList.contains(m) && owner->triangleList[m] == this)
                return m;
    }
    // Scans from the end, where freshly added triangles that are not linked yet are found at once.
    for (int32_t i = owner->triangleCount(); i > 0; --i)
        if (owner->triangleList[i - 1] == this)
            return i - 1;
    return -1;
}

KDBNode* KDBTriangle::node(int32_t k) const
{
    KDBCoordinate* p = corner(k);
    if (!p)
        return nullptr;
    // A non-null corner implies an owner, so owner needs no test of its own here. Without a region
    // set the lookup is made with a null region.
    const KDBRegion* r = owner->regionSet ? owner->regionSet->region(region) : nullptr;
    return p->nodeInRegion(r);
}

double KDBTriangle::doubleArea() const
{
    const KDBCoordinate* p0 = corner(0);
    const KDBCoordinate* p1 = corner(1);
    const KDBCoordinate* p2 = corner(2);
    // A triangle with a missing corner therefore counts as degenerate wherever the area is tested
    // against 0.
    if (!p0 || !p1 || !p2)
        return 0.0;
    // Uses x and y alone. Points (0,0), (1,0), (0,1) give 1, twice the area; the sign is positive
    // for counterclockwise order.
    return (p1->x - p0->x) * (p2->y - p0->y) - (p2->x - p0->x) * (p1->y - p0->y);
}

int32_t KDBTriangle::replaceNeighbour(const KDBTriangle* oldTriangle, const KDBTriangle* newTriangle)
{
    if (isRetired() || !owner)
        return 0;
    for (int32_t k = 2; k >= 0; --k) {
        // Compares resolved pointers, not indices, so a retired oldTriangle is still found. One
        // slot at most is changed, and 1 or 0 tells whether it was.
        if (owner->triangle(neighbours[k]) == oldTriangle) {
            // newTriangle must be in the list by now, otherwise its index is -1 and the link is
            // lost.
            neighbours[k] = newTriangle->index();
            return 1;
        }
    }
    return 0;
}

void KDBTriangle::copyInto(KDBCoordinate* a, KDBCoordinate* b, KDBCoordinate* c)
{
    if (owner)
        owner->addTriangleByIndex(a->index, b->index, c->index, region);
}

void KDBTriangle::notify(int32_t) {}

void KDBTriangle::print(std::ostream& out, bool close) const
{
    out << "#" << index() << "(reg=#" << region << ",v=(#";
    for (int32_t k = 0; k < 3; ++k) {
        if (k)
            out << ",#";
        out << points[k];
        const KDBCoordinate* p = corner(k);
        out << "(" << (p ? p->x : 0.0) << "," << (p ? p->y : 0.0) << ")";
    }
    out << "),nb=(#" << neighbours[0] << ",#" << neighbours[1] << ",#" << neighbours[2] << ")";
    if (close)
        out << ")";
}

// Splits this triangle at a point taken to lie within it, which is not tested. The result is three
// triangles for an inner point, two for one on a boundary edge and four for one on an edge shared
// with a live neighbour. The split triangles are retired. Returns the point used, or null without
// an owner; created, when given, receives the new triangles.
KDBCoordinate* KDBTriangle::insertPoint(double px, double py, std::vector<KDBTriangle*>* created, double tolerance)
{
    if (created)
        created->clear();
    KDBTriangles* list = owner;
    if (!list)
        return nullptr;
    KDBCoordinate* v[3] = {corner(0), corner(1), corner(2)};
    for (int32_t k = 2; k >= 0; --k) {
        const double dx = v[k]->x - px, dy = v[k]->y - py;
        // Close to a corner nothing is split: the corner itself is returned and created stays
        // empty.
        if (std::sqrt(dx * dx + dy * dy) <= tolerance)
            return v[k];
    }
    KDBCoordinate* P = nullptr;
    // A defined point at exactly this place is reused, so that no second one is made there.
    for (int32_t i = list->pointCount(); i > 0 && !P; --i) {
        KDBCoordinate* q = list->points[i - 1];
        if (q && q->isDefined() && q->x == px && q->y == py && q->z == 0.0)
            P = q;
    }
    if (!P)
        P = list->newCoordinate(-1, px, py, 0.0);

    const bool carriesValues = list->columnCount() > 0;
    const int32_t self = index();
    const int32_t old[3] = {neighbours[0], neighbours[1], neighbours[2]};
    // Turns the triangle beyond an outer edge from the former triangle to its successor. Markers,
    // unknown and retired neighbours have nothing to update.
    auto relink = [&](int32_t outside, const KDBTriangle* former, KDBTriangle* now) {
        if (list->isLive(outside))
            list->triangle(outside)->replaceNeighbour(former, now);
    };
    auto make = [&](int32_t a, int32_t b, int32_t c, int32_t r) {
        KDBTriangle* t = list->addTriangleByIndex(a, b, c, r);
        if (created)
            created->push_back(t);
        return t;
    };
    auto setLinks = [](KDBTriangle* t, int32_t n0, int32_t n1, int32_t n2) {
        t->neighbours[0] = n0;
        t->neighbours[1] = n1;
        t->neighbours[2] = n2;
    };

    int32_t a = -1;
    // The ends of the edges opposite points 1, 0 and 2, ordered so that the second end follows the
    // first cyclically; s and c below depend on that.
    const int32_t pairs[3][2] = {{2, 0}, {1, 2}, {0, 1}};
    for (const auto& pr : pairs) {
        const double ax = v[pr[0]]->x - px, ay = v[pr[0]]->y - py;
        const double bx = v[pr[1]]->x - px, by = v[pr[1]]->y - py;
        // Zero cross product: in line with both ends. Negative dot product: between them. For ends
        // (0,0) and (2,0) and the point (1,0) these are 0 and -1. The test is exact, so a point
        // slightly off the edge is handled as an inner one.
        if (ax * by - ay * bx == 0.0 && ax * bx + ay * by < 0.0) {
            a = pr[0];
            break;
        }
    }

    if (a < 0) {
        if (carriesValues)
            P->interpolatedNode(node(0), node(1), node(2));
        // P comes first in each new triangle, so slot 0 takes the old outer neighbour and slots 1
        // and 2 the siblings. The old winding is kept.
        KDBTriangle* t1 = make(P->index, points[0], points[1], region);
        KDBTriangle* t2 = make(P->index, points[2], points[0], region);
        KDBTriangle* t3 = make(P->index, points[1], points[2], region);
        // Holds because the three were just appended: with 13 triangles now in the list they are
        // 10, 11 and 12.
        const int32_t i1 = list->triangleCount() - 3, i2 = i1 + 1, i3 = i1 + 2;
        flags = (flags & ~Defined) | Retired;
        setLinks(t1, old[2], i3, i2);
        setLinks(t2, old[1], i1, i3);
        setLinks(t3, old[0], i2, i1);
        // After setLinks, so that index() on the new triangle can go through its neighbours.
        // Retiring this one beforehand does no harm, as the old link is matched by pointer.
        relink(old[2], this, t1);
        relink(old[1], this, t2);
        relink(old[0], this, t3);
        (void)self;
        return P;
    }

    // The split edge runs from a to s, and c is the point opposite, so old[c] is the neighbour
    // across it. For a = 2, s is 0 and c is 1.
    const int32_t s = (a + 1) % 3;
    const int32_t c = (a + 2) % 3;
    if (carriesValues)
        P->interpolatedNode(node(a), node(s));
    KDBTriangle* t1 = make(P->index, points[s], points[c], region);
    KDBTriangle* t2 = make(P->index, points[c], points[a], region);
    const int32_t i1 = list->triangleCount() - 2, i2 = i1 + 1;
    flags = (flags & ~Defined) | Retired;
    KDBTriangle* N = list->triangle(old[c]);
    // No live triangle beyond the edge: two new ones are enough, and both halves of the edge
    // inherit old[c], for example the ambient marker. If old[c] resolves to the default triangle,
    // these links are not set.
    if (!list->isLive(old[c])) {
        if (old[c] == kAmbient && carriesValues)
            P->surfaceNode(nullptr);
        if (N != &list->defaultTriangle) {
            setLinks(t1, old[a], i2, old[c]);
            setLinks(t2, old[s], old[c], i1);
            relink(old[a], this, t1);
            relink(old[s], this, t2);
        }
        return P;
    }
    int32_t b = -1;
    for (int32_t k = 0; k < 3; ++k)
        if (list->triangle(N->neighbours[k]) == this) {
            // Slot b points back here, so N's point b is opposite the shared edge and u and w are
            // its ends.
            b = k;
            break;
        }
    if (b < 0) { // the neighbour does not point back: treat the edge as unknown
        return P;
    }
    const int32_t u = (b + 1) % 3;
    const int32_t w = (b + 2) % 3;
    // In another region the point needs a node of its own there, interpolated along the same edge
    // from N's nodes. Within one region the earlier call has already covered it.
    if (N->region != region && carriesValues)
        P->interpolatedNode(N->node(w), N->node(u));
    const int32_t nOld[3] = {N->neighbours[0], N->neighbours[1], N->neighbours[2]};
    KDBTriangle* t3 = make(P->index, N->points[w], N->points[b], N->region);
    KDBTriangle* t4 = make(P->index, N->points[b], N->points[u], N->region);
    const int32_t i3 = list->triangleCount() - 2, i4 = i3 + 1;
    N->flags = (N->flags & ~Defined) | Retired;
    // Relies on both triangles having the same winding, so that they run along the shared edge in
    // opposite directions: N's point u is then s and w is a. Hence t1 meets t4 along P-s and t2
    // meets t3 along P-a. With mixed winding these links would join the wrong halves.
    setLinks(t1, old[a], i2, i4);
    setLinks(t2, old[s], i3, i1);
    setLinks(t3, nOld[u], i4, i2);
    setLinks(t4, nOld[w], i1, i3);
    relink(old[a], this, t1);
    relink(old[s], this, t2);
    relink(nOld[u], N, t3);
    relink(nOld[w], N, t4);
    return P;
}

// --- KDBTriangles

KDBTriangle* KDBTriangles::triangle(int32_t i) const
{
    // Never null. Callers can read a marker back from the region of the placeholder they get.
    switch (i) {
    case kOutside: return const_cast<KDBTriangle*>(&outsideTriangle);
    case kBackSide: return const_cast<KDBTriangle*>(&backSideTriangle);
    case kAmbient: return const_cast<KDBTriangle*>(&ambientTriangle);
    default: break;
    }
    // Also catches -1 and empty slots. Retired triangles are still returned; isLive tells them
    // apart.
    if (!triangleList.contains(i) || !triangleList[i])
        return const_cast<KDBTriangle*>(&defaultTriangle);
    return triangleList[i];
}

bool KDBTriangles::isLive(int32_t i) const
{
    // False for boundary markers as well, since they are negative.
    return triangleList.contains(i) && triangleList[i] && !triangleList[i]->isRetired();
}

KDBTriangle* KDBTriangles::addTriangle(KDBCoordinate* a, KDBCoordinate* b, KDBCoordinate* c, KDBRegion* r)
{
    // A null region is stored as -1.
    return addTriangleByIndex(a->index, b->index, c->index, r ? r->index : -1);
}

KDBTriangle* KDBTriangles::addTriangleByIndex(int32_t a, int32_t b, int32_t c, int32_t r)
{
    // The list owns the triangle and clear deletes it.
    KDBTriangle* t = new KDBTriangle(a, b, c, r, this);
    triangleList.append(t);
    return t;
}

int32_t KDBTriangles::appendCopy(const KDBTriangle* t)
{
    // Points and region are passed on, but not the neighbours of t; linking the copy is up to the
    // caller.
    addTriangleByIndex(t->points[0], t->points[1], t->points[2], t->region);
    return triangleCount() - 1;
}

void KDBTriangles::notifyTriangles(int32_t flag)
{
    for (int32_t i = triangleCount(); i > 0; --i)
        if (KDBTriangle* t = triangleList[i - 1]; t && !t->isRetired())
            t->notify(flag);
}

void KDBTriangles::orient()
{
    for (int32_t i = 0; i < triangleCount(); ++i) {
        KDBTriangle* t = triangleList[i];
        if (!t || t->doubleArea() > 0)
            continue;
        // Reversing two points turns the winding round, and the neighbours move with them to stay
        // opposite. Triangles of zero area are swapped too, without effect on the area.
        std::swap(t->points[1], t->points[2]);
        std::swap(t->neighbours[1], t->neighbours[2]);
    }
    oriented = 1;
}

void KDBTriangles::remapPoints(const KDBIndexMap& map)
{
    // Retired triangles are remapped too, unlike in remapRegions.
    for (int32_t i = 0; i < triangleCount(); ++i)
        if (KDBTriangle* t = triangleList[i])
            for (int32_t& v : t->points)
                v = map(v);
}

void KDBTriangles::remapRegions(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < triangleCount(); ++i) {
        KDBTriangle* t = triangleList[i];
        // -1 means no region and must not go through the map.
        if (t && t->isDefined() && t->region != -1)
            t->region = map(t->region);
    }
}

void KDBTriangles::clear()
{
    for (int32_t i = triangleCount(); i > 0; --i) {
        KDBTriangle* t = triangleList[i - 1];
        // Placeholders are members of the list, not heap objects, and must not be deleted.
        if (t && !t->isPlaceholder())
            delete t;
    }
    triangleList.clear();
}

void KDBTriangles::classifyBoundaryEdge(KDBTriangle* t, int32_t k)
{
    const KDBCoordinate* e1 = coordinate(t->points[(k + 1) % 3]);
    const KDBCoordinate* e2 = coordinate(t->points[(k + 2) % 3]);
    // An edge counts as lying on a face when both of its ends do, hence the common bits. The
    // surface wins over the back, and the back over other real faces. Ends with surface and back
    // on one side and back alone on the other share the back, so the slot gets -1024. With nothing
    // in common it becomes ambient. Whatever the slot held is overwritten.
    const uint32_t s = pointFaces(e1) & pointFaces(e2);
    if (s & surfaceFace)
        t->neighbours[k] = kAmbient;
    else if (s & backFace)
        t->neighbours[k] = kBackSide;
    else if (s & realFaces)
        t->neighbours[k] = kOutside;
    else
        t->neighbours[k] = kAmbient;
}

void KDBTriangles::registerBoundaryNodes()
{
    if (!regionSet)
        return;
    for (int32_t i = 0; i < triangleCount(); ++i) {
        KDBTriangle* t = triangleList[i];
        if (!t || t->isRetired())
            continue;
        KDBRegion* r = regionSet->region(t->region);
        if (!r || r->isRetired())
            continue;
        for (int32_t k = 2; k >= 0; --k) {
            // Only real points get nodes: a bad index must not touch the default point.
            if (!points.contains(t->points[k]) || !points[t->points[k]])
                continue;
            KDBCoordinate* p = points[t->points[k]];
            p->regionNode(r, nullptr);
            // The two edges that meet at point k: for k = 2, the ones opposite points 1 and 0.
            for (int32_t e : {(k + 2) % 3, (k + 1) % 3}) {
                const int32_t n = t->neighbours[e];
                if (isLive(n))
                    continue;
                // Read from the placeholder: an unknown neighbour resolves to the default triangle
                // instead of one of the three markers.
                const int32_t marker = triangle(n)->region;
                if (marker == kOutside || marker == kBackSide) {
                    p->pointKind |= 1;
                } else if (marker == kAmbient) {
                    p->surfaceNode(nullptr);
                    // At an ambient edge the bit follows the point's faces, and may be cleared
                    // again after another edge had set it.
                    if (pointFaces(p) & realFaces)
                        p->pointKind |= 1;
                    else
                        p->pointKind &= ~1u;
                }
            }
        }
    }
}

// Retires triangles without positive area. Where points coincide it records the merge in pointMap,
// joins the triangles on either side and empties the edges that vanished. Negative area counts as
// degenerate, so the list should be oriented first. Each of the three maps may be null.
void KDBTriangles::collapseDegenerate(KDBIndexMap* pointMap, KDBEdgeLists* edgeMap, KDBIndexMap* triangleMap)
{
    auto emptyEdge = [&](int32_t p, int32_t q) {
        if (!edgeMap)
            return;
        // Edges are keyed with the smaller point index first. The entry itself stays, with an
        // empty list.
        auto it = edgeMap->find(std::make_pair(std::min(p, q), std::max(p, q)));
        if (it != edgeMap->end())
            it->second.clear();
    };
    for (int32_t i = 0; i < triangleCount(); ++i) {
        KDBTriangle* t = triangleList[i];
        if (!t || t->isRetired() || t->doubleArea() > 0)
            continue;
        // Retired on approval: a sliver that turns out to stay gets these flags back.
        const uint32_t before = t->flags;
        t->flags = (t->flags & ~KDBObjectFlags::Defined) | KDBObjectFlags::Retired;
        if (triangleMap)
            triangleMap->set(i, -1);
        const KDBCoordinate* v[3] = {t->corner(0), t->corner(1), t->corner(2)};
        double spread[3];
        for (int a = 0; a < 3; ++a) {
            auto get = [&](const KDBCoordinate* p) { return a == 0 ? p->x : a == 1 ? p->y : p->z; };
            const double lo = std::min({get(v[0]), get(v[1]), get(v[2])});
            const double hi = std::max({get(v[0]), get(v[1]), get(v[2])});
            spread[a] = hi - lo;
        }
        // The points are compared along the axis on which they spread the most; spreads of 3, 1
        // and 0 choose x. A tie goes to the earlier axis.
        const int axis = spread[0] >= spread[1] && spread[0] >= spread[2] ? 0 : spread[1] >= spread[2] ? 1 : 2;
        auto on = [&](int k) { return axis == 0 ? v[k]->x : axis == 1 ? v[k]->y : v[k]->z; };
        const double e[3] = {on(0), on(1), on(2)};
        int32_t c = -1;
        bool sliver = false;
        // Equal along the widest axis means no spread at all: the three points coincide, and c
        // stays -1 to say so.
        if (e[0] == e[1] && e[1] == e[2]) {
            c = -1;
        } else if (e[0] == e[1] || e[1] == e[2] || e[0] == e[2]) {
            const int third = e[0] == e[1] ? 2 : e[1] == e[2] ? 0 : 1;
            const int i1 = (third + 1) % 3, i2 = (third + 2) % 3;
            // Equality along one axis does not make two points the same. If they do coincide, c is
            // the third, separate point; otherwise the triangle is a sliver with c still -1.
            if (samePosition(v[i1], v[i2]))
                c = third;
            else
                sliver = true;
        } else {
            sliver = true;
            for (int k = 0; k < 3; ++k) {
                const double o1 = e[(k + 1) % 3], o2 = e[(k + 2) % 3];
                // The point strictly between the other two: for 0, 5 and 2 that is point 2. A
                // sliver with such a point is not collapsed and stays in the mesh.
                if ((e[k] > o1 && e[k] < o2) || (e[k] < o1 && e[k] > o2))
                    c = k;
            }
        }
        if (sliver) {
            bool collapse = false;
            if (c == -1) {
                double len[3]; // edge k is opposite point k
                for (int k = 0; k < 3; ++k) {
                    const KDBCoordinate* p = v[(k + 1) % 3];
                    const KDBCoordinate* q = v[(k + 2) % 3];
                    len[k] = (p->x - q->x) * (p->x - q->x) + (p->y - q->y) * (p->y - q->y) +
                             (p->z - q->z) * (p->z - q->z);
                }
                int shortest = 0, longest = 0;
                for (int k = 1; k < 3; ++k) {
                    if (len[k] < len[shortest])
                        shortest = k;
                    if (len[k] > len[longest])
                        longest = k;
                }
                // All lengths are equal. Without a distinct longest, middle would not be the
                // remaining index; with 0 and 1 it is 2.
                if (longest == shortest)
                    longest = (shortest + 1) % 3;
                const int middle = 3 - shortest - longest;
                // Squared lengths, so 0.01 stands for a shortest edge of at most a tenth of the
                // longest. Squares 1, 101 and 100 pass with 1/101; the points handed on are then 2
                // and 1, the ends of the shortest edge.
                if (len[longest] > 0 && len[shortest] / len[longest] <= 0.01) {
                    collapse = true;
                    t->corner(middle)->Collapsed(t->corner(longest));
                }
            }
            if (!collapse) {
                // The sliver stays in the mesh as it was.
                t->flags = before;
                if (triangleMap)
                    triangleMap->set(i, i);
            }
            // Slivers end here; the merging and relinking below are for coinciding points.
            continue;
        }
        std::set<int32_t> members;
        const int32_t idx[3] = {t->points[0], t->points[1], t->points[2]};
        // Takes in the point's earlier target too, so that merges from several triangles meet.
        // With 7 already mapped to 3, merging 7 and 5 gathers 3, 5 and 7, and both 5 and 7 go to
        // 3.
        auto gather = [&](int32_t p) {
            members.insert(p);
            if (pointMap)
                members.insert((*pointMap)(p) >= 0 ? (*pointMap)(p) : p);
        };
        if (c >= 0) {
            gather(idx[(c + 1) % 3]);
            gather(idx[(c + 2) % 3]);
        } else {
            for (int32_t p : idx)
                gather(p);
        }
        if (pointMap && !members.empty()) {
            // The set is ordered, so its first member is the smallest index.
            const int32_t smallest = *members.begin();
            for (int32_t m : members)
                if (m != smallest)
                    pointMap->set(m, smallest);
        }
        if (c >= 0) {
            // These are the neighbours across the two edges that meet at c. With the other two
            // points in one place the edges coincide, so the triangles beyond them become direct
            // neighbours.
            const int32_t n1 = t->neighbours[(c + 1) % 3];
            const int32_t n2 = t->neighbours[(c + 2) % 3];
            if (isLive(n1) && isLive(n2)) {
                triangle(n1)->replaceNeighbour(t, triangle(n2));
                triangle(n2)->replaceNeighbour(t, triangle(n1));
            } else if (isLive(n1)) {
                // The other side is a boundary marker (or unknown): it takes this slot.
                for (int32_t& nb : triangle(n1)->neighbours)
                    if (triangle(nb) == t)
                        nb = n2;
            } else if (isLive(n2)) {
                for (int32_t& nb : triangle(n2)->neighbours)
                    if (triangle(nb) == t)
                        nb = n1;
            }
            // The edge between the two merged points has no length left. The key uses the original
            // point indices, not the merged ones.
            emptyEdge(idx[(c + 1) % 3], idx[(c + 2) % 3]);
        } else {
            // With all three points in one place the three edges vanish, and no neighbours are
            // joined.
            emptyEdge(idx[0], idx[1]);
            emptyEdge(idx[1], idx[2]);
            emptyEdge(idx[2], idx[0]);
        }
    }
}
