// The planar structure's records and the operations both cuts share. Cuts of
// meshes with millions of elements meet tens of thousands of points, so the
// nearest-point match of findOrAddPoint goes through a grid of cells no
// smaller than the match distance, and the triangle duplicate test through a
// hash set; both give what a scan of every point or triangle would.
#include <zp3d/geometry/gdb_planar.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/plane_helpers.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace Zp3d {

namespace {

// A distance that two nearly equal plane coordinates (DoubleNearlyEqual) can
// never reach, per unit of magnitude: the comparison allows 2.22e-12 of the
// sum of both magnitudes, and the other point's magnitude is the query's plus
// that gap, so the gap stays below 4.45e-12 of the query's magnitude.
constexpr double kMatchReachPerMagnitude = 4.5e-12;
// Above every gap the comparison allows near zero (2.22e-12 of the smallest
// normal double).
constexpr double kMatchReachNearZero = 1e-300;
// Grid cells are this share of the data's coordinate scale: above the match
// reach of every point inside the data, so a match lies in the 3 x 3 cells
// around a query.
constexpr double kCellPerScale = 1e-11;
// Doubled areas below this are degenerate.
constexpr double kMinDoubledArea = 1e-15;

template <class T>
void deleteAll(std::vector<T*>& list)
{
    for (T* p : list)
        delete p;
    list.clear();
}

struct CellKey {
    int64_t x;
    int64_t y;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y; }
};
struct CellKeyHash {
    size_t operator()(const CellKey& k) const
    {
        return std::hash<uint64_t>()(uint64_t(k.x) * 0x9E3779B97F4A7C15ull ^ uint64_t(k.y));
    }
};

struct TriangleKey {
    int32_t region;
    int32_t a;
    int32_t b;
    int32_t c;
    bool operator==(const TriangleKey& o) const { return region == o.region && a == o.a && b == o.b && c == o.c; }
};
struct TriangleKeyHash {
    size_t operator()(const TriangleKey& k) const
    {
        uint64_t h = uint32_t(k.region);
        for (int32_t v : {k.a, k.b, k.c})
            h = h * 0x100000001B3ull ^ uint32_t(v);
        return std::hash<uint64_t>()(h);
    }
};

TriangleKey sortedKey(int32_t region, int32_t a, int32_t b, int32_t c)
{
    if (a > b)
        std::swap(a, b);
    if (b > c)
        std::swap(b, c);
    if (a > b)
        std::swap(a, b);
    return {region, a, b, c};
}

} // namespace

struct GDBPlanarStruct::Lookup {
    // Side of a grid cell; every finite point is filed in the cell holding it.
    double cell = 0.0;
    std::unordered_map<CellKey, int32_t, CellKeyHash> lastInCell;
    // Per point, the point filed before it in the same cell (-1 at the end).
    std::vector<int32_t> previousInCell;
    std::unordered_set<TriangleKey, TriangleKeyHash> triangles;

    CellKey keyOf(double u, double v) const { return {int64_t(std::floor(u / cell)), int64_t(std::floor(v / cell))}; }

    void file(const GDBPlanarPoint& p)
    {
        if (previousInCell.size() <= size_t(p.index))
            previousInCell.resize(size_t(p.index) + 1, -1);
        if (!std::isfinite(p.u) || !std::isfinite(p.v))
            return;
        auto inserted = lastInCell.emplace(keyOf(p.u, p.v), p.index);
        previousInCell[size_t(p.index)] = inserted.second ? -1 : inserted.first->second;
        inserted.first->second = p.index;
    }

    void refile(const std::vector<GDBPlanarPoint*>& points, double newCell)
    {
        cell = newCell;
        lastInCell.clear();
        previousInCell.assign(points.size(), -1);
        for (const GDBPlanarPoint* p : points)
            file(*p);
    }
};

