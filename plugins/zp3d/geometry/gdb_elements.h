#pragma once
// The volume elements (tetrahedra, prisms) and boundary faces (triangles,
// quads) of the geometry database, with their fixed local numbering. Ids are
// positions in the owning vectors of GDBStructure; -1 means none.

#include <zp3d/geometry/gdb_primitives.h>

#include <cassert>
#include <cstdint>
#include <vector>

namespace Zp3d {

// Nodes of each local face: face i of a tetrahedron is opposite node i.
extern const int kTetrahedronFaceNodes[4][3];
// Prism faces 0-2 are the quads over the base edges opposite corners 0-2,
// face 3 the lower triangle and face 4 the upper one.
extern const int kPrismFaceNodes[5][4];
extern const int kPrismFaceNodeCount[5];
extern const int kTetrahedronEdges[6][2];
extern const int kPrismEdges[9][2];

class GDBElement {
public:
    GDBElement() = default;
    GDBElement(const GDBElement&) = default;
    GDBElement& operator=(const GDBElement&) = default;
    virtual ~GDBElement();

    virtual int kind() const = 0; // 0 tetrahedron, 1 prism
    virtual int32_t id() const = 0;
    virtual int faceCount() const = 0;
    virtual int nodeCount() const = 0;
    virtual int32_t region() const = 0;
    virtual int32_t node(int i) const = 0;
    virtual int32_t neighbour(int i) const = 0;
};

class GDBTetrahedron : public GDBElement {
public:
    // Without id and region: for a block that is filled afterwards.
    GDBTetrahedron() : GDBTetrahedron(-1, -1) {}
    GDBTetrahedron(int32_t elementId, int32_t elementRegion) : elementIdField(elementId), regionField(elementRegion) {}

    int kind() const override { return 0; }
    int32_t id() const override { return elementIdField; }
    int faceCount() const override { return 4; }
    int nodeCount() const override { return 4; }
    int32_t region() const override { return regionField; }
    // Callers pass only local indices from the fixed tables.
    int32_t node(int i) const override
    {
        assert(i >= 0 && i < 4);
        return nodes[i];
    }
    int32_t neighbour(int i) const override
    {
        assert(i >= 0 && i < 4);
        return neighbours[i];
    }

    int32_t elementIdField;
    int32_t nodes[4] = {-1, -1, -1, -1};
    int32_t neighbours[4] = {-1, -1, -1, -1};
    int32_t regionField;
};

class GDBPrism : public GDBElement {
public:
    GDBPrism(int32_t elementId, int32_t elementRegion) : elementIdField(elementId), regionField(elementRegion) {}

    int kind() const override { return 1; }
    int32_t id() const override { return elementIdField; }
    int faceCount() const override { return 5; }
    int nodeCount() const override { return 6; }
    int32_t region() const override { return regionField; }
    int32_t node(int i) const override
    {
        assert(i >= 0 && i < 6);
        return nodes[i];
    }
    int32_t neighbour(int i) const override
    {
        assert(i >= 0 && i < 5);
        return neighbours[i];
    }

    int32_t elementIdField;
    int32_t regionField;
    int32_t nodes[6] = {-1, -1, -1, -1, -1, -1};
    int32_t neighbours[5] = {-1, -1, -1, -1, -1};
};

class GDBFace {
public:
    GDBFace() = default;
    GDBFace(const GDBFace&) = default;
    GDBFace& operator=(const GDBFace&) = default;
    virtual ~GDBFace();

    virtual int kind() const = 0; // 0 triangle, 1 quad
    virtual int32_t id() const = 0;
    // The element the face bounds; -1 for faces of element-less regions.
    virtual int32_t element() const = 0;
    virtual int32_t region() const = 0;
    virtual void setRegion(int32_t region) = 0;
    virtual int nodeCount() const = 0;
    virtual int32_t node(int i) const = 0;
    virtual Point3d& normal() = 0;
    virtual const Point3d& normal() const = 0;
    virtual std::vector<int32_t>& edges() = 0;
    virtual const std::vector<int32_t>& edges() const = 0;
};

// The common body of the two face kinds: edges, normal, element, region, id
// and N node ids, in that order.
template <int N, int Kind>
class GDBPolygonFace : public GDBFace {
public:
    GDBPolygonFace(int32_t faceId, const int32_t (&corners)[N], const Point3d& faceNormal, int32_t faceRegion,
                   int32_t faceElement)
        : normalField(faceNormal), elementField(faceElement), regionField(faceRegion), idField(faceId)
    {
        for (int i = 0; i < N; ++i)
            nodes[i] = corners[i];
    }

    int kind() const override { return Kind; }
    int32_t id() const override { return idField; }
    int32_t element() const override { return elementField; }
    int32_t region() const override { return regionField; }
    void setRegion(int32_t r) override { regionField = r; }
    int nodeCount() const override { return N; }
    int32_t node(int i) const override
    {
        assert(i >= 0 && i < N);
        return nodes[i];
    }
    Point3d& normal() override { return normalField; }
    const Point3d& normal() const override { return normalField; }
    std::vector<int32_t>& edges() override { return edgeIds; }
    const std::vector<int32_t>& edges() const override { return edgeIds; }

    std::vector<int32_t> edgeIds;
    Point3d normalField;
    int32_t elementField;
    int32_t regionField;
    int32_t idField;
    int32_t nodes[N];
};

class GDBTriangle : public GDBPolygonFace<3, 0> {
public:
    using GDBPolygonFace<3, 0>::GDBPolygonFace;
};

class GDBQuad : public GDBPolygonFace<4, 1> {
public:
    using GDBPolygonFace<4, 1>::GDBPolygonFace;
};

} // namespace Zp3d
