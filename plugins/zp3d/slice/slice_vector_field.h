#pragma once
// The glyphs of the structure's vector set in a slice: sampled on a regular
// grid of the plane from the planar structure's triangles, and at the same
// places from the 3D elements, with the display settings the slice renderers
// draw them with.

#include <zp3d/geometry/vector_sampling.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <set>

namespace Zp3d {

class CObjectStruct;
class GDBPlanarStruct;
struct GDBVectorImpurity;

class SliceVectorField {
public:
    // Stores the settings and computes both sample lists.
    SliceVectorField(CObjectStruct* structureObject, GDBPlanarStruct* planarStructure, int first, int second,
                     int firstSamples, int secondSamples, const QString& quantityName, int palette,
                     const QColor& fixedColour, int width, double radius, double length, int mode,
                     const std::set<int32_t>& regions);
    SliceVectorField(const SliceVectorField&) = delete;
    SliceVectorField& operator=(const SliceVectorField&) = delete;

    QString name;
    QColor colour;
    int32_t paletteType;
    int32_t drawMode;
    int32_t lineWidth;
    // The vector set's own values: a radius or length below one must survive.
    double glyphRadius;
    double glyphLength;
    int32_t firstComponent;
    int32_t secondComponent;
    int32_t firstCount;
    int32_t secondCount;
    CObjectStruct* structure;
    GDBPlanarStruct* planar;
    const GDBVectorImpurity* vectorQuantity = nullptr;
    PlaneVectorSamples planeSamples;
    VolumeVectorSamples volumeSamples;
    std::set<int32_t> regionSet;

private:
    void sample();
};

} // namespace Zp3d
