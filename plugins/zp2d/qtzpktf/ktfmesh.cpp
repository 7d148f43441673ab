// Mesh and data queries on a loaded data set: points and extent, locating a
// point in the triangles, the nearest point, the regular grid mesh, and
// quantity ranges. Node-value lists may be shorter than the points (a regular
// mesh puts its grid in front), so every per-point walk checks the index.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/statictables.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Junk parameter ids of the regular mesh and of the mesh kind.
constexpr int kJunkMeshKind = 11;
// Compared with the truncated junk value, so 9.7 matches as well.
constexpr int kMeshKindNoMargin = 9;
// ktf_hasregularmesh asks for all six grid ids, while ktf_buildregularmesh reads a missing one as
// 0.
constexpr int kJunkGridColumns = 701;
constexpr int kJunkGridRows = 702;
constexpr int kJunkGridX0 = 703;
constexpr int kJunkGridX1 = 704;
constexpr int kJunkGridY0 = 705;
constexpr int kJunkGridY1 = 706;
// The extent gets a margin of one twenty-fifth of its height on one side.
constexpr double kExtentMarginDivisor = 25.0;
// Point and triangle indices are ints: a grid from a file is bounded so its
// points, twice as many triangles and their copies stay addressable and fit
// in memory (16.7 million points, about 2.4 GB of triangles).
constexpr long long kMaxRegularMeshPoints = 1LL << 24;

// The declared count and the two parallel lists may disagree, so only entries covered by all three
// are used: a count of 5 with 4 ids and 3 parameters gives 3. A negative count gives 0.
size_t junkEntries(const KTFStructure& s)
{
    return std::min({size_t(std::max(s.junkCount, 0)), s.junkIds.size(), s.junkParameters.size()});
}

// The first junk parameter of the id; false (and 0) when it is missing.
bool junkValue(const KTFStructure& s, int id, double& value)
{
    for (size_t p = 0; p < junkEntries(s); ++p)
        if (s.junkIds[p] == id) {
            value = s.junkParameters[p].value;
            return true;
        }
    value = 0.0;
    return false;
}

// Truncation toward zero of a value from a file, without overflow.
int truncated(double v)
{
    // Converting a double outside the int range is undefined in C++, so NaN, infinities and values
    // at or beyond the int limits become 0. A value of -3.9 becomes -3.
    if (!std::isfinite(v) || v >= double(std::numeric_limits<int>::max()) ||
        v <= double(std::numeric_limits<int>::min()))
        return 0;
    return int(v);
}

// Triangle corners and edge ends are looked up through this check, so an index outside the list
// makes the caller skip the item. On false, p is left as it was.
bool pointAt(const KTFStructure& s, int index, KTFPoint& p)
{
    if (index < 0 || size_t(index) >= s.points.size())
        return false;
    p = s.points[size_t(index)];
    return true;
}

// The smaller of the declared count and the list size, with a negative count taken as 0, so walks
// stay inside the list.
size_t usedPoints(const KTFStructure& s)
{
    return std::min(size_t(std::max(s.pointCount, 0)), s.points.size());
}

size_t usedTriangles(const KTFStructure& s)
{
    return std::min(size_t(std::max(s.triangleCount, 0)), s.triangles.size());
}

// The node records of a point; none past the node-value lists.
const std::vector<KTFNodeValues>* recordsOf(const KTFStructure& s, size_t point)
{
    return point < s.nodeValues.size() ? &s.nodeValues[point] : nullptr;
}

