// Regular (tensor-product) grids given by parameters, and the extrusion of a
// two-dimensional mesh along the z-planes.
#include <structuredb/kdb_coordinates.h>

#include <structuredb/kdb_triangles.h>
#include <structuredb/kdb_warnings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

constexpr int32_t kZPlaneQuantity = 600;
// The parameters a grid is made from (every id generateGridFromParameters
// handles): line counts of either form, bounds and the switch that turns
// the grid off.
constexpr int32_t kGridParameterIds[] = {608, 609, 610, 701, 702, 703, 704, 705, 706, 710, 711, 712, 713};
int32_t countFrom(double v)
{
    if (!(v > 0))
        return 0;
    return KDBTruncate(v);
}

// A count of points for a message: exact as far as a double holds it.
std::string pointsText(double points)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(0) << points;
    return out.str();
}

} // namespace

bool KDBCoordinates::gridWithinBound(const int64_t lines[3])
{
    double points = 1.0;
    for (int a = 0; a < 3; ++a)
        points *= double(std::max<int64_t>(lines[a], 1));
    if (points <= double(maxGridPoints))
        return true;
    kdbWarn() << "Warning: Bad grid size detected: " << std::max<int64_t>(lines[0], 1) << " x "
              << std::max<int64_t>(lines[1], 1) << " x " << std::max<int64_t>(lines[2], 1) << " lines make "
              << pointsText(points) << " points, more than the " << maxGridPoints << " a grid may hold\n";
    return false;
}

std::string KDBCoordinates::layerSizeProblem() const
{
    const int32_t planes = zPlanes.count();
    const double points = double(this->points.count()) * double(planes);
    if (planes == 0 || points <= double(maxLayeredPoints))
        return std::string();
    return std::to_string(this->points.count()) + " points on " + std::to_string(planes) + " z-planes make " +
           pointsText(points) + " points, more than the " + std::to_string(maxLayeredPoints) +
           " a layered structure may hold";
}

