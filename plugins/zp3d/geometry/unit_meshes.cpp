#include "unit_meshes.h"

#include <cmath>

namespace Zp3d {

namespace {

// Steps around the circle, and the angle of one step as a float.
constexpr int kSteps = 30;
constexpr float kStep = 0.20943952f;

// The disc and the cone start their first segment at the last step's angle.
float startAngle(int j) { return float(((j + kSteps - 1) % kSteps)) * kStep; }

std::vector<UnitMeshVertex> makeDisc()
{
    std::vector<UnitMeshVertex> v;
    v.reserve(3 * kSteps);
    for (int j = 0; j < kSteps; ++j) {
        const float a = startAngle(j), b = startAngle(j + 1);
        v.push_back({0, 0, 0, 0, 0, 1});
        v.push_back({std::cos(a), std::sin(a), 0, 0, 0, 1});
        v.push_back({std::cos(b), std::sin(b), 0, 0, 0, 1});
    }
    return v;
}

std::vector<UnitMeshVertex> makeCylinder()
{
    std::vector<UnitMeshVertex> v;
    v.reserve(6 * kSteps);
    for (int j = 0; j < kSteps; ++j) {
        const float a = float(j) * kStep, b = float(j + 1) * kStep;
        const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        const UnitMeshVertex a0{ca, sa, 0, ca, sa, 0}, a1{ca, sa, 1, ca, sa, 0};
        const UnitMeshVertex b0{cb, sb, 0, cb, sb, 0}, b1{cb, sb, 1, cb, sb, 0};
        v.insert(v.end(), {a0, b0, b1, a0, b1, a1});
    }
    return v;
}

std::vector<UnitMeshVertex> makeCone()
{
    std::vector<UnitMeshVertex> v;
    v.reserve(3 * kSteps);
    for (int j = 0; j < kSteps; ++j) {
        const float a = startAngle(j), b = startAngle(j + 1);
        const float ax = std::cos(a), ay = std::sin(a), bx = std::cos(b), by = std::sin(b);
        // The face's normal: (B - A) x (apex - A), outward.
        const float ux = bx - ax, uy = by - ay, uz = 0;
        const float wx = -ax, wy = -ay, wz = 1;
        float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len != 0.0f) {
            nx /= len;
            ny /= len;
            nz /= len;
        }
        v.push_back({ax, ay, 0, nx, ny, nz});
        v.push_back({bx, by, 0, nx, ny, nz});
        v.push_back({0, 0, 1, nx, ny, nz});
    }
    return v;
}

} // namespace

const std::vector<UnitMeshVertex>& UnitDiscMesh()
{
    static const std::vector<UnitMeshVertex> mesh = makeDisc();
    return mesh;
}

const std::vector<UnitMeshVertex>& UnitCylinderMesh()
{
    static const std::vector<UnitMeshVertex> mesh = makeCylinder();
    return mesh;
}

const std::vector<UnitMeshVertex>& UnitConeMesh()
{
    static const std::vector<UnitMeshVertex> mesh = makeCone();
    return mesh;
}

} // namespace Zp3d