// Differs from lastPosition only when an id occurs more than once: for id 5 in 5, 7, 5 this gives
// 0 and the other gives 2.
int firstPosition(const std::vector<int>& ids, int id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

int lastPosition(const std::vector<int>& ids, int id)
{
    const auto it = std::find(ids.rbegin(), ids.rend(), id);
    // The distance from the match to rend counts the elements up to and including it, so one less
    // is the forward index: for id 5 in 5, 7, 5 that is 3 - 1 = 2.
    return it == ids.rend() ? -1 : int(ids.rend() - it) - 1;
}

double shown(double v, bool magnitude)
{
    return magnitude ? std::fabs(v) : v;
}

// Works in two stages: the extreme over the records of one point, then the extreme over the
// points. A point with no usable value enters the second stage as 0. An empty slot or an unknown
// id gives 0 too, so the result alone does not tell these cases from a real 0.
double impurityExtreme(int index, int id, bool magnitudes, bool largest)
{
    const KTFStructure* s = ktf_slot(index);
    if (!s)
        return 0.0;
    const int p = lastPosition(s->quantityIds, id);
    if (p < 0)
        return 0.0;
    // Ids accepted by ktf_islogimpurity are compared by absolute value even when the caller passes
    // false: for -5 and 3 the maximum is then 5, not 3.
    const bool magnitude = magnitudes || ktf_islogimpurity(id);
    double result = 0.0;
    for (size_t k = 0; k < usedPoints(*s); ++k) {
        double pointValue = 0.0;
        bool any = false;
        if (const auto* records = recordsOf(*s, k)) {
            for (const KTFNodeValues& r : *records) {
                if (size_t(p) >= r.values.size())
                    continue;
                const double v = shown(r.values[size_t(p)], magnitude);
                if (!any || (largest ? v > pointValue : v < pointValue))
                    pointValue = v;
                any = true;
            }
        }
        // The first point sets the result, so the starting 0 cannot win over a range that is
        // wholly positive or wholly negative.
        if (k == 0 || (largest ? pointValue > result : pointValue < result))
            result = pointValue;
    }
    return result;
}

// Unlike impurityExtreme, points without a value for the material are left out and do not count as
// 0. The result is 0 when no point has one.
double materialImpurityExtreme(int index, int id, bool magnitudes, int material, bool largest)
{
    const KTFStructure* s = ktf_slot(index);
    if (!s)
        return 0.0;
    const int p = lastPosition(s->quantityIds, id);
    if (p < 0)
        return 0.0;
    const bool magnitude = magnitudes || ktf_islogimpurity(id);
    double result = 0.0;
    bool any = false;
    for (size_t k = 0; k < usedPoints(*s); ++k) {
        const auto* records = recordsOf(*s, k);
        if (!records)
            continue;
        for (const KTFNodeValues& r : *records) {
            if (r.material != material)
                continue;
            if (size_t(p) < r.values.size()) {
                const double v = shown(r.values[size_t(p)], magnitude);
                if (!any || (largest ? v > result : v < result))
                    result = v;
                any = true;
            }
            // Only the first record of the material at a point counts, even when it is too short
            // to hold the quantity.
            break;
        }
    }
    return result;
}

} // namespace

void ktf_setpoints(int index, const KTFPoint* points, int n)
{
    KTFStructure* s = ktf_slot(index);
    if (!s)
        return;
    n = std::max(n, 0);
    // A list of the right size is overwritten in place; one of another size is dropped and made
    // anew.
    if (!s->points.empty() && s->points.size() != size_t(n)) {
        s->points.clear();
        s->pointCount = 0;
    }
    if (s->points.empty())
        s->points.assign(size_t(n), KTFPoint());
    for (int i = 0; i < n; ++i) {
        const KTFPoint& p = points[i];
        s->points[size_t(i)] = p;
        // The first point starts the extent, so nothing of the former extent remains. With n of 0
        // the extent is not touched.
        if (i == 0) {
            s->xMin = s->xMax = p.x;
            s->yMin = s->yMax = p.y;
            continue;
        }
        if (p.x < s->xMin)
            s->xMin = p.x;
        if (p.y < s->yMin)
            s->yMin = p.y;
        if (p.x > s->xMax)
            s->xMax = p.x;
        if (p.y > s->yMax)
            s->yMax = p.y;
    }
    s->pointCount = n;
}

