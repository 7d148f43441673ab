// HRX table plots in modes 1 (banded map, mesh, colour raster) and 2 (3D
// surface), and the scatter of tables that form no surface.

#include <zp2d/graphics/render/hrxplot.h>

#include <zp2d/graphics/render/bands.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/surface3dlist.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Zp2d {

namespace {

// The mesh of mode 1 cuts each axis into at most this many steps: the table's
// row count would give (rows - 1)^2 cells, 10^8 for a table of 10,000 rows.
constexpr int kMaxMeshSteps = 200;
// The 3D axes' lower numbers sit this fraction along each axis.
constexpr double kAxisStartLabel = 1.0 / 8.0;
// Markers are the plot area times (m + 1) / this.
constexpr int kMarkerDivisor = 140;

// The band callbacks have no parameter for the mode or the list, so both reach them through these
// globals, which Scoped sets. Mode 0 makes the callbacks do nothing.
int g_mode = 0;
// Borrowed from the unique_ptr of the function that is drawing; null outside a mode 2 drawing.
Surface3DList* g_list = nullptr;
// Cleared at the start of hrx_draw_surface and filled by the functions below. hrx_draw_mesh writes
// into it without clearing, so a surface drawn after the mesh wipes the mesh figures.
HrxSurfaceReport g_report;

// Null for a level outside plot.levels or a slot without data.
KTFColumns* levelColumns(const Plot& plot, int level)
{
    if (level < 0 || level >= int(plot.levels.size()))
        return nullptr;
    KTFStructure* data = ktf_slot(plot.levels[size_t(level)].slot);
    return data ? data->columns.get() : nullptr;
}

int rowsOf(const KTFColumn& c)
{
    return int(std::min(size_t(std::max(c.cellCount, 0)), c.cells.size()));
}

// The rows every column of the table has.
int tableRows(const KTFColumns* columns)
{
    if (!columns || !columns->columns || columns->columns->empty())
        return 0;
    // The early return ensures at least one column, so this starting value is always replaced by a
    // real row count.
    int rows = std::numeric_limits<int>::max();
    for (const KTFColumn& c : *columns->columns)
        rows = std::min(rows, rowsOf(c));
    return rows;
}

// Held in raw table units; logarithms are applied only where the box corners are made, while the
// raster and the normalisation use the values as they are.
struct Ranges {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
};

// The union of the x and y column ranges over the levels; false when a level
// lacks either column or both names denote one column.
bool columnRanges(const Plot& plot, Ranges& r)
{
    const int levels = std::min(plot.levelCount, int(plot.levels.size()));
    if (levels <= 0)
        return false;
    for (int level = 0; level < levels; ++level) {
        const KTFColumns* columns = levelColumns(plot, level);
        const int x = ktf_findcolumn(columns, plot.xName());
        const int y = ktf_findcolumn(columns, plot.yName(0));
        // Earlier levels may already have widened r when this fails, so callers drop it on false.
        if (x < 0 || y < 0 || x == y)
            return false;
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        ktf_columnrange(columns, plot.xName(), &a, &b);
        ktf_columnrange(columns, plot.yName(0), &c, &d);
        // The first level seeds the range, so the zeros in Ranges stay out of the union: 5..8 and
        // 6..12 give 5..12, not 0..12.
        r.xMin = level == 0 ? a : std::min(r.xMin, a);
        r.xMax = level == 0 ? b : std::max(r.xMax, b);
        r.yMin = level == 0 ? c : std::min(r.yMin, c);
        r.yMax = level == 0 ? d : std::max(r.yMax, d);
    }
    return true;
}

// Mode 2: a positive view height and the quadrant of the view point.
int viewQuadrant(Plot& plot)
{
    // This is a reference into the plot's display, so the flipped height stays there for the later
    // draw. The number returned is the order hrx_sortTriangles expects: a view with x = -50 and z
    // = 80 gives 2.
    GRF3DCoord& view = plot.display.hrx.transform.view;
    if (view.y < 0.0)
        view.y = -view.y;
    const bool h = view.x >= 0.0;
    const bool d = view.z >= 0.0;
    if (h && d)
        return 0;
    if (!h && !d)
        return 1;
    if (!h)
        return 2;
    return 3;
}

double logOf(const Plot& plot, double v, bool on)
{
    return on ? plot.floorLog10(v) : v;
}

// Receives each filled piece from grf_fillBands. Mode 1 paints it at once from x and y, ignoring
// z; mode 2 only collects it, and it appears when the list is drawn.
void fillCallback(QPainter* painter, const Plot* plot, const GRF3DCoord* corners, int n, const QColor& colour)
{
    if (g_mode == 1) {
        std::vector<QPointF> world(size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            world[size_t(i)] = QPointF(corners[i].x, corners[i].y);
        std::vector<QPoint> points(world.size());
        grf_worldToDeviceShort(world.data(), n, points.data(), *plot);
        painter->setPen(colour);
        painter->drawPolygon(points.data(), n, Qt::OddEvenFill);
    } else if (g_mode == 2 && g_list) {
        g_list->addPolygon(corners, n, colour, true);
    }
}

// Mode 1 draws with the pen already on the painter and passes over the colour; mode 2 stores the
// segment as an unfilled polygon of two corners.
void boundaryCallback(QPainter* painter, const Plot* plot, const GRF3DCoord* corners, const QColor& colour, double)
{
    if (g_mode == 1) {
        const QPointF world[2] = {{corners[0].x, corners[0].y}, {corners[1].x, corners[1].y}};
        QPolygon device;
        grf_worldToDeviceArray(world, device, 2, *plot, 2, -1);
        painter->drawLine(device[0], device[1]);
    } else if (g_mode == 2 && g_list) {
        g_list->addPolygon(corners, 2, colour, false);
    }
}

void meshCallback(QPainter* painter, const Plot* plot, const GRF3DCoord* corners, const QColor& colour)
{
    if (g_mode == 1) {
        const QPointF world[3] = {{corners[0].x, corners[0].y}, {corners[1].x, corners[1].y},
                                  {corners[2].x, corners[2].y}};
        QPolygon device;
        grf_worldToDeviceArray(world, device, 3, *plot, 2, -1);
        // The polyline draws two sides and the line below closes the third. Neither call fills, so
        // the bands beneath stay visible whatever brush is set.
        painter->drawPolyline(device);
        painter->drawLine(device[0], device[2]);
    } else if (g_mode == 2 && g_list) {
        g_list->addPolygon(corners, 3, colour, false);
    }
}

// The band levels of C colours over [zMin, zMax]: L = C - 1 of them.
std::vector<double> bandLevels(double zMin, double zMax, int c)
{
    std::vector<double> levels(size_t(std::max(c - 1, 0)));
    // The steps divide the range by c - 1 and the last level lies one step below zMax. For 0..10
    // and 6 colours the levels are 0, 2, 4, 6, 8.
    for (int j = 0; j < c - 1; ++j)
        levels[size_t(j)] = zMin + j * (zMax - zMin) / (c - 1);
    return levels;
}

// Sets the callbacks' globals for one drawing and resets them on every way out, early returns
// included. Scopes must not nest, since the destructor resets to zero and null instead of
// restoring earlier values.
struct Scoped {
    Scoped(int mode, Surface3DList* list)
    {
        g_mode = mode;
        g_list = list;
    }
    ~Scoped()
    {
        g_mode = 0;
        g_list = nullptr;
    }
};

void drawRaster(HrxDrawer& drawer, QPainter* painter, const Plot& plot, const Ranges& r)
{
    const HrxDisplay& hrx = plot.display.hrx;
    // A granularity of 0 or less would never advance the walk.
    const int g = std::max(hrx.granularity, 1);
    const Plot::Area a = plot.plotArea();
    int columns = 0;
    // The right and bottom edges are inclusive, and the last cell may reach past them. With left
    // 10, right 19 and a step of 4, cells start at 10, 14 and 18 and the last covers up to 21; the
    // caller's clip cuts it.
    for (int x = a.left; x < a.right + 1; x += g) {
        ++columns;
        for (int y = a.top; y < a.bottom + 1; y += g) {
            QPointF w;
            grf_deviceToWorld(QPoint(x, y), &w, plot, 2, -1, false);
            // Pixels outside the data take the colour of the nearest edge, as clamping keeps
            // hrx_customColorAt from extrapolating.
            const double wx = std::clamp(w.x(), r.xMin, r.xMax);
            const double wy = std::clamp(w.y(), r.yMin, r.yMax);
            const QColor c = hrx_customColorAt(drawer.lines, drawer.xColumn, drawer.yColumn, wx, wy, hrx);
            painter->fillRect(x, y, g, g, c);
            ++g_report.rasterCells;
        }
    }
    g_report.rasterColumns = columns;
}

} // namespace

// The reference is to shared state that the next drawing overwrites; copy it to compare two
// drawings.
const HrxSurfaceReport& hrx_lastSurface()
{
    return g_report;
}

void hrx_build_lines(HrxDrawer& drawer, Plot& plot)
{
    drawer.lines.clear();
    HrxDisplay& hrx = plot.display.hrx;
    const KTFColumns* columns = levelColumns(plot, 0);
    drawer.xColumn = ktf_findcolumn(columns, plot.xName());
    drawer.yColumn = ktf_findcolumn(columns, plot.yName(0));
    drawer.zColumn = ktf_findcolumn(columns, hrx.threeD.zName);
    if (hrx.useCustomColours) {
        // The indices are stored in the plot's display, where hrx_draw_surface checks them and
        // hrx_customColorAt reads them, so this has to run before either.
        hrx.redIndex = ktf_findcolumn(columns, hrx.redColour);
        hrx.greenIndex = ktf_findcolumn(columns, hrx.greenColour);
        hrx.blueIndex = ktf_findcolumn(columns, hrx.blueColour);
    }
    if (!columns || !columns->columns || drawer.xColumn < 0 || drawer.yColumn < 0)
        return;
    const std::vector<KTFColumn>& table = *columns->columns;
    const int width = int(table.size());
    const int rows = tableRows(columns);
    for (int r = 0; r < rows; ++r) {
        std::vector<double> row(static_cast<size_t>(width));
        // One invalid cell drops the whole row, even when it lies in a column that is not plotted.
        bool valid = true;
        for (int c = 0; c < width && valid; ++c) {
            valid = table[size_t(c)].cells[size_t(r)].valid;
            row[size_t(c)] = table[size_t(c)].cells[size_t(r)].value;
        }
        if (!valid)
            continue;
        // A filter column outside the row matches no row.
        if (hrx.filter &&
            (hrx.filterColumn < 0 || hrx.filterColumn >= width || row[size_t(hrx.filterColumn)] != hrx.filterValue))
            continue;
        const double x = row[size_t(drawer.xColumn)];
        const double y = row[size_t(drawer.yColumn)];
        auto line = std::lower_bound(drawer.lines.begin(), drawer.lines.end(), x,
                                     [](const HrxLine& l, double v) { return l.x < v; });
        // Lines are matched by exact equality, so values that differ only by rounding, such as 0.1
        // + 0.2 and 0.3, form two lines.
        if (line == drawer.lines.end() || line->x != x) {
            line = drawer.lines.insert(line, HrxLine());
            line->x = x;
        }
        const int yc = drawer.yColumn;
        auto at = std::lower_bound(line->rows.begin(), line->rows.end(), y,
                                   [yc](const std::vector<double>& row, double v) { return row[size_t(yc)] < v; });
        // A row with a y already present goes in front of the earlier one. The row is moved last,
        // after x and y have been copied out of it.
        line->rows.insert(at, std::move(row));
    }
}

// Joins each pair of neighbouring lines by a strip of triangles. Two lines of m and n rows give (m
// - 1) + (n - 1) of them, so a single line, or lines of one row each, give none. Corners keep raw
// table values; the caller normalises and converts them.
std::vector<HrxTriangle> hrx_stitch(const HrxDrawer& drawer)
{
    std::vector<HrxTriangle> triangles;
    if (drawer.xColumn < 0 || drawer.yColumn < 0 || drawer.zColumn < 0)
        return triangles;
    // Stands for the next y of a line that is used up, so the other line is advanced until it ends
    // too.
    constexpr double kPastEnd = std::numeric_limits<double>::max();
    auto corner = [&](const std::vector<double>& row) {
        return GRF3DCoord{row[size_t(drawer.xColumn)], row[size_t(drawer.yColumn)], row[size_t(drawer.zColumn)]};
    };
    auto add = [&](const std::vector<double>& p, const std::vector<double>& q, const std::vector<double>& s) {
        HrxTriangle t;
        t.corners[0] = corner(p);
        t.corners[1] = corner(q);
        t.corners[2] = corner(s);
        triangles.push_back(t);
    };
    for (size_t l = 0; l + 1 < drawer.lines.size(); ++l) {
        const auto& A = drawer.lines[l].rows;
        const auto& B = drawer.lines[l + 1].rows;
        if (A.empty() || B.empty())
            continue;
        // a and b are the next unused rows; a - 1 and b - 1 form the edge the next triangle is
        // built on. Both start at 1, which is why empty lines are skipped above.
        size_t a = 1;
        size_t b = 1;
        for (;;) {
            const double ya = a < A.size() ? A[a][size_t(drawer.yColumn)] : kPastEnd;
            const double yb = b < B.size() ? B[b][size_t(drawer.yColumn)] : kPastEnd;
            // True only when both lines are used up, since yb can reach kPastEnd only at its own
            // end.
            if (yb >= ya && ya == kPastEnd)
                break;
            // The line whose next y is smaller advances, and a tie goes to A. With y 0, 1, 2 in A
            // and 0, 2 in B the triangles are A0 B0 A1, A1 B0 A2 and A2 B0 B1.
            if (yb >= ya) {
                add(A[a - 1], B[b - 1], A[a]);
                ++a;
            } else {
                add(A[a - 1], B[b - 1], B[b]);
                ++b;
            }
        }
    }
    return triangles;
}

// Interpolates the three colour channels bilinearly between two lines and two rows. It needs at
// least two lines and two rows in the first line; anything less gives black.
QColor hrx_customColorAt(const std::vector<HrxLine>& lines, int xIndex, int yIndex, double x, double y,
                         const HrxDisplay& display)
{
    (void)xIndex;
    if (lines.size() < 2 || lines.front().rows.size() < 2 || yIndex < 0)
        return QColor(0, 0, 0);
    // The line interval by bisection over the lines' x.
    size_t lo = 0;
    // The bisection keeps lo below hi and ends with neighbours, so the interval always has two
    // different lines. For lines at 0, 1, 2, 3 and x = 1.5, lo goes to 1 and hi then to 2.
    size_t hi = lines.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        (lines[mid].x <= x ? lo : hi) = mid;
    }
    // The row interval by bisection over the first line's rows.
    const auto& first = lines.front().rows;
    // The first line's y values serve as the grid for all lines, so the result fits best when the
    // lines share their y values.
    size_t r0 = 0;
    size_t r1 = first.size() - 1;
    while (r1 - r0 > 1) {
        const size_t mid = (r0 + r1) / 2;
        (first[mid][size_t(yIndex)] <= y ? r0 : r1) = mid;
    }
    const double x0 = lines[lo].x;
    const double x1 = lines[hi].x;
    const double y0 = first[r0][size_t(yIndex)];
    const double y1 = first[r1][size_t(yIndex)];
    // The other lines may have fewer rows than the first: their last row
    // stands in for the rows they lack.
    auto value = [&](size_t line, size_t row, int index) {
        const auto& rows = lines[line].rows;
        // Lines made by hrx_build_lines hold at least one row, so size() - 1 cannot wrap around
        // here.
        const auto& r = rows[std::min(row, rows.size() - 1)];
        // Table values are cut to whole numbers before interpolation, 127.9 to 127, and an index
        // outside the row counts as 0.
        return index >= 0 && size_t(index) < r.size() ? double(int(r[size_t(index)])) : 0.0;
    };
    auto channel = [&](int index) {
        double v = 0.0;
        if (y1 == y0) {
            // Duplicate y values: the nearer row alone, interpolated in x.
            v = (value(hi, r0, index) * (x - x0) + value(lo, r0, index) * (x1 - x)) / (x1 - x0);
        } else {
            // Each corner is weighted by the area opposite to it. Halfway in x and a quarter up in
            // y, with 0 and 100 on the lower row and 200 twice on the upper, v is 50 * 0.75 + 200
            // * 0.25 = 87.5, which becomes 87.
            v = (value(hi, r0, index) * (x - x0) * (y1 - y) + value(lo, r0, index) * (x1 - x) * (y1 - y) +
                 value(lo, r1, index) * (x1 - x) * (y - y0) + value(hi, r1, index) * (x - x0) * (y - y0)) /
                ((x1 - x0) * (y1 - y0));
        }
        // NaN has to be caught before the conversion to int, which is undefined for it.
        if (std::isnan(v))
            return 0;
        // The inner clamp works on the double, so a huge value cannot overflow int; 300.7 becomes
        // 256 and then 255.
        return std::clamp(int(std::clamp(v, -1.0, 256.0)), 0, 255);
    };
    return QColor(channel(display.redIndex), channel(display.greenIndex), channel(display.blueIndex));
}

