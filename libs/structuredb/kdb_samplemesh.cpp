/*
 * Builds a cube of tetrahedra with two regions and one quantity, entirely in memory. Points come
 * first, then the regions, then six tetrahedra per cell that name points and regions by number, so
 * the order of creation fixes those numbers. Neighbours are found afterwards by sorting all faces,
 * and nodes are added last from the finished points.
 */
#include <structuredb/kdb_samplemesh.h>

#include <structuredb/kdb_structure.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kSiliconMaterial = 3;
constexpr int32_t kOxideMaterial = 1;
constexpr int32_t kArsenicQuantity = 2;

// One face of a tetrahedron, its corners sorted, for pairing neighbours.
struct Face {
    int32_t a, b, c;
    int32_t tetrahedron;
    int32_t slot;
    // Orders by corners alone, so two faces with the same corners end up side by side after
    // sorting, whichever tetrahedra they come from.
    bool operator<(const Face& o) const
    {
        if (a != o.a)
            return a < o.a;
        if (b != o.b)
            return b < o.b;
        return c < o.c;
    }
    bool sameCorners(const Face& o) const { return a == o.a && b == o.b && c == o.c; }
};

// Peaks at about 1e20 in the middle of the z = 0 face and falls with distance; at the corner (0,
// 0, 0) r2 is 0.5, giving about 5.5e15. The 1e15 term keeps the value above zero everywhere.
double arsenic(double x, double y, double z)
{
    const double r2 = (x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) + z * z;
    return 1e15 + 1e20 * std::exp(-20.0 * r2);
}

} // namespace

std::unique_ptr<KDBStructure> KDBSampleMesh::tetrahedralCube(int32_t n)
{
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    // A size out of range gives an empty structure, not a null pointer.
    if (n < 1 || n > maxCubeCells)
        return s;
    s->setCreator(DW_String::fromCString("kdbtool cube"));
    const int32_t m = n + 1;
    const int32_t half = n / 2;
    // Must match the loops below, where i runs fastest: for n = 2, m is 3 and point (1, 2, 0) has
    // index 7.
    auto index = [m](int32_t i, int32_t j, int32_t k) { return i + m * (j + m * k); };

    s->points.reserveAtLeast(m * m * m);
    for (int32_t k = 0; k < m; ++k)
        for (int32_t j = 0; j < m; ++j)
            for (int32_t i = 0; i < m; ++i)
                new KDBCoordinate(-1, double(i) / n, double(j) / n, double(k) / n, s.get());

    // Created first in an empty list, silicon is region 0 and oxide region 1, the numbers given to
    // the tetrahedra.
    KDBRegion* silicon = s->newRegion(-1, kSiliconMaterial);
    KDBRegion* oxide = s->newRegion(-1, kOxideMaterial);

    // Six tetrahedra per cell along the diagonal from its lowest to its
    // highest corner, one per order of the three axes; the odd orders are
    // turned to keep every volume positive.
    static const int32_t kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    // At n = 700 this is 2,058,000,000, still within 32 bits.
    s->items.reserveAtLeast(6 * n * n * n);
    for (int32_t ck = 0; ck < n; ++ck)
        for (int32_t cj = 0; cj < n; ++cj)
            for (int32_t ci = 0; ci < n; ++ci) {
                const int32_t region = ci < half ? 0 : 1;
                for (int32_t t = 0; t < 6; ++t) {
                    int32_t at[3] = {ci, cj, ck};
                    int32_t corner[4];
                    corner[0] = index(at[0], at[1], at[2]);
                    // Steps along one axis at a time: order 0, 1, 2 from (0, 0, 0) visits (1, 0,
                    // 0), (1, 1, 0) and (1, 1, 1).
                    for (int32_t step = 0; step < 3; ++step) {
                        ++at[kOrders[t][step]];
                        corner[step + 1] = index(at[0], at[1], at[2]);
                    }
                    if (t >= 3)
                        std::swap(corner[2], corner[3]);
                    KDBTetrahedra::createTetrahedron(s.get(), corner[0], corner[1], corner[2], corner[3], region);
                }
            }

    // Neighbours: faces sorted by their corners meet their twin; a face
    // without one lies on the outside of the cube.
    std::vector<Face> faces;
    // Widened first, since four faces per tetrahedron exceed 32 bits for large cubes.
    faces.reserve(size_t(s->tetrahedronCount()) * 4);
    for (int32_t t = 0; t < s->tetrahedronCount(); ++t) {
        const int32_t* c = s->items[t]->corners;
        for (int32_t j = 0; j < 4; ++j) {
            // Face j leaves out corner j, so neighbour slot j is the one opposite that corner.
            int32_t v[3] = {c[(j + 1) % 4], c[(j + 2) % 4], c[(j + 3) % 4]};
            std::sort(v, v + 3);
            faces.push_back({v[0], v[1], v[2], t, j});
        }
    }
    std::sort(faces.begin(), faces.end());
    for (size_t f = 0; f < faces.size(); ++f) {
        if (f + 1 < faces.size() && faces[f].sameCorners(faces[f + 1])) {
            s->items[faces[f].tetrahedron]->neighbours[faces[f].slot] = faces[f + 1].tetrahedron;
            s->items[faces[f + 1].tetrahedron]->neighbours[faces[f + 1].slot] = faces[f].tetrahedron;
            // Skips the twin, which has just been linked.
            ++f;
        } else {
            s->items[faces[f].tetrahedron]->neighbours[faces[f].slot] = KDBRegions::Outside;
        }
    }

    const int32_t columns[] = {kArsenicQuantity};
    s->setValueColumns(1, columns);
    // The extra m * m covers the plane i == half, whose points get a node in each region.
    s->nodes.reserveAtLeast(m * m * m + m * m);
    for (int32_t p = 0; p < s->pointCount(); ++p) {
        KDBCoordinate* point = s->points[p];
        const double value = arsenic(point->x, point->y, point->z);
        // Recovers the x position from the index, as i runs fastest; with n = 4, points with i = 2
        // belong to both regions.
        const int32_t i = p % m;
        if (i <= half)
            point->regionNode(silicon, &value);
        if (i >= half)
            point->regionNode(oxide, &value);
    }
    return s;
}
