#include "isosurface_mesh.h"

#include "gdb_services.h"
#include "gdb_structure.h"
#include "parallel_ranges.h"

#include <algorithm>
#include <cmath>

namespace Zp3d {

const int TetrahedronEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
const int TetrahedronEdgeNeighbours[6][4] = {{1, 2, 3, 4}, {0, 2, 4, 5}, {0, 1, 3, 5},
                                             {0, 2, 4, 5}, {0, 1, 3, 5}, {1, 2, 3, 4}};
const int PrismRotations[6][6] = {{0, 1, 2, 3, 4, 5}, {1, 2, 0, 4, 5, 3}, {2, 0, 1, 5, 3, 4},
                                  {3, 5, 4, 0, 2, 1}, {4, 3, 5, 1, 0, 2}, {5, 4, 3, 2, 1, 0}};

namespace {

// The first three local nodes of a face.
const int* faceNodes(const GDBElement& element, int face)
{
    return element.kind() == 0 ? kTetrahedronFaceNodes[face] : kPrismFaceNodes[face];
}

// Whether the point lies in the plane of one of the element's local faces
// whose bits are set in faces.
bool pointOnFaces(const GDBStructure& structure, const GDBElement& element, uint32_t faces, const Point3d& p)
{
    const int count = element.faceCount();
    for (int f = 0; f < count; ++f) {
        if (!(faces & (1u << f)))
            continue;
        const int* local = faceNodes(element, f);
        const Point3d& a = structure.nodes[size_t(element.node(local[0]))]->position;
        const Point3d& b = structure.nodes[size_t(element.node(local[1]))]->position;
        const Point3d& c = structure.nodes[size_t(element.node(local[2]))]->position;
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length != 0.0) {
            nx /= length;
            ny /= length;
            nz /= length;
        }
        const double np = nx * p.x + ny * p.y + nz * p.z;
        const double na = nx * a.x + ny * a.y + nz * a.z;
        if (std::fabs(np - na) < kIsoFacePlaneTolerance)
            return true;
    }
    return false;
}

uint32_t faceMask(const GDBElement& element, const std::vector<int>& faces)
{
    uint32_t mask = 0;
    for (int f : faces)
        if (f >= 0 && f < element.faceCount())
            mask |= 1u << f;
    return mask;
}

IsoSide classify(double value, double isoValue)
{
    const double d = value - isoValue;
    if (d < -kIsoOnTolerance)
        return IsoSide::Below;
    if (d > kIsoOnTolerance)
        return IsoSide::Above;
    return IsoSide::On;
}

// Float equality: -0 and +0 are one vertex as they are one value.
bool sameVertex(const IsoVertex& a, const IsoVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The node array of a tetrahedron or prism.
const int32_t* elementNodes(const GDBElement& element)
{
    return element.kind() == 0 ? static_cast<const GDBTetrahedron&>(element).nodes
                               : static_cast<const GDBPrism&>(element).nodes;
}

} // namespace

bool GDBStructure::isPointOnTetrahedronFaces(const GDBElement& element, const std::vector<int>& faces,
                                             const Point3d& point) const
{
    return pointOnFaces(*this, element, faceMask(element, faces), point);
}

bool GDBStructure::isPointOnPrismFaces(const GDBElement& element, const std::vector<int>& faces,
                                       const Point3d& point) const
{
    return pointOnFaces(*this, element, faceMask(element, faces), point);
}

double isoNodeValue(double raw, bool logarithmic, double logZero)
{
    if (!logarithmic)
        return raw;
    if (raw < 0.0)
        return -std::log10(std::fabs(raw));
    if (raw == 0.0)
        return logZero;
    return std::log10(raw);
}

void GDBPrismSplitTetrahedra(const GDBElement& prism, int out[12])
{
    int32_t n[6];
    for (int i = 0; i < 6; ++i)
        n[i] = prism.node(i);
    int m = 0;
    for (int i = 1; i < 6; ++i)
        if (n[i] < n[m])
            m = i;
    const int* r = PrismRotations[m];
    static const int kAlongR1R5[12] = {0, 1, 2, 5, 0, 1, 5, 4, 0, 4, 5, 3};
    static const int kAlongR2R4[12] = {0, 1, 2, 4, 0, 4, 2, 5, 0, 4, 5, 3};
    const int* pattern =
        std::min(n[r[1]], n[r[5]]) < std::min(n[r[2]], n[r[4]]) ? kAlongR1R5 : kAlongR2R4;
    for (int i = 0; i < 12; ++i)
        out[i] = r[pattern[i]];
}

uint32_t CIsosurfaceMesh::AddVertex(double x, double y, double z)
{
    mVertices.push_back(IsoVertex{float(x), float(y), float(z)});
    mBoundary.push_back(0);
    return uint32_t(mVertices.size() - 1);
}

void CIsosurfaceMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const IsoVertex& A = mVertices[a];
    const IsoVertex& B = mVertices[b];
    const IsoVertex& C = mVertices[c];
    const float ux = B.x - A.x, uy = B.y - A.y, uz = B.z - A.z;
    const float vx = C.x - A.x, vy = C.y - A.y, vz = C.z - A.z;
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float h = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (h != 0.0f) {
        nx /= h;
        ny /= h;
        nz /= h;
    }
    mTriangles.push_back(IsosurfaceTriangle{a, b, c, nx, ny, nz});
}

