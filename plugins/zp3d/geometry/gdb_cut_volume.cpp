// The volume-mesh cut: every element the plane passes through gives a convex
// polygon, triangulated into planar triangles whose corners carry the
// element region's values, interpolated along the cut edges (log-linearly
// for concentrations). A face lying in the plane is produced by the first of
// its two elements only. Every element is visited once and every lookup is a
// grid or hash lookup, so the cut stays linear in the mesh.
#include <zp3d/geometry/gdb_cut.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zp3d {

namespace {

// Edges of an element for the cut, as local node pairs in the order they are visited.
const int kTetrahedronCutEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
// The order is the 0-1-2 end, the 3-4-5 end, then the uprights joining node i to node i + 3. It
// decides the order in which cutElement collects the crossing points, and so which one becomes the
// pivot of the angular sort.
const int kPrismCutEdges[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
// The prism face lying in the plane by its first node off the plane: with
// three nodes on it one of the ends, with four one of the sides.
const int kPrismEndSlot[6] = {4, 4, 4, 3, 3, 3};
// With a side in the plane, the two nodes off it are the ends of one upright, i and i + 3, so the
// first one found is i. Nodes 1, 2, 4 and 5 on the plane leave 0 and 3 off it, which gives slot 0.
const int kPrismSideSlot[6] = {0, 1, 2, 0, 1, 2};
// A net doping this close to zero shows as 1 on a logarithmic scale.
constexpr double kNetDopingZero = 1e-8;
constexpr double kNetDopingAtZero = 1.0;

// Twice the signed area of the triangle o, a, b in the plane's (u, v) coordinates, positive when
// they run counter-clockwise. (0,0), (1,0), (0,1) gives 1; swapping the last two gives -1.
double cross2(const GDBPlanarPoint* o, const GDBPlanarPoint* a, const GDBPlanarPoint* b)
{
    return (a->u - o->u) * (b->v - o->v) - (a->v - o->v) * (b->u - o->u);
}

// A planar point's own set for the region, padded to one value per quantity.
GDBValueSet* copyOf(const GDBValueSet& source, int32_t region, size_t quantityCount)
{
    // A new set is made because the region number is overwritten here and again in buildRegions,
    // and the node's own set must keep its values and number. A longer source is not shortened.
    auto* set = new GDBValueSet(source);
    set->region = region;
    if (set->values.size() < quantityCount)
        set->values.resize(quantityCount, 0.0);
    return set;
}

} // namespace

// Kind 0 is read as a tetrahedron with 6 edges and any other kind as a prism with 9, so such an
// element must have nodes 0 to 5. The crossing flags and both counts mean nothing until classify
// has run.
ElementEdgeList::ElementEdgeList(const GDBElement& e) : element(&e)
{
    const bool tetrahedron = e.kind() == 0;
    edgeCount = tetrahedron ? 6 : 9;
    for (int k = 0; k < edgeCount; ++k) {
        const int* pair = tetrahedron ? kTetrahedronCutEdges[k] : kPrismCutEdges[k];
        edges[k] = {e.node(pair[0]), e.node(pair[1]), false};
    }
}

// An edge with an end on the plane does not cross, so a node on the plane counts once and not
// again for each edge that meets there. A tetrahedron with one node above, one below and two on
// the plane gives 1 + 2 = 3, a triangle. The sides are indexed unchecked, so they must come from
// the node list the element refers to.
int32_t ElementEdgeList::classify(const std::vector<uint8_t>& sides)
{
    crossingCount = 0;
    onPlaneCount = 0;
    for (int k = 0; k < edgeCount; ++k) {
        const uint8_t a = sides[size_t(edges[k].first)], b = sides[size_t(edges[k].second)];
        edges[k].crossing = (a == SideAbove && b == SideBelow) || (a == SideBelow && b == SideAbove);
        crossingCount += edges[k].crossing;
    }
    for (int i = 0; i < element->nodeCount(); ++i)
        onPlaneCount += sides[size_t(element->node(i))] == SideOn;
    return crossingCount + onPlaneCount;
}

// Finds the face from the first node that is off the plane. For a tetrahedron the neighbour slot
// has the number of the node opposite the face; for a prism the two slot tables translate it. The
// caller must already know that a whole face lies in the plane, since a tetrahedron's on-plane
// count is not tested here.
void markFaceInPlane(const GDBElement& element, const std::vector<uint8_t>& sides, std::vector<uint8_t>& done)
{
    int onPlane = 0, firstOff = -1;
    for (int i = 0; i < element.nodeCount(); ++i) {
        if (sides[size_t(element.node(i))] == SideOn)
            ++onPlane;
        else if (firstOff < 0)
            firstOff = i;
    }
    // With every node on the plane there is no single face to choose, so no neighbour is marked.
    if (firstOff < 0)
        return;
    int slot = -1;
    if (element.kind() == 0)
        slot = firstOff;
    else if (onPlane == 3)
        slot = kPrismEndSlot[firstOff];
    else if (onPlane == 4)
        slot = kPrismSideSlot[firstOff];
    if (slot < 0)
        return;
    // The flags are indexed by element id. A negative or too large neighbour number marks nothing.
    const int32_t neighbour = element.neighbour(slot);
    if (neighbour >= 0 && size_t(neighbour) < done.size())
        done[size_t(neighbour)] = 1;
}

// Here t is the fraction of the way from a to b, so the sets must be passed in the node order used
// for the crossing. Values are appended, one per quantity in list order, so the target has to
// start empty for its positions to match.
void GDBPlanarStruct::interpolateValues(GDBValueSet& target, const GDBValueSet& a, const GDBValueSet& b,
                                        double t) const
{
    const double logZero = preferenceLogZero();
    target.values.reserve(target.values.size() + quantities.size());
    for (const GDBImpurity* q : quantities) {
        const double va = a.value(q->index), vb = b.value(q->index);
        const double linear = (1 - t) * va + t * vb;
        if (!q->logarithmic) {
            target.values.push_back(linear);
        } else if (q->netDopingKind == 1) {
            // Net doping changes sign, so it is interpolated linearly and keeps its sign even on a
            // logarithmic scale. Halfway between 1e17 and -1e17 the result is 0, which is stored
            // as 1.
            target.values.push_back(std::fabs(linear) < kNetDopingZero ? kNetDopingAtZero : linear);
        } else {
            // Interpolates the exponents of the magnitudes, so the sign is dropped. Halfway
            // between 1e14 and 1e18 this gives 1e16, where a linear mean would give about 5e17. A
            // zero has no logarithm and takes the preference value as its exponent.
            const double la = va != 0.0 ? std::log10(std::fabs(va)) : logZero;
            const double lb = vb != 0.0 ? std::log10(std::fabs(vb)) : logZero;
            target.values.push_back(std::pow(10.0, (1 - t) * la + t * lb));
        }
    }
}

// Cuts a convex polygon, given in order around its outline, into m - 2 triangles by zigzagging
// between its two ends instead of fanning from one corner. Five corners give (0,1,2), (0,2,4) and
// (4,2,3): even steps advance hi, odd steps move lo backwards, wrapping from 0 to m - 1.
void GDBPlanarStruct::triangulatePolygon(const std::vector<GDBPlanarPoint*>& q, int32_t region)
{
    const size_t m = q.size();
    if (m < 3)
        return;
    size_t lo = 0, hi = 1;
    for (size_t i = 0; i + 2 < m; ++i) {
        const GDBPlanarPoint* a = q[lo];
        const GDBPlanarPoint* b = q[hi];
        const GDBPlanarPoint* c;
        if (i % 2 == 0) {
            c = q[(hi + 1) % m];
            ++hi;
        } else {
            // a was read before lo moves, so the triangle spans the old low corner, the new one
            // and the current high corner.
            lo = (lo + m - 1) % m;
            c = q[lo];
        }
        // Gives every triangle the same counter-clockwise sense in (u, v), whichever end of the
        // strip supplied the new corner.
        if (cross2(a, b, c) < 0)
            std::swap(b, c);
        addTriangle(a->index, b->index, c->index, region);
    }
}

// Collects the polygon's corners, crossings first and on-plane nodes after, giving each planar
// point a value set for this element's region on the way. Regions are still database numbers here;
// buildRegions renumbers them once all elements are cut.
void GDBPlanarStruct::cutElement(const GDBStructure& database, const GDBElement& element,
                                 const std::vector<uint8_t>& sides, std::vector<uint8_t>& done)
{
    ElementEdgeList list(element);
    // Two corners or fewer mean that the plane misses the element or only touches it at a node or
    // an edge, which has no area.
    if (list.classify(sides) <= 2)
        return;
    const int32_t r = element.region();
    std::vector<GDBPlanarPoint*> polygon;
    polygon.reserve(size_t(list.crossingCount + list.onPlaneCount));
    for (int k = 0; k < list.edgeCount; ++k) {
        const ElementEdgeList::Edge& e = list.edges[k];
        if (!e.crossing)
            continue;
        Point3d at{0, 0, 0};
        double t = 0.0;
        // A crossing that the plane does not really meet gives no point.
        if (!intersectNodePair(database.nodes, plane, e.first, e.second, at, t))
            continue;
        GDBPlanarPoint* p = findOrAddPoint(at);
        polygon.push_back(p);
        // Neighbouring elements share planar points. The first element of a region to reach a
        // point supplies its values, while another region adds a set of its own, so values may
        // jump across a region boundary.
        if (p->valueSet(r))
            continue;
        const GDBValueSet* a = database.nodes[size_t(e.first)]->valueSet(r);
        const GDBValueSet* b = database.nodes[size_t(e.second)]->valueSet(r);
        // Without values at both ends nothing can be interpolated; the point still stays a corner
        // of the polygon.
        if (!a || !b)
            continue;
        auto* set = new GDBValueSet;
        set->region = r;
        interpolateValues(*set, *a, *b, t);
        p->addValueSet(set);
    }
    for (int i = 0; i < element.nodeCount(); ++i) {
        const int32_t n = element.node(i);
        if (sides[size_t(n)] != SideOn)
            continue;
        const GDBNode* node = database.nodes[size_t(n)];
        GDBPlanarPoint* p = findOrAddPoint(node->position);
        polygon.push_back(p);
        if (p->valueSet(r))
            continue;
        if (const GDBValueSet* own = node->valueSet(r))
            p->addValueSet(copyOf(*own, r, quantities.size()));
    }

    // Checked again because crossings without a point were dropped, so there may be fewer corners
    // than classify counted.
    const size_t n = polygon.size();
    if (n < 3)
        return;
    // The done flag is consulted only in this case, so a marked element that the plane really
    // passes through is still cut. When two elements share an in-plane face, the first one visited
    // draws it and its region is the one the triangle carries.
    if (list.crossingCount == 0) {
        // A face in the plane: the element on its other side must not give it again.
        const int32_t id = element.id();
        if (id >= 0 && size_t(id) < done.size()) {
            if (done[size_t(id)])
                return;
            done[size_t(id)] = 1;
        }
        markFaceInPlane(element, sides, done);
    }
    if (n == 3) {
        if (cross2(polygon[0], polygon[1], polygon[2]) < 0)
            std::swap(polygon[1], polygon[2]);
        addTriangle(polygon[0]->index, polygon[1]->index, polygon[2]->index, r);
        return;
    }

    orderAndTriangulate(polygon, r);
}

// Seen from one corner of a convex polygon the others span less than half a turn, so signed angles
// sort them without wrapping. For P0 (0,0), P1 (1,1), P2 (1,0), P3 (0,1), the angles are 0, -45
// and 45 degrees, and the order becomes P0, P2, P1, P3, once around the square.
void GDBPlanarStruct::orderAndTriangulate(const std::vector<GDBPlanarPoint*>& polygon, int32_t region)
{
    const size_t n = polygon.size();
    if (n < 3)
        return;
    // Ordered around P0 by the signed angle from P1; the angle's cosine is
    // clamped (rounding can push it past 1) and ties keep the collection order.
    const GDBPlanarPoint* p0 = polygon[0];
    auto direction = [&](const GDBPlanarPoint* p) {
        double du = p->u - p0->u, dv = p->v - p0->v;
        const double length = std::sqrt(du * du + dv * dv);
        // A point that coincides with P0 has no direction and keeps (0, 0) instead of dividing by
        // zero.
        if (length != 0.0) {
            du /= length;
            dv /= length;
        }
        return std::make_pair(du, dv);
    };
    const auto d1 = direction(polygon[1]);
    std::vector<std::pair<double, GDBPlanarPoint*>> around;
    around.reserve(n - 1);
    around.push_back({0.0, polygon[1]});
    for (size_t k = 2; k < n; ++k) {
        const auto dk = direction(polygon[k]);
        const double cosine = std::max(-1.0, std::min(1.0, dk.first * d1.first + dk.second * d1.second));
        double angle = std::acos(cosine);
        if (d1.first * dk.second - d1.second * dk.first < 0)
            angle = -angle;
        // Not-a-number sorts last, so the order stays total.
        around.push_back({std::isnan(angle) ? INFINITY : angle, polygon[k]});
    }
    std::stable_sort(around.begin(), around.end(),
                     [](const std::pair<double, GDBPlanarPoint*>& a, const std::pair<double, GDBPlanarPoint*>& b) {
                         return a.first < b.first;
                     });
    std::vector<GDBPlanarPoint*> ordered;
    ordered.reserve(n);
    ordered.push_back(polygon[0]);
    for (const auto& entry : around)
        ordered.push_back(entry.second);
    triangulatePolygon(ordered, region);
}

// Creates planar regions only for database regions that own a triangle, then renumbers triangles
// and value sets to match. With triangles in database regions 1 and 3 of four, the map is -1, 0,
// -1, 1. It must run once, after all cutting, because a second pass would take planar numbers for
// database ones.
void GDBPlanarStruct::buildRegions(const GDBStructure& database)
{
    std::vector<uint8_t> used(database.regions.size(), 0);
    for (const GDBPlanarTriangle* t : triangles)
        if (t->region >= 0 && size_t(t->region) < used.size())
            used[size_t(t->region)] = 1;
    std::vector<int32_t> map(database.regions.size(), -1);
    for (size_t r = 0; r < used.size(); ++r) {
        if (!used[r])
            continue;
        map[r] = int32_t(regions.size());
        regions.push_back(new GDBPlanarRegion(this, int32_t(regions.size()), *database.regions[r]));
    }
    for (GDBPlanarTriangle* t : triangles)
        t->region = t->region >= 0 && size_t(t->region) < map.size() ? map[size_t(t->region)] : -1;
    for (GDBPlanarPoint* p : points) {
        size_t kept = 0;
        // Compacts the list in place: kept never passes the read position, so no unread set is
        // overwritten. Sets of regions that have no triangle are deleted here.
        for (GDBValueSet* set : p->valueSets) {
            if (set->region >= 0 && size_t(set->region) < map.size() && map[size_t(set->region)] >= 0) {
                set->region = map[size_t(set->region)];
                p->valueSets[kept++] = set;
            } else {
                delete set;
            }
        }
        p->valueSets.resize(kept);
    }
    rekeyTriangles();
}

// The region is part of the key, so two triangles of one region share the edge between them, while
// a side between two regions becomes two edges with one triangle each. Two triangles of one region
// with a common side make 6 records and 5 edges.
void GDBPlanarStruct::buildEdgesFromTriangles()
{
    struct Record {
        int32_t lo, hi, region;
        bool operator<(const Record& o) const
        {
            if (lo != o.lo)
                return lo < o.lo;
            if (hi != o.hi)
                return hi < o.hi;
            return region < o.region;
        }
        bool operator==(const Record& o) const { return lo == o.lo && hi == o.hi && region == o.region; }
    };
    auto sideOf = [](const GDBPlanarTriangle* t, int k) {
        const int32_t corner[3] = {t->p0, t->p1, t->p2};
        const int32_t a = corner[k], b = corner[(k + 1) % 3];
        // Ordering the ends makes the side the same from both triangles, whatever direction each
        // runs in.
        return Record{std::min(a, b), std::max(a, b), t->region};
    };
    std::vector<Record> records;
    records.reserve(triangles.size() * 3);
    for (const GDBPlanarTriangle* t : triangles)
        for (int k = 0; k < 3; ++k)
            records.push_back(sideOf(t, k));
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    edges.reserve(edges.size() + records.size());
    // Edges are added in record order, so a record's position plus this offset is its edge's
    // index. Adding edges in another order would link triangles to the wrong ones.
    const size_t first = edges.size();
    for (const Record& r : records)
        addEdge(r.lo, r.hi, r.region);
    for (const GDBPlanarTriangle* t : triangles)
        for (int k = 0; k < 3; ++k) {
            const Record side = sideOf(t, k);
            const auto it = std::lower_bound(records.begin(), records.end(), side);
            if (it == records.end() || !(*it == side))
                continue;
            GDBPlanarEdge* edge = edges[first + size_t(it - records.begin())];
            // An edge holds two triangles at most; further ones are not linked to it.
            if (edge->triangleCount >= 2)
                continue;
            (edge->triangleCount == 0 ? edge->triangle0 : edge->triangle1) = t->index;
            ++edge->triangleCount;
        }
}

bool GDBPlanarStructVolumeMesh::build(const GDBStructure& database, bool projectVectors)
{
    const std::vector<uint8_t> sides = classifyNodes(database.nodes, plane);
    // One flag per element, shared by all regions, so an in-plane face between two regions is also
    // given once.
    std::vector<uint8_t> done(database.elements.size(), 0);
    for (const GDBRegion* region : database.regions) {
        if (!materialCounts(region->materialCode))
            continue;
        for (int32_t id : region->elementIds)
            if (id >= 0 && size_t(id) < database.elements.size())
                cutElement(database, *database.elements[size_t(id)], sides, done);
    }

    // Faces of regions without elements count only where they lie in the plane.
    std::vector<GDBPlanarPoint*> polygon;
    // A triangle or flat convex quad that the plane merely passes through gives at most two points
    // and hence no triangle. Three or four points arise when the whole face is in the plane.
    for (const GDBRegion* region : database.regions) {
        if (!region->elementIds.empty())
            continue;
        for (int32_t f : region->faceIds) {
            if (f < 0 || size_t(f) >= database.faces.size())
                continue;
            const GDBFace& face = *database.faces[size_t(f)];
            const int n = face.nodeCount();
            int crossing = 0, onPlane = 0;
            for (int i = 0; i < n; ++i) {
                const uint8_t a = sides[size_t(face.node(i))], b = sides[size_t(face.node((i + 1) % n))];
                crossing += (a == SideAbove && b == SideBelow) || (a == SideBelow && b == SideAbove);
                onPlane += a == SideOn;
            }
            if (crossing + onPlane < 2)
                continue;
            polygon.clear();
            for (int i = 0; i < n; ++i) {
                const int32_t from = face.node(i), to = face.node((i + 1) % n);
                const uint8_t a = sides[size_t(from)], b = sides[size_t(to)];
                if (!((a == SideAbove && b == SideBelow) || (a == SideBelow && b == SideAbove)))
                    continue;
                Point3d at{0, 0, 0};
                double t = 0.0;
                if (intersectNodePair(database.nodes, plane, from, to, at, t))
                    polygon.push_back(findOrAddPoint(at));
            }
            for (int i = 0; i < n; ++i)
                if (sides[size_t(face.node(i))] == SideOn)
                    polygon.push_back(findOrAddPoint(database.nodes[size_t(face.node(i))]->position));
            const int32_t r = face.region();
            if (polygon.size() == 3) {
                if (cross2(polygon[0], polygon[1], polygon[2]) < 0)
                    std::swap(polygon[1], polygon[2]);
                addTriangle(polygon[0]->index, polygon[1]->index, polygon[2]->index, r);
            } else if (polygon.size() == 4) {
                orderAndTriangulate(polygon, r);
            }
        }
    }

    // Nothing was cut, so the build reports failure before any planar region is created.
    if (triangles.empty())
        return false;
    // Everything below relies on planar region numbers, so this comes first. The edges need the
    // renumbered triangles, and the boundary flags need the triangle counts set while the edges
    // are built.
    buildRegions(database);
    for (GDBImpurity* quantity : quantities)
        computeQuantityRange(*quantity);
    assignMaterials(database);
    collectRegionTriangles();
    buildEdgesFromTriangles();
    // As edges are kept per region, this marks the borders between regions as well as the outer
    // rim of the cut.
    for (GDBPlanarEdge* edge : edges)
        edge->boundary = edge->triangleCount < 2;
    collectRegionEdges();

    // Replaces each vector by its components along the plane's two axes and drops the part normal
    // to it. With axisU (1,0,0) and axisV (0,0,1), the vector (3,4,5) becomes (3,5,0). The values
    // are overwritten, so this may run only once per set.
    if (projectVectors) {
        for (GDBPlanarPoint* p : points)
            for (const GDBVectorImpurity* group : vectorQuantities)
                for (GDBValueSet* set : p->valueSets) {
                    const int32_t index[3] = {group->xIndex, group->yIndex, group->zIndex};
                    bool present = true;
                    for (int32_t i : index)
                        present = present && i >= 0 && size_t(i) < set->values.size();
                    if (!present)
                        continue;
                    // All three components are copied first, because the second product still
                    // needs the x value that the first assignment replaces.
                    const Point3d vector{set->values[size_t(index[0])], set->values[size_t(index[1])],
                                         set->values[size_t(index[2])]};
                    set->values[size_t(index[0])] = Point3d::dot(vector, axisU);
                    set->values[size_t(index[1])] = Point3d::dot(vector, axisV);
                    set->values[size_t(index[2])] = 0.0;
                }
    }
    return true;
}

} // namespace Zp3d
