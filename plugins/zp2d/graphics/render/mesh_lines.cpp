// The line records of a mesh plot (field lines, mask lines, potential
// contours, implant traces): polylines coloured by their value on the scale
// of the lines' legend, or the strips between neighbouring lines filled with
// colours that change smoothly across each strip.

#include <zp2d/graphics/render/meshlayers_p.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

// Colour scheme code of the six first sequence colours.
constexpr int kSchemeSequence = 9;
constexpr int kSequenceSchemeColours = 6;
// The legend scale has this many values when the colour list is too short.
constexpr int kFallbackLegendValues = 10;
// The record kind of mask lines.
constexpr int kMaskLineKind = 3;
// A highlighted line is this many pixels wide.
constexpr int kHighlightWidth = 2;

// Reports a line whose value the legend cannot place. The callers then skip that line and go on
// with the next one.
void badLine()
{
    std::fputs("Zephrane: bad line?\n", stderr);
    std::fflush(stderr);
}

// The first legend index whose value is at least v; -1 when none is.
int legendIndex(const std::vector<double>& legend, double v)
{
    // The callers use only the sign of the result, as a test that a value lies on the scale. An
    // empty legend, a value above all legend values and a NaN, for which the comparison is false,
    // all give -1.
    for (size_t i = 0; i < legend.size(); ++i)
        if (legend[i] >= v)
            return int(i);
    return -1;
}

void devicePolyline(const KTFLine& line, const GrfMapping& mapping, QPolygon& out)
{
    // The stored point count may disagree with the points held, so the smaller one counts, and a
    // negative count gives an empty polyline. The polygon passed in is overwritten, which lets a
    // caller reuse one buffer.
    const int n = std::max(0, std::min(line.pointCount, int(line.points.size())));
    out.resize(n);
    for (int i = 0; i < n; ++i)
        out[i] = mapping.polygonPoint(line.points[size_t(i)].x, line.points[size_t(i)].y);
}

qint64 squared(QPoint a, QPoint b)
{
    // One operand is widened before the subtraction, so the difference and its square are not
    // computed in int, which device points far outside the window could overflow.
    const qint64 dx = qint64(b.x()) - a.x();
    const qint64 dy = qint64(b.y()) - a.y();
    return dx * dx + dy * dy;
}

// The crossing of index u on the edge p1 (index i1) - p2 (index i2), in
// single precision and truncated as the strips always were.
QPoint crossing(QPoint p1, double i1, QPoint p2, double i2, double u)
{
    // The caller asks only for a u strictly between the two indices, so the divisor is not zero.
    // With x = 10 at index 1 and x = 20 at index 3, u = 2 gives t = 0.5 and x = 15.
    const float t = float((u - i1) / (i2 - i1));
    return QPoint(int(float(p1.x()) + t * float(p2.x() - p1.x())), int(float(p1.y()) + t * float(p2.y() - p1.y())));
}

void addPoint(std::vector<QPoint>& piece, QPoint p)
{
    // Comparing with both the last and the first point drops repeats as well as a closing point. A
    // piece flattened by the rounding to pixels can so end up with one or two points.
    if (!piece.empty() && (piece.back() == p || piece.front() == p))
        return;
    piece.push_back(p);
}

} // namespace