void CIsosurfaceMesh::markBoundary(const GDBStructure& structure, const GDBElement& element, uint32_t faces,
                                   uint32_t vertex, double x, double y, double z)
{
    if (!faces || mBoundary[vertex])
        return; // marking again changes nothing
    if (pointOnFaces(structure, element, faces, Point3d{x, y, z}))
        mBoundary[vertex] = 1;
}

uint32_t CIsosurfaceMesh::nodeVertex(const GDBStructure& structure, const GDBElement& element, uint32_t boundaryFaces,
                                     int32_t node)
{
    const Point3d& x = structure.nodes[size_t(node)]->position;
    int32_t entry = mFirstEdgeVertex[size_t(node)];
    while (entry >= 0 && mEdgeVertices[size_t(entry)].higher != node)
        entry = mEdgeVertices[size_t(entry)].next;
    uint32_t v;
    if (entry >= 0) {
        v = mEdgeVertices[size_t(entry)].vertex;
    } else {
        v = AddVertex(x.x, x.y, x.z);
        mEdgeVertices.push_back(EdgeVertex{node, v, mFirstEdgeVertex[size_t(node)]});
        mFirstEdgeVertex[size_t(node)] = int32_t(mEdgeVertices.size() - 1);
    }
    markBoundary(structure, element, boundaryFaces, v, x.x, x.y, x.z);
    return v;
}

uint32_t CIsosurfaceMesh::crossingVertex(const GDBStructure& structure, const GDBElement& element,
                                         uint32_t boundaryFaces, int32_t nodeP, int slotP, int32_t nodeQ, int slotQ)
{
    // From p to q as the element lists them: the first element to reach the
    // edge places its vertex, and another finds it when it computes the same
    // floats (the same values; the other region's values may differ).
    const Point3d& xp = structure.nodes[size_t(nodeP)]->position;
    const Point3d& xq = structure.nodes[size_t(nodeQ)]->position;
    const double vp = mSlotValue[size_t(slotP)], vq = mSlotValue[size_t(slotQ)];
    const double t = (mIsoValue - vp) / (vq - vp);
    const double x = xp.x + (xq.x - xp.x) * t;
    const double y = xp.y + (xq.y - xp.y) * t;
    const double z = xp.z + (xq.z - xp.z) * t;
    const IsoVertex here{float(x), float(y), float(z)};
    const int32_t lower = std::min(nodeP, nodeQ), higher = std::max(nodeP, nodeQ);
    int32_t entry = mFirstEdgeVertex[size_t(lower)];
    while (entry >= 0) {
        const EdgeVertex& known = mEdgeVertices[size_t(entry)];
        if (known.higher == higher && sameVertex(mVertices[known.vertex], here))
            break;
        entry = known.next;
    }
    uint32_t v;
    if (entry >= 0) {
        v = mEdgeVertices[size_t(entry)].vertex;
    } else {
        v = AddVertex(x, y, z);
        mEdgeVertices.push_back(EdgeVertex{higher, v, mFirstEdgeVertex[size_t(lower)]});
        mFirstEdgeVertex[size_t(lower)] = int32_t(mEdgeVertices.size() - 1);
    }
    markBoundary(structure, element, boundaryFaces, v, x, y, z);
    return v;
}