void BoundingBox2D::extend(double u, double v)
{
    if (empty) {
        minU = maxU = u;
        minV = maxV = v;
        empty = false;
        return;
    }
    if (u < minU)
        minU = u;
    else if (u > maxU)
        maxU = u;
    if (v < minV)
        minV = v;
    else if (v > maxV)
        maxV = v;
}

void BoundingBox2D::unite(const BoundingBox2D& other)
{
    if (other.empty)
        return;
    if (empty) {
        *this = other;
        return;
    }
    minU = std::min(minU, other.minU);
    minV = std::min(minV, other.minV);
    maxU = std::max(maxU, other.maxU);
    maxV = std::max(maxV, other.maxV);
}

GDBPlanarPoint::~GDBPlanarPoint()
{
    for (GDBValueSet* set : valueSets)
        delete set;
}

GDBValueSet* GDBPlanarPoint::valueSet(int32_t region) const
{
    for (GDBValueSet* set : valueSets)
        if (set->region == region)
            return set;
    return nullptr;
}

bool GDBPlanarPoint::addValueSet(GDBValueSet* set)
{
    if (valueSet(set->region)) {
        delete set;
        return false;
    }
    valueSets.push_back(set);
    return true;
}

GDBPlanarRegion::GDBPlanarRegion(GDBPlanarStruct* regionOwner, int32_t regionIndex, const GDBRegion& source)
    : index(regionIndex), sourceRegion(source.id), materialCode(source.materialCode),
      electrodeNumber(source.electrode ? source.electrodeNumber : 0), electrode(source.electrode),
      substrate(source.name == QLatin1String("substrate")), name(source.name), owner(regionOwner)
{
}

BoundingBox2D GDBPlanarRegion::bounds()
{
    if (boundsValid)
        return cachedBounds;
    BoundingBox2D box;
    if (owner) {
        auto add = [&](int32_t p) {
            if (p >= 0 && size_t(p) < owner->points.size())
                box.extend(owner->points[size_t(p)]->u, owner->points[size_t(p)]->v);
        };
        if (!triangleIndices.empty()) {
            for (int32_t t : triangleIndices) {
                if (t < 0 || size_t(t) >= owner->triangles.size())
                    continue;
                const GDBPlanarTriangle* triangle = owner->triangles[size_t(t)];
                add(triangle->p0);
                add(triangle->p1);
                add(triangle->p2);
            }
        } else {
            for (int32_t e : edgeIndices) {
                if (e < 0 || size_t(e) >= owner->edges.size())
                    continue;
                add(owner->edges[size_t(e)]->lo);
                add(owner->edges[size_t(e)]->hi);
            }
        }
    }
    cachedBounds = box;
    boundsValid = true;
    return cachedBounds;
}