// Cuts a triangle along the whole-number indices, from the lowest up: each pass moves the part
// below u into a piece and keeps the rest for the next pass. Only as many pieces as the return
// value says are valid; entries after them are left over from earlier calls. Corners of index 0.5,
// 1.5 and 2.5 with n = 5 give three pieces, in bands 0, 1 and 2.
int mesh_splitByColourIndex(const QPoint corners[3], const double indices[3], int n, std::vector<LinePiece>& pieces)
{
    // The walk starts at the corner of the lowest index.
    int first = 0;
    for (int c = 1; c < 3; ++c)
        if (indices[c] < indices[first])
            first = c;
    std::vector<QPoint> poly;
    std::vector<double> idx;
    for (int c = 0; c < 3; ++c) {
        poly.push_back(corners[(first + c) % 3]);
        idx.push_back(indices[(first + c) % 3]);
    }
    const double lo = idx[0];
    const double hi = std::max({idx[0], idx[1], idx[2]});
    double e = std::floor(lo);
    double u = e + 1.0;
    // A triangle that starts in the last band or above it stays whole, because a bound over hi
    // keeps the loop from running. One that starts below 0 counts everything under 1 as band 0.
    if (e >= n - 1) {
        e = n - 1;
        u = hi + 1.0;
    } else if (e < 0) {
        e = 0;
        u = 1.0;
    }
    int count = 0;
    auto piece = [&]() -> LinePiece& {
        // Growing the list can move its elements, so a reference from this helper holds only until
        // the next call.
        if (size_t(count) >= pieces.size())
            pieces.emplace_back();
        LinePiece& p = pieces[size_t(count++)];
        p.points.clear();
        return p;
    };
    std::vector<QPoint> above;
    std::vector<double> aboveIdx;
    while (hi > u && !poly.empty()) {
        LinePiece& below = piece();
        below.band = int(e);
        above.clear();
        aboveIdx.clear();
        const size_t m = poly.size();
        for (size_t k = 0; k < m; ++k) {
            const QPoint p1 = poly[k];
            const double i1 = idx[k];
            const QPoint p2 = poly[(k + 1) % m];
            const double i2 = idx[(k + 1) % m];
            if (i1 < u) {
                addPoint(below.points, p1);
            } else if (above.empty() || (above.back() != p1 && above.front() != p1)) {
                above.push_back(p1);
                aboveIdx.push_back(i1);
            }
            // An edge that passes u between its corners yields one crossing point, which goes to
            // both sides so that the two pieces share a border. A corner exactly on u stays in the
            // upper part, and the branches below add it to the lower part too.
            if ((i1 < u) != (i2 < u) && i2 != u && i1 != u) {
                const QPoint x = crossing(p1, i1, p2, i2, u);
                addPoint(below.points, x);
                if (above.empty() || (above.back() != x && above.front() != x)) {
                    above.push_back(x);
                    aboveIdx.push_back(u);
                }
            } else if (i2 == u && i1 < u) {
                addPoint(below.points, p2);
            } else if (i1 == u && i2 < u) {
                addPoint(below.points, p1);
            }
        }
        poly.swap(above);
        idx.swap(aboveIdx);
        e += 1.0;
        u += 1.0;
        // The last band has no upper limit: the bound moves over hi, the loop ends and the
        // remainder becomes the final piece.
        if (e >= n - 1)
            u = hi + 1.0;
    }
    if (!poly.empty()) {
        LinePiece& last = piece();
        last.band = int(e);
        for (const QPoint& p : poly)
            addPoint(last.points, p);
    }
    return count;
}

void mesh_fillLineTriangle(QPainter* painter, const QPoint corners[3], const double indices[3], int n,
                           const std::vector<QColor>& colours)
{
    static thread_local std::vector<LinePiece> pieces;
    const int count = mesh_splitByColourIndex(corners, indices, n, pieces);
    const int last = std::min(n, int(colours.size())) - 1;
    if (last < 0)
        return;
    for (int k = 0; k < count; ++k) {
        const LinePiece& piece = pieces[size_t(k)];
        // The band number is clamped to the colours at hand, so a short colour list repeats its
        // last colour instead of being read past its end.
        const QColor& colour = colours[size_t(std::max(0, std::min(last, piece.band)))];
        if (painter->pen().color() != colour || painter->brush().color() != colour) {
            painter->setPen(QPen(colour, 0));
            painter->setBrush(QBrush(colour, Qt::SolidPattern));
        }
        // Thin triangles collapse to a line or a single pixel; drawing them as such keeps gaps out
        // of the strip.
        const int m = int(piece.points.size());
        if (m == 1)
            painter->drawPoint(piece.points[0]);
        else if (m == 2)
            painter->drawLine(piece.points[0], piece.points[1]);
        else if (m > 2)
            painter->drawPolygon(piece.points.data(), m, Qt::OddEvenFill);
    }
}

// Covers the strip with triangles that have two corners on one line and the third on the other, so
// the index is constant along each line and changes only across the strip. Lines of na and nb
// points take na + nb - 2 triangles: 3 and 2 points take three.
void mesh_fillBetweenLines(QPainter* painter, double iA, const QPolygon& a, double iB, const QPolygon& b, int n,
                           const std::vector<QColor>& colours)
{
    const int na = a.size();
    const int nb = b.size();
    // A line of no point has nothing to fan to.
    if (na == 0 || nb == 0)
        return;
    const double ia[3] = {iA, iB, iA};
    const double ib[3] = {iA, iB, iB};
    int i = 0;
    int j = 0;
    auto stepA = [&]() {
        const QPoint t[3] = {a[i], b[j], a[i + 1]};
        mesh_fillLineTriangle(painter, t, ia, n, colours);
        ++i;
    };
    auto stepB = [&]() {
        const QPoint t[3] = {a[i], b[j], b[j + 1]};
        mesh_fillLineTriangle(painter, t, ib, n, colours);
        ++j;
    };
    if (na >= 2 && nb >= 2) {
        // Advance along A while it has come no farther from its start than
        // B will with its next step, then one step of B.
        bool tails = false;
        while (!tails) {
            while (squared(a[0], a[i + 1]) <= squared(b[0], b[j + 1])) {
                stepA();
                // This test has to come before the loop condition is evaluated again, since that
                // reads a[i + 1].
                if (i == na - 1) {
                    tails = true;
                    break;
                }
            }
            if (tails)
                break;
            stepB();
            tails = j == nb - 1;
        }
    }
    // At most one of these two loops has work left. It fans the rest of the longer line to the
    // last point reached on the other, which also handles a line of a single point.
    while (i < na - 1)
        stepA();
    while (j < nb - 1)
        stepB();
}

