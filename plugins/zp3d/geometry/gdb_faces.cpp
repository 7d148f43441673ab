// The last steps of the geometry build: the regions' element lists, the
// boundary faces (of the elements, of element-less regions and of
// surface-only structures), the distinct surface edges with their feature
// flags, and per region its faces, edges and distinct element edges. Every
// step is a counting pass, a sort of small buckets or one sort of the few
// surface edges: linear in the mesh.
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace Zp3d {

namespace {

// Two faces meeting at this angle (radians, 25 degrees) or more make a feature edge.
constexpr double kFeatureAngle = 0.4363323129985824;
// A region spanning layers is flat along an axis whose extent is below this.
constexpr double kFlatExtent = 1e-5;
// The surface quad of a layered region lies this far outside along the flat axis.
constexpr double kSurfaceOffset = 5e-5;
// The surface-side mask that marks the maximum-y side alone.
constexpr uint32_t kMaxYSurface = 16;

bool inRange(int64_t index, size_t size) { return index >= 0 && uint64_t(index) < size; }

// The structure region of a geometry region, unless it is missing or retired.
const KDBRegion* liveRegion(KDBStructure& s, int32_t index)
{
    const KDBRegion* r = index < s.regionCount() ? s.regionList[index] : nullptr;
    return r && !r->isRetired() ? r : nullptr;
}

// The live triangle at an index of the structure, or null.
const KDBTriangle* triangleAt(KDBStructure& s, int32_t index)
{
    const KDBTriangle* t = index >= 0 && index < s.triangleCount() ? s.triangleList[index] : nullptr;
    return t && !t->isRetired() ? t : nullptr;
}

// The layer of attribute 44 or 45 (1-based in the file), -1 when absent.
int32_t layerAttribute(const KDBRegion& r, int32_t key)
{
    if (!r.hasAttribute(key))
        return -1;
    const int64_t v = r.integerAttribute(key);
    return v >= INT32_MIN + 1 && v <= INT32_MAX ? int32_t(v - 1) : INT32_MIN;
}

template <class Key>
void appendByCount(std::vector<GDBRegion*>& regions, const std::vector<Key>& items,
                   std::vector<int32_t> GDBRegion::*list, int32_t (*regionOf)(const Key&))
{
    std::vector<size_t> counts(regions.size(), 0);
    for (const Key& item : items) {
        const int32_t r = regionOf(item);
        if (inRange(r, regions.size()))
            ++counts[size_t(r)];
    }
    for (size_t r = 0; r < regions.size(); ++r)
        (regions[r]->*list).reserve((regions[r]->*list).size() + counts[r]);
    for (size_t i = 0; i < items.size(); ++i) {
        const int32_t r = regionOf(items[i]);
        if (inRange(r, regions.size()))
            (regions[size_t(r)]->*list).push_back(int32_t(i));
    }
}

int32_t faceRegion(GDBFace* const& f) { return f->region(); }

} // namespace

void GDBStructure::collectRegionElements()
{
    // By ranges of the elements in parallel: each range counts its elements
    // per region, then files them from its own offset in each region's list,
    // so every list comes in element order as from one pass.
    const size_t count = elements.size(), regionCount = regions.size();
    const unsigned ranges = rangeCount(count);
    std::vector<size_t> at(size_t(ranges) * regionCount, 0);
    forEachRange(count, ranges, [&](size_t begin, size_t end, unsigned range) {
        size_t* own = at.data() + size_t(range) * regionCount;
        for (size_t i = begin; i < end; ++i) {
            const int32_t r = elements[i]->region();
            if (inRange(r, regionCount))
                ++own[size_t(r)];
        }
    });
    for (size_t r = 0; r < regionCount; ++r) {
        std::vector<int32_t>& list = regions[r]->elementIds;
        size_t next = list.size();
        for (unsigned range = 0; range < ranges; ++range)
            next += std::exchange(at[size_t(range) * regionCount + r], next);
        reserveLarge(list, next);
        list.resize(next);
    }
    forEachRange(count, ranges, [&](size_t begin, size_t end, unsigned range) {
        size_t* own = at.data() + size_t(range) * regionCount;
        for (size_t i = begin; i < end; ++i) {
            const int32_t r = elements[i]->region();
            if (inRange(r, regionCount))
                regions[size_t(r)]->elementIds[own[size_t(r)]++] = int32_t(i);
        }
    });
}

void GDBStructure::buildLooseFaces(KDBStructure& s)
{
    int32_t tetrahedra = 0, prisms = 0;
    for (const GDBElement* e : elements)
        (e->kind() == 0 ? tetrahedra : prisms) += 1;

    if (tetrahedra == 0 && prisms == 0) {
        // A surface-only structure: every region's triangles once.
        std::vector<std::array<int32_t, 4>> records;
        for (int32_t i = 0; i < int32_t(regions.size()); ++i) {
            const KDBRegion* r = liveRegion(s, i);
            if (!r)
                continue;
            for (int32_t k = 0; k < r->border.count(); ++k)
                if (const KDBTriangle* t = triangleAt(s, r->border[k]))
                    records.push_back({i, t->points[0], t->points[1], t->points[2]});
        }
        std::sort(records.begin(), records.end());
        records.erase(std::unique(records.begin(), records.end()), records.end());
        for (const auto& rec : records)
            if (inRange(rec[1], nodes.size()) && inRange(rec[2], nodes.size()) && inRange(rec[3], nodes.size()))
                addTriangleFace(rec[1], rec[2], rec[3], rec[0], -1);
        return;
    }
    if (tetrahedra > 0 && prisms > 0)
        return;
    for (int32_t i = 0; i < int32_t(regions.size()); ++i) {
        if (!regions[size_t(i)]->elementIds.empty())
            continue;
        const KDBRegion* r = liveRegion(s, i);
        if (!r)
            continue;
        if (prisms > 0) {
            buildPrismRegionFaces(s, i, layerAttribute(*r, 44), layerAttribute(*r, 45));
            continue;
        }
        for (int32_t k = 0; k < r->border.count(); ++k) {
            const KDBTriangle* t = triangleAt(s, r->border[k]);
            if (t && inRange(t->points[0], nodes.size()) && inRange(t->points[1], nodes.size()) &&
                inRange(t->points[2], nodes.size()))
                addTriangleFace(t->points[0], t->points[1], t->points[2], i, -1);
        }
    }
}

void GDBStructure::buildPrismRegionFaces(KDBStructure& s, int32_t k, int32_t first, int32_t last)
{
    if (first == -1 || last == -1)
        return;
    // The layers come from the file: both must name a plane of the structure.
    const int32_t planes = s.zPlanes.count();
    if (first < 0 || first >= planes || last < 0 || last >= planes)
        return;
    const KDBRegion* r = liveRegion(s, k);
    if (!r)
        return;
    const int64_t perLayer = s.layerStride();
    auto nodeAt = [&](int32_t point, int32_t layer) -> int64_t {
        const int64_t n = int64_t(point) + perLayer * layer;
        return point >= 0 && inRange(n, nodes.size()) ? n : -1;
    };
    struct Segment {
        int32_t a, b;
    };
    std::vector<Segment> outline;
    for (int32_t i = 0; i < r->border.count(); ++i)
        if (const KDBEdge* e = s.edge(r->border[i]))
            outline.push_back({e->firstPoint, e->secondPoint});

    if (first == last) {
        if (outline.empty())
            return;
        // Chain the edges from the first: each step takes the first remaining
        // edge (in list order) that touches the chain's end.
        std::unordered_map<int32_t, std::vector<int32_t>> touching;
        for (size_t i = 1; i < outline.size(); ++i) {
            touching[outline[i].a].push_back(int32_t(i));
            if (outline[i].b != outline[i].a)
                touching[outline[i].b].push_back(int32_t(i));
        }
        std::unordered_map<int32_t, size_t> cursor;
        std::vector<uint8_t> used(outline.size(), 0);
        const int32_t start = outline[0].a;
        int32_t end = outline[0].b;
        for (size_t remaining = outline.size() - 1; remaining > 0; --remaining) {
            auto it = touching.find(end);
            if (it == touching.end())
                break;
            size_t& c = cursor[end];
            while (c < it->second.size() && used[size_t(it->second[c])])
                ++c;
            if (c == it->second.size())
                break;
            const Segment& next = outline[size_t(it->second[c])];
            used[size_t(it->second[c])] = 1;
            end = next.a == end ? next.b : next.a;
        }
        if (end != start)
            return;

        // Base triangles whose centroid the outline encloses, by a crossing
        // count over the edges that span the centroid's y; the triangles are
        // swept in y so each meets only those edges.
        struct Line {
            double ax, ay, bx, by;
        };
        std::vector<Line> lines;
        for (const Segment& e : outline) {
            if (!inRange(e.a, nodes.size()) || !inRange(e.b, nodes.size()))
                continue;
            const Point3d& pa = nodes[size_t(e.a)]->position;
            const Point3d& pb = nodes[size_t(e.b)]->position;
            if (std::isfinite(pa.y) && std::isfinite(pb.y))
                lines.push_back({pa.x, pa.y, pb.x, pb.y});
        }
        struct Candidate {
            double cx, cy;
            int32_t triangle;
        };
        std::vector<Candidate> candidates;
        for (int32_t i = 0; i < s.triangleCount(); ++i) {
            const KDBTriangle* t = s.triangleList[i];
            if (!t)
                continue;
            bool valid = true;
            for (int c = 0; c < 3; ++c)
                valid = valid && nodeAt(t->points[c], first) >= 0;
            if (!valid)
                continue;
            double cx = 0, cy = 0;
            for (int c = 0; c < 3; ++c) {
                cx += nodes[size_t(t->points[c])]->position.x;
                cy += nodes[size_t(t->points[c])]->position.y;
            }
            // A centroid that is no number lies inside nothing (and would break the sort).
            if (std::isfinite(cx) && std::isfinite(cy))
                candidates.push_back({cx / 3, cy / 3, i});
        }
        std::vector<size_t> byY(candidates.size());
        for (size_t i = 0; i < byY.size(); ++i)
            byY[i] = i;
        std::sort(byY.begin(), byY.end(), [&](size_t a, size_t b) { return candidates[a].cy < candidates[b].cy; });
        std::vector<size_t> edgesByLow(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            edgesByLow[i] = i;
        std::sort(edgesByLow.begin(), edgesByLow.end(), [&](size_t a, size_t b) {
            return std::min(lines[a].ay, lines[a].by) < std::min(lines[b].ay, lines[b].by);
        });
        std::vector<uint8_t> inside(candidates.size(), 0);
        std::vector<size_t> active;
        size_t nextEdge = 0;
        for (size_t ci : byY) {
            const double cx = candidates[ci].cx, cy = candidates[ci].cy;
            while (nextEdge < edgesByLow.size() &&
                   std::min(lines[edgesByLow[nextEdge]].ay, lines[edgesByLow[nextEdge]].by) <= cy)
                active.push_back(edgesByLow[nextEdge++]);
            // Edges that end below this centroid end below every later one.
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](size_t e) { return cy > lines[e].ay && cy > lines[e].by; }),
                         active.end());
            int count = 0;
            for (size_t e : active) {
                const Line& l = lines[e];
                if ((cx > l.ax && cx > l.bx) || (cy > l.ay && cy > l.by) || (l.ay > cy && l.by > cy))
                    continue;
                if (l.ax == l.bx) {
                    count += (l.ay == cy || l.by == cy) ? 1 : 2;
                } else if (l.ay != l.by) {
                    const double slope = (l.by - l.ay) / (l.bx - l.ax);
                    const double x = (cy - (l.ay - slope * l.ax)) / slope;
                    if (x >= cx)
                        count += 2;
                }
            }
            inside[ci] = count % 4 != 0;
        }
        for (size_t ci = 0; ci < candidates.size(); ++ci) {
            if (!inside[ci])
                continue;
            const KDBTriangle* t = s.triangleList[candidates[ci].triangle];
            addTriangleFace(int32_t(nodeAt(t->points[0], first)), int32_t(nodeAt(t->points[1], first)),
                            int32_t(nodeAt(t->points[2], first)), k, -1);
        }
        return;
    }

    // A region spanning layers: one quad per outline edge, and on a surface
    // of maximum y a quad over the whole side just outside it.
    BoundingBox box;
    for (const Segment& e : outline) {
        const int64_t corners[4] = {nodeAt(e.a, first), nodeAt(e.b, first), nodeAt(e.b, last), nodeAt(e.a, last)};
        if (std::any_of(corners, corners + 4, [](int64_t n) { return n < 0; }))
            continue;
        addQuadFace(int32_t(corners[0]), int32_t(corners[1]), int32_t(corners[2]), int32_t(corners[3]), k, -1);
        for (int64_t n : corners) {
            const Point3d& p = nodes[size_t(n)]->position;
            if (box.empty) {
                box = BoundingBox::fromCorners(p, p);
                continue;
            }
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.minZ = std::min(box.minZ, p.z);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
            box.maxZ = std::max(box.maxZ, p.z);
        }
    }
    if (s.surfaceFace != kMaxYSurface || box.empty)
        return;
    Point3d offset{0, 0, 0};
    if (box.maxY - box.minY < kFlatExtent)
        offset.y = kSurfaceOffset;
    else if (box.maxZ - box.minZ < kFlatExtent)
        offset.z = kSurfaceOffset;
    else if (box.maxX - box.minX < kFlatExtent)
        offset.x = kSurfaceOffset;
    else
        return;
    const double* lo = s.min;
    const double* hi = s.max;
    const Point3d corners[4] = {{lo[0], hi[1], lo[2]}, {lo[0], hi[1], hi[2]}, {hi[0], hi[1], hi[2]}, {hi[0], hi[1], lo[2]}};
    int32_t ids[4];
    for (int c = 0; c < 4; ++c)
        ids[c] = addNode(Point3d::add(corners[c], offset))->index;
    addQuadFace(ids[0], ids[1], ids[2], ids[3], k, -1);
}

