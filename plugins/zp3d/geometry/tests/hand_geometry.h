#pragma once
// Geometry databases made by hand for the cut and slice tests: a few nodes,
// regions with their material groups, faces, elements and node values, put
// straight into the records (the build from a structure file has its own tests).

#include <zp3d/geometry/gdb_structure.h>

#include <memory>
#include <vector>

namespace Zp3d {
namespace Testing {

struct HandGeometry {
    std::unique_ptr<GDBStructure> g{new GDBStructure};

    int32_t node(double x, double y, double z)
    {
        g->addNode({x, y, z});
        g->nodeCount = int32_t(g->nodes.size());
        return int32_t(g->nodes.size()) - 1;
    }

    // A region and, for a new code, its material group named after the region.
    GDBRegion* region(const QString& name, int32_t code, bool electrode = false, int32_t number = 0,
                      const QString& materialName = QString())
    {
        auto* r = new GDBRegion(g.get(), name, int32_t(g->regions.size()), code, electrode, number);
        GDBMaterial* m = g->materialByCode(code);
        if (!m) {
            m = new GDBMaterial;
            m->name = materialName.isEmpty() ? name : materialName;
            m->materialCode = code;
            m->colour = QColor(Qt::gray);
            g->materials.push_back(m);
        }
        m->regionIds.push_back(r->id);
        return r;
    }

    void triangle(int32_t a, int32_t b, int32_t c, int32_t region)
    {
        if (GDBFace* f = g->addTriangleFace(a, b, c, region, -1))
            g->regions[size_t(region)]->faceIds.push_back(f->id());
    }
    void quad(int32_t a, int32_t b, int32_t c, int32_t d, int32_t region)
    {
        g->regions[size_t(region)]->faceIds.push_back(g->addQuadFace(a, b, c, d, region, -1)->id());
    }

    GDBTetrahedron* tetrahedron(std::initializer_list<int32_t> corners, int32_t region)
    {
        auto* t = new GDBTetrahedron(int32_t(g->elements.size()), region);
        std::copy(corners.begin(), corners.end(), t->nodes);
        g->elements.push_back(t);
        g->regions[size_t(region)]->elementIds.push_back(t->id());
        return t;
    }
    GDBPrism* prism(std::initializer_list<int32_t> corners, int32_t region)
    {
        auto* p = new GDBPrism(int32_t(g->elements.size()), region);
        std::copy(corners.begin(), corners.end(), p->nodes);
        g->elements.push_back(p);
        g->regions[size_t(region)]->elementIds.push_back(p->id());
        return p;
    }

    GDBImpurity* quantity(int32_t id, const QString& name, bool logarithmic = false, int32_t partner = -1)
    {
        auto* q = new GDBImpurity(int32_t(g->impurities.size()), id, name, QString(), logarithmic, partner);
        g->impurities.push_back(q);
        return q;
    }
    void values(int32_t node, int32_t region, std::vector<double> v)
    {
        auto* set = new GDBValueSet;
        set->region = region;
        set->values = std::move(v);
        g->nodes[size_t(node)]->valueSets.push_back(set);
    }
    // The sorted and grouped lists, as the build leaves them.
    void finish()
    {
        g->groupVectorImpurities();
        g->sortImpurityLists();
    }
};

} // namespace Testing
} // namespace Zp3d
