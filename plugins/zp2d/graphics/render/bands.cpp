// The triangle band cut and the band-by-band fill. The cut table is kept as
// the data it was designed as (one cell per code) rather than re-derived as
// polygon clipping: the junction lines and the level lines rely on the first
// two points of every crossing piece lying on the lower level, in that order.

#include <zp2d/graphics/render/bands.h>

#include <framework/settings/settings.h>

#include <QPainter>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace Zp2d {

namespace {

// Point names of the cut table: the corners, the lower-level crossings and
// the upper-level crossings of the three edges.
enum BandPoint : unsigned char { C0, C1, C2, L01, L02, L12, U01, U02, U12 };

// Rows: classes of corners 0 and 1 (11, 12, ..., 55); columns: class of
// corner 2 (1 to 5). Empty cells return nothing.
const char* const kBandTable[25][5] = {
    /* 1,1 */ {"C0 C1 C2", "C0 C1 C2", "L02 L12 C2", "L02 L12 C2", "L02 L12 U12 U02"},
    /* 1,2 */ {"C0 C1 C2", "C0 C1 C2", "C1 L02 C2", "L02 C1 C2", "C1 L02 U02 U12"},
    /* 1,3 */ {"L01 L12 C1", "L01 C2 C1", "L01 L02 C2 C1", "L01 L02 C2 C1", "L01 L02 U02 U12 C1"},
    /* 1,4 */ {"L01 L12 C1", "L01 C2 C1", "L01 L02 C2 C1", "L01 L02 C2 C1", "L01 L02 U02 C1"},
    /* 1,5 */ {"L01 L12 U12 U01", "L01 C2 U12 U01", "L02 L01 U01 U12 C2", "L01 L02 C2 U01", "L01 L02 U02 U01"},
    /* 2,1 */ {"C0 C1 C2", "C0 C1 C2", "C0 L12 C2", "L12 C0 C2", "C0 L12 U12 U02"},
    /* 2,2 */ {"C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C0 C1 U12 U02"},
    /* 2,3 */ {"C0 L12 C1", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C0 C1 U12 U02"},
    /* 2,4 */ {"L12 C0 C1", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C0 C1 U02"},
    /* 2,5 */ {"C0 L12 U12 U01", "C0 C2 U12 U01", "C0 C2 U12 U01", "C0 C2 U01", "C0 U01 U02"},
    /* 3,1 */ {"L01 L02 C0", "C2 L01 C0", "L01 L12 C2 C0", "L01 L12 C2 C0", "L01 L12 U12 U02 C0"},
    /* 3,2 */ {"C1 L02 C0", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C1 C0 U02 U12"},
    /* 3,3 */ {"L02 L12 C1 C0", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C0 C1 U12 U02"},
    /* 3,4 */ {"L02 L12 C1 C0", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C0 C1 U02"},
    /* 3,5 */ {"L02 L12 U12 U01 C0", "C2 C0 U01 U12", "C0 C2 U12 U01", "C0 C2 U01", "C0 U02 U01"},
    /* 4,1 */ {"L01 L02 C0", "L01 C2 C0", "L12 L01 C0 C2", "L01 L12 C2 C0", "L01 L12 U12 C0"},
    /* 4,2 */ {"L02 C1 C0", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C1 C0 U12"},
    /* 4,3 */ {"L12 L02 C0 C1", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", "C0 C1 U12"},
    /* 4,4 */ {"L02 L12 C1 C0", "C0 C1 C2", "C0 C1 C2", "C0 C1 C2", ""},
    /* 4,5 */ {"L02 L12 U12 C0", "C2 C0 U12", "C0 C2 U12", "", ""},
    /* 5,1 */ {"L01 L02 U02 U01", "C2 L01 U01 U02", "L12 L01 U01 U02 C2", "L01 L12 C2 U01", "L01 L12 U12 U01"},
    /* 5,2 */ {"L02 C1 U01 U02", "C1 C2 U02 U01", "C1 C2 U02 U01", "C1 C2 U01", "C1 U01 U12"},
    /* 5,3 */ {"L12 L02 U02 U01 C1", "C2 C1 U01 U02", "C1 C2 U02 U01", "C1 C2 U01", "C1 U12 U01"},
    /* 5,4 */ {"L02 L12 C1 U02", "C2 U02 C1", "C2 C1 U02", "", ""},
    /* 5,5 */ {"L02 L12 U12 U02", "C2 U02 U12", "C2 U12 U02", "", ""},
};

struct BandPiece {
    unsigned char count = 0;
    std::array<BandPoint, kBandPolygonSize> points{};
};

BandPoint pointByName(const char* name, int length)
{
    static const char* const kNames[] = {"C0", "C1", "C2", "L01", "L02", "L12", "U01", "U02", "U12"};
    for (int i = 0; i < 9; ++i)
        if (int(std::strlen(kNames[i])) == length && std::strncmp(kNames[i], name, size_t(length)) == 0)
            return BandPoint(i);
    return C0;
}

// The table by code - 111 index (class digits 1 to 5 each), read once.
const std::array<BandPiece, 125>& pieces()
{
    static const std::array<BandPiece, 125> table = [] {
        std::array<BandPiece, 125> t{};
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 5; ++column) {
                BandPiece& piece = t[size_t(row * 5 + column)];
                const char* text = kBandTable[row][column];
                while (*text) {
                    while (*text == ' ')
                        ++text;
                    const char* start = text;
                    while (*text && *text != ' ')
                        ++text;
                    if (text > start && piece.count < kBandPolygonSize)
                        piece.points[piece.count++] = pointByName(start, int(text - start));
                }
            }
        }
        return t;
    }();
    return table;
}

// 0 .. 124 for a code of three class digits 1 to 5, else -1.
int tableIndex(int code)
{
    const int c0 = code / 100;
    const int c1 = code / 10 % 10;
    const int c2 = code % 10;
    if (code < 111 || code > 555 || c0 < 1 || c0 > 5 || c1 < 1 || c1 > 5 || c2 < 1 || c2 > 5)
        return -1;
    return ((c0 - 1) * 5 + (c1 - 1)) * 5 + (c2 - 1);
}

// The class rule of the lowest and highest bands (width 0, d > 0 inside).
inline int outerClass(double d)
{
    if (d > 0.0)
        return 3;
    if (d == 0.0)
        return 2;
    return 1;
}

inline bool crossing(int c0, int c1, int c2)
{
    const bool below = c0 == 1 || c1 == 1 || c2 == 1;
    const bool inside = c0 >= 3 || c1 >= 3 || c2 >= 3;
    return below && inside;
}

// Codes the fill passes over without cutting: nothing above the level, not
// every corner on it.
inline bool skipped(int c0, int c1, int c2) { return c0 <= 2 && c1 <= 2 && c2 <= 2 && !(c0 == 2 && c1 == 2 && c2 == 2); }

// A triangle's value range; not a number at a corner makes it infinite.
struct ValueRange {
    double low;
    double high;
};

// The piece of a table cell: set_banded_area's arithmetic, shared by the
// fresh fill and the drawing of a kept cut so that both give the same points.
inline int cellPiece(GRF3DCoord out[kBandPolygonSize], const GRF3DCoord corners[3], int index, const double d[3],
                     double t)
{
    const BandPiece& piece = pieces()[size_t(index)];
    for (int i = 0; i < piece.count; ++i) {
        GRF3DCoord& p = out[i];
        switch (piece.points[size_t(i)]) {
        case C0: p = corners[0]; break;
        case C1: p = corners[1]; break;
        case C2: p = corners[2]; break;
        case L01: bandEdgePoint(&p, corners[0], corners[1], d[0], d[1]); break;
        case L02: bandEdgePoint(&p, corners[0], corners[2], d[0], d[2]); break;
        case L12: bandEdgePoint(&p, corners[1], corners[2], d[1], d[2]); break;
        case U01: bandEdgePoint(&p, corners[0], corners[1], d[0] - t, d[1] - t); break;
        case U02: bandEdgePoint(&p, corners[0], corners[2], d[0] - t, d[2] - t); break;
        case U12: bandEdgePoint(&p, corners[1], corners[2], d[1] - t, d[2] - t); break;
        }
    }
    return piece.count;
}

// Table cell of three corner classes.
inline int cellOf(int c0, int c1, int c2) { return ((c0 - 1) * 5 + (c1 - 1)) * 5 + (c2 - 1); }

// Whether a cell's piece gets its band's level line: the classes it was cut for cross.
const std::array<bool, 125>& crossingCells()
{
    static const std::array<bool, 125> table = [] {
        std::array<bool, 125> t{};
        for (int c0 = 1; c0 <= 5; ++c0)
            for (int c1 = 1; c1 <= 5; ++c1)
                for (int c2 = 1; c2 <= 5; ++c2)
                    t[size_t(cellOf(c0, c1, c2))] = crossing(c0, c1, c2);
        return t;
    }();
    return table;
}

// Band b of a fill (0 below the first level, levelCount above the last,
// between levels[b - 1] and levels[b] else): d of a value is
// sign * (value - level), and the band is t wide.
struct BandFrame {
    double level;
    double sign;
    double t;
    bool outer;
};

inline BandFrame bandFrame(int b, const double* levels, int levelCount)
{
    if (b == 0)
        return {levels[0], -1.0, 0.0, true};
    if (b == levelCount)
        return {levels[levelCount - 1], 1.0, 0.0, true};
    return {levels[b - 1], 1.0, levels[b] - levels[b - 1], false};
}

// The corner differences of a triangle against a band, as the fill takes them.
inline void bandDifferences(const BandFrame& f, const double* v, double d[3])
{
    if (f.outer) {
        for (int c = 0; c < 3; ++c)
            d[c] = f.sign * (v[c] - f.level);
    } else {
        for (int c = 0; c < 3; ++c)
            d[c] = v[c] - f.level;
    }
}

} // namespace

BandPreferences bandPreferences()
{
    BandPreferences c{QColor(Qt::gray), QColor(Qt::black), QColor(Qt::black), false};
    if (Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance()) {
        c.grid = p->gridColor().value();
        c.mesh = p->meshColor().value();
        c.contour = p->contourColor().value();
    }
    c.minContour = Zp5d::Settings::C1D2DDraw::instance().minContour().value() != 0;
    return c;
}

int bandCornerClass(double d, double t)
{
    if (d > t)
        return BandAbove;
    if (d == t)
        return BandUpper;
    if (d > 0.0 && d < t)
        return BandInside;
    if (d == 0.0)
        return BandLower;
    return BandBelow;
}

int bandCornerCode(const double d[3], double t)
{
    return 100 * bandCornerClass(d[0], t) + 10 * bandCornerClass(d[1], t) + bandCornerClass(d[2], t);
}

bool isCrossingCode(int code)
{
    if (tableIndex(code) < 0)
        return false;
    return crossing(code / 100, code / 10 % 10, code % 10);
}

void bandEdgePoint(GRF3DCoord* out, const GRF3DCoord& p, const GRF3DCoord& q, double dp, double dq)
{
    const double den = dp - dq;
    if (!(den != 0.0) || !std::isfinite(den)) {
        *out = p;
        return;
    }
    out->x = bandEdgeCoord(p.x, q.x, dp, dq, den);
    out->y = bandEdgeCoord(p.y, q.y, dp, dq, den);
    out->z = bandEdgeCoord(p.z, q.z, dp, dq, den);
}

int set_banded_area(GRF3DCoord out[kBandPolygonSize], const GRF3DCoord corners[3], int code, const double d[3],
                    double t)
{
    const int index = tableIndex(code);
    if (index < 0) {
        std::fprintf(stderr, "set_banded_area: triangle type %d not known\n", code);
        return 3;
    }
    return cellPiece(out, corners, index, d, t);
}

int grf_fillBands(QPainter* painter, const Plot* plot, const GRF3DCoord* const* triangles,
                  const double* const* values, int triangleCount, const double* levels, int levelCount,
                  const QColor* colours, int colourCount, BandFillCallback fill, BandBoundaryCallback boundary,
                  BandMeshCallback mesh, unsigned char meshFlags)
{
    if (levelCount <= 0 || colourCount <= 0 || !levels || !colours)
        return 1;
    return grf_fillBandsWith(bandPreferences(), painter, plot, triangles, values, triangleCount, levels, levelCount,
                             colours, colourCount, fill, boundary, mesh, meshFlags);
}

int grf_fillBandsWith(const BandPreferences& prefs, QPainter* painter, const Plot* plot,
                      const GRF3DCoord* const* triangles, const double* const* values, int triangleCount,
                      const double* levels, int levelCount, const QColor* colours, int colourCount,
                      BandFillCallback fill, BandBoundaryCallback boundary, BandMeshCallback mesh,
                      unsigned char meshFlags)
{
    if (levelCount <= 0 || colourCount <= 0 || !levels || !colours)
        return 1;
    const int n = triangles && values ? std::max(triangleCount, 0) : 0;

    // Per-triangle value range, so that a band skips the triangles it cannot
    // touch without classifying their corners; a triangle with a value that is
    // not a number is always classified. The buffer stays with the thread:
    // every entry is written before it is read, so it is never cleared, and
    // a repaint does not fault in fresh pages.
    thread_local std::vector<ValueRange> rangeBuffer;
    if (rangeBuffer.size() < size_t(n))
        rangeBuffer.resize(size_t(n));
    ValueRange* const ranges = rangeBuffer.data();
    double floor = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        const double* v = values[i];
        if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2])) {
            ranges[i] = {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        } else {
            ranges[i] = {std::min(v[0], std::min(v[1], v[2])), std::max(v[0], std::max(v[1], v[2]))};
        }
        if (mesh && (meshFlags & BandMeshFloor))
            for (int c = 0; c < 3; ++c)
                floor = std::min(floor, triangles[i][c].z);
    }

    painter->setPen(prefs.grid);
    if (mesh && (meshFlags & BandMeshFloor)) {
        GRF3DCoord flat[3];
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c)
                flat[c] = {triangles[i][c].x, triangles[i][c].y, floor};
            mesh(painter, plot, flat, prefs.grid);
        }
    }

