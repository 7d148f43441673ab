/*
 * Fills vertex lists for a disc, a cylinder side and a cone side, three vertices per triangle with
 * no index list. The builders take their circle points from the same rim function, so neighbouring
 * triangles share identical floats. Each accessor runs its builder once, on first call, and hands
 * out the same constant list afterwards. The initialiser at the end makes those first calls at
 * start-up.
 */
#include <zp3d/geometry/glyph_meshes.h>

#include <cmath>

namespace Zp3d {

namespace {

// Squared lengths this close to 1 (or 0) are left alone by the normalisation.
constexpr double kUnitTolerance = 1e-12;

MeshVertex withNormal(const MeshVertex& p, float nx, float ny, float nz) { return {p.x, p.y, p.z, nx, ny, nz}; }

MeshVertex rim(int k) { return glyphRimPoint(float(k) * kGlyphStep); }

} // namespace

MeshVertex glyphRimPoint(float angle) { return {std::cos(angle), std::sin(angle), 0.0f, 0.0f, 0.0f, 0.0f}; }

void normalizeLikeQt(float& x, float& y, float& z)
{
    // This is the squared length, despite the name. A zero vector returns unchanged below, so
    // nothing divides by zero; (3, 4, 0) gives 25, root 5 and (0.6, 0.8, 0).
    const double len = double(x) * double(x) + double(y) * double(y) + double(z) * double(z);
    if (std::fabs(len - 1.0) <= kUnitTolerance || std::fabs(len) <= kUnitTolerance)
        return;
    const double root = std::sqrt(len);
    x = float(double(x) / root);
    y = float(double(y) / root);
    z = float(double(z) / root);
}

void buildDiscMesh(std::vector<MeshVertex>& mesh)
{
    mesh.clear();
    mesh.reserve(3 * GlyphSegments);
    const MeshVertex centre{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Starting at step 29 makes the first triangle span steps 29 to 0 and the last 28 to 29,
    // closing the circle. Each triangle runs counter-clockwise seen from +Z, matching its normal.
    MeshVertex p = glyphRimPoint(kGlyphClosingAngle);
    for (int k = 0; k < GlyphSegments; ++k) {
        const MeshVertex q = rim(k);
        mesh.push_back(withNormal(p, 0.0f, 0.0f, 1.0f));
        mesh.push_back(withNormal(q, 0.0f, 0.0f, 1.0f));
        mesh.push_back(withNormal(centre, 0.0f, 0.0f, 1.0f));
        p = q;
    }
}

void buildCylinderMesh(std::vector<MeshVertex>& mesh)
{
    mesh.clear();
    mesh.reserve(6 * GlyphSegments);
    for (int k = 0; k < GlyphSegments; ++k) {
        const MeshVertex a = rim(k);
        // The wrap reuses step 0 after step 29; the angle 30 x kGlyphStep would give slightly
        // different floats and leave a seam.
        const MeshVertex b = rim((k + 1) % GlyphSegments);
        float nax = a.x, nay = a.y, naz = 0.0f;
        float nbx = b.x, nby = b.y, nbz = 0.0f;
        normalizeLikeQt(nax, nay, naz);
        normalizeLikeQt(nbx, nby, nbz);
        const MeshVertex a1{a.x, a.y, 1.0f, nax, nay, naz}, a0{a.x, a.y, 0.0f, nax, nay, naz};
        const MeshVertex b1{b.x, b.y, 1.0f, nbx, nby, nbz}, b0{b.x, b.y, 0.0f, nbx, nby, nbz};
        // Two triangles per side panel, both counter-clockwise seen from outside.
        mesh.insert(mesh.end(), {a1, a0, b1, a0, b0, b1});
    }
}

void buildConeMesh(std::vector<MeshVertex>& mesh)
{
    mesh.clear();
    mesh.reserve(3 * GlyphSegments);
    MeshVertex p = glyphRimPoint(kGlyphClosingAngle);
    for (int k = 0; k < GlyphSegments; ++k) {
        const MeshVertex q = rim(k);
        // (Q - P) x (T - P) with T the apex (0, 0, 1).
        const float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
        const float wx = 0.0f - p.x, wy = 0.0f - p.y, wz = 1.0f - p.z;
        // The order of the factors points the normal outwards and towards +Z.
        float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        normalizeLikeQt(nx, ny, nz);
        mesh.push_back(withNormal(p, nx, ny, nz));
        mesh.push_back(withNormal(q, nx, ny, nz));
        mesh.push_back({0.0f, 0.0f, 1.0f, nx, ny, nz});
        p = q;
    }
}

const std::vector<MeshVertex>& discMesh()
{
    // Initialised once even when threads race here, and complete for a caller running before this
    // file's own initialisers.
    static const std::vector<MeshVertex> mesh = [] {
        std::vector<MeshVertex> m;
        buildDiscMesh(m);
        return m;
    }();
    return mesh;
}

const std::vector<MeshVertex>& cylinderMesh()
{
    static const std::vector<MeshVertex> mesh = [] {
        std::vector<MeshVertex> m;
        buildCylinderMesh(m);
        return m;
    }();
    return mesh;
}

const std::vector<MeshVertex>& coneMesh()
{
    static const std::vector<MeshVertex> mesh = [] {
        std::vector<MeshVertex> m;
        buildConeMesh(m);
        return m;
    }();
    return mesh;
}

namespace {
// The meshes are in place before main runs, in the order disc, cylinder,
// cone; every later use finds them built.
[[maybe_unused]] const bool kGlyphMeshesBuilt = (discMesh(), cylinderMesh(), coneMesh(), true);
} // namespace

} // namespace Zp3d
