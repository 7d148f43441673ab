// Topology rebuild, garbage collection and compaction of a whole structure.
#include <structuredb/kdb_structure.h>

#include <iostream>

namespace {

constexpr int32_t kAmbient = -1023;
// Tested for equality below, so a node whose type has a further bit set does not match.
constexpr int32_t kSurfaceMaterial = KDBNode::Surface | KDBNode::Material;

template <typename Element>
bool skipped(const Element* e)
{
    // An empty slot in the list counts as skipped, which spares the callers a null test.
    return !e || e->isSkipped();
}

KDBNode* surfaceMaterialNode(KDBCoordinate* p)
{
    // Searches from the last node; null when the point has no such node.
    for (int32_t i = p->nodeCount(); i > 0; --i)
        if (p->nodeAt(i - 1)->type == kSurfaceMaterial)
            return p->nodeAt(i - 1);
    return nullptr;
}

void mark(KDBNode* e)
{
    // Accepts null, so a failed node lookup can be passed straight in.
    if (e && !e->isRetired())
        e->flags |= KDBNode::Marked;
}

} // namespace

void KDBStructure::rebuildTopology(bool withValues)
{
    // Nodes are made first and the points classified last: the second loop counts each point's
    // nodes and looks for surface ones, so a node added after it would be missing from pointKind.
    propagateRegionsToPoints();
    registerBoundaryNodes();
    registerCornerNodes();

    for (int32_t i = 0; i < tetrahedronCount(); ++i) {
        KDBTetrahedron* t = items[i];
        KDBRegion* r = region(t->region);
        if (!r || r->isRetired())
            continue;
        for (int32_t c = 0; c < 4; ++c) {
            if (!points.contains(t->corners[c]) || !points[t->corners[c]])
                continue; // only real points get nodes
            KDBCoordinate* p = points[t->corners[c]];
            p->regionNode(r, nullptr);
            // Corner c lies on the three faces opposite the other corners, and one ambient face
            // among them is enough. With neighbours {-1023, 5, 6, 7}, corners 1, 2 and 3 get a
            // surface node from this tetrahedron and corner 0 does not.
            for (int32_t j = 0; j < 4; ++j)
                if (j != c && t->neighbours[j] == kAmbient) {
                    p->surfaceNode(nullptr);
                    break;
                }
        }
    }

    for (int32_t i = 0; i < pointCount(); ++i) {
        KDBCoordinate* p = points[i];
        if (!p || p->isRetired())
            continue;
        const uint32_t f = pointFaces(p);
        // Built from scratch, replacing any earlier pointKind. Bit 2 is assumed at first and taken
        // back below.
        uint32_t kind = 2;
        if (f & realFaces)
            kind |= 1;
        bool surfaceNodeThere = false;
        for (int32_t k = 0; k < p->nodeCount(); ++k)
            if (p->nodeAt(k)->type & KDBNode::Surface)
                surfaceNodeThere = true;
        if ((f & surfaceFace) || surfaceNodeThere)
            kind |= 4;
        if (f & backFace)
            kind |= 8;
        // Bit 2 survives with more than one node or with bit 1 set. A point with one plain node
        // and no faces ends at 0; with two such nodes it ends at 2.
        if (!(p->nodeCount() > 1 || (kind & 1)))
            kind &= ~2u;
        p->pointKind = kind;
        if (withValues)
            for (int32_t k = 0; k < p->nodeCount(); ++k)
                if (!p->nodeAt(k)->values)
                    p->nodeAt(k)->ensureValuesFromPoint();
    }
}

void KDBStructure::markUsed(KDBCoordinate* p, KDBRegion* r, bool withSurface)
{
    if (!p || p->isRetired())
        return;
    // The point is kept even when it has no node in r, as mark ignores null.
    p->flags |= KDBObjectFlags::Marked;
    mark(p->nodeInRegion(r));
    if (withSurface) {
        KDBNode* s = surfaceMaterialNode(p);
        // With no surface node on the point, the mark goes to the structure's shared default node
        // instead.
        mark(s ? s : &defaultNode);
    }
}

