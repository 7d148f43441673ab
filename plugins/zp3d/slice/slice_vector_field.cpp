/*
 * Samples one vector quantity on a regular grid over a slice, then samples the 3D elements at the
 * places where the plane gave glyphs. The constructor stores the settings and runs the sampling
 * once; nothing here repeats it when the structures change. The quantity is looked up by name
 * first in the planar structure and then in the 3D geometry, and a failed step ends the work,
 * keeping what was made before it. Both structures are borrowed and must outlive their use through
 * the field.
 */
#include <zp3d/slice/slice_vector_field.h>

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/geometry/plane_helpers.h>
#include <zp3d/scene/scene_neighbours.h>

#include <QMatrix4x4>
#include <QVector3D>

#include <cmath>

namespace Zp3d {

SliceVectorField::SliceVectorField(CObjectStruct* structureObject, GDBPlanarStruct* planarStructure, int first,
                                   int second, int firstSamples, int secondSamples, const QString& quantityName,
                                   int palette, const QColor& fixedColour, int width, double radius, double length,
                                   int mode, const std::set<int32_t>& regions)
    : name(quantityName), colour(fixedColour), paletteType(palette), drawMode(mode), lineWidth(width),
      glyphRadius(radius), glyphLength(length), firstComponent(first), secondComponent(second),
      firstCount(firstSamples), secondCount(secondSamples), structure(structureObject), planar(planarStructure),
      regionSet(regions)
{
    sample();
}

void SliceVectorField::sample()
{
    if (!planar)
        return;
    for (const GDBVectorImpurity* q : planar->vectorQuantities)
        if (q->name == name) {
            vectorQuantity = q;
            break;
        }
    // A grid needs samples along both axes.
    if (!vectorQuantity || firstCount < 1 || secondCount < 1)
        return;

    // Only regions whose material counts under the preferences stretch the grid, so hidden gas
    // does not spread the samples over a larger area.
    BoundingBox2D box;
    for (GDBPlanarRegion* region : planar->regions)
        if (materialCounts(region->materialCode))
            box.unite(region->bounds());
    if (box.empty)
        return;
    // Samples sit at cell centres. A box of 4 by 6 with 2 and 3 samples has cells of 2 by 2,
    // giving u = 1, 3 and v = 1, 3, 5.
    const double du = (box.maxU - box.minU) / firstCount, dv = (box.maxV - box.minV) / secondCount;
    std::vector<std::pair<double, double>> positions;
    positions.reserve(size_t(firstCount) * size_t(secondCount));
    for (int i = 0; i < firstCount; ++i)
        for (int j = 0; j < secondCount; ++j)
            positions.push_back({box.minU + du / 2 + i * du, box.minV + dv / 2 + j * dv});
    const double spanU = box.maxU - box.minU, spanV = box.maxV - box.minV;
    // The box diagonal over the mean of the two counts: spans 4 and 6 with counts 2 and 3 give 2 *
    // sqrt(52) / 5, about 2.88.
    const double length = 2 * std::sqrt(spanU * spanU + spanV * spanV) / (firstCount + secondCount);
    samplePlaneVectors(planeSamples, *planar, *vectorQuantity, positions, length, regionSet);
    // With only zero vectors the glyphs go but the positions stay, and the volume step below is
    // then skipped.
    if (planeSamples.maximum == 0.0)
        planeSamples.glyphs.clear();
    if (planeSamples.glyphs.empty() || !structure || !structure->geometry())
        return;

    const GDBStructure& geometry = *structure->geometry();
    const GDBVectorImpurity* volumeQuantity = nullptr;
    for (const GDBVectorImpurity* q : geometry.vectorImpurities)
        if (q->name == name) {
            volumeQuantity = q;
            break;
        }
    if (!volumeQuantity)
        return;
    // Plane coordinates (u, v, w) to o + u axisU + v axisV + w normal, in single precision.
    const Point3d o = PlaneProjectPoint(planar->plane, {0, 0, 0});
    const Point3d& a = planar->axisU;
    const Point3d& b = planar->axisV;
    const Point3d& n = planar->normal;
    // These rows turn space directions into plane coordinates, hence the inverse below. The
    // translation is set first so that it applies last, after the rotation.
    const QMatrix4x4 rows(float(a.x), float(a.y), float(a.z), 0, float(b.x), float(b.y), float(b.z), 0, float(n.x),
                          float(n.y), float(n.z), 0, 0, 0, 0, 1);
    QMatrix4x4 toSpace;
    toSpace.translate(float(o.x), float(o.y), float(o.z));
    toSpace *= rows.inverted();
    std::vector<Point3d> spacePositions;
    spacePositions.reserve(planeSamples.glyphs.size());
    for (const PlaneVectorGlyph& glyph : planeSamples.glyphs) {
        const QVector3D p = toSpace.map(QVector3D(float(glyph.u), float(glyph.v), 0.0f));
        spacePositions.push_back({double(p.x()), double(p.y()), double(p.z())});
    }
    // Without a vector set the volume glyphs take the length of the plane glyphs.
    const double volumeLength = structure->vectorSet() ? structure->vectorSet()->volumeSampleLength() : length;
    sampleVolumeVectors(volumeSamples, geometry, *volumeQuantity, spacePositions, volumeLength);
    if (volumeSamples.maximum == 0.0)
        volumeSamples.glyphs.clear();
}

} // namespace Zp3d
