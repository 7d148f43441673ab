/*
 * Turns the multilevel tables of a structure into levels of boxes and hands out, by number, the
 * line segments that draw them. build() reads the level table and the box tables it names, and
 * stores for each box its lattice, interior line and tick counts. The grid, tick and face line
 * functions walk a level's boxes, subtract these counts from k until it falls inside one, and
 * compute the segment there. Counting and enumeration must therefore follow the same rules, or k
 * would reach the wrong line. KDBMultilevelLines instead keeps ready-made segments per level.
 */
#include <structuredb/kdb_multilevel.h>

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Compared with zero-based positions, so the highest level number a table can name is 1000000.
const int32_t maxLevel = 999999;
const int32_t maxBoxTable = 999998;

int32_t truncated(double v)
{
    // Only NaN differs from itself; it has to be caught first, because both range tests below are
    // false for it.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

// The number of lattice lines, both ends included, that divide width w into cells of about the
// given step. The number of cells is w / step rounded to the nearest whole, with a half going up:
// w 10 and step 2 give trunc(4.505) + 2 = 6 lines, w 2.5 and step 1 give 4. The real step is then
// w divided by the cells.
uint32_t latticeCount(double w, double step, uint32_t cap)
{
    const double h = step / 2;
    if (h < w && step > 0) {
        const double n = std::trunc((w - 0.99 * h) / step) + 2;
        // The cap is applied while n is still a double, since a tiny step can give a number too
        // large for uint32_t.
        return n >= cap ? cap : static_cast<uint32_t>(n);
    }
    // Without a usable step, or with one at least twice the width, just the two ends remain; no
    // width at all gives a single line.
    return w > 0 ? 2 : 1;
}

int32_t interiorLinesAlong(uint32_t n, uint32_t p, uint32_t q)
{
    if (n <= 1)
        return 0;
    // One line passes through each node of the p x q cross-section except its four corners, where
    // the box edges run: 6 x 4 gives 20. With one of the two axes flat, the cross-section is a row
    // of nodes and loses its two ends.
    if (p > 1 && q > 1)
        return static_cast<int32_t>(p * q - 4);
    if (p > 1)
        return static_cast<int32_t>(p - 2);
    if (q > 1)
        return static_cast<int32_t>(q - 2);
    return 0;
}

int32_t ticksAlong(uint32_t n, uint32_t p, uint32_t q)
{
    if (n <= 2)
        return 0;
    const int32_t others = (p >= 2 ? 1 : 0) + (q >= 2 ? 1 : 0);
    // Each of the n - 2 inner positions has a line on four faces when both other axes have extent,
    // and one line when a single axis has. This must equal the runs of runsOf() without ticks;
    // with ticks there are twice as many.
    return static_cast<int32_t>(n - 2) * (others == 2 ? 4 : others == 1 ? 1 : 0);
}

// A box seen along axis a (0 x, 1 y, 2 z) with its two other axes.
struct AxisView {
    int a, b, c;
};
const AxisView views[3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};

double lo(const KDBMultilevelBox& box, int axis)
{
    return axis == 0 ? box.xmin : axis == 1 ? box.ymin : box.zmin;
}
double hi(const KDBMultilevelBox& box, int axis)
{
    return axis == 0 ? box.xmax : axis == 1 ? box.ymax : box.zmax;
}
uint32_t count(const KDBMultilevelBox& box, int axis)
{
    return axis == 0 ? box.nx : axis == 1 ? box.ny : box.nz;
}

KDBSegment segment(int axisA, double a, int axisB, double b1, double b2, int axisC, double c)
{
    // The three axis numbers must all differ, so that each coordinate of both end points is set.
    double p1[3], p2[3];
    p1[axisA] = p2[axisA] = a;
    p1[axisC] = p2[axisC] = c;
    p1[axisB] = b1;
    p2[axisB] = b2;
    return {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};
}

// One run of d items of an axis: lines or ticks parallel to `along`, at the
// fixed coordinate `at` of axis `fixed`. Ticks: part 0 at the low end, 1 at the high end.
struct Run {
    int along;
    int fixed;
    double at;
    int part; // -1 a full face line
};

// The runs of axis view v of a box, in enumeration order.
int runsOf(const KDBMultilevelBox& box, const AxisView& v, bool ticks, Run* out)
{
    int n = 0;
    const uint32_t nB = count(box, v.b), nC = count(box, v.c);
    // In tick mode a face line is replaced by two runs, one for the tick at each of its ends. At
    // most four lines are added, which makes eight runs, the size of the caller's array.
    auto add = [&](int along, int fixed, double at) {
        if (ticks) {
            out[n++] = {along, fixed, at, 0};
            out[n++] = {along, fixed, at, 1};
        } else {
            out[n++] = {along, fixed, at, -1};
        }
    };
    if (nB > 1) {
        add(v.b, v.c, lo(box, v.c));
        // When the other axis has a single line, its low and high sides coincide and one run is
        // enough.
        if (nC >= 2)
            add(v.b, v.c, hi(box, v.c));
    }
    if (nC > 1) {
        add(v.c, v.b, lo(box, v.b));
        if (nB >= 2)
            add(v.c, v.b, hi(box, v.b));
    }
    return n;
}

// Item k of a box's tick (ticks) or face-line enumeration; false beyond it.
bool boxTickItem(const KDBMultilevelBox& box, int32_t k, bool ticks, KDBSegment* out)
{
    for (const AxisView& v : views) {
        const uint32_t n = count(box, v.a);
        if (n <= 2)
            continue;
        // The two end positions lie on box edges and are left out, so each run has n - 2 items.
        const int32_t d = static_cast<int32_t>(n - 2);
        Run runs[8];
        const int nr = runsOf(box, v, ticks, runs);
        const int64_t items = int64_t(nr) * d;
        if (k >= items) {
            k -= static_cast<int32_t>(items);
            continue;
        }
        const Run& r = runs[k / d];
        const uint32_t t = static_cast<uint32_t>(k % d) + 1;
        const double a = KDBMultilevelBoxResolutions::lattice(lo(box, v.a), hi(box, v.a), t, n);
        const double bmin = lo(box, r.along), bmax = hi(box, r.along);
        const uint32_t nAlong = count(box, r.along);
        if (r.part < 0) {
            *out = segment(v.a, a, r.along, bmin, bmax, r.fixed, r.at);
        } else {
            // A tick is half a lattice cell long, so the ticks from both ends of a two-line axis
            // meet in the middle.
            const double s = nAlong > 1 ? (bmax - bmin) / (nAlong - 1) / 2 : 0.0;
            if (r.part == 0)
                *out = segment(v.a, a, r.along, bmin, bmin + s, r.fixed, r.at);
            else
                *out = segment(v.a, a, r.along, bmax - s, bmax, r.fixed, r.at);
        }
        return true;
    }
    return false;
}

// Node j of a p x q lattice (p columns, q rows) without its corners.
void interiorNode(int32_t j, uint32_t p, uint32_t q, uint32_t* column, uint32_t* row)
{
    // Nodes are numbered row by row, and j is moved on by one for each corner passed. In a 4 x 3
    // lattice the corners are 0, 3, 8 and 11: j = 1 becomes node 2, j = 2 becomes node 4, and j =
    // 6 becomes node 9, which is column 1 of row 2.
    int64_t u = j;
    if (p > 1 || q > 1) {
        u = int64_t(j) + 1;
        if (p > 1 && u >= int64_t(p) - 1) {
            u = int64_t(j) + 2;
            if (q > 1 && int64_t(j) + 2 >= int64_t(p) * (q - 1))
                u = int64_t(j) + 3;
        }
    }
    const uint32_t cols = p ? p : 1;
    *column = static_cast<uint32_t>(u % cols);
    *row = static_cast<uint32_t>(u / cols);
}

const KDBSegment zeros = {0, 0, 0, 0, 0, 0};

} // namespace

