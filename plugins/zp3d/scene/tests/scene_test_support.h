#pragma once
// Geometries for the scene's tests: the fixtures built through the real
// geometry build, and small hand-made databases where one record must be
// exactly so.

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <zp3d/scene/object_material.h>

#include <memory>

namespace Zp3d {
namespace Testing {

inline std::unique_ptr<GDBStructure> buildGeometry(std::unique_ptr<KDBStructure> s,
                                                   const QString& fileName = "/tmp/cube2.str")
{
    GDBStructure* g = nullptr;
    GDBStructure::createFromStructure(fileName, *s, nullptr, &g);
    return std::unique_ptr<GDBStructure>(g);
}

inline std::unique_ptr<GDBStructure> cube2Geometry(bool gas = false)
{
    Fixtures::Cube2Options options;
    options.gas = gas;
    return buildGeometry(Fixtures::cube2(options));
}

// Adds a region with a given box (already computed) and, when new, its material group.
inline GDBRegion* addBoxRegion(GDBStructure& g, const QString& name, int32_t code, const BoundingBox& box,
                               bool electrode = false)
{
    auto* region = new GDBRegion(&g, name, int32_t(g.regions.size()), code, electrode, electrode ? 1 : 0);
    region->bounds = box;
    region->boundsValid = true;
    GDBMaterial* group = g.materialByCode(code);
    if (!group) {
        group = new GDBMaterial;
        group->name = QString("Material %1").arg(code);
        group->materialCode = code;
        group->colour = QColor(10, 20, code);
        g.materials.push_back(group);
    }
    group->regionIds.push_back(region->id);
    return region;
}

inline BoundingBox unitBox(double offset = 0.0)
{
    return BoundingBox::fromCorners({offset, offset, offset}, {offset + 1, offset + 1, offset + 1});
}

// Counts the requests to rebuild the region geometry.
struct CountingOwner : MaterialOwner {
    int marks = 0;
    void markRegionsChanged() override { ++marks; }
};

} // namespace Testing
} // namespace Zp3d