// The extent is built from the points, widened by both ends of each ray, and then given a margin
// in y. Without points it starts from the values already stored. Since the margin is added at the
// end, the no-margin return must come before it.
void ktf_setextent(KTFStructure* s)
{
    auto widen = [s](double x, double y) {
        if (x < s->xMin)
            s->xMin = x;
        else if (x > s->xMax)
            s->xMax = x;
        if (y < s->yMin)
            s->yMin = y;
        else if (y > s->yMax)
            s->yMax = y;
    };
    const size_t n = usedPoints(*s);
    for (size_t k = 0; k < n; ++k) {
        const KTFPoint& p = s->points[k];
        if (k == 0) {
            s->xMin = s->xMax = p.x;
            s->yMin = s->yMax = p.y;
        } else {
            widen(p.x, p.y);
        }
    }
    for (const auto& ray : s->rays) {
        if (!ray)
            continue;
        // Rays may reach beyond the mesh, and the extent has to include them.
        widen(ray->x0, ray->y0);
        widen(ray->x1, ray->y1);
    }
    for (size_t p = 0; p < junkEntries(*s); ++p)
        if (s->junkIds[p] == kJunkMeshKind && truncated(s->junkParameters[p].value) == kMeshKindNoMargin)
            return;
    // For y from 0 to 50 the margin is 2: the extent becomes 0 to 52 for a known package with an
    // axis flag, and -2 to 50 otherwise.
    const double margin = (s->yMax - s->yMin) / kExtentMarginDivisor;
    PackageInfo package;
    package.id = s->packageId;
    package.resolve(ById);
    if (package.id != -1 && package.axisFlag != 0)
        s->yMax += margin;
    else
        s->yMin -= margin;
}

// The point is inside when it lies on the same side of all three edges, so corners may run in
// either direction. For corners (0,0), (4,0), (0,4) and the point (1,1) the products are 4, 8 and
// 4, none negative, so it is inside. For (5,5) the second is -24 while the first is 20, so it is
// outside.
bool ktf_pointintriangle(KTFPoint p, KTFPoint a, KTFPoint b, KTFPoint c)
{
    auto side = [&p](const KTFPoint& u, const KTFPoint& v) {
        return (p.x - v.x) * (u.y - v.y) - (u.x - v.x) * (p.y - v.y) < 0.0;
    };
    const bool ab = side(a, b);
    const bool bc = side(b, c);
    const bool ca = side(c, a);
    return ab == bc && bc == ca;
}

// Walks the triangles in order and returns the first that holds the point, so the order decides
// where triangles overlap. Triangles with a corner index outside the points are passed over.
int ktf_findtriangle(int index, KTFPoint p)
{
    const KTFStructure* s = ktf_slot(index);
    if (!s)
        return -1;
    for (size_t t = 0; t < usedTriangles(*s); ++t) {
        const KTFTriangle& tri = s->triangles[t];
        KTFPoint a, b, c;
        if (pointAt(*s, tri.point0, a) && pointAt(*s, tri.point1, b) && pointAt(*s, tri.point2, c) &&
            ktf_pointintriangle(p, a, b, c))
            return int(t);
    }
    return -1;
}

int ktf_trianglewithcorner(int index, int point)
{
    const KTFStructure* s = ktf_slot(index);
    if (!s)
        return -1;
    auto same = [](const KTFPoint& u, const KTFPoint& v) { return u.x == v.x && u.y == v.y; };
    for (size_t t = 0; t < usedTriangles(*s); ++t) {
        const KTFTriangle& tri = s->triangles[t];
        KTFPoint a, b, c;
        if (!pointAt(*s, tri.point0, a) || !pointAt(*s, tri.point1, b) || !pointAt(*s, tri.point2, c))
            continue;
        // A triangle with two corners at the same position has no area and is not returned, even
        // when it uses the point.
        if (same(a, b) || same(b, c) || same(a, c))
            continue;
        if (tri.point0 == point || tri.point1 == point || tri.point2 == point)
            return int(t);
    }
    return -1;
}