double KDBMultilevelBoxResolutions::lattice(double a, double b, uint32_t i, uint32_t n)
{
    if (n > 1)
        return ((double(n) - i - 1) * a + double(i) * b) / (double(n) - 1);
    return (a + b) / 2;
}

void KDBMultilevelBoxResolutions::build()
{
    // The results of an earlier build are dropped before the first return, so a structure without
    // a usable level table ends up with no levels.
    levelTable = truncated(value(617));
    resolutionAxes = 0;
    edgesPerBox = 0;
    levels.clear();
    if (levelTable == 0 || skip)
        return;
    // A table number outside the file's tables names nothing.
    if (levelTable < 1 || levelTable > tableCount())
        return;
    // Table numbers in the file count from 1, positions from 0.
    const KDBDataTable* t = table(levelTable - 1);
    const int32_t boxColumn = t->columnOf(485);
    if (boxColumn < 0 || t->rowCount() == 0)
        return;
    const int32_t levelColumn = t->columnOf(483);
    const int32_t resolutionColumns[3] = {t->columnOf(486), t->columnOf(487), t->columnOf(488)};
    for (int32_t c : resolutionColumns)
        resolutionAxes += c >= 0 ? 1 : 0;
    // These are prefixes of the edge list in boxEdge(): twelve edges for a solid box, the first
    // four for a rectangle in x and y, and the first one for a line along x.
    edgesPerBox = resolutionAxes == 3 ? 12 : resolutionAxes == 2 ? 4 : resolutionAxes == 1 ? 1 : 0;

    bool reported = false, levelLimitReported = false, boxLimitReported = false;
    int64_t boxesRead = 0;
    // Rows are taken from last to first, so when several name the same level, the step sizes and
    // boxes of the earliest row overwrite the others.
    for (int32_t row = t->rowCount() - 1; row >= 0; --row) {
        // Numbers from the file: one below the smallest integer must not wrap.
        const int64_t d = levelColumn >= 0 ? int64_t(truncated(t->value(levelColumn, row))) - 1 : row;
        // Without a level column the row number itself is the level position. Each kind of warning
        // is printed once per build, however many rows cause it.
        if (d < 0 || d > maxLevel) {
            if (!reported)
                std::fprintf(stderr, "Maximimum level of 1000000 exceeded. (%lld)\n", static_cast<long long>(d) + 1);
            reported = true;
            continue;
        }
        // Tested before the resize below, so a single large level number cannot make the list grow
        // past levelLimit.
        if (d >= levelLimit) {
            if (!levelLimitReported)
                std::fprintf(stderr, "Warning: Bad multilevel level %lld detected\n", static_cast<long long>(d) + 1);
            levelLimitReported = true;
            continue;
        }
        if (size_t(d) >= levels.size())
            levels.resize(size_t(d) + 1);
        KDBMultilevelLevel& level = levels[size_t(d)];
        if (resolutionColumns[0] >= 0)
            level.dx = t->value(resolutionColumns[0], row);
        if (resolutionColumns[1] >= 0)
            level.dy = t->value(resolutionColumns[1], row);
        if (resolutionColumns[2] >= 0)
            level.dz = t->value(resolutionColumns[2], row);

        const int64_t b = int64_t(truncated(t->value(boxColumn, row))) - 1;
        // A row without a valid box table still leaves its level and step sizes in place.
        if (b < 0 || b > maxBoxTable || b >= tableCount())
            continue;
        const KDBDataTable* boxes = table(int32_t(b));
        // Every row reads its whole box table: rows that name large tables
        // again and again are bounded like the boxes they build.
        if (boxes->rowCount() > boxLimit - boxesRead) {
            if (!boxLimitReported)
                std::fprintf(stderr, "Warning: Bad multilevel box count %lld detected\n",
                             static_cast<long long>(boxesRead + boxes->rowCount()));
            boxLimitReported = true;
            continue;
        }
        boxesRead += boxes->rowCount();
        const int32_t lowColumns[3] = {boxes->columnOf(69), boxes->columnOf(307), boxes->columnOf(306)};
        const int32_t highColumns[3] = {boxes->columnOf(489), boxes->columnOf(490), boxes->columnOf(491)};
        // Going from the last row down, the first resize already gives the list its full length. A
        // shorter table read into the same level replaces only the boxes it has rows for.
        for (int32_t r = boxes->rowCount() - 1; r >= 0; --r) {
            if (size_t(r) >= level.boxes.size())
                level.boxes.resize(size_t(r) + 1);
            KDBMultilevelBox& box = level.boxes[size_t(r)];
            double* mins[3] = {&box.xmin, &box.ymin, &box.zmin};
            double* maxs[3] = {&box.xmax, &box.ymax, &box.zmax};
            for (int axis = 0; axis < 3; ++axis) {
                // When just one of the two columns exists it serves as both ends, and the box is
                // flat on that axis.
                const int32_t c1 = lowColumns[axis] >= 0 ? lowColumns[axis] : highColumns[axis];
                const int32_t c2 = highColumns[axis] >= 0 ? highColumns[axis] : lowColumns[axis];
                if (c1 < 0)
                    continue;
                const double v1 = boxes->value(c1, r), v2 = boxes->value(c2, r);
                *mins[axis] = v1 < v2 ? v1 : v2;
                *maxs[axis] = v1 < v2 ? v2 : v1;
            }
            // The counts depend on the extents and on the level's steps, so both have to be set
            // before this point.
            box.nx = latticeCount(box.xmax - box.xmin, level.dx, maxLatticeLines);
            box.ny = latticeCount(box.ymax - box.ymin, level.dy, maxLatticeLines);
            box.nz = latticeCount(box.zmax - box.zmin, level.dz, maxLatticeLines);
            box.linesX = interiorLinesAlong(box.nx, box.ny, box.nz);
            box.linesY = interiorLinesAlong(box.ny, box.nx, box.nz);
            box.linesZ = interiorLinesAlong(box.nz, box.nx, box.ny);
            box.interiorLines = box.linesX + box.linesY + box.linesZ;
            box.ticks = ticksAlong(box.nx, box.ny, box.nz) + ticksAlong(box.ny, box.nx, box.nz) +
                        ticksAlong(box.nz, box.nx, box.ny);
        }
        // Recounted from the boxes, so a level named by several rows does not
        // count a replaced box twice.
        level.interiorLines = 0;
        level.edgeTicks = 0;
        int64_t lines = 0, ticks = 0;
        for (const KDBMultilevelBox& box : level.boxes) {
            lines += box.interiorLines;
            ticks += box.ticks;
        }
        // The sums run in 64 bits and are capped to fit. The tick total stops at half the range
        // because edgeSegment() numbers two ticks for each one counted here, and the doubled total
        // must still fit.
        level.interiorLines = static_cast<int32_t>(lines < INT32_MAX ? lines : INT32_MAX);
        level.edgeTicks = static_cast<int32_t>(ticks < INT32_MAX / 2 ? ticks : INT32_MAX / 2);
    }
}