void KDBStructure::GarbageCollate()
{
    // A mark and sweep: old marks are cleared, elements and region borders mark what they use, the
    // unmarked rest loses Defined, and compaction follows. A mark left from an earlier run would
    // keep unused points and nodes.
    for (int32_t i = 0; i < pointCount(); ++i)
        if (points[i])
            points[i]->flags &= ~KDBObjectFlags::Marked;
    for (int32_t i = 0; i < nodeCount(); ++i)
        if (nodes[i])
            nodes[i]->flags &= ~KDBObjectFlags::Marked;

    // Element corners that name no real point mark nothing.
    auto pointAt = [&](int32_t index) -> KDBCoordinate* {
        return points.contains(index) ? points[index] : nullptr;
    };
    if (prismCount() > 0) {
        if (zPlanePointCount == 0) {
            std::cerr << "GarbageCollate not supported with prisms until \nGenerateCoordinatesForAllZPlanes() is called."
                      << std::endl;
            // Leaves before the sweep, so no point or node has lost Defined.
            return;
        }
        for (int32_t i = 0; i < prismCount(); ++i) {
            KDBPrism* pr = prismList[i];
            if (skipped(pr))
                continue;
            KDBRegion* r = region(pr->region);
            for (int32_t k = 0; k < 6; ++k) {
                KDBCoordinate* p = pointAt(pr->cornerPoint(k));
                // Prisms decide by whether the point already has a surface node, not by their
                // neighbours. While there are prisms, triangles and tetrahedra are not consulted.
                markUsed(p, r, p && surfaceMaterialNode(p));
            }
        }
    } else {
        for (int32_t i = 0; i < triangleCount(); ++i) {
            KDBTriangle* t = triangleList[i];
            if (skipped(t))
                continue;
            KDBRegion* r = region(t->region);
            for (int32_t k = 0; k < 3; ++k) {
                // The two edges meeting at point k are those opposite the other two points: for k
                // = 0, neighbours 1 and 2.
                const bool surface = t->neighbours[(k + 1) % 3] == kAmbient || t->neighbours[(k + 2) % 3] == kAmbient;
                markUsed(pointAt(t->points[k]), r, surface);
            }
        }
        for (int32_t i = 0; i < tetrahedronCount(); ++i) {
            KDBTetrahedron* t = items[i];
            KDBRegion* r = region(t->region);
            for (int32_t c = 0; c < 4; ++c) {
                bool surface = false;
                for (int32_t j = 0; j < 4; ++j)
                    surface = surface || (j != c && t->neighbours[j] == kAmbient);
                markUsed(pointAt(t->corners[c]), r, surface);
            }
        }
    }

    const int32_t d = dimension();
    // In one and two dimensions the ends of border edges stay in use even when no element touches
    // them.
    if (d == 1 || d == 2) {
        for (int32_t i = 0; i < regionCount(); ++i) {
            KDBRegion* r = regionList[i];
            if (!r || r->isRetired())
                continue;
            for (int32_t k = 0; k < r->border.count(); ++k) {
                const KDBEdge* e = edge(r->border[k]);
                if (!e)
                    continue;
                for (int32_t end : {e->firstPoint, e->secondPoint}) {
                    KDBCoordinate* p = pointAt(end);
                    if (!p || p->isRetired())
                        continue;
                    p->flags |= KDBObjectFlags::Marked;
                    mark(p->nodeInRegion(r));
                }
            }
        }
    }

    for (int32_t i = 0; i < pointCount(); ++i) {
        KDBCoordinate* p = points[i];
        if (!p)
            continue;
        // Retired points are left as they are; they do not lose Defined here.
        const bool used = (p->flags & KDBObjectFlags::Marked) || p->isRetired();
        if (used) {
            // Keeps the surface node of a point on a real face though no element asked for it.
            // This still sets marks, so the node sweep has to come after this loop.
            if (pointFaces(p) & realFaces)
                mark(surfaceMaterialNode(p));
        } else {
            p->flags &= ~KDBObjectFlags::Defined;
        }
    }
    for (int32_t i = 0; i < nodeCount(); ++i) {
        KDBNode* n = nodes[i];
        if (n && !(n->flags & KDBObjectFlags::Marked) && !n->isRetired())
            n->flags &= ~KDBObjectFlags::Defined;
    }
    compactNodes();
    compactPoints();
}

void KDBStructure::compactStructure()
{
    // Runs the compaction steps without working out what is in use; that is GarbageCollate's part.
    compactPoints();
    compactNodes();
    compactEdges();
    compact();
    compactRegions();
}
