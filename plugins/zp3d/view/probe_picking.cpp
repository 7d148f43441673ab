/*
 * Finds the mesh cell under a click or at a position and leaves a copy of it, with a marker, in a
 * ProbeState. Both entry points begin with startProbe, which drops the previous probe, so an early
 * return leaves no old cell behind. A click takes its face from the view's pick, while a position
 * goes through search, elements first and faces after. The node queries resolve the state again
 * through cellNodes at each call and read the geometry it points to, which must therefore still
 * exist.
 */
#include <zp3d/view/probe_picking.h>

#include <zp3d/view/view3d.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_rules.h>

#include <zp3d/geometry/barycentric.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/journal/journal.h>

namespace Zp3d {

namespace {

// The prism's three tetrahedra (its own node numbers), tried in this order.
const int kPrismTetrahedra[3][4] = {{0, 1, 2, 5}, {0, 1, 5, 4}, {0, 4, 5, 3}};

// An empty box holds nothing, whatever its corner values are. The bounds count as inside, so a
// point on the plane between two touching boxes passes both.
bool boxHolds(const BoundingBox& box, const Point3d& p)
{
    return !box.empty && box.minX <= p.x && p.x <= box.maxX && box.minY <= p.y && p.y <= box.maxY &&
           box.minZ <= p.z && p.z <= box.maxZ;
}

// Null for an id outside the node list; the containment tests take that as a cell that cannot hold
// the point.
const Point3d* nodePosition(const GDBStructure& g, int32_t n)
{
    return n >= 0 && size_t(n) < g.nodes.size() ? &g.nodes[size_t(n)]->position : nullptr;
}

CObjectStruct* structureOf(const ProbeState& state)
{
    Scene* scene = state.view ? state.view->scene() : nullptr;
    return scene ? scene->structureObject() : nullptr;
}

Zp5d::Journal::CJournal* journalOf(const ProbeState& state)
{
    return state.view ? state.view->journal() : nullptr;
}

// Steps shared by both probes: the last probe is gone, the structure is current.
CObjectStruct* startProbe(ProbeState& state)
{
    // The region and its name are not reset here; both callers set them right after this returns.
    state.face = nullptr;
    state.element = nullptr;
    state.cell.reset();
    state.marker.reset();
    CObjectStruct* structure = structureOf(state);
    state.geometry = structure ? structure->geometry() : nullptr;
    return structure;
}

// Starts with unit size and not valid. ProbeViewData::take later gives its own copy the size and
// validity that follow from the cell's box.
std::unique_ptr<ProbeMarker> newMarker(const Point3d& p)
{
    auto marker = std::make_unique<ProbeMarker>();
    marker->x = p.x;
    marker->y = p.y;
    marker->z = p.z;
    marker->size = 1.0;
    marker->hidden = false;
    marker->valid = false;
    marker->dirty = true;
    return marker;
}

QString structureFileName(const GDBStructure& g) { return g.filePath.isEmpty() ? g.fileName : g.filePath; }

// The walk of both searches: materials, regions, then the region's ids.
template <class Item, class Ids, class Contains>
ProbeHit<Item> search(const CObjectStruct& structure, const Point3d& p, const std::vector<Item*>& items, Ids ids,
                      Contains contains)
{
    const GDBStructure* g = structure.geometry();
    if (!g)
        return {};
    // Passing over a material also passes over its regions, so this is right only while a
    // material's box encloses the boxes of its regions.
    for (const CObjectMaterial* material : structure.materials()) {
        if (!boxHolds(material->boundingBox(BoxAll), p))
            continue;
        for (CObjectRegion* region : material->regions()) {
            const GDBRegion* r = region->geometryRegion();
            if (!r || !boxHolds(region->boundingBox(BoxAll), p))
                continue;
            for (int32_t id : ids(*r)) {
                // Ids outside the array and empty slots are skipped, so the containment test gets
                // an existing item.
                if (id < 0 || size_t(id) >= items.size() || !items[size_t(id)])
                    continue;
                if (contains(*g, p, *items[size_t(id)]))
                    return {items[size_t(id)], region};
            }
        }
    }
    return {};
}

// The nodes the queries list and the region of their values.
struct CellNodes {
    const GDBStructure* geometry = nullptr;
    int count = 0;
    int32_t region = -1;
    const GDBElement* element = nullptr;
    const GDBFace* face = nullptr;