GDBPlanarStruct::GDBPlanarStruct(const GDBStructure& database, const double cutPlane[4], const Point3d& u,
                                 const Point3d& v)
    : axisU(u), axisV(v), normal(Point3d::cross(u, v)), filePath(database.filePath), fileName(database.fileName),
      creator(database.creator), lookup(new Lookup)
{
    std::copy(cutPlane, cutPlane + 4, plane);
    Point3d::normalize(normal);
    quantities.reserve(database.impurities.size());
    for (const GDBImpurity* source : database.impurities) {
        auto* copy = new GDBImpurity(int32_t(quantities.size()), source->quantityId, source->name, source->units,
                                     source->logarithmic, source->partnerId);
        copy->minimum = source->minimum;
        copy->maximum = source->maximum;
        quantities.push_back(copy);
    }
    groupVectorQuantities();
    sortQuantityLists();

    // The grid's cell follows the largest plane coordinate a node can have.
    double largest = 0.0;
    for (const GDBNode* node : database.nodes) {
        const Point3d& p = node->position;
        largest = std::max(largest, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
    }
    const double axes = std::fabs(u.x) + std::fabs(u.y) + std::fabs(u.z) + std::fabs(v.x) + std::fabs(v.y) +
                        std::fabs(v.z);
    const double scale = largest * axes;
    lookup->cell = std::isfinite(scale) && scale * kCellPerScale > DBL_MIN ? scale * kCellPerScale : DBL_MIN;
}

GDBPlanarStruct::~GDBPlanarStruct()
{
    deleteAll(points);
    for (GDBPlanarRegion* region : regions)
        region->owner = nullptr;
    deleteAll(regions);
    deleteAll(materials);
    deleteAll(edges);
    deleteAll(triangles);
    sortedQuantities.clear();
    deleteAll(quantities);
    sortedVectorQuantities.clear();
    deleteAll(vectorQuantities);
}

GDBPlanarPoint* GDBPlanarStruct::findOrAddPoint(const Point3d& p)
{
    const double u = Point3d::dot(p, axisU);
    const double v = Point3d::dot(p, axisV);
    Lookup& grid = *lookup;
    if (std::isfinite(u) && std::isfinite(v)) {
        // Every point nearly equal to (u, v), and every point nearer than it,
        // lies within reach; so does the nearest point whenever it can match.
        const double reach = kMatchReachPerMagnitude * (std::fabs(u) + std::fabs(v)) + 2 * kMatchReachNearZero;
        if (reach > grid.cell)
            grid.refile(points, 4 * reach);
        const CellKey low = grid.keyOf(u - reach, v - reach);
        const CellKey high = grid.keyOf(u + reach, v + reach);
        double best = DBL_MAX;
        int32_t candidate = -1;
        for (int64_t x = low.x; x <= high.x; ++x)
            for (int64_t y = low.y; y <= high.y; ++y) {
                const auto it = grid.lastInCell.find({x, y});
                if (it == grid.lastInCell.end())
                    continue;
                for (int32_t k = it->second; k >= 0; k = grid.previousInCell[size_t(k)]) {
                    const GDBPlanarPoint* q = points[size_t(k)];
                    const double d = (q->u - u) * (q->u - u) + (q->v - v) * (q->v - v);
                    if (d < best || (d == best && candidate >= 0 && k < candidate)) {
                        best = d;
                        candidate = k;
                    }
                }
            }
        if (candidate >= 0) {
            GDBPlanarPoint* q = points[size_t(candidate)];
            if (DoubleNearlyEqual(q->u, u) && DoubleNearlyEqual(q->v, v))
                return q;
        }
    }
    // Not finite: such a point is never the nearest to anything, nor matched.
    auto* point = new GDBPlanarPoint(u, v, int32_t(points.size()));
    points.push_back(point);
    grid.file(*point);
    return point;
}

void GDBPlanarStruct::addEdge(int32_t a, int32_t b, int32_t region)
{
    auto* edge = new GDBPlanarEdge;
    edge->index = int32_t(edges.size());
    edge->lo = std::min(a, b);
    edge->hi = std::max(a, b);
    edge->region = region;
    edges.push_back(edge);
}

void GDBPlanarStruct::addTriangle(int32_t p0, int32_t p1, int32_t p2, int32_t region)
{
    const GDBPlanarPoint* a = points[size_t(p0)];
    const GDBPlanarPoint* b = points[size_t(p1)];
    const GDBPlanarPoint* c = points[size_t(p2)];
    const double doubled = (b->u - a->u) * (c->v - a->v) - (b->v - a->v) * (c->u - a->u);
    // NaN fails the comparison and is refused too.
    if (!(doubled >= kMinDoubledArea))
        return;
    if (!lookup->triangles.insert(sortedKey(region, p0, p1, p2)).second)
        return;
    auto* triangle = new GDBPlanarTriangle;
    triangle->region = region;
    triangle->index = int32_t(triangles.size());
    triangle->p0 = p0;
    triangle->p1 = p1;
    triangle->p2 = p2;
    triangles.push_back(triangle);
}

void GDBPlanarStruct::rekeyTriangles()
{
    lookup->triangles.clear();
    for (const GDBPlanarTriangle* t : triangles)
        lookup->triangles.insert(sortedKey(t->region, t->p0, t->p1, t->p2));
}

GDBPlanarMaterial* GDBPlanarStruct::addMaterial(int32_t code, const QString& name, const QColor& colour)
{
    materials.push_back(new GDBPlanarMaterial(name, code, colour));
    return materials.back();
}

void GDBPlanarStruct::assignMaterials(const GDBStructure& database)
{
    std::unordered_map<int32_t, GDBPlanarMaterial*> groupOfCode;
    for (GDBPlanarRegion* region : regions) {
        GDBPlanarMaterial*& group = groupOfCode[region->materialCode];
        if (!group) {
            const GDBMaterial* source = database.materialByCode(region->materialCode);
            // Every region of the database has its group; a hand-made one may not.
            group = source ? addMaterial(source->materialCode, source->name, source->colour)
                           : addMaterial(region->materialCode, QString(), QColor());
        }
        group->regionIndices.push_back(region->index);
    }
}

void GDBPlanarStruct::collectRegionEdges()
{
    std::vector<size_t> counts(regions.size(), 0);
    for (const GDBPlanarEdge* edge : edges)
        if (edge->region >= 0 && size_t(edge->region) < regions.size())
            ++counts[size_t(edge->region)];
    for (size_t r = 0; r < regions.size(); ++r)
        regions[r]->edgeIndices.reserve(regions[r]->edgeIndices.size() + counts[r]);
    for (const GDBPlanarEdge* edge : edges)
        if (edge->region >= 0 && size_t(edge->region) < regions.size())
            regions[size_t(edge->region)]->addEdgeIndex(edge->index);
}

void GDBPlanarStruct::collectRegionTriangles()
{
    std::vector<size_t> counts(regions.size(), 0);
    for (const GDBPlanarTriangle* triangle : triangles)
        if (triangle->region >= 0 && size_t(triangle->region) < regions.size())
            ++counts[size_t(triangle->region)];
    for (size_t r = 0; r < regions.size(); ++r)
        regions[r]->triangleIndices.reserve(regions[r]->triangleIndices.size() + counts[r]);
    for (const GDBPlanarTriangle* triangle : triangles)
        if (triangle->region >= 0 && size_t(triangle->region) < regions.size())
            regions[size_t(triangle->region)]->triangleIndices.push_back(triangle->index);
}

void GDBPlanarStruct::computeQuantityRange(GDBImpurity& quantity) const
{
    std::vector<uint8_t> counts(regions.size());
    for (size_t r = 0; r < regions.size(); ++r)
        counts[r] = materialCounts(regions[r]->materialCode);
    quantity.setRangeOfValues(points, counts);
}

void GDBPlanarStruct::groupVectorQuantities()
{
    std::vector<GDBVectorImpurity*> grouped = Zp3d::groupVectorQuantities(quantities);
    vectorQuantities.insert(vectorQuantities.end(), grouped.begin(), grouped.end());
}

void GDBPlanarStruct::sortQuantityLists()
{
    sortedQuantities = quantities;
    sortQuantitiesByName(sortedQuantities);
    sortedVectorQuantities = vectorQuantities;
    sortVectorQuantitiesByName(sortedVectorQuantities);
}

GDBPlanarStruct* GDBStructure::cutByPlane(const double plane[4], const Point3d& axisU, const Point3d& axisV,
                                          bool projectVectors) const
{
    if (nodes.empty())
        return nullptr;
    GDBPlanarStruct* planar = elements.empty()
                                  ? static_cast<GDBPlanarStruct*>(new GDBPlanarStructSurfaceMesh(*this, plane, axisU, axisV))
                                  : new GDBPlanarStructVolumeMesh(*this, plane, axisU, axisV);
    if (!planar->build(*this, projectVectors)) {
        delete planar;
        return nullptr;
    }
    return planar;
}

} // namespace Zp3d