// Orders the triangles by the distance of their nearest corner from one corner of the unit square,
// nearest first; order is the number from viewQuadrant. The normalised corners must be filled in
// beforehand.
void hrx_sortTriangles(std::vector<HrxTriangle>& triangles, int order, double xMin, double xMax, double yMin,
                       double yMax)
{
    // Any other order keeps the reference of the previous call.
    static GRF3DCoord reference{0.0, 0.0, 0.0};
    switch (order) {
    case 0: reference = {0.0, 0.0, 0.0}; break; // "TLForward"
    case 1: reference = {1.0, 1.0, 0.0}; break; // "TLBackward"
    case 2: reference = {1.0, 0.0, 0.0}; break; // "TRForward"
    case 3: reference = {0.0, 1.0, 0.0}; break; // "TRBackward"
    default: break;
    }
    (void)xMin;
    (void)xMax;
    (void)yMin;
    (void)yMax;
    const GRF3DCoord ref = reference;
    auto key = [&ref](const HrxTriangle& t) {
        // A negative key means not yet computed. Once set it is kept for all further comparisons,
        // so sorting the same triangles under another order needs the keys made negative again.
        if (t.key < 0.0) {
            double best = -1.0;
            for (const GRF3DCoord& c : t.normalised) {
                // Squared distances sort the same way as distances and need no root. From (0, 0),
                // the corners (0.5, 0), (1, 0) and (0.5, 0.5) give the key 0.25.
                const double d = (c.x - ref.x) * (c.x - ref.x) + (c.y - ref.y) * (c.y - ref.y);
                if (best < 0.0 || d < best)
                    best = d;
            }
            t.key = best;
        }
        return t.key;
    };
    // Triangles with equal keys keep the order in which hrx_stitch made them.
    std::stable_sort(triangles.begin(), triangles.end(),
                     [&](const HrxTriangle& a, const HrxTriangle& b) { return key(a) < key(b); });
}

