/*
 * Holds the marker, cursor and line state for an xy plot and turns it into world positions and
 * texts, without drawing anything. attach binds the plot and resets the state; the commands then
 * change public fields that the caller reads back. The marker is a set of indices resolved to a
 * curve row on demand, while a cursor is a free world point. A line ties them together: its fixed
 * end is a copy of the marker position and its other end is the cursor that carries its number.
 * The commands that return bool give false when something they need, such as a cursor or a data
 * point, is absent.
 */
#include <zp2d/view/tools/hp4145core.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/graphics/geometry.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>

#include <algorithm>
#include <cmath>

namespace Zp2d {

namespace {

// A cursor step is this fraction of the world window.
constexpr double kCursorSteps = 100.0;

QString dash()
{
    return QStringLiteral("-");
}

// On a logarithmic axis the world value is the base 10 logarithm of the magnitude, so -0.001 maps
// to -3. Zero has no logarithm and takes the configured substitute.
double worldValue(double v, bool logarithmic)
{
    if (!logarithmic)
        return v;
    return std::fabs(v) > 0.0 ? std::log10(std::fabs(v)) : Zp5d::Settings::CGeneral::instance().logZero().value();
}

} // namespace

// Large and small values switch to exponent form: 1234.56 gives 1235 and 12345.6 gives 1.235e+04.
QString hpNumber(double v)
{
    return QStringLiteral("%1").arg(v, 0, 'g', 4);
}

// Points (0, 1) and (2, 5) read -0.5, 1, 2 and 0.5. A missing intercept or slope shows as a dash,
// and the inverse is guarded by the slope value itself to avoid dividing by zero.
Hp4145LineTexts hp4145LineTexts(QPointF point, QPointF cursor)
{
    LineGeometry g;
    g.x0 = point.x();
    g.y0 = point.y();
    g.x1 = cursor.x();
    g.y1 = cursor.y();
    const int flags = g.compute();
    Hp4145LineTexts t;
    const bool vertical = flags & LineGeometry::NoSlope;
    t.xIntercept = (flags & LineGeometry::NoXIntercept) ? dash() : hpNumber(g.xIntercept);
    t.yIntercept = vertical ? dash() : hpNumber(g.yIntercept);
    t.gradient = vertical ? dash() : hpNumber(g.slope);
    t.inverse = g.slope == 0.0 ? dash() : hpNumber(1.0 / g.slope);
    return t;
}

QString hp4145LineLegend(int line, QPointF point, QPointF cursor)
{
    LineGeometry g;
    g.x0 = point.x();
    g.y0 = point.y();
    g.x1 = cursor.x();
    g.y1 = cursor.y();
    g.compute();
    // The line index counts from 0 and the label from 1. Both numbers go into one arg call, so the
    // text put in for the first is not searched for place markers.
    return QStringLiteral("LN%1: y= %2x +%3").arg(line + 1).arg(hpNumber(g.slope), hpNumber(g.yIntercept));
}

bool Hp4145Core::isXY() const
{
    return m_plot && m_plot->type == PlotTypeXY;
}

// A plot of another type, or null, is stored but leaves the marker, cursors and lines as they
// were. For an xy plot one logarithmic quantity is enough to set logFlag for the whole plot.
void Hp4145Core::attach(const Plot* plot)
{
    m_plot = plot;
    if (!isXY())
        return;
    logFlag = 0;
    for (int i = 0; i < plot->quantityCount(); ++i)
        if (plot->quantityScale(i) == 1)
            logFlag = 1;
    markerLevel = markerQuantity = markerPoint = 0;
    legend = false;
    cursorCount = 0;
    selected = -1;
    lines = {};
}

// The level index is clamped here as well, so the function can be called before clampMarker. Null
// means no levels, an empty slot or a bias set outside the file's tables.
const BiasSet* Hp4145Core::markerCurve() const
{
    if (!isXY() || m_plot->levels.empty())
        return nullptr;
    // The curve the level draws: levels of one file share its data set and
    // each shows another of its bias sets.
    const PlotLevel& level = m_plot->levels[size_t(std::clamp(markerLevel, 0, int(m_plot->levels.size()) - 1))];
    const KTFStructure* s = ktf_slot(level.slot);
    if (!s || level.biasSet < 0 || size_t(level.biasSet) >= s->tables.size())
        return nullptr;
    return s->tables[size_t(level.biasSet)].get();
}

int Hp4145Core::pointCount() const
{
    const BiasSet* curve = markerCurve();
    return curve ? std::max(curve->rowCount, 0) : 0;
}

void Hp4145Core::clampMarker()
{
    if (!isXY())
        return;
    // Counts are raised to at least 1 so that the upper bound is not below 0, which std::clamp
    // does not allow.
    const int levels = std::max(int(m_plot->levels.size()), 1);
    markerLevel = std::clamp(markerLevel, 0, levels - 1);
    markerQuantity = std::clamp(markerQuantity, 0, std::max(m_plot->quantityCount(), 1) - 1);
    markerPoint = std::clamp(markerPoint, 0, std::max(pointCount(), 1) - 1);
}

void Hp4145Core::moveMarker(int step)
{
    if (!isXY())
        return;
    const int n = pointCount();
    if (n == 0) {
        markerPoint = 0;
        return;
    }
    clampMarker();
    // Overshoot goes to the opposite end and is not carried over: with 10 points, 8 + 5 gives 0
    // and 2 - 5 gives 9.
    markerPoint += step;
    if (markerPoint < 0)
        markerPoint = n - 1;
    else if (markerPoint > n - 1)
        markerPoint = 0;
}

// Goes through the quantities of a level first, then to the next level, and back to level 0 after
// the last. The point index stays and is clamped when it is read.
void Hp4145Core::skipCurve()
{
    if (!isXY())
        return;
    if (++markerQuantity >= m_plot->quantityCount()) {
        markerQuantity = 0;
        if (++markerLevel >= m_plot->levelCount)
            markerLevel = 0;
    }
}

bool Hp4145Core::markerPosition(QPointF* at) const
{
    if (!isXY() || m_plot->levels.empty() || pointCount() == 0)
        return false;
    // Clamping a copy keeps this method const; the stored indices may stay out of range until the
    // next move.
    Hp4145Core clamped = *this;
    clamped.clampMarker();
    const BiasSet* curve = clamped.markerCurve();
    if (!curve)
        return false;
    const BiasSet& b = *curve;
    const double x = b.value(m_plot->xQuantity(), clamped.markerPoint);
    const double y = b.value(m_plot->quantityId(clamped.markerQuantity), clamped.markerPoint);
    *at = QPointF(worldValue(x, m_plot->valueAxisScale() == 1),
                  worldValue(y, m_plot->quantityScale(clamped.markerQuantity) == 1));
    return true;
}

bool Hp4145Core::window(QPointF* min, QPointF* max) const
{
    if (!m_plot)
        return false;
    WorldPoint lo, hi;
    // Uses the log flag with which lines are extended, so limits, cursors and lines share one
    // coordinate system.
    m_plot->worldLimits(&lo, &hi, nullptr, logFlag, -1, false);
    *min = QPointF(lo.x, lo.y);
    *max = QPointF(hi.x, hi.y);
    return true;
}

bool Hp4145Core::createCursor()
{
    QPointF lo, hi;
    if (cursorCount >= kMaxCursors || !window(&lo, &hi))
        return false;
    Hp4145Cursor& c = cursors[size_t(cursorCount)];
    // The slot may still hold a deleted cursor, so its style and line number are reset first.
    c = Hp4145Cursor();
    c.x = (hi.x() + lo.x()) * 0.5;
    c.y = (hi.y() + lo.y()) * 0.5;
    selected = cursorCount++;
    return true;
}

bool Hp4145Core::selectNextCursor()
{
    if (cursorCount < 2)
        return false;
    selected = (selected + 1) % cursorCount;
    return true;
}

bool Hp4145Core::deleteCursor()
{
    if (cursorCount < 1 || selected < 0)
        return false;
    // The last cursor fills the gap, so cursors do not keep their order: deleting 0 of three puts
    // 2 into slot 0 and selects slot 1. Deleting the sole cursor leaves the selection at -1.
    cursors[size_t(selected)] = cursors[size_t(cursorCount - 1)];
    --cursorCount;
    selected = cursorCount - 1;
    return true;
}

bool Hp4145Core::toggleCursorSize()
{
    if (cursorCount < 1 || selected < 0)
        return false;
    cursors[size_t(selected)].style = (cursors[size_t(selected)].style + 1) % 2;
    return true;
}

bool Hp4145Core::moveCursor(int dx, int dy)
{
    QPointF lo, hi;
    if (cursorCount < 1 || selected < 0 || !window(&lo, &hi))
        return false;
    Hp4145Cursor& c = cursors[size_t(selected)];
    // In a window from 0 to 10 one step is 0.1. Each axis is tested alone, so a cursor stopped at
    // the right edge still moves up; a blocked move also returns true.
    const double x = c.x + (hi.x() - lo.x()) / kCursorSteps * dx;
    const double y = c.y + (hi.y() - lo.y()) / kCursorSteps * dy;
    if (lo.x() < x && x < hi.x())
        c.x = x;
    if (lo.y() < y && y < hi.y())
        c.y = y;
    return true;
}

bool Hp4145Core::cursorToMarker()
{
    QPointF marker;
    if (cursorCount < 1 || selected < 0 || !markerPosition(&marker))
        return false;
    cursors[size_t(selected)].x = marker.x();
    cursors[size_t(selected)].y = marker.y();
    return true;
}

bool Hp4145Core::toggleLine(int n)
{
    if (cursorCount < 1 || n < 0 || n > 1)
        return false;
    if (lines[size_t(n)].on) {
        lines[size_t(n)].on = false;
        // Cursors are released with the line, otherwise they could not drive another one.
        for (int i = 0; i < cursorCount; ++i)
            if (cursors[size_t(i)].line == n)
                cursors[size_t(i)].line = -1;
        return true;
    }
    QPointF marker;
    if (selected < 0 || cursors[size_t(selected)].line >= 0 || !markerPosition(&marker))
        return false;
    cursors[size_t(selected)].line = n;
    // The marker position is copied, so later marker steps leave the line where it is.
    lines[size_t(n)] = Hp4145Line{true, marker.x(), marker.y()};
    return true;
}

int Hp4145Core::cursorOfLine(int n) const
{
    for (int i = 0; i < cursorCount; ++i)
        if (cursors[size_t(i)].line == n)
            return i;
    return -1;
}

Hp4145LineTexts Hp4145Core::lineTexts(int n) const
{
    const int c = cursorOfLine(n);
    if (c < 0 || !m_plot)
        return Hp4145LineTexts();
    double segment[4] = {lines[size_t(n)].x, lines[size_t(n)].y, cursors[size_t(c)].x, cursors[size_t(c)].y};
    // Extends the segment to the world limits first, so the read-outs come from the points as
    // drawn.
    m_plot->extendToWorld(segment, logFlag);
    return hp4145LineTexts(QPointF(segment[0], segment[1]), QPointF(segment[2], segment[3]));
}

} // namespace Zp2d
