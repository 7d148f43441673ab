/*
 * Carries out the longer point and box arithmetic. The empty flag, not the coordinates, tells
 * whether a box encloses anything, so uniting and extending test it before comparing limits.
 * Otherwise the zeros of an empty box would count as a point at the origin.
 */
#include <zp3d/geometry/gdb_primitives.h>

#include <QMatrix4x4>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace Zp3d {

bool Point3d::normalize(Point3d& p)
{
    const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Guards the divisions below. Components so small that their squares underflow, such as
    // 1e-200, also give length 0.
    if (length == 0.0)
        return false;
    p.x /= length;
    p.y /= length;
    p.z /= length;
    return true;
}

BoundingBox BoundingBox::fromCorners(const Point3d& a, const Point3d& b)
{
    BoundingBox box;
    box.minX = std::min(a.x, b.x);
    box.minY = std::min(a.y, b.y);
    box.minZ = std::min(a.z, b.z);
    box.maxX = std::max(a.x, b.x);
    box.maxY = std::max(a.y, b.y);
    box.maxZ = std::max(a.z, b.z);
    box.empty = false;
    return box;
}

double BoundingBox::radius() const
{
    const Point3d half = Point3d::scale(Point3d::subtract(maximum(), minimum()), 0.5);
    return std::sqrt(Point3d::dot(half, half));
}

void BoundingBox::unite(const BoundingBox& other)
{
    if (other.empty)
        return;
    if (empty) {
        *this = other;
        return;
    }
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    minZ = std::min(minZ, other.minZ);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
    maxZ = std::max(maxZ, other.maxZ);
}

void BoundingBox::transform(const QMatrix4x4& m)
{
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner choose the maximum of x, y and z: corner 5 (binary 101) is
        // (maxX, minY, maxZ).
        const QVector3D p(float(corner & 1 ? maxX : minX), float(corner & 2 ? maxY : minY),
                          float(corner & 4 ? maxZ : minZ));
        const QVector3D q = m.map(p);
        const double c[3] = {q.x(), q.y(), q.z()};
        for (int a = 0; a < 3; ++a) {
            // Corner 0 sets both limits outright; comparing with the initial zeros would stretch a
            // box mapped to 5..8 down to 0.
            if (corner == 0 || c[a] < lo[a])
                lo[a] = c[a];
            if (corner == 0 || c[a] > hi[a])
                hi[a] = c[a];
        }
    }
    minX = lo[0];
    minY = lo[1];
    minZ = lo[2];
    maxX = hi[0];
    maxY = hi[1];
    maxZ = hi[2];
}

void BoundingBoxExtend(BoundingBox& box, const Point3d& p)
{
    if (box.empty) {
        box = BoundingBox::fromCorners(p, p);
        return;
    }
    // As min <= max, a coordinate cannot pass both limits, so one change per axis is enough.
    if (p.x < box.minX)
        box.minX = p.x;
    else if (p.x > box.maxX)
        box.maxX = p.x;
    if (p.y < box.minY)
        box.minY = p.y;
    else if (p.y > box.maxY)
        box.maxY = p.y;
    if (p.z < box.minZ)
        box.minZ = p.z;
    else if (p.z > box.maxZ)
        box.maxZ = p.z;
}

} // namespace Zp3d