// Adds the three edges that meet in the lower corner, and on request their names and end numbers.
// It writes to the list set by Scoped, so it does nothing outside a mode 2 drawing.
void hrx_draw_box3d(const GRF3DCoord& lower, const GRF3DCoord& upper, const QString& xName, const QString& yName,
                    const QString& zName, bool withLabels)
{
    if (!g_list)
        return;
    const QColor c = plotForegroundColour();
    g_list->addLine(lower, {upper.x, lower.y, lower.z}, c);
    g_list->addLine(lower, {lower.x, upper.y, lower.z}, c);
    g_list->addLine(lower, {lower.x, lower.y, upper.z}, c);
    if (!withLabels)
        return;
    auto number = [](double v) { return QString::asprintf("%g", v); };
    g_list->addText({(lower.x + upper.x) / 2, lower.y, lower.z}, xName, c, 6);
    g_list->addText({upper.x, lower.y, lower.z}, number(upper.x), c, 3);
    // The three lower numbers would all fall on the common corner, so each is moved an eighth
    // along its own axis. On an axis from 0 to 80 the text "0" stands at 10.
    g_list->addText({lower.x + (upper.x - lower.x) * kAxisStartLabel, lower.y, lower.z}, number(lower.x), c, 3);
    g_list->addText({lower.x, (lower.y + upper.y) / 2, lower.z}, yName, c, 6);
    g_list->addText({lower.x, upper.y, lower.z}, number(upper.y), c, 3);
    g_list->addText({lower.x, lower.y + (upper.y - lower.y) * kAxisStartLabel, lower.z}, number(lower.y), c, 3);
    g_list->addText({lower.x, lower.y, (lower.z + upper.z) / 2}, zName, c, 6);
    g_list->addText({lower.x, lower.y, upper.z}, number(upper.z), c, 3);
    g_list->addText({lower.x, lower.y, lower.z + (upper.z - lower.z) * kAxisStartLabel}, number(lower.z), c, 3);
}