const KDBMultilevelLevel* KDBMultilevelBoxResolutions::level(int32_t position) const
{
    if (position < 0 || size_t(position) >= levels.size())
        return nullptr;
    return &levels[size_t(position)];
}

int32_t KDBMultilevelBoxResolutions::boxEdgeCount(int32_t position) const
{
    const KDBMultilevelLevel* l = level(position);
    return l ? static_cast<int32_t>(l->boxes.size()) * edgesPerBox : 0;
}

KDBSegment KDBMultilevelBoxResolutions::boxEdge(int32_t position, int32_t k) const
{
    const KDBMultilevelLevel* l = level(position);
    // A level that does not exist has an edge count of 0, so this test also covers any k asked of
    // it.
    if (!l || edgesPerBox <= 0 || k < 0 || k >= boxEdgeCount(position))
        return zeros;
    // With four edges per box, k = 6 is edge 2 of box 1.
    const KDBMultilevelBox& b = l->boxes[size_t(k / edgesPerBox)];
    const double x1 = b.xmin, y1 = b.ymin, z1 = b.zmin, x2 = b.xmax, y2 = b.ymax, z2 = b.zmax;
    const KDBSegment edges[12] = {
        {x1, y1, z1, x2, y1, z1}, {x1, y1, z1, x1, y2, z1}, {x2, y1, z1, x2, y2, z1}, {x1, y2, z1, x2, y2, z1},
        {x1, y1, z1, x1, y1, z2}, {x2, y1, z1, x2, y1, z2}, {x1, y2, z1, x1, y2, z2}, {x2, y2, z1, x2, y2, z2},
        {x1, y1, z2, x2, y1, z2}, {x1, y1, z2, x1, y2, z2}, {x2, y1, z2, x2, y2, z2}, {x1, y2, z2, x2, y2, z2},
    };
    return edges[k % edgesPerBox];
}