void GDBStructure::buildElementFaces()
{
    // The sides without a neighbour of the same region are found by element
    // ranges in parallel, each range keeping its own list; the faces are made
    // from the lists in order, so they come region by region, element by
    // element, as from one pass.
    struct Side {
        int32_t element;
        int32_t face;
    };
    std::vector<std::vector<Side>> found;
    for (const GDBRegion* region : regions) {
        const std::vector<int32_t>& ids = region->elementIds;
        const unsigned ranges = rangeCount(ids.size());
        found.assign(ranges, {});
        forEachRange(ids.size(), ranges, [&](size_t begin, size_t end, unsigned range) {
            std::vector<Side>& sides = found[range];
            for (size_t k = begin; k < end; ++k) {
                const GDBElement* e = elements[size_t(ids[k])];
                const int32_t home = e->region();
                // Straight from the arrays: this visits every side of every element.
                const bool tetrahedron = e->kind() == 0;
                const int32_t* neighbours = tetrahedron ? static_cast<const GDBTetrahedron*>(e)->neighbours
                                                        : static_cast<const GDBPrism*>(e)->neighbours;
                const int sideCount = tetrahedron ? 4 : 5;
                for (int i = 0; i < sideCount; ++i) {
                    const int32_t nb = neighbours[i];
                    if (nb < 0 || elements[size_t(nb)]->region() != home)
                        sides.push_back(Side{ids[k], i});
                }
            }
        });
        for (const std::vector<Side>& sides : found)
            for (const Side& side : sides) {
                const GDBElement* e = elements[size_t(side.element)];
                const int i = side.face;
                if (e->kind() == 0) {
                    const int* f = kTetrahedronFaceNodes[i];
                    addTriangleFace(e->node(f[0]), e->node(f[1]), e->node(f[2]), e->region(), e->id());
                } else if (kPrismFaceNodeCount[i] == 4) {
                    const int* f = kPrismFaceNodes[i];
                    addQuadFace(e->node(f[0]), e->node(f[1]), e->node(f[2]), e->node(f[3]), e->region(), e->id());
                } else {
                    const int* f = kPrismFaceNodes[i];
                    addTriangleFace(e->node(f[0]), e->node(f[1]), e->node(f[2]), e->region(), e->id());
                }
            }
    }
}