// Places each valid row as a marker coloured by its z band. It reads the columns of level 0
// directly, not drawer.lines, and keeps the report that hrx_draw_surface has already begun.
void hrx_draw_scatter(HrxDrawer& drawer, QPainter* painter, Plot& plot)
{
    painter->setClipRect(plotAreaRect(plot));
    Ranges r;
    if (!columnRanges(plot, r))
        return;
    const int mode = drawer.mode;
    const int quadrant = mode == 2 ? viewQuadrant(plot) : -1;
    g_report.quadrant = quadrant;
    HrxDisplay& hrx = plot.display.hrx;
    KTFColumns* columns = levelColumns(plot, 0);
    const KTFColumn* xc = ktf_column(columns, ktf_findcolumn(columns, plot.xName()));
    const KTFColumn* yc = ktf_column(columns, ktf_findcolumn(columns, plot.yName(0)));
    const KTFColumn* zc = ktf_column(columns, ktf_findcolumn(columns, hrx.threeD.zName));
    // A table without the z column also ends here, as hrx_stitch gives no triangles for it and
    // hrx_draw_surface then turns to the scatter.
    if (!xc || !yc || !zc)
        return;
    const bool xLog = plot.valueAxisScale() == 1;
    const bool yLog = plot.quantityScale(0) == 1;
    const int rows = std::min({rowsOf(*xc), rowsOf(*yc), rowsOf(*zc)});
    std::vector<GRF3DCoord> points;
    for (int k = 0; k < rows; ++k) {
        // Entries marked not valid hold no value to place.
        if (!xc->cells[size_t(k)].valid || !yc->cells[size_t(k)].valid || !zc->cells[size_t(k)].valid)
            continue;
        points.push_back({logOf(plot, xc->cells[size_t(k)].value, xLog), logOf(plot, yc->cells[size_t(k)].value, yLog),
                          logOf(plot, zc->cells[size_t(k)].value, hrx.threeD.zLog == 1)});
    }
    if (points.empty())
        return;
    double zMin = points.front().z;
    double zMax = zMin;
    for (const GRF3DCoord& p : points) {
        zMin = std::min(zMin, p.z);
        zMax = std::max(zMax, p.z);
    }
    // Kept in the display in the converted units of the z axis, so after a log conversion these
    // are logarithms.
    hrx.zMin = zMin;
    hrx.zMax = zMax;
    std::vector<QColor> colours;
    const int c = paletteColorsFor(colours, hrx.contours.colours, 0, -1);
    // Fewer than two colours leave no level to sort the points by.
    if (c < 2 || int(colours.size()) < c)
        return;
    const std::vector<double> levels = bandLevels(zMin, zMax, c);
    std::unique_ptr<Surface3DList> list = mode == 2 ? makeSurface3DList() : nullptr;
    // Declared after the list, so it is destroyed first and the global pointer is cleared before
    // the list goes.
    const Scoped scope(mode, list.get());
    const GRF3DCoord lower{logOf(plot, r.xMin, xLog), logOf(plot, r.yMin, yLog), zMin};
    const GRF3DCoord upper{logOf(plot, r.xMax, xLog), logOf(plot, r.yMax, yLog), zMax};
    // For quadrant 1 the box is added after the points, otherwise before them; this matters when
    // the list is drawn unsorted.
    if (mode == 2 && quadrant != 1)
        hrx_draw_box3d(lower, upper, plot.xName(), plot.yName(0), hrx.threeD.zName, true);

    int marker = 0;
    plot.sequenceStyle(0, 0, nullptr, &marker, nullptr);
    marker = ((marker % kMarkerShapeCount) + kMarkerShapeCount) % kMarkerShapeCount;
    const PlotMonitor* app = drawer.app ? drawer.app : plot.monitor.data();
    const CoordShiftTable* style = app ? app->shiftTable : nullptr;
    const int m = style ? style->markerSize : 0;
    const Plot::Area a = plot.plotArea();
    // Multiplying before the integer division keeps small sizes from vanishing: 400 pixels and m =
    // 6 give 400 * 7 / 140 = 20, and m = 0 still gives 2.
    const QSize size((a.right - a.left + 1) * (m + 1) / kMarkerDivisor, (a.bottom - a.top + 1) * (m + 1) / kMarkerDivisor);
    for (const GRF3DCoord& p : points) {
        // The start value serves points above the last level. With levels 0, 2, 4, 6, 8 a z of 9
        // matches no interval and keeps k = 4, while a z of exactly 4 stops at the interval 2..4
        // with k = 1.
        int k = c - 2;
        for (int j = 0; j <= c - 3; ++j) {
            if (levels[size_t(j)] <= p.z && p.z <= levels[size_t(j + 1)]) {
                k = j;
                break;
            }
        }
        const QColor& colour = colours[size_t(k % c)];
        if (mode == 1) {
            painter->setPen(QPen(colour, style ? style->markerWidth : 0));
            QPoint d;
            grf_worldToDevicePoint(QPointF(p.x, p.y), &d, plot, 2);
            grf_drawmark(marker, painter, d, size);
        } else if (mode == 2 && list) {
            list->addMarker(p, colour);
        }
        ++g_report.scatterPoints;
    }
    if (mode == 2) {
        if (quadrant == 1)
            hrx_draw_box3d(lower, upper, plot.xName(), plot.yName(0), hrx.threeD.zName, true);
        painter->setClipRect(plotAreaRect(plot));
        // Has to be set before draw, which receives the transform; until then the markers and the
        // box are only collected.
        hrx.transform.noSort = hrx.noSortSingle;
        if (list)
            list->draw(painter, plot, hrx.transform, false);
    }
}

