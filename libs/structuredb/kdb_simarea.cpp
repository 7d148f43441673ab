/*
 * Keeps an axis-aligned box and tells, as a bit mask, which of its faces a position touches within
 * the tolerance. Points widen the box until a bound is set explicitly; from then on extension is
 * ignored, while later bounds still apply. Widening through extendArea also refreshes realFaces,
 * which leaves out both faces of an axis without thickness.
 */
#include <structuredb/kdb_simarea.h>

#include <structuredb/kdb_coordinates.h>

#include <cfloat>

KDBSimulationArea::KDBSimulationArea() { resetBox(); }

void KDBSimulationArea::resetBox()
{
    for (int a = 0; a < 3; ++a) {
        // Inverted limits make the first point set both minimum and maximum.
        min[a] = DBL_MAX;
        max[a] = -DBL_MAX;
    }
}

uint32_t KDBSimulationArea::faces(double x, double y, double z) const
{
    const double t = tolerance();
    uint32_t m = 0;
    if (x < min[0] + t)
        m |= MinX;
    if (y < min[1] + t)
        m |= MinY;
    if (z < min[2] + t)
        m |= MinZ;
    if (x > max[0] - t)
        m |= MaxX;
    if (y > max[1] - t)
        m |= MaxY;
    if (z > max[2] - t)
        m |= MaxZ;
    return m;
}

uint32_t KDBSimulationArea::pointFaces(const KDBCoordinate* p) const { return faces(p->x, p->y, p->z); }

uint32_t KDBSimulationArea::segmentFaces(double x1, double y1, double x2, double y2) const
{
    const uint32_t both = faces(x1, y1, 0.0) & faces(x2, y2, 0.0);
    // Both ends were tested with z = 0, so the z bits mean nothing here.
    return both & (MinX | MinY | MaxX | MaxY);
}

void KDBSimulationArea::updateRealFaces()
{
    // On a flat axis both corners touch both faces, so the AND keeps those bits: a box of 0..1,
    // 0..1, 0..0 gives 36, leaving 27.
    realFaces = ~(faces(min[0], min[1], min[2]) & faces(max[0], max[1], max[2])) & AllFaces;
}

void KDBSimulationArea::extendArea(double x, double y, double z)
{
    if (fixed)
        return;
    const double v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        if (v[a] < min[a])
            min[a] = v[a];
        if (v[a] > max[a])
            max[a] = v[a];
    }
    updateRealFaces();
}

void KDBSimulationArea::extendArea(const KDBCoordinate* p) { extendArea(p->x, p->y, p->z); }

void KDBSimulationArea::extendZRange(double z)
{
    if (fixed)
        return;
    if (z < min[2])
        min[2] = z;
    if (z > max[2])
        max[2] = z;
    if (min[2] != max[2])
        realFaces |= MinZ | MaxZ;
}

void KDBSimulationArea::setBound(int32_t id, double value)
{
    switch (id) {
    case 703: min[0] = value; break;
    case 704: max[0] = value; break;
    case 705: min[1] = value; break;
    case 706: max[1] = value; break;
    case 711: min[2] = value; break;
    case 712: max[2] = value; break;
    default: return;
    }
    updateRealFaces();
    fixed = 1;
}

void KDBSimulationArea::swapSurfaceAndBackFaces()
{
    const uint32_t f = surfaceFace;
    surfaceFace = backFace;
    backFace = f;
}
