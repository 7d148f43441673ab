#pragma once
// KDBSimulationArea: the axis-aligned box around a structure's points, the
// tolerance of its face tests and the surface and back faces.

#include <structuredb/kdb_junk.h>

#include <cstdint>

class KDBCoordinate;

class KDBSimulationArea : public virtual KDBJunk {
public:
    // Face mask bits.
    enum : uint32_t { MinX = 1, MinY = 2, MinZ = 4, MaxX = 8, MaxY = 16, MaxZ = 32, AllFaces = 63 };

    KDBSimulationArea();

    double tolerance() const { return toleranceNumerator / toleranceDenominator; }
    uint32_t faces(double x, double y, double z) const;
    uint32_t pointFaces(const KDBCoordinate* point) const;
    uint32_t segmentFaces(double x1, double y1, double x2, double y2) const;
    void updateRealFaces();
    void extendArea(const KDBCoordinate* point);
    void extendArea(double x, double y, double z);
    void extendZRange(double z);
    // Parameter ids 703-706 and 711-712: one bound, then the area is fixed.
    void setBound(int32_t parameterId, double value);
    static bool isBoundParameter(int32_t id) { return (id >= 703 && id <= 706) || id == 711 || id == 712; }
    // Empty box (minimum +largest, maximum -largest).
    void resetBox();
    void swapSurfaceAndBackFaces();

    double min[3];
    double max[3];
    uint32_t surfaceFace = MinY;
    uint32_t backFace = MaxY;
    uint32_t realFaces = 0;
    uint8_t fixed = 0;
    double toleranceNumerator = 1.0;
    double toleranceDenominator = 1e7;
};