// Builds lines, stitches them into triangles and hands these to grf_fillBands, turning to the
// colour raster or the scatter where the table or the display calls for it. Mode 1 paints as it
// goes; mode 2 collects in a list and paints at the end.
void hrx_draw_surface(HrxDrawer& drawer, QPainter* painter, Plot& plot)
{
    g_report = HrxSurfaceReport();
    const int mode = drawer.mode;
    if (mode != 1 && mode != 2)
        return;
    painter->setClipRect(plotAreaRect(plot));
    Ranges r;
    if (!columnRanges(plot, r))
        return;
    const int quadrant = mode == 2 ? viewQuadrant(plot) : -1;
    g_report.quadrant = quadrant;
    HrxDisplay& hrx = plot.display.hrx;

    hrx_build_lines(drawer, plot);
    // A single line with fewer than two rows is enough to draw the whole table as a scatter.
    for (const HrxLine& line : drawer.lines) {
        if (line.rows.size() < 2) {
            hrx_draw_scatter(drawer, painter, plot);
            return;
        }
    }
    if (hrx.useCustomColours && mode != 2) {
        if (drawer.lines.size() < 2)
            return;
        // A missing colour column has no channel to read.
        if (hrx.redIndex >= 0 && hrx.greenIndex >= 0 && hrx.blueIndex >= 0) {
            // The raster replaces bands and mesh alike. If a colour column is missing, control
            // goes on to the triangles below instead.
            drawRaster(drawer, painter, plot, r);
            return;
        }
    }
    std::vector<HrxTriangle> triangles = hrx_stitch(drawer);
    if (triangles.empty()) {
        hrx_draw_scatter(drawer, painter, plot);
        return;
    }
    if (mode == 2) {
        // Normalising uses the raw ranges, so it must come before the corners are turned into
        // logarithms. In a range of 10..30 an x of 15 becomes 0.25; a range of zero width maps to
        // 0 and avoids the division.
        const double dx = r.xMax - r.xMin;
        const double dy = r.yMax - r.yMin;
        for (HrxTriangle& t : triangles)
            for (int k = 0; k < 3; ++k)
                t.normalised[k] = {dx != 0.0 ? (t.corners[k].x - r.xMin) / dx : 0.0,
                                   dy != 0.0 ? (t.corners[k].y - r.yMin) / dy : 0.0, 0.0};
        hrx_sortTriangles(triangles, quadrant, r.xMin, r.xMax, r.yMin, r.yMax);
    }
    const bool zLog = hrx.threeD.zLog == 1;
    double zMin = std::numeric_limits<double>::max();
    double zMax = std::numeric_limits<double>::lowest();
    for (HrxTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            t.corners[k].z = logOf(plot, t.corners[k].z, zLog);
            // values carries the converted z separately, as grf_fillBands takes the corners and
            // the values to band by as two arrays.
            t.values[k] = t.corners[k].z;
            zMin = std::min(zMin, t.corners[k].z);
            zMax = std::max(zMax, t.corners[k].z);
        }
    }
    hrx.zMin = zMin;
    hrx.zMax = zMax;
    const bool xLog = plot.valueAxisScale() == 1;
    const bool yLog = plot.quantityScale(0) == 1;
    for (HrxTriangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            t.corners[k].x = logOf(plot, t.corners[k].x, xLog);
            t.corners[k].y = logOf(plot, t.corners[k].y, yLog);
        }
    }
    // These point into the triangles vector, which must not grow, shrink or be sorted again until
    // the last grf_fillBands call.
    std::vector<const GRF3DCoord*> corners(triangles.size());
    std::vector<const double*> values(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        corners[i] = triangles[i].corners;
        values[i] = triangles[i].values;
    }

    std::unique_ptr<Surface3DList> list = mode == 2 ? makeSurface3DList() : nullptr;
    const Scoped scope(mode, list.get());
    const int special = plot.flags[1];
    const bool bands = special & HrxBands;
    const GRF3DCoord lower{logOf(plot, r.xMin, xLog), logOf(plot, r.yMin, yLog), zMin};
    const GRF3DCoord upper{logOf(plot, r.xMax, xLog), logOf(plot, r.yMax, yLog), zMax};
    const int levelCount = std::min(plot.levelCount, int(plot.levels.size()));
    // Each level paints the same triangles, built from the table of level 0, with its own palette.
    for (int level = 0; level < levelCount; ++level) {
        std::vector<QColor> colours;
        const int c = paletteColorsFor(colours, hrx.contours.colours, level, -1);
        if (mode == 2 && level == 0 && quadrant != 1)
            hrx_draw_box3d(lower, upper, plot.xName(), plot.yName(0), hrx.threeD.zName, bands);
        // Fewer than two colours leave no band between levels.
        if (c < 2 || int(colours.size()) < c)
            continue;
        const std::vector<double> levels = bandLevels(zMin, zMax, c);
        BandFillCallback fill = nullptr;
        // Without the bands flag there is no fill, and the boundary callback stays in place.
        BandBoundaryCallback boundary = boundaryCallback;
        unsigned char meshFlags = BandMeshSurface;
        if (bands) {
            fill = hrx.contours.fill == 1 ? fillCallback : nullptr;
            // Lines are drawn when fill is 0 or an outline is asked for, so a fill of 1 without
            // outline gives plain bands.
            boundary = hrx.contours.fill == 0 || hrx.contours.outline ? boundaryCallback : nullptr;
            // The floor is asked for with the first level only, so further levels do not repeat
            // it.
            meshFlags = level == 0 ? (BandMeshFloor | BandMeshSurface) : BandMeshSurface;
        }
        BandMeshCallback mesh = special & HrxMesh ? meshCallback : nullptr;
        grf_fillBands(painter, &plot, corners.data(), values.data(), int(triangles.size()), levels.data(),
                      int(levels.size()), colours.data(), c, fill, boundary, mesh, meshFlags);
        ++g_report.levelsDrawn;
        // Each drawn level overwrites these, so the report ends with the levels and colours of the
        // last one drawn.
        g_report.bandLevels = levels;
        g_report.colours = colours;
    }
    g_report.triangles = triangles;
    if (mode == 2) {
        if (quadrant == 1)
            hrx_draw_box3d(lower, upper, plot.xName(), plot.yName(0), hrx.threeD.zName, bands);
        painter->setClipRect(plotAreaRect(plot));
        // The display's choice to skip sorting holds for a single level; with two or more the list
        // is always sorted.
        hrx.transform.noSort = levelCount < 2 ? hrx.noSortSingle : false;
        if (list)
            list->draw(painter, plot, hrx.transform, false);
    }
}