    auto setTools = [&](const QColor& colour) {
        if (fill)
            painter->setBrush(QBrush(colour, Qt::SolidPattern));
        if (boundary)
            painter->setPen(fill ? prefs.contour : colour);
    };

    GRF3DCoord piece[kBandPolygonSize];
    double d[3];

    // An outer band: width 0, inside when sign * (value - level) > 0.
    auto outerBand = [&](double level, double sign, const QColor& colour, bool filled) {
        setTools(colour);
        for (int i = 0; i < n; ++i) {
            // Nothing beyond the level on the inside, and not flat on it.
            if (sign < 0.0 ? ranges[i].low >= level && !(ranges[i].high == level)
                           : ranges[i].high <= level && !(ranges[i].low == level))
                continue;
            const double* v = values[i];
            for (int c = 0; c < 3; ++c)
                d[c] = sign * (v[c] - level);
            const int c0 = outerClass(d[0]);
            const int c1 = outerClass(d[1]);
            const int c2 = outerClass(d[2]);
            if (skipped(c0, c1, c2))
                continue;
            const int count = set_banded_area(piece, triangles[i], 100 * c0 + 10 * c1 + c2, d, 0.0);
            if (count <= 0)
                continue;
            if (fill && filled)
                fill(painter, plot, piece, count, colour);
            if (boundary && crossing(c0, c1, c2))
                boundary(painter, plot, piece, colour, level);
        }
    };