KDBSegment KDBMultilevelBoxResolutions::gridSegment(int32_t position, int32_t k) const
{
    const KDBMultilevelLevel* l = level(position);
    if (!l || k < 0)
        return zeros;
    for (const KDBMultilevelBox& b : l->boxes) {
        // Boxes are passed by their own counts; inside the box found, the lines along x come
        // first, then those along y, then those along z.
        if (k >= b.interiorLines) {
            k -= b.interiorLines;
            continue;
        }
        uint32_t i = 0, m = 0;
        if (k < b.linesX) {
            // i and m are the lattice positions on the two axes that the line does not run along,
            // in the order their counts are passed in.
            interiorNode(k, b.ny, b.nz, &i, &m);
            const double y = lattice(b.ymin, b.ymax, i, b.ny), z = lattice(b.zmin, b.zmax, m, b.nz);
            return {b.xmin, y, z, b.xmax, y, z};
        }
        k -= b.linesX;
        if (k < b.linesY) {
            interiorNode(k, b.nx, b.nz, &i, &m);
            const double x = lattice(b.xmin, b.xmax, i, b.nx), z = lattice(b.zmin, b.zmax, m, b.nz);
            return {x, b.ymin, z, x, b.ymax, z};
        }
        k -= b.linesY;
        interiorNode(k, b.nx, b.ny, &i, &m);
        const double x = lattice(b.xmin, b.xmax, i, b.nx), y = lattice(b.ymin, b.ymax, m, b.ny);
        return {x, y, b.zmin, x, y, b.zmax};
    }
    return zeros;
}