void CIsosurfaceMesh::addTetrahedron(const GDBStructure& structure, const GDBElement& element,
                                     const int32_t global[4], const int slot[4], uint32_t boundaryFaces)
{
    int crossing[6];
    int crossingCount = 0;
    for (int e = 0; e < 6; ++e) {
        const int p = TetrahedronEdges[e][0], q = TetrahedronEdges[e][1];
        if (slot[p] < 0 || slot[q] < 0)
            continue;
        const IsoSide sp = mSides[size_t(slot[p])], sq = mSides[size_t(slot[q])];
        if ((sp == IsoSide::Below && sq == IsoSide::Above) || (sp == IsoSide::Above && sq == IsoSide::Below))
            crossing[crossingCount++] = e;
    }
    int on[4];
    int onCount = 0;
    for (int i = 0; i < 4; ++i)
        if (slot[i] >= 0 && mSides[size_t(slot[i])] == IsoSide::On)
            on[onCount++] = i;

    const bool triangle = onCount + crossingCount == 3;
    const bool quad = onCount == 0 && crossingCount == 4;
    if (!triangle && !quad)
        return;

    auto vertexOn = [&](int e) {
        const int p = TetrahedronEdges[e][0], q = TetrahedronEdges[e][1];
        return crossingVertex(structure, element, boundaryFaces, global[p], slot[p], global[q], slot[q]);
    };

    if (triangle) {
        uint32_t t[3];
        int k = 0;
        for (int i = 0; i < onCount; ++i)
            t[k++] = nodeVertex(structure, element, boundaryFaces, global[on[i]]);
        for (int i = 0; i < crossingCount; ++i)
            t[k++] = vertexOn(crossing[i]);
        AddTriangle(t[0], t[1], t[2]);
        return;
    }

    // The quad's cycle: from the last crossing edge, each next one is the
    // first untaken crossing edge of the previous edge's neighbour row.
    bool taken[6] = {false, false, false, false, false, false};
    bool isCrossing[6] = {false, false, false, false, false, false};
    for (int i = 0; i < 4; ++i)
        isCrossing[crossing[i]] = true;
    int order[4];
    order[0] = crossing[3];
    taken[order[0]] = true;
    for (int k = 1; k < 3; ++k) {
        order[k] = -1;
        for (int candidate : TetrahedronEdgeNeighbours[order[k - 1]])
            if (isCrossing[candidate] && !taken[candidate]) {
                order[k] = candidate;
                break;
            }
        if (order[k] < 0) // cannot happen for two nodes on each side; keep the edge order
            for (int i = 0; i < 4; ++i)
                if (!taken[crossing[i]]) {
                    order[k] = crossing[i];
                    break;
                }
        taken[order[k]] = true;
    }
    for (int i = 0; i < 4; ++i)
        if (!taken[crossing[i]])
            order[3] = crossing[i];
    uint32_t t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = vertexOn(order[i]);
    AddTriangle(t[0], t[1], t[2]);
    AddTriangle(t[0], t[2], t[3]);
}