    // Below the first level; "/TwodDraw/MinContour" leaves it unfilled but
    // keeps its line.
    outerBand(levels[0], -1.0, colours[0], !prefs.minContour);

    int colourIndex = colourCount > 1 ? 1 : 0;
    for (int k = 0; k + 1 < levelCount; ++k) {
        const double lower = levels[k];
        const double t = levels[k + 1] - lower;
        const QColor& colour = colours[colourIndex];
        setTools(colour);
        for (int i = 0; i < n; ++i) {
            const double lo = ranges[i].low;
            const double hi = ranges[i].high;
            if (lo > levels[k + 1] || (hi <= lower && !(lo == lower)))
                continue;
            const double* v = values[i];
            for (int c = 0; c < 3; ++c)
                d[c] = v[c] - lower;
            const int c0 = bandCornerClass(d[0], t);
            const int c1 = bandCornerClass(d[1], t);
            const int c2 = bandCornerClass(d[2], t);
            if (skipped(c0, c1, c2))
                continue;
            const int count = set_banded_area(piece, triangles[i], 100 * c0 + 10 * c1 + c2, d, t);
            if (count <= 0)
                continue;
            if (fill)
                fill(painter, plot, piece, count, colour);
            if (boundary && crossing(c0, c1, c2))
                boundary(painter, plot, piece, colour, lower);
        }
        colourIndex = std::min(colourIndex + 1, colourCount - 1);
    }