int32_t KDBCoordinates::generateGridFromParameters()
{
    double lo[3], hi[3];
    bool loSet[3], hiSet[3];
    for (int a = 0; a < 3; ++a) {
        const bool present = min[a] <= max[a];
        lo[a] = present ? min[a] : 0.0;
        hi[a] = present ? max[a] : 0.0;
        loSet[a] = hiSet[a] = present;
    }
    int32_t count[3] = {0, 0, 0};
    bool firstForm = false;
    // The grid's parameters from the list's last entry to its first, found
    // through its index: the reader comes here after every parameter
    // record, so that a walk over all the parameters would make a file of
    // many parameter records cost their number squared. Removing one leaves
    // the positions before it where they were.
    std::vector<int32_t> entries;
    for (const int32_t id : kGridParameterIds)
        if (const int32_t i = position(id); i >= 0)
            entries.push_back(i);
    std::sort(entries.begin(), entries.end(), std::greater<int32_t>());
    for (const int32_t i : entries) {
        const int32_t id = parameterId(i);
        const double v = parameterValue(i);
        int axis = -1;
        bool isMax = false;
        switch (id) {
        case 608:
        case 609:
        case 610:
            count[id - 608] = countFrom(v);
            if (count[id - 608] != 0)
                firstForm = true;
            continue;
        case 701: count[0] = countFrom(v); removeAt(i); continue;
        case 702: count[1] = countFrom(v); removeAt(i); continue;
        case 710: count[2] = countFrom(v); removeAt(i); continue;
        case 703: axis = 0; break;
        case 704: axis = 0; isMax = true; break;
        case 705: axis = 1; break;
        case 706: axis = 1; isMax = true; break;
        case 711: axis = 2; break;
        case 712: axis = 2; isMax = true; break;
        case 713:
            if (KDBTruncate(v) == 1)
                return 0;
            continue;
        default: continue;
        }
        if (isMax) {
            hi[axis] = max[axis] = v;
            hiSet[axis] = true;
            if (!loSet[axis]) {
                lo[axis] = min[axis] = v;
                loSet[axis] = true;
            }
        } else {
            lo[axis] = min[axis] = v;
            loSet[axis] = true;
            if (!hiSet[axis]) {
                hi[axis] = max[axis] = v;
                hiSet[axis] = true;
            }
        }
        updateRealFaces();
        removeAt(i);
    }
    if (count[0] + int64_t(count[1]) + count[2] == 0)
        return 0;
    for (int a = 0; a < 3; ++a)
        if (count[a] == 0)
            count[a] = 1;
    if (firstForm && count[2] > 1)
        for (int a = 0; a < 3; ++a) {
            if (!loSet[a])
                lo[a] = 0.0;
            if (!hiSet[a])
                hi[a] = count[a] - 1;
        }
    const int64_t lines[3] = {count[0], count[1], count[2]};
    if (!gridWithinBound(lines)) {
        // No grid: its counts go, so that later parameter records do not
        // ask for it again.
        for (const int32_t id : {608, 609, 610})
            remove(id);
        return 0;
    }
    const int64_t total = lines[0] * lines[1] * lines[2];
    // The reader comes here after every parameter record: the lines of the
    // same counts and bounds are not made again, so that records that leave
    // the grid as it was cost nothing of its size.
    const GridSpec spec{{count[0], count[1], count[2]}, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
    if (!linesMadeFrom(spec))
        generateGridLines(count[0], lo[0], hi[0], count[1], lo[1], hi[1], count[2], lo[2], hi[2]);
    gridMadeFrom = spec;
    gridMadeFromKnown = true;
    buildGridPoints();
    return int32_t(total);
}

bool KDBCoordinates::linesMadeFrom(const GridSpec& spec) const
{
    // Bit for bit, so that a bound that is not a number compares too.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!gridMadeFromKnown || !gridGenerated)
        return false;
    for (int a = 0; a < 3; ++a) {
        const int32_t n = spec.count[a];
        if (n != gridMadeFrom.count[a] || !same(spec.lo[a], gridMadeFrom.lo[a]) ||
            !same(spec.hi[a], gridMadeFrom.hi[a]))
            return false;
        // Lines changed since by other hands are made again.
        const KDBArray<double>& lines = gridLines[a];
        if (lines.count() != (n >= 2 ? n : 1) || !same(lines[0], spec.lo[a]) ||
            !same(lines[lines.count() - 1], n >= 2 ? spec.hi[a] : spec.lo[a]))
            return false;
    }
    return true;
}

void KDBCoordinates::generateGridLines(int32_t nx, double xmin, double xmax, int32_t ny, double ymin, double ymax,
                                       int32_t nz, double zmin, double zmax)
{
    const int32_t n[3] = {nx, ny, nz};
    const double lo[3] = {xmin, ymin, zmin};
    const double hi[3] = {xmax, ymax, zmax};
    for (int a = 0; a < 3; ++a) {
        KDBArray<double>& lines = gridLines[a];
        lines.clear();
        if (n[a] >= 2) {
            lines.append(lo[a]);
            const double d = n[a] - 1;
            for (int32_t j = 1; j <= n[a] - 2; ++j)
                lines.append(j / d * hi[a] + (n[a] - 1 - j) / d * lo[a]);
            lines.append(hi[a]);
        } else {
            lines.append(lo[a]);
        }
        if (n[a] >= 2 && lines.count() != n[a]) {
            std::cerr << "ERROR: Mesh generation." << std::endl;
            for (int32_t j = 0; j < lines.count(); ++j) {
                std::cerr << a << "  " << j << "=" << lines[j];
                if (j > 0)
                    std::cerr << "  " << lines[j] - lines[j - 1];
                std::cerr << std::endl;
            }
        }
    }
    gridGenerated = 1;
    gridCount = gridLines[0].count() * gridLines[1].count() * gridLines[2].count();
    gridLinesMade += int64_t(gridLines[0].count()) + gridLines[1].count() + gridLines[2].count();
}

int32_t KDBCoordinates::buildGridPoints()
{
    if (gridCount == 0)
        return -1;
    if (gridPointsBuilt)
        return 1;
    const uint8_t wasFixed = fixed;
    fixed = 1;
    const int32_t nx = gridLines[0].count(), ny = gridLines[1].count(), nz = gridLines[2].count();
    points.reserveAtLeast(nx * ny * nz);
    int32_t index = 0;
    for (int32_t iz = 0; iz < nz; ++iz)
        for (int32_t iy = 0; iy < ny; ++iy)
            for (int32_t ix = 0; ix < nx; ++ix, ++index) {
                KDBCoordinate* p = points.contains(index) ? points[index] : nullptr;
                if (!p)
                    p = newCoordinate(index);
                p->x = gridLines[0][ix];
                p->y = gridLines[1][iy];
                p->z = gridLines[2][iz];
                p->flags |= KDBObjectFlags::Defined;
                if (p->owner)
                    p->owner->pointMoved(p);
            }

    if (triangles && nx > 1 && ny > 1 && nz == 1) {
        const KDBArray<double>& xs = gridLines[0];
        const double t = (xs[0] + xs[nx - 1]) / 2;
        int32_t k = 1;
        while (k < nx - 1 && xs[k] < t)
            ++k;
        int32_t flip;
        if (k == nx - 1)
            flip = k - 1;
        else
            flip = t >= (xs[k - 1] + xs[k]) / 2 ? k : k - 1;
        const int32_t cells = nx - 1;
        const int32_t base = triangles->triangleCount();
        // The grid's triangles belong to the first region, as those of the
        // regular mesh the 2D data set makes: made with no region, they
        // would belong to none and draw nothing.
        constexpr int32_t kGridRegion = 0;
        const auto add = [&](const KDBCoordinate* a, const KDBCoordinate* b, const KDBCoordinate* c) {
            return triangles->addTriangleByIndex(a->index, b->index, c->index, kGridRegion);
        };
        auto first = [&](int32_t c, int32_t r) { return base + 2 * (r * cells + c); };
        for (int32_t r = 0; r < ny - 1; ++r)
            for (int32_t c = 0; c < cells; ++c) {
                KDBCoordinate* ll = points[r * nx + c];
                KDBCoordinate* lr = points[r * nx + c + 1];
                KDBCoordinate* ul = points[(r + 1) * nx + c];
                KDBCoordinate* ur = points[(r + 1) * nx + c + 1];
                const int32_t self = first(c, r);
                // Neighbouring cells: the triangle of each that shares the edge.
                const int32_t left = c > 0 ? first(c - 1, r) + 1 : -1;
                const int32_t right = c < cells - 1 ? first(c + 1, r) : -1;
                auto belowOf = [&](int32_t cc) { return cc + 1 <= flip ? first(cc, r - 1) + 1 : first(cc, r - 1); };
                auto aboveOf = [&](int32_t cc) { return cc + 1 <= flip ? first(cc, r + 1) : first(cc, r + 1) + 1; };
                const int32_t below = r > 0 ? belowOf(c) : -1;
                const int32_t above = r < ny - 2 ? aboveOf(c) : -1;
                if (c + 1 <= flip) {
                    KDBTriangle* a = add(ll, lr, ul);
                    KDBTriangle* b = add(lr, ur, ul);
                    a->neighbours[0] = self + 1;
                    a->neighbours[1] = left;
                    a->neighbours[2] = below;
                    b->neighbours[0] = above;
                    b->neighbours[1] = self;
                    b->neighbours[2] = right;
                } else {
                    KDBTriangle* a = add(ll, ur, ul);
                    KDBTriangle* b = add(ll, lr, ur);
                    a->neighbours[0] = above;
                    a->neighbours[1] = left;
                    a->neighbours[2] = self + 1;
                    b->neighbours[0] = right;
                    b->neighbours[1] = self;
                    b->neighbours[2] = below;
                }
            }
    }
    gridPointsBuilt = 1;
    fixed = wasFixed;
    return 0;
}

int32_t KDBCoordinates::updateGridPoints()
{
    if (gridCount == 0)
        return -1;
    if (!gridPointsBuilt) {
        buildGridPoints();
        return 0;
    }
    const int32_t nx = gridLines[0].count(), ny = gridLines[1].count(), nz = gridLines[2].count();
    int32_t index = 0;
    for (int32_t iz = 0; iz < nz; ++iz)
        for (int32_t iy = 0; iy < ny; ++iy)
            for (int32_t ix = 0; ix < nx; ++ix, ++index) {
                KDBCoordinate* p = points.contains(index) ? points[index] : nullptr;
                if (!p)
                    continue;
                p->x = gridLines[0][ix];
                p->y = gridLines[1][iy];
                p->z = gridLines[2][iz];
                pointMoved(p);
            }
    return 0;
}

int32_t KDBCoordinates::GenerateCoordinatesForAllZPlanes()
{
    const int32_t planes = zPlanes.count();
    if (planes == 0)
        return -1;
    if (zPlanePointCount)
        return 1;
    // Beyond its bound the layering is not made (the reader refuses such a
    // file with the reason).
    if (!layerSizeProblem().empty())
        return -1;
    const int32_t count = points.count();
    zPlanePointCount = count;
    points.reserveAtLeast(int32_t(int64_t(count) * planes));
    const uint8_t wasFixed = fixed;
    if (!fixed) {
        extendZRange(zPlanes[0]);
        extendZRange(zPlanes[planes - 1]);
        fixed = 1;
    }
    for (int32_t k = 0; k < count; ++k) {
        KDBCoordinate* p = points[k];
        if (!p)
            continue;
        p->z = zPlanes[0];
        p->flags |= KDBObjectFlags::Defined;
        pointMoved(p);
    }
    for (int32_t i = 1; i < planes; ++i)
        for (int32_t k = 0; k < count; ++k) {
            const KDBCoordinate* base = points[k];
            if (!base)
                continue;
            const int32_t index = i * count + k;
            KDBCoordinate* q = points.contains(index) ? points[index] : nullptr;
            if (!q)
                q = newCoordinate(index);
            q->x = base->x;
            q->y = base->y;
            q->z = zPlanes[i];
            q->flags |= KDBObjectFlags::Defined;
            pointMoved(q);
        }
    // Each node of a layered file goes to the point of its plane, in one
    // pass over its point's nodes (a point may carry one for every plane):
    // a node of plane -1 leaves its point, one of the first plane (or of no
    // plane there is) stays.
    if (zColumn >= 0 && planes > 1) {
        const auto moves = [planes](const KDBNode* node) {
            const int32_t z = node->zPlane();
            return z == -1 || (z >= 1 && z < planes);
        };
        for (int32_t k = 0; k < count; ++k) {
            KDBCoordinate* base = points[k];
            if (!base)
                continue;
            for (int32_t n = base->nodeCount(); n > 0; --n) {
                KDBNode* node = base->nodeAt(n - 1);
                if (!node->hasRealValues())
                    node->ensureValues();
                const int32_t z = node->zPlane();
                if (z < 1 || z >= planes)
                    continue;
                KDBCoordinate* q = points[z * count + k];
                node->point = q;
                q->addNode(node);
            }
            base->removeNodesWhere(moves);
        }
    }
    removeValueColumn(kZPlaneQuantity);
    fixed = wasFixed;
    return 0;
}