// On success x and y are moved onto the point found; on -1 they stay as given. With edgesOnly the
// candidates are the end points of the edges, otherwise the points in use.
int ktf_nearestpoint(int index, double* x, double* y, bool edgesOnly)
{
    const KTFStructure* s = ktf_slot(index);
    if (!s || !x || !y)
        return -1;
    int best = -1;
    double bestDistance = 0.0;
    auto consider = [&](int candidate) {
        KTFPoint p;
        if (!pointAt(*s, candidate, p))
            return;
        const double d = std::hypot(p.x - *x, p.y - *y);
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (best < 0 || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    };
    if (edgesOnly) {
        const size_t n = std::min(size_t(std::max(s->edgeCount, 0)), s->edges.size());
        for (size_t e = 0; e < n; ++e) {
            consider(s->edges[e].point0);
            consider(s->edges[e].point1);
        }
    } else {
        for (size_t k = 0; k < usedPoints(*s); ++k)
            consider(int(k));
    }
    // Written only after the search, because every distance is measured from the values in x and
    // y.
    if (best >= 0) {
        *x = s->points[size_t(best)].x;
        *y = s->points[size_t(best)].y;
    }
    return best;
}

bool ktf_hasregularmesh(const KTFStructure* s)
{
    if (s->junkCount == 0)
        return false;
    const std::vector<int> ids(s->junkIds.begin(), s->junkIds.begin() + long(junkEntries(*s)));
    for (int id : {kJunkGridColumns, kJunkGridRows, kJunkGridX0, kJunkGridX1, kJunkGridY0, kJunkGridY1})
        if (firstPosition(ids, id) < 0)
            return false;
    return true;
}

// Puts an nx by ny grid in front of the existing points, shifts the stored point indices by the
// grid size and replaces both triangle lists. It must run once per loaded structure: a second call
// would put another grid in front. Invalid parameters are reported before anything is changed.
void ktf_buildregularmesh(int index)
{
    KTFStructure* s = ktf_slot(index);
    if (!s)
        return;
    double columns = 0, rows = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    junkValue(*s, kJunkGridColumns, columns);
    junkValue(*s, kJunkGridRows, rows);
    junkValue(*s, kJunkGridX0, x0);
    junkValue(*s, kJunkGridX1, x1);
    junkValue(*s, kJunkGridY0, y0);
    junkValue(*s, kJunkGridY1, y1);
    const int nx = truncated(columns);
    const int ny = truncated(rows);
    const bool finite = std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1);
    // Two columns and two rows are the least that form a cell, and they keep nx - 1 and ny - 1
    // from being zero in the divisions below. The product is taken in long long, so it cannot
    // overflow before it is compared with the limit.
    if (nx < 2 || ny < 2 || !finite || x1 <= x0 || y1 <= y0 ||
        (long long)nx * ny + (long long)s->points.size() > kMaxRegularMeshPoints) {
        ktf_error(KTFErrorFileFormat, QStringLiteral("Regular mesh parameters invalid."), -1);
        return;
    }
    const int n = nx * ny;

    std::vector<KTFPoint> points;
    points.reserve(size_t(n) + s->points.size());
    // Points run along x first, so column j of row i has index i * nx + j, which the triangle loop
    // relies on.
    for (int i = 0; i < ny; ++i)
        for (int j = 0; j < nx; ++j)
            points.push_back({x0 + (x1 - x0) / (nx - 1) * j, y0 + (y1 - y0) / (ny - 1) * i});
    points.insert(points.end(), s->points.begin(), s->points.end());
    s->points.swap(points);
    s->pointCount += n;

    // The old points now begin at index n, so indices into them move by the same amount: with a 3
    // by 2 grid, old point 0 is point 6. Old triangles need no shift because they are replaced
    // below.
    for (std::vector<KTFEdge>* list : {&s->edges, &s->edgesAlt})
        for (KTFEdge& e : *list) {
            e.point0 += n;
            e.point1 += n;
        }
    for (KTFRegion& region : s->regions) {
        for (int& p : region.pointIds)
            p += n;
        // Loops hold point indices as well; left alone they would name grid points.
        for (KTFLoop& loop : region.outlines)
            for (int& p : loop.points)
                p += n;
    }

    // Each cell gives two triangles: a 3 by 2 grid has 2 cells and 4 triangles.
    const int count = 2 * (nx - 1) * (ny - 1);
    s->triangleCount = count;
    s->triangles.resize(size_t(count));
    s->trianglesAlt.resize(size_t(count));
    int t = 0;
    bool firstKind = true;
    // Writes the same triangle to both lists at position t, with a number counted from 1. The two
    // calls per cell fill the lists exactly to count.
    auto put = [&](int a, int b, int c) {
        for (std::vector<KTFTriangle>* list : {&s->triangles, &s->trianglesAlt}) {
            KTFTriangle& tri = (*list)[size_t(t)];
            tri.point0 = a;
            tri.point1 = b;
            tri.point2 = c;
            tri.region = 0;
            tri.number = t + 1;
        }
        ++t;
    };
    for (int r = 0; r < ny - 1; ++r)
        for (int c = 0; c < nx - 1; ++c) {
            const int P = r * nx + c;
            // The diagonal changes from one cell to the next. With nx = 3, cell 0 is cut from
            // point 1 to point 3, and cell 1 from point 1 to point 5. The flag runs on across row
            // ends without being reset.
            if (firstKind) {
                put(P, P + 1, P + nx);
                put(P + 1, P + nx + 1, P + nx);
            } else {
                put(P, P + 1, P + nx + 1);
                put(P, P + nx, P + nx + 1);
            }
            firstKind = !firstKind;
        }
}