// Draws a regular grid over the x and y ranges of level 0 in mode 1. The table's rows set only the
// number of steps, not the grid's positions: 100 rows give 99 steps per axis and 9801 cells.
void hrx_draw_mesh(HrxDrawer& drawer, QPainter* painter, const Plot& plot)
{
    if (drawer.mode != 1 || !(plot.flags[1] & HrxMesh))
        return;
    const KTFColumns* columns = levelColumns(plot, 0);
    const int rows = tableRows(columns);
    // One row has no step to cut the axes into.
    if (rows < 2 || ktf_findcolumn(columns, plot.xName()) < 0 || ktf_findcolumn(columns, plot.yName(0)) < 0)
        return;
    int n = rows - 1;
    if (n > kMaxMeshSteps) {
        // Static, so the message appears once per run, while meshCapped is set at every capped
        // drawing.
        static bool reported = false;
        if (!reported) {
            std::fprintf(stderr, "hrx_draw_mesh: %d rows, the mesh is drawn with %d steps per axis\n", rows,
                         kMaxMeshSteps);
            std::fflush(stderr);
            reported = true;
        }
        n = kMaxMeshSteps;
        g_report.meshCapped = true;
    }
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    ktf_columnrange(columns, plot.xName(), &xMin, &xMax);
    ktf_columnrange(columns, plot.yName(0), &yMin, &yMax);
    painter->setPen(QPen(plotMeshColour(), 0));
    painter->setBrush(Qt::NoBrush);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setClipRect(plotAreaRect(plot));
    const bool xLog = plot.valueAxisScale() == 1;
    const bool yLog = plot.quantityScale(0) == 1;
    // The steps are equal in table units and converted only in outline, so on a log axis the cells
    // differ in width.
    const double dx = (xMax - xMin) / n;
    const double dy = (yMax - yMin) / n;
    auto outline = [&](double x0, double y0, double x1, double y1, double x2, double y2) {
        const QPointF world[3] = {{logOf(plot, x0, xLog), logOf(plot, y0, yLog)},
                                  {logOf(plot, x1, xLog), logOf(plot, y1, yLog)},
                                  {logOf(plot, x2, xLog), logOf(plot, y2, yLog)}};
        QPolygon device;
        grf_worldToDeviceArray(world, device, 3, plot, 2, -1);
        painter->drawPolygon(device);
    };
    int cells = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double x = xMin + i * dx;
            const double y = yMin + j * dy;
            // Each cell draws its bottom side, right side and diagonal. Its left and top sides
            // come from the neighbouring cells.
            outline(x, y, x + dx, y + dy, x + dx, y);
            ++cells;
        }
    }
    // The outermost left and top sides have no neighbour to draw them, so one large triangle adds
    // them, along with the long diagonal. It is not counted in meshCells.
    outline(xMin, yMin, xMin, yMax, xMax, yMax);
    g_report.meshCells = cells;
}

} // namespace Zp2d