    // Call it only with i below count: in an empty CellNodes both pointers are null and the face
    // branch would dereference one.
    int32_t node(int i) const { return element ? element->node(i) : face->node(i); }
};

CellNodes cellNodes(const ProbeState& state)
{
    CellNodes c;
    if (!state.cell || !state.geometry)
        return c;
    c.geometry = state.geometry;
    const GDBElement* element = state.element;
    // A probed face may name its element by index, and then the element's nodes are listed. A
    // negative or too large index, or an empty slot, falls back to the face's own nodes.
    if (!element && state.face && state.face->element() >= 0 &&
        size_t(state.face->element()) < state.geometry->elements.size())
        element = state.geometry->elements[size_t(state.face->element())];
    if (element) {
        c.element = element;
        c.count = element->nodeCount();
        // The region comes from the cell itself, not from state.region, and selects the value set
        // in ProbeNodeValue.
        c.region = element->region();
    } else if (state.face) {
        c.face = state.face;
        c.count = state.face->nodeCount();
        c.region = state.face->region();
    }
    return c;
}

} // namespace

// Kind 0 is tested as one tetrahedron of nodes 0 to 3, kind 1 through the prism table, where the
// first part that holds the point settles it. Other kinds contain nothing, and a missing node
// rules out the tetrahedron that uses it.
bool ProbeElementContains(const GDBStructure& g, const Point3d& p, const GDBElement& element)
{
    auto tetrahedron = [&](int a, int b, int c, int d) {
        const Point3d* P[4] = {nodePosition(g, element.node(a)), nodePosition(g, element.node(b)),
                               nodePosition(g, element.node(c)), nodePosition(g, element.node(d))};
        for (const Point3d* q : P)
            if (!q)
                return false;
        double w[4];
        return tetrahedronBarycentric(w, *P[0], *P[1], *P[2], *P[3], p);
    };
    switch (element.kind()) {
    case 0: return tetrahedron(0, 1, 2, 3);
    case 1:
        for (const auto& t : kPrismTetrahedra)
            if (tetrahedron(t[0], t[1], t[2], t[3]))
                return true;
        return false;
    default: return false;
    }
}

// A quad is split along the diagonal from node 0 to node 2. With corners (0,0), (1,0), (1,1),
// (0,1) the point (0.2, 0.8) fails the first triangle and is found in the second, 0-2-3.
bool ProbeFaceContains(const GDBStructure& g, const Point3d& p, const GDBFace& face)
{
    auto triangle = [&](int a, int b, int c) {
        const Point3d* P[3] = {nodePosition(g, face.node(a)), nodePosition(g, face.node(b)),
                               nodePosition(g, face.node(c))};
        for (const Point3d* q : P)
            if (!q)
                return false;
        double w[3];
        return triangleBarycentricSigned(w, *P[0], *P[1], *P[2], p);
    };
    switch (face.kind()) {
    case 0: return triangle(0, 1, 2);
    case 1: return triangle(0, 1, 2) || triangle(0, 2, 3);
    default: return false;
    }
}

ProbeHit<GDBElement> ProbeElementSearch(const CObjectStruct& structure, const Point3d& p)
{
    const GDBStructure* g = structure.geometry();
    // search repeats this check, but g->elements is already read to make its argument.
    if (!g)
        return {};
    return search<GDBElement>(structure, p, g->elements,
                              [](const GDBRegion& r) -> const std::vector<int32_t>& { return r.elementIds; },
                              ProbeElementContains);
}

ProbeHit<GDBFace> ProbeFaceSearch(const CObjectStruct& structure, const Point3d& p)
{
    const GDBStructure* g = structure.geometry();
    if (!g)
        return {};
    return search<GDBFace>(structure, p, g->faces,
                           [](const GDBRegion& r) -> const std::vector<int32_t>& { return r.faceIds; },
                           ProbeFaceContains);
}

bool ProbeAtPick(ProbeState& state, const QPoint& pixel, CObjectRegion* region, bool snap)
{
    CObjectStruct* structure = startProbe(state);
    // Set before the pick, so a click that finds no face still leaves the region and its name in
    // the state.
    state.region = region ? region->geometryRegion() : nullptr;
    state.regionName = region ? region->name() : QString();
    Point3d point{0.0, 0.0, 0.0};
    GDBFace* face = state.view && region ? state.view->pickFaceAt(pixel, region, snap, point) : nullptr;
    state.face = face;
    if (!face)
        return true;
    // Copying the cell out records nothing.
    Zp5d::Journal::CRecordingPause pause(journalOf(state));
    if (structure && state.geometry)
        state.cell.reset(structure->probeCellForFace(*region, *face, structureFileName(*state.geometry)));
    if (!state.cell)
        return false;
    state.marker = newMarker(point);
    return true;
}

void ProbeAtPosition(ProbeState& state, const Point3d& point)
{
    CObjectStruct* structure = startProbe(state);
    state.regionName = QString();
    state.region = nullptr;
    if (!structure || !state.geometry)
        return;
    const QString fileName = structureFileName(*state.geometry);
    // An element hit ends the search even when no cell can be made of it; the faces are then not
    // tried.
    if (const ProbeHit<GDBElement> hit = ProbeElementSearch(*structure, point); hit.item) {
        Zp5d::Journal::CRecordingPause pause(journalOf(state));
        state.cell.reset(structure->probeCellForElement(*hit.region, *hit.item, fileName));
        // The other fields follow only once the cell exists, so a failed copy leaves no element,
        // region, name or marker.
        if (state.cell) {
            state.element = const_cast<GDBElement*>(hit.item);
            state.region = hit.region->geometryRegion();
            state.regionName = hit.region->name();
            state.marker = newMarker(point);
        }
        return;
    }
    // Reached only when no element holds the point.
    if (const ProbeHit<GDBFace> hit = ProbeFaceSearch(*structure, point); hit.item) {
        Zp5d::Journal::CRecordingPause pause(journalOf(state));
        state.cell.reset(structure->probeCellForFace(*hit.region, *hit.item, fileName));
        if (state.cell) {
            state.face = const_cast<GDBFace*>(hit.item);
            state.region = hit.region->geometryRegion();
            state.regionName = hit.region->name();
            state.marker = newMarker(point);
        }
    }
}

void ProbeViewData::clear()
{
    cell.reset();
    marker.reset();
}

void ProbeViewData::take(const ProbeState& state)
{
    clear();
    if (!state.cell)
        return;
    cell = std::make_unique<ProbeCell>(*state.cell);
    marker = std::make_unique<ProbeMarker>(state.marker ? *state.marker : ProbeMarker());
    const BoundingBox box = cell->boundingBox();
    // A box radius of 5 gives a marker of size 0.5. An empty box gives size 0 and a marker that is
    // not valid.
    marker->size = box.empty ? 0.0 : kMarkerShare * box.radius();
    marker->valid = !box.empty;
    marker->dirty = true;
}

int ProbeNodeCount(const ProbeState& state) { return cellNodes(state).count; }

int32_t ProbeNodeIndex(const ProbeState& state, int i)
{
    const CellNodes c = cellNodes(state);
    // 0 can also be a real node id, so a caller has to bound i by ProbeNodeCount to tell the two
    // apart.
    if (i < 0 || i >= c.count)
        return 0;
    return c.node(i);
}

double ProbeNodeValue(const ProbeState& state, int q, int i)
{
    const CellNodes c = cellNodes(state);
    if (i < 0 || i >= c.count)
        return 0.0;
    const int32_t n = c.node(i);
    // An i that passed the check above implies a count over zero, and cellNodes sets the geometry
    // before any count, so c.geometry is not null here.
    if (n < 0 || size_t(n) >= c.geometry->nodes.size())
        return 0.0;
    // The set is looked up by region because one node can carry a different set for each region
    // that shares it.
    const GDBValueSet* set = c.geometry->nodes[size_t(n)]->valueSet(c.region);
    if (!set || q < 0 || size_t(q) >= set->values.size())
        return 0.0;
    return set->values[size_t(q)];
}

} // namespace Zp3d
