#pragma once
// The parts a slice shows its planar structure in: one material part per
// material group and one region part per region, each with its own hidden
// flag, the region parts with a display name and colour. Parts point into
// the planar structure and never own its records.

#include <zp3d/geometry/gdb_planar.h>

#include <QColor>
#include <QString>

#include <utility>
#include <vector>

namespace Zp3d {

class SliceRegionPart {
public:
    SliceRegionPart(GDBPlanarRegion* planarRegion, const QString& displayName, const QColor& displayColour)
        : region(planarRegion), name(displayName), colour(displayColour)
    {
    }

    // Empty when hidden or left out by the gas and air preferences.
    BoundingBox2D bounds2D() const;
    // (min, max) of quantity q over the points of the region's triangles that
    // carry values for the triangle's region; the largest double and its
    // negative when there are none.
    std::pair<double, double> valueRange(const GDBPlanarStruct& planar, int q) const;

    GDBPlanarRegion* region;
    QString name;
    QColor colour;
    bool hidden = false;
};

class SliceMaterialPart {
public:
    explicit SliceMaterialPart(GDBPlanarMaterial* materialGroup) : group(materialGroup) {}
    SliceMaterialPart(const SliceMaterialPart&) = delete;
    SliceMaterialPart& operator=(const SliceMaterialPart&) = delete;
    ~SliceMaterialPart() { release(); }

    // Deletes the region parts; the group is not touched.
    void release();
    // Empty when hidden or left out; else the union of the region parts' boxes.
    BoundingBox2D bounds2D() const;
    // Clears the part's and its region parts' hidden flags unless the
    // preferences leave the group out; true when any flag was set.
    bool clearHidden();

    GDBPlanarMaterial* group;
    std::vector<SliceRegionPart*> regionParts;
    bool contoured = true;
    bool hidden = false;
};

} // namespace Zp3d
