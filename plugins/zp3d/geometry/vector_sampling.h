#pragma once
// Vector glyphs sampled at given positions: in the plane from a planar
// structure's triangles, in the volume from the geometry's elements. Each
// position is sampled by the first cell (in index order) that contains it,
// and the glyphs are scaled so that the longest has a given length. Shared by
// the slice's vector field and the 3D vector set.

#include <zp3d/geometry/gdb_primitives.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace Zp3d {

class GDBPlanarStruct;
class GDBStructure;
struct GDBVectorImpurity;

// One sample of a vector set as its arrows take it: the vector already scaled
// so that the largest of the set is one grid cell long, the magnitude
// normalised to [0, 1], and the region of the element that held the position.
struct VectorSample {
    double position[3];
    double vector[3];
    float magnitude;
    int region;
};

struct PlaneVectorGlyph {
    double u = 0.0;
    double v = 0.0;
    double vector[3] = {0, 0, 0}; // scaled
    float colourParameter = 0.0f; // in [0, 1]
};

struct PlaneVectorSamples {
    std::vector<std::pair<double, double>> positions;
    std::vector<PlaneVectorGlyph> glyphs;
    double minimum = 0.0; // smallest and largest magnitude before scaling
    double maximum = 0.0;
};

struct VolumeVectorGlyph {
    Point3d position{0, 0, 0};
    double vector[3] = {0, 0, 0}; // scaled
    float colourParameter = 0.0f;
    int32_t region = -1; // the region of the element that held the position
};

struct VolumeVectorSamples {
    std::vector<Point3d> positions;
    std::vector<VolumeVectorGlyph> glyphs;
    double minimum = 0.0;
    double maximum = 0.0;
    double length = 0.0; // the glyph length used for scaling
};

// Samples the planar structure's vector quantity at the positions (u, v)
// inside the triangles of regions whose source region is in regionSet, then
// scales the glyphs to the length.
void samplePlaneVectors(PlaneVectorSamples& samples, const GDBPlanarStruct& planar,
                        const GDBVectorImpurity& vectorQuantity, const std::vector<std::pair<double, double>>& positions,
                        double length, const std::set<int32_t>& regionSet);

// Samples the geometry's vector quantity at the positions inside its
// elements, then scales the glyphs to the length. Glyphs that all have zero
// magnitude are reported ("No Vectors Extracted") and dropped.
void sampleVolumeVectors(VolumeVectorSamples& samples, const GDBStructure& geometry,
                         const GDBVectorImpurity& vectorQuantity, const std::vector<Point3d>& positions,
                         double length);

} // namespace Zp3d