void CIsosurfaceMesh::Extract(const GDBStructure& structure, const GDBImpurity& quantity, const GDBMaterial* group,
                              double isoValue)
{
    mQuantityIndex = quantity.index;
    mLogarithmic = quantity.logarithmic;
    mLogZero = mLogarithmic ? preferenceLogZero() : 0.0;
    mIsoValue = isoValue;

    // 1. Every value set of every node, once: its region, compared value and
    // side; and per node its one set's region and side (most nodes have one).
    const size_t nodeCount = structure.nodes.size();
    const unsigned nodeRanges = rangeCount(nodeCount);
    mSlotStart.assign(nodeCount + 1, 0);
    forEachRange(nodeCount, nodeRanges, [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i)
            mSlotStart[i + 1] = uint32_t(structure.nodes[i]->valueSets.size());
    });
    for (size_t i = 0; i < nodeCount; ++i)
        mSlotStart[i + 1] += mSlotStart[i];
    const size_t slotCount = mSlotStart[nodeCount];
    mSides.assign(slotCount, IsoSide::On);
    // A missing set takes no region, so no element finds it.
    mSlotRegion.assign(slotCount, -1);
    mSlotValue.assign(slotCount, 0.0);
    mNodeSides.assign(nodeCount, NodeSide{-1, 0});
    forEachRange(nodeCount, nodeRanges, [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i) {
            const std::vector<GDBValueSet*>& sets = structure.nodes[i]->valueSets;
            for (size_t k = 0; k < sets.size(); ++k)
                if (sets[k]) {
                    const size_t slot = mSlotStart[i] + k;
                    mSlotRegion[slot] = sets[k]->region;
                    mSlotValue[slot] = isoNodeValue(sets[k]->value(mQuantityIndex), mLogarithmic, mLogZero);
                    mSides[slot] = classify(mSlotValue[slot], isoValue);
                }
            if (sets.size() == 1)
                mNodeSides[i] = NodeSide{mSlotRegion[mSlotStart[i]], uint8_t(mSides[mSlotStart[i]])};
            else if (sets.size() > 1)
                mNodeSides[i] = NodeSide{kSeveralSets, 0};
        }
    });

    // Regions of the group as a flag table.
    std::vector<uint8_t> inGroup;
    if (group) {
        inGroup.assign(structure.regions.size(), 0);
        for (int32_t r : group->regionIds)
            if (r >= 0 && size_t(r) < inGroup.size())
                inGroup[size_t(r)] = 1;
    }
    auto slotOf = [&](int32_t node, int32_t region) {
        return node < 0 || size_t(node) >= nodeCount || region < 0 ? -1 : valueSetSlot(node, region);
    };

    // 2. The elements the surface meets: those with a node on it or nodes on
    // both sides (few), found by ranges in parallel and kept in order with
    // their faces on a region boundary.
    const size_t elementCount = structure.elements.size();
    const unsigned ranges = rangeCount(elementCount);
    // Each with its local faces on a region boundary (a bit per face).
    struct Met {
        uint32_t element;
        uint32_t boundaryFaces;
    };
    std::vector<std::vector<Met>> met(ranges);
    forEachRange(elementCount, ranges, [&](size_t begin, size_t end, unsigned range) {
        std::vector<Met>& list = met[range];
        for (size_t e = begin; e < end; ++e) {
            const GDBElement& element = *structure.elements[e];
            const int32_t region = element.region();
            if (region < 0 || (group && (size_t(region) >= inGroup.size() || !inGroup[size_t(region)])))
                continue; // no value set has a negative region
            const int kind = element.kind();
            if (kind != 0 && kind != 1)
                continue;
            const int32_t* nodes = kind == 0 ? static_cast<const GDBTetrahedron&>(element).nodes
                                             : static_cast<const GDBPrism&>(element).nodes;
            unsigned sides = 0; // bit per IsoSide
            for (int i = 0, n = kind == 0 ? 4 : 6; i < n; ++i) {
                const int32_t node = nodes[i];
                if (node < 0 || size_t(node) >= nodeCount)
                    continue;
                const NodeSide one = mNodeSides[size_t(node)];
                if (one.region == region) {
                    sides |= 1u << one.side;
                } else if (one.region == kSeveralSets) {
                    const int s = slotOf(node, region);
                    if (s >= 0)
                        sides |= 1u << unsigned(mSides[size_t(s)]);
                }
            }
            const unsigned below = 1u << unsigned(IsoSide::Below), above = 1u << unsigned(IsoSide::Above);
            if (!(sides & (1u << unsigned(IsoSide::On))) && !((sides & below) && (sides & above)))
                continue;
            uint32_t boundaryFaces = 0;
            for (int f = 0, faces = element.faceCount(); f < faces; ++f) {
                const int32_t n = element.neighbour(f);
                if (n < 0 || size_t(n) >= elementCount || structure.elements[size_t(n)]->region() != region)
                    boundaryFaces |= 1u << f;
            }
            list.push_back(Met{uint32_t(e), boundaryFaces});
        }
    });

    // 3. Those elements in order, on this thread: vertices are numbered as they are found.
    size_t metCount = 0;
    for (const std::vector<Met>& list : met)
        metCount += list.size();
    mFirstEdgeVertex.assign(nodeCount, -1);
    mEdgeVertices.clear();
    mEdgeVertices.reserve(metCount * 2);
    mVertices.reserve(metCount * 2);
    mBoundary.reserve(metCount * 2);
    mTriangles.reserve(metCount * 2);
    for (const std::vector<Met>& list : met)
        for (const Met& found : list) {
            const GDBElement& element = *structure.elements[found.element];
            const int32_t region = element.region();
            const uint32_t boundaryFaces = found.boundaryFaces;
            const int32_t* nodes = elementNodes(element);
            int32_t global[4];
            int slot[4];
            if (element.kind() == 0) {
                for (int i = 0; i < 4; ++i) {
                    global[i] = nodes[i];
                    slot[i] = slotOf(nodes[i], region);
                }
                addTetrahedron(structure, element, global, slot, boundaryFaces);
                continue;
            }
            int split[12];
            GDBPrismSplitTetrahedra(element, split);
            for (int k = 0; k < 3; ++k) {
                for (int i = 0; i < 4; ++i) {
                    global[i] = nodes[split[4 * k + i]];
                    slot[i] = slotOf(global[i], region);
                }
                addTetrahedron(structure, element, global, slot, boundaryFaces);
            }
        }
}

void CIsosurfaceMesh::BuildOutlineEdges(std::vector<IsosurfaceEdge>& edges) const
{
    for (const IsosurfaceTriangle& t : mTriangles) {
        const bool a = isBoundaryVertex(t.a), b = isBoundaryVertex(t.b), c = isBoundaryVertex(t.c);
        if (a && b)
            edges.push_back(IsosurfaceEdge{t.a, t.b});
        if (c && b)
            edges.push_back(IsosurfaceEdge{t.c, t.b});
        if (c && a)
            edges.push_back(IsosurfaceEdge{t.c, t.a});
    }
}

} // namespace Zp3d