void mesh_draw_lines(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowLineRecords))
        return;
    const layers::LevelData d = layers::levelData(plot, level);
    if (!d.data)
        return;
    const LinesSet& set = plot.display.mesh.lines;
    std::vector<QColor> colours;
    int n = 0;
    if (set.colours == kSchemeSequence) {
        for (int k = 0; k < kSequenceSchemeColours; ++k) {
            QColor c;
            plot.sequenceStyle(0, k, &c, nullptr, nullptr);
            colours.push_back(c);
        }
        n = kSequenceSchemeColours;
    } else {
        n = layers::schemeColours(colours, set.colours, 0, -1);
    }
    // No colour: indices into the list would be -1.
    if (n <= 0)
        return;
    QString title;
    const std::vector<double> legend = plot.linesLegendTitle(n < 2 ? kFallbackLegendValues : n, title);
    // The scale is set by the largest magnitude in the legend. A legend of zeros, or an empty one,
    // keeps the factor 1 and avoids a division by zero.
    double vmax = 0.0;
    for (double v : legend)
        vmax = std::max(vmax, std::fabs(v));
    const double s = vmax == 0.0 ? 1.0 : 1.0 / vmax;

    layers::clipToPlotArea(painter, plot);
    const GrfMapping mapping(plot, 2, 0);
    const int count = int(d.data->lines.size());
    QPolygon pa;
    QPolygon pb;
    if (set.mode == 1 || set.mode == 2) {
        for (int j = 0; j + 1 < count; ++j) {
            const KTFLine* la = ktf_line(d.slot, j);
            const KTFLine* lb = ktf_line(d.slot, j + 1);
            if (!la || !lb)
                continue;
            if (legendIndex(legend, la->value) < 0 || legendIndex(legend, lb->value) < 0) {
                badLine();
                continue;
            }
            devicePolyline(*la, mapping, pa);
            devicePolyline(*lb, mapping, pb);
            // The largest legend value gets index n - 1, and zero or negative values get 0. With n
            // = 10 and vmax = 5, a value of 2.5 gives 0.5 * 10 - 1 = 4, and 2.75 gives 4.5,
            // halfway into a band.
            const double iA = std::max(0.0, s * la->value * n - 1.0);
            const double iB = std::max(0.0, s * lb->value * n - 1.0);
            mesh_fillBetweenLines(painter, iA, pa, iB, pb, n, colours);
        }
    }
    if (set.mode == 0 || set.mode == 2) {
        QPen pen = painter->pen();
        pen.setStyle(Qt::SolidLine);
        // The count starts at 1 to match set.highlight, so a highlight of 0 selects no line.
        for (int k = 1; k <= count; ++k) {
            const KTFLine* line = ktf_line(d.slot, k - 1);
            if (!line)
                continue;
            if (legendIndex(legend, line->value) < 0) {
                badLine();
                continue;
            }
            devicePolyline(*line, mapping, pa);
            int width = k == set.highlight ? kHighlightWidth : 0;
            // The monitor's width for mask lines replaces the highlight width, so a highlighted
            // mask line looks like the others.
            if (line->kind == kMaskLineKind)
                width = layers::monitorWidth(renderer, &PlotMonitor::masklineWidth);
            // The same scale as for the strips, but cut to a whole number because a line has one
            // colour: 2.75 in the example above gives 5 - 1 = 4.
            const double scaled = std::trunc(s * line->value * n) - 1.0;
            const int number = int(std::max(0.0, std::min(double(n - 1), scaled)));
            pen.setWidth(width);
            // Over filled strips the lines are white, since their own colour would hardly stand
            // out from the strip beside them.
            pen.setColor(set.mode == 2 ? QColor(Qt::white) : colours[size_t(number)]);
            painter->setPen(pen);
            painter->drawPolyline(pa);
        }
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
