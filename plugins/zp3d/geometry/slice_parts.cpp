/*
 * Decides what of a slice is visible, measures it and gives its region parts back. A region part
 * adds its box when it is not hidden and materialCounts accepts its material code; the material
 * part above it unites those boxes after the same two checks on itself, so a box needs both levels
 * visible. clearHidden resets the flags of both levels, whereas valueRange ignores them and
 * follows indices from the region to triangles, points and value sets.
 */
#include <zp3d/geometry/slice_parts.h>

#include <zp3d/geometry/gdb_services.h>

#include <cfloat>

namespace Zp3d {

BoundingBox2D SliceRegionPart::bounds2D() const
{
    if (hidden || !region || !materialCounts(region->materialCode))
        return BoundingBox2D();
    return region->bounds();
}

std::pair<double, double> SliceRegionPart::valueRange(const GDBPlanarStruct& planar, int q) const
{
    // The start is an inverted range, so the first value replaces both ends: 3.0 is below DBL_MAX
    // and above -DBL_MAX.
    double low = DBL_MAX, high = -DBL_MAX;
    if (!region)
        return {low, high};
    for (int32_t index : region->triangleIndices) {
        if (index < 0 || size_t(index) >= planar.triangles.size())
            continue;
        const GDBPlanarTriangle* t = planar.triangles[size_t(index)];
        for (int32_t p : {t->p0, t->p1, t->p2}) {
            if (p < 0 || size_t(p) >= planar.points.size())
                continue;
            const GDBValueSet* set = planar.points[size_t(p)]->valueSet(t->region);
            if (!set)
                continue;
            const double value = set->value(q);
            if (value < low)
                low = value;
            if (value > high)
                high = value;
        }
    }
    return {low, high};
}

void SliceMaterialPart::release()
{
    for (SliceRegionPart* part : regionParts)
        delete part;
    regionParts.clear();
    regionParts.shrink_to_fit();
}

BoundingBox2D SliceMaterialPart::bounds2D() const
{
    BoundingBox2D box;
    if (hidden || !group || !materialCounts(group->materialCode))
        return box;
    for (const SliceRegionPart* part : regionParts)
        box.unite(part->bounds2D());
    return box;
}

bool SliceMaterialPart::clearHidden()
{
    if (!group || !materialCounts(group->materialCode))
        return false;
    bool changed = hidden;
    hidden = false;
    for (SliceRegionPart* part : regionParts) {
        changed = changed || part->hidden;
        part->hidden = false;
    }
    return changed;
}

} // namespace Zp3d