// Both range helpers ask this, so adding an id here makes its minimum and maximum come from
// absolute values, whatever the caller passes.
bool ktf_islogimpurity(int id)
{
    if (id == -3 || id == -2)
        return true;
    if ((id >= 0 && id <= 7) || id == 12 || (id >= 20 && id <= 44) || id == 52)
        return true;
    if ((id >= 71 && id <= 73) || id == 104 || id == 115 || (id >= 130 && id <= 133))
        return true;
    return (id >= 149 && id <= 154) || id == 312;
}

double ktf_impuritymin(int index, int id, bool magnitudes)
{
    return impurityExtreme(index, id, magnitudes, false);
}

double ktf_impuritymax(int index, int id, bool magnitudes)
{
    return impurityExtreme(index, id, magnitudes, true);
}

double ktf_materialimpuritymin(int index, int id, bool magnitudes, int material)
{
    return materialImpurityExtreme(index, id, magnitudes, material, false);
}

double ktf_materialimpuritymax(int index, int id, bool magnitudes, int material)
{
    return materialImpurityExtreme(index, id, magnitudes, material, true);
}

void ktf_triangleimpurity(int index, int id, const KTFTriangle& triangle, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    const KTFStructure* s = ktf_slot(index);
    if (!s)
        return;
    int p = firstPosition(s->quantityIds, id);
    if (p < 0) {
        ktf_error(KTFErrorLookup, QStringLiteral("Impurity not in file."), 0);
        // After the error is reported, the values of the first quantity are returned, so the
        // output is not necessarily zero for an unknown id.
        p = 0;
    }
    const int corners[3] = {triangle.point0, triangle.point1, triangle.point2};
    for (int k = 0; k < 3; ++k) {
        if (corners[k] < 0)
            continue;
        const auto* records = recordsOf(*s, size_t(corners[k]));
        if (!records || records->empty())
            continue;
        // A point on a border can hold one record per region. The first record of the triangle's
        // own region is used; without one, the last record stands in.
        const KTFNodeValues* chosen = &records->back();
        for (const KTFNodeValues& r : *records)
            if (r.region == triangle.region) {
                chosen = &r;
                break;
            }
        if (size_t(p) < chosen->values.size())
            out[k] = chosen->values[size_t(p)];
    }
}

int ktf_impurityindex(int index, int id)
{
    const KTFStructure* s = ktf_slot(index);
    return s ? firstPosition(s->quantityIds, id) : -1;
}

void ktf_removequantity(int index, int id)
{
    KTFStructure* s = ktf_slot(index);
    if (!s)
        return;
    const int p = firstPosition(s->quantityIds, id);
    if (p >= 0)
        s->quantityIds.erase(s->quantityIds.begin() + p);
}
