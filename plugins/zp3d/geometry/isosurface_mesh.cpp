#include "isosurface_mesh.h"

#include "gdb_services.h"
#include "gdb_structure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

bool pointOnFaces(const GDBStructure& structure, const GDBElement& element, const std::vector<int>& faces,
                  const Point3d& p)
{
    const int count = element.faceCount();
    for (int f : faces) {
        if (f < 0 || f >= count)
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

IsoSide classify(double value, double isoValue)
{
    const double d = value - isoValue;
    if (d < -kIsoOnTolerance)
        return IsoSide::Below;
    if (d > kIsoOnTolerance)
        return IsoSide::Above;
    return IsoSide::On;
}

// Float bits with -0 taken as +0, so that the two zeros are one vertex as
// they are one value.
uint32_t keyBits(float f)
{
    if (f == 0.0f)
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

bool GDBStructure::isPointOnTetrahedronFaces(const GDBElement& element, const std::vector<int>& faces,
                                             const Point3d& point) const
{
    return pointOnFaces(*this, element, faces, point);
}

bool GDBStructure::isPointOnPrismFaces(const GDBElement& element, const std::vector<int>& faces,
                                       const Point3d& point) const
{
    return pointOnFaces(*this, element, faces, point);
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

size_t CIsosurfaceMesh::KeyHash::operator()(const Key& k) const
{
    uint64_t h = k.x;
    h = h * 0x9E3779B97F4A7C15ull ^ k.y;
    h = h * 0x9E3779B97F4A7C15ull ^ k.z;
    return size_t(h ^ (h >> 29));
}

int CIsosurfaceMesh::FindOrAddVertex(double x, double y, double z)
{
    const IsoVertex v{float(x), float(y), float(z)};
    const Key key{keyBits(v.x), keyBits(v.y), keyBits(v.z)};
    const auto inserted = mVertexIndex.emplace(key, int(mVertices.size()));
    if (inserted.second)
        mVertices.push_back(v);
    return inserted.first->second;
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

int CIsosurfaceMesh::valueSetSlot(const GDBStructure& structure, int32_t node, int32_t region) const
{
    if (node < 0 || size_t(node) >= structure.nodes.size() || region < 0)
        return -1;
    // The flat copy of the sets' regions spares a pointer chase per node.
    for (uint32_t k = mSlotStart[size_t(node)], end = mSlotStart[size_t(node) + 1]; k < end; ++k)
        if (mSlotRegion[k] == region)
            return int(k);
    return -1;
}

void CIsosurfaceMesh::markBoundary(const GDBStructure& structure, const GDBElement& element,
                                   const std::vector<int>& faces, int vertex, double x, double y, double z)
{
    if (mBoundary.size() < mVertices.size())
        mBoundary.resize(mVertices.size(), 0);
    if (mBoundary[size_t(vertex)])
        return; // inserting again changes nothing
    const Point3d p{x, y, z};
    const bool on = element.kind() == 0 ? structure.isPointOnTetrahedronFaces(element, faces, p)
                                        : structure.isPointOnPrismFaces(element, faces, p);
    if (on)
        mBoundary[size_t(vertex)] = 1;
}

void CIsosurfaceMesh::AddTetrahedron(const GDBStructure& structure, const GDBElement& element, const int nodes[4],
                                     const std::vector<int>& boundaryFaces)
{
    const int32_t region = element.region();
    int slot[4];
    int32_t global[4];
    const GDBNode* node[4];
    for (int i = 0; i < 4; ++i) {
        global[i] = element.node(nodes[i]);
        slot[i] = valueSetSlot(structure, global[i], region);
        node[i] = slot[i] >= 0 ? structure.nodes[size_t(global[i])] : nullptr;
    }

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

    auto valueOf = [&](int i) {
        const GDBValueSet* set = node[i]->valueSets[size_t(slot[i]) - mSlotStart[size_t(global[i])]];
        return isoNodeValue(set->value(mQuantityIndex), mLogarithmic, mLogZero);
    };
    auto crossingVertex = [&](int e) {
        const int p = TetrahedronEdges[e][0], q = TetrahedronEdges[e][1];
        const Point3d& xp = node[p]->position;
        const Point3d& xq = node[q]->position;
        const double vp = valueOf(p), vq = valueOf(q);
        const double t = (mIsoValue - vp) / (vq - vp);
        const double x = xp.x + (xq.x - xp.x) * t;
        const double y = xp.y + (xq.y - xp.y) * t;
        const double z = xp.z + (xq.z - xp.z) * t;
        const int v = FindOrAddVertex(x, y, z);
        markBoundary(structure, element, boundaryFaces, v, x, y, z);
        return uint32_t(v);
    };

    if (triangle) {
        uint32_t t[3];
        int k = 0;
        for (int i = 0; i < onCount; ++i) {
            const Point3d& x = node[on[i]]->position;
            const int v = FindOrAddVertex(x.x, x.y, x.z);
            markBoundary(structure, element, boundaryFaces, v, x.x, x.y, x.z);
            t[k++] = uint32_t(v);
        }
        for (int i = 0; i < crossingCount; ++i)
            t[k++] = crossingVertex(crossing[i]);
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
        t[i] = crossingVertex(order[i]);
    AddTriangle(t[0], t[1], t[2]);
    AddTriangle(t[0], t[2], t[3]);
}

void CIsosurfaceMesh::AddPrism(const GDBStructure& structure, const GDBElement& element,
                               const std::vector<int>& boundaryFaces)
{
    int split[12];
    GDBPrismSplitTetrahedra(element, split);
    for (int k = 0; k < 3; ++k)
        AddTetrahedron(structure, element, split + 4 * k, boundaryFaces);
}

void CIsosurfaceMesh::Extract(const GDBStructure& structure, const GDBImpurity& quantity, const GDBMaterial* group,
                              double isoValue)
{
    mQuantityIndex = quantity.index;
    mLogarithmic = quantity.logarithmic;
    mLogZero = mLogarithmic ? preferenceLogZero() : 0.0;
    mIsoValue = isoValue;

    // 1. Every value set of every node, once.
    const size_t nodeCount = structure.nodes.size();
    mSlotStart.assign(nodeCount + 1, 0);
    for (size_t i = 0; i < nodeCount; ++i)
        mSlotStart[i + 1] = mSlotStart[i] + uint32_t(structure.nodes[i]->valueSets.size());
    mSides.assign(mSlotStart[nodeCount], IsoSide::On);
    // A missing set takes no region, so no element finds it.
    mSlotRegion.assign(mSlotStart[nodeCount], -1);
    for (size_t i = 0; i < nodeCount; ++i) {
        const std::vector<GDBValueSet*>& sets = structure.nodes[i]->valueSets;
        for (size_t k = 0; k < sets.size(); ++k)
            if (sets[k]) {
                mSlotRegion[mSlotStart[i] + k] = sets[k]->region;
                mSides[mSlotStart[i] + k] =
                    classify(isoNodeValue(sets[k]->value(mQuantityIndex), mLogarithmic, mLogZero), isoValue);
            }
    }

    // Regions of the group as a flag table.
    std::vector<uint8_t> inGroup;
    if (group) {
        inGroup.assign(structure.regions.size(), 0);
        for (int32_t r : group->regionIds)
            if (r >= 0 && size_t(r) < inGroup.size())
                inGroup[size_t(r)] = 1;
    }

    // 2. The elements in order.
    std::vector<int> boundaryFaces;
    const size_t elementCount = structure.elements.size();
    for (size_t e = 0; e < elementCount; ++e) {
        const GDBElement& element = *structure.elements[e];
        const int32_t region = element.region();
        if (group && (region < 0 || size_t(region) >= inGroup.size() || !inGroup[size_t(region)]))
            continue;
        const int kind = element.kind();
        if (kind != 0 && kind != 1)
            continue;
        // An element whose nodes all lie strictly on one side makes nothing;
        // most elements are such, so look at their sides before anything else.
        const int nodeTotal = kind == 0 ? 4 : 6;
        bool below = false, above = false, onSurface = false;
        for (int i = 0; i < nodeTotal; ++i) {
            const int s = valueSetSlot(structure, element.node(i), region);
            if (s < 0)
                continue;
            const IsoSide side = mSides[size_t(s)];
            below = below || side == IsoSide::Below;
            above = above || side == IsoSide::Above;
            onSurface = onSurface || side == IsoSide::On;
        }
        if (!onSurface && !(below && above))
            continue;

        boundaryFaces.clear();
        const int faces = element.faceCount();
        for (int f = 0; f < faces; ++f) {
            const int32_t n = element.neighbour(f);
            if (n < 0 || size_t(n) >= elementCount || structure.elements[size_t(n)]->region() != region)
                boundaryFaces.push_back(f);
        }
        if (kind == 0) {
            static const int kIdentity[4] = {0, 1, 2, 3};
            AddTetrahedron(structure, element, kIdentity, boundaryFaces);
        } else {
            AddPrism(structure, element, boundaryFaces);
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