KDBSegment KDBMultilevelBoxResolutions::edgeSegment(int32_t position, int32_t k) const
{
    const KDBMultilevelLevel* l = level(position);
    if (!l || k < 0)
        return zeros;
    for (const KDBMultilevelBox& b : l->boxes) {
        // Each counted face line carries a tick at both ends, hence twice the count used by
        // faceLineSegment().
        if (k >= 2 * b.ticks) {
            k -= 2 * b.ticks;
            continue;
        }
        KDBSegment s = zeros;
        return boxTickItem(b, k, true, &s) ? s : zeros;
    }
    return zeros;
}

KDBSegment KDBMultilevelBoxResolutions::faceLineSegment(int32_t position, int32_t k) const
{
    const KDBMultilevelLevel* l = level(position);
    if (!l || k < 0)
        return zeros;
    for (const KDBMultilevelBox& b : l->boxes) {
        if (k >= b.ticks) {
            k -= b.ticks;
            continue;
        }
        KDBSegment s = zeros;
        return boxTickItem(b, k, false, &s) ? s : zeros;
    }
    return zeros;
}

void KDBMultilevelLines::addLineSegment(int32_t level, const KDBSegment& s)
{
    // The limits are checked before the list is grown to the level, so an out-of-range level is
    // dropped without allocating anything.
    if (level < 0 || level > 1000000 || level >= levelLimit)
        return;
    if (size_t(level) >= lineLevels.size())
        lineLevels.resize(size_t(level) + 1);
    lineLevels[size_t(level)].push_back(s);
}

int32_t KDBMultilevelLines::lineSegmentCount(int32_t level) const
{
    if (level < 0 || size_t(level) >= lineLevels.size())
        return 0;
    return static_cast<int32_t>(lineLevels[size_t(level)].size());
}

KDBSegment KDBMultilevelLines::lineSegment(int32_t level, int32_t k) const
{
    // lineSegmentCount() returns 0 for a level outside the list, so this test guards both
    // subscripts below.
    if (k < 0 || k >= lineSegmentCount(level))
        return zeros;
    return lineLevels[size_t(level)][size_t(k)];
}