    outerBand(levels[levelCount - 1], 1.0, colours[colourIndex], true);

    painter->setPen(prefs.mesh);
    if (mesh && (meshFlags & BandMeshSurface))
        for (int i = 0; i < n; ++i)
            mesh(painter, plot, triangles[i], prefs.mesh);
    return 1;
}

bool bandLevelsRise(const double* levels, int levelCount)
{
    for (int k = 0; k + 1 < levelCount; ++k)
        if (!(levels[k] < levels[k + 1]))
            return false;
    return true;
}

int grf_bandPieces(const double v[3], const double* levels, int levelCount, bool rising, std::vector<quint32>& out)
{
    if (levelCount <= 0 || levelCount >= kMaxBandPieceBands || !levels)
        return 0;
    const std::array<BandPiece, 125>& table = pieces();
    const double first = levels[0];
    const double last = levels[levelCount - 1];
    double lo, hi;
    if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2])) {
        lo = -std::numeric_limits<double>::infinity();
        hi = std::numeric_limits<double>::infinity();
    } else {
        lo = std::min(v[0], std::min(v[1], v[2]));
        hi = std::max(v[0], std::max(v[1], v[2]));
    }
    // The tests and classes of grf_fillBandsWith, band by band: below the
    // first level, then between levels b - 1 and b (with rising levels only
    // where levels[b] reaches lo, up to where levels[b - 1] passes hi; the
    // tests pass over the others just the same), above the last.
    int from = 1;
    int to = levelCount - 1;
    if (rising && !std::isinf(lo) && !std::isinf(hi)) {
        from = std::max(1, int(std::lower_bound(levels, levels + levelCount, lo) - levels));
        to = std::min(levelCount - 1, int(std::upper_bound(levels, levels + levelCount, hi) - levels));
    }
    const size_t before = out.size();
    auto visit = [&](int b) {
        if (b == 0) {
            if (lo >= first && !(hi == first))
                return;
        } else if (b == levelCount) {
            if (hi <= last && !(lo == last))
                return;
        } else if (lo > levels[b] || (hi <= levels[b - 1] && !(lo == levels[b - 1]))) {
            return;
        }
        const BandFrame f = bandFrame(b, levels, levelCount);
        double d[3];
        bandDifferences(f, v, d);
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = f.outer ? outerClass(d[k]) : bandCornerClass(d[k], f.t);
        if (skipped(c[0], c[1], c[2]))
            return;
        const int cell = cellOf(c[0], c[1], c[2]);
        if (table[size_t(cell)].count <= 0)
            return;
        out.push_back(quint32(b) << kBandCellBits | quint32(cell));
    };
    visit(0);
    for (int b = from; b <= to; ++b)
        visit(b);
    visit(levelCount);
    return int(out.size() - before);
}