void GDBStructure::collectRegionFaces() { appendByCount(regions, faces, &GDBRegion::faceIds, faceRegion); }

namespace {

using EdgeKey = std::tuple<int32_t, int32_t, int32_t>;

template <class Visit>
void forEachFaceEdge(const std::vector<GDBFace*>& faces, Visit visit)
{
    for (const GDBFace* face : faces) {
        const int n = face->nodeCount();
        for (int i = 0; i < n; ++i) {
            const int32_t a = face->node(i), b = face->node((i + 1) % n);
            visit(face, EdgeKey{std::min(a, b), std::max(a, b), face->region()});
        }
    }
}

} // namespace

void GDBStructure::buildEdges()
{
    // Every side of every face with its face and its place in a walk over the
    // faces. Sorted by key and then by that place, the sides of one edge lie
    // together in walk order: each run makes one edge (in key order), and its
    // first two sides give the edge its faces.
    struct Side {
        EdgeKey key;
        int32_t face;
        uint32_t order;
    };
    std::vector<Side> sides;
    size_t corners = 0;
    for (const GDBFace* face : faces)
        corners += size_t(face->nodeCount());
    sides.reserve(corners);
    forEachFaceEdge(faces, [&](const GDBFace* face, const EdgeKey& key) {
        sides.push_back({key, face->id(), uint32_t(sides.size())});
    });
    std::sort(sides.begin(), sides.end(),
              [](const Side& a, const Side& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; });
    size_t runs = 0;
    for (size_t i = 0; i < sides.size(); ++i)
        runs += i == 0 || sides[i].key != sides[i - 1].key;
    edges.reserve(edges.size() + runs);
    for (size_t i = 0; i < sides.size();) {
        const EdgeKey& key = sides[i].key;
        GDBEdge* edge = addEdge(std::get<0>(key), std::get<1>(key), std::get<2>(key));
        for (; i < sides.size() && sides[i].key == key; ++i)
            if (edge->faceCount < 2)
                edge->faces[edge->faceCount++] = sides[i].face;
    }
}