int grf_bandPiecePolygon(GRF3DCoord out[kBandPolygonSize], const GRF3DCoord corners[3], quint32 piece,
                         const double v[3], const double* levels, int levelCount)
{
    const BandFrame f = bandFrame(bandOfPiece(piece), levels, levelCount);
    double d[3];
    bandDifferences(f, v, d);
    const BandPiece& cell = pieces()[size_t(piece & kBandCellMask)];
    // bandEdgePoint's arithmetic for x and y; z is not drawn.
    auto edge = [](GRF3DCoord& o, const GRF3DCoord& p, const GRF3DCoord& q, double dp, double dq) {
        const double den = dp - dq;
        if (!(den != 0.0) || !std::isfinite(den)) {
            o = {p.x, p.y, 0.0};
            return;
        }
        o = {bandEdgeCoord(p.x, q.x, dp, dq, den), bandEdgeCoord(p.y, q.y, dp, dq, den), 0.0};
    };
    const double t = f.t;
    for (int i = 0; i < cell.count; ++i) {
        GRF3DCoord& p = out[i];
        switch (cell.points[size_t(i)]) {
        case C0: p = {corners[0].x, corners[0].y, 0.0}; break;
        case C1: p = {corners[1].x, corners[1].y, 0.0}; break;
        case C2: p = {corners[2].x, corners[2].y, 0.0}; break;
        case L01: edge(p, corners[0], corners[1], d[0], d[1]); break;
        case L02: edge(p, corners[0], corners[2], d[0], d[2]); break;
        case L12: edge(p, corners[1], corners[2], d[1], d[2]); break;
        case U01: edge(p, corners[0], corners[1], d[0] - t, d[1] - t); break;
        case U02: edge(p, corners[0], corners[2], d[0] - t, d[2] - t); break;
        case U12: edge(p, corners[1], corners[2], d[1] - t, d[2] - t); break;
        }
    }
    return cell.count;
}