void GDBStructure::flagFeatureEdges()
{
    static const double cos25 = std::cos(kFeatureAngle);
    for (GDBEdge* edge : edges) {
        if (edge->faceCount < 2) {
            edge->feature = true;
            continue;
        }
        const Point3d& u = faces[size_t(edge->faces[0])]->normal();
        const Point3d& w = faces[size_t(edge->faces[1])]->normal();
        edge->feature = cos25 >= Point3d::dot(u, w);
    }
}

void GDBStructure::collectEdgeLists()
{
    std::vector<size_t> counts(regions.size(), 0);
    for (const GDBEdge* edge : edges)
        if (inRange(edge->region, regions.size()))
            ++counts[size_t(edge->region)];
    for (size_t r = 0; r < regions.size(); ++r)
        regions[r]->edgeIds.reserve(regions[r]->edgeIds.size() + counts[r]);
    for (const GDBEdge* edge : edges) {
        if (inRange(edge->region, regions.size()))
            regions[size_t(edge->region)]->addEdgeId(edge->id);
        for (int slot = 0; slot < edge->faceCount; ++slot)
            faces[size_t(edge->faces[slot])]->edges().push_back(edge->id);
    }
}

void GDBStructure::collectElementEdges()
{
    // Every element edge filed under its lower node (a counting sort over the
    // nodes). Within a node's bucket the repeats (an edge is shared by several
    // elements) are dropped with a mark per higher node before the few left
    // are sorted by (region, higher node): walking the nodes in order then
    // hands every region its pairs in ascending order.
    struct Entry {
        int32_t region;
        int32_t high;
    };
    std::vector<int32_t> start(nodes.size() + 1, 0);
    auto forEachEdge = [&](auto visit) {
        for (size_t r = 0; r < regions.size(); ++r)
            for (int32_t id : regions[r]->elementIds) {
                const GDBElement* e = elements[size_t(id)];
                // The node arrays directly: this runs over every element edge twice.
                const bool tetrahedron = e->kind() == 0;
                const int32_t* n = tetrahedron ? static_cast<const GDBTetrahedron*>(e)->nodes
                                               : static_cast<const GDBPrism*>(e)->nodes;
                const int count = tetrahedron ? 6 : 9;
                for (int k = 0; k < count; ++k) {
                    const int* pair = tetrahedron ? kTetrahedronEdges[k] : kPrismEdges[k];
                    const int32_t a = n[pair[0]], b = n[pair[1]];
                    visit(a < b ? a : b, Entry{int32_t(r), a < b ? b : a});
                }
            }
    };
    forEachEdge([&](int32_t low, const Entry&) { ++start[size_t(low) + 1]; });
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<Entry> entries(size_t(start.back()));
    {
        std::vector<int32_t> cursor(start.begin(), start.end() - 1);
        forEachEdge([&](int32_t low, const Entry& e) { entries[size_t(cursor[size_t(low)]++)] = e; });
    }
    auto before = [](const Entry& a, const Entry& b) { return a.region != b.region ? a.region < b.region : a.high < b.high; };
    auto same = [](const Entry& a, const Entry& b) { return a.region == b.region && a.high == b.high; };
    // markNode[h] and markRegion[h]: the bucket and region in which h was last kept.
    std::vector<int32_t> markNode(nodes.size(), -1), markRegion(nodes.size(), -1);
    std::vector<size_t> counts(regions.size(), 0);
    std::vector<int32_t> end(nodes.size(), 0);
    for (size_t n = 0; n < nodes.size(); ++n) {
        auto kept = entries.begin() + start[n];
        for (auto it = kept, last = entries.begin() + start[n + 1]; it != last; ++it) {
            const size_t h = size_t(it->high);
            if (markNode[h] == int32_t(n) && markRegion[h] == it->region)
                continue;
            markNode[h] = int32_t(n);
            markRegion[h] = it->region;
            *kept++ = *it;
        }
        // Edges of one higher node in two regions may still repeat: sort and drop those.
        const auto first = entries.begin() + start[n];
        std::sort(first, kept, before);
        kept = std::unique(first, kept, same);
        end[n] = int32_t(kept - entries.begin());
        for (auto it = first; it != kept; ++it)
            ++counts[size_t(it->region)];
    }
    for (size_t r = 0; r < regions.size(); ++r) {
        regions[r]->elementEdges.clear();
        regions[r]->elementEdges.reserve(counts[r]);
    }
    for (size_t n = 0; n < nodes.size(); ++n)
        for (int32_t i = start[n]; i < end[n]; ++i)
            regions[size_t(entries[size_t(i)].region)]->elementEdges.push_back({int32_t(n), entries[size_t(i)].high});
}

void GDBStructure::requireElementEdges() const
{
    if (!elementEdgesPending.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(elementEdgesMutex);
    if (!elementEdgesPending.load(std::memory_order_relaxed))
        return;
    // Only the regions' edge lists change, and no reader sees them before the flag drops.
    const_cast<GDBStructure*>(this)->collectElementEdges();
    elementEdgesPending.store(false, std::memory_order_release);
}

const std::vector<std::pair<int32_t, int32_t>>& GDBStructure::elementEdges(const GDBRegion& region) const
{
    requireElementEdges();
    return region.elementEdges;
}

} // namespace Zp3d