quint16 grf_bandPieceNearCorners(quint32 piece, const double v[3], const double* levels, int levelCount)
{
    const BandFrame f = bandFrame(bandOfPiece(piece), levels, levelCount);
    double d[3];
    bandDifferences(f, v, d);
    const BandPiece& cell = pieces()[size_t(piece & kBandCellMask)];
    // Which end an edge point rounds to: the one grf_bandPiecePolygon's
    // value lies nearer. Away from a tie by far more than its rounding
    // error (a few ulps of coordinates under 2^20, the two products of its
    // numerator of one sign) the plain quotient decides it; not where those
    // products may pass the largest double (the polygon's point then comes
    // from bandEdgeCoord's other arithmetic).
    constexpr double kTieMargin = 1e-6;
    constexpr double kProductsFinite = 1e300;
    auto nearer = [&](int p, int q, double dp, double dq) -> int {
        const double den = dp - dq;
        if (!(den != 0.0) || !std::isfinite(den))
            return p;
        if (!((dp >= 0.0 && dq <= 0.0) || (dp <= 0.0 && dq >= 0.0)))
            return -1;
        if (!(std::fabs(dp) < kProductsFinite && std::fabs(dq) < kProductsFinite))
            return -1;
        const double s = dp / den;
        if (!(std::fabs(s - 0.5) > kTieMargin))
            return -1;
        return s > 0.5 ? q : p;
    };
    const double t = f.t;
    quint16 code = quint16(cell.count << kNearCountShift);
    for (int i = 0; i < cell.count; ++i) {
        int corner = -1;
        switch (cell.points[size_t(i)]) {
        case C0: corner = 0; break;
        case C1: corner = 1; break;
        case C2: corner = 2; break;
        case L01: corner = nearer(0, 1, d[0], d[1]); break;
        case L02: corner = nearer(0, 2, d[0], d[2]); break;
        case L12: corner = nearer(1, 2, d[1], d[2]); break;
        case U01: corner = nearer(0, 1, d[0] - t, d[1] - t); break;
        case U02: corner = nearer(0, 2, d[0] - t, d[2] - t); break;
        case U12: corner = nearer(1, 2, d[1] - t, d[2] - t); break;
        }
        if (corner < 0)
            return kNearUndecided;
        code |= quint16(corner << (2 * i));
    }
    return code;
}

bool grf_bandPieceCrosses(quint32 piece)
{
    return crossingCells()[size_t(piece & kBandCellMask)];
}

bool grf_bandPieceIsWhole(quint32 piece)
{
    static const std::array<bool, 125> whole = [] {
        std::array<bool, 125> t{};
        for (size_t cell = 0; cell < t.size(); ++cell) {
            const BandPiece& p = pieces()[cell];
            t[cell] = p.count == 3 && p.points[0] == C0 && p.points[1] == C1 && p.points[2] == C2;
        }
        return t;
    }();
    return whole[size_t(piece & kBandCellMask)];
}

} // namespace Zp2d
