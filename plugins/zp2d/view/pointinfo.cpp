/*
 * Marks data points of XY graphs with a square and the text their data file gives them. One walk
 * over curves, levels and steps computes each point's device position and passes it to a visitor:
 * one caller keeps the nearest point, the other draws each point as it comes. Both fill the
 * caller's PointInfo first and draw from it, so afterwards it describes the last point drawn. The
 * painter's pen, brush and clip are changed without being restored, so a caller that needs the old
 * state has to save it.
 */
#include <zp2d/view/pointinfo.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/graphics/transform.h>

#include <framework/settings/viewprefs.h>

#include <QPainter>
#include <QPolygon>

namespace Zp2d {

namespace {

// Half the side of the square around a point, and the gap from the point
// to its text.
constexpr int kSquareHalf = 10;
constexpr int kTextGap = 15;
// Text anchors: right of the point, left of it (both centred vertically).
constexpr int kAnchorRight = 1;
constexpr int kAnchorLeft = 4;

// One visited point. The set is borrowed from the structure in the slot, so a candidate must not
// outlive the drawing call.
struct Candidate {
    int slot;
    int dataSet;
    int point;
    int xQuantity;
    int yQuantity;
    QPoint device;
    const BiasSet* set;
};

// Every data point of an XY graph in order: curve, level, step.
template <typename Visit>
void forEachCandidate(const Plot& plot, Visit visit)
{
    const int x = plot.xQuantity();
    if (x < 0)
        return;
    const int curves = plot.quantityCount();
    // One mapping for every point (the limits are computed once), over all
    // quantities and both sides, as the curves are drawn.
    const GrfMapping mapping(plot, 2, -1);
    for (int c = 0; c < curves; ++c) {
        const int y = plot.quantityId(c);
        if (y < 0)
            continue;
        for (int k = 0; k < plot.levelCount && size_t(k) < plot.levels.size(); ++k) {
            const PlotLevel& level = plot.levels[size_t(k)];
            const KTFStructure* data = ktf_slot(level.slot);
            // A level may refer to an empty slot or to a bias set the structure does not have;
            // such a level adds no points, and the others are still visited.
            if (!data || level.biasSet < 0 || size_t(level.biasSet) >= data->tables.size())
                continue;
            const BiasSet* set = data->tables[size_t(level.biasSet)].get();
            if (!set)
                continue;
            for (int r = 0; r < set->rowCount; ++r) {
                const QPoint device = mapping.point(set->value(x, r), set->value(y, r));
                visit(Candidate{level.slot, level.biasSet, r, x, y, device, set});
            }
        }
    }
}

// Fills the info without drawing. The text goes on the side with more room: with an area from 100
// to 299 the middle is 200, so a point at 199 gets its text on the right and one at 200 on the
// left.
void take(PointInfo& info, const Candidate& c, const Plot& plot)
{
    info.slot = c.slot;
    info.point = c.point;
    info.dataSet = c.dataSet;
    info.xQuantity = c.xQuantity;
    info.yQuantity = c.yQuantity;
    info.devicePoint = c.device;
    const Plot::Area a = plot.plotArea();
    const int mid = a.left + (a.right - a.left + 1) / 2;
    if (c.device.x() < mid) {
        info.anchor = kAnchorRight;
        info.textPosition = c.device + QPoint(kTextGap, 0);
    } else {
        info.anchor = kAnchorLeft;
        info.textPosition = c.device - QPoint(kTextGap, 0);
    }
    // There may be fewer tags than rows; a row without one gets an empty text, and drawInfo then
    // draws only the square.
    info.text = c.point >= 0 && size_t(c.point) < c.set->rowTags.size() ? c.set->rowTags[size_t(c.point)] : QString();
}

void drawInfo(QPainter* painter, const Plot& plot, PointInfo& info)
{
    const QPoint p = info.devicePoint;
    const QPoint corners[4] = {p + QPoint(-kSquareHalf, -kSquareHalf), p + QPoint(kSquareHalf, -kSquareHalf),
                               p + QPoint(kSquareHalf, kSquareHalf), p + QPoint(-kSquareHalf, kSquareHalf)};
    painter->drawPolyline(corners, 4);
    // The polyline draws three sides; this line closes the square.
    painter->drawLine(corners[0], corners[3]);
    if (!info.text.isEmpty())
        grf_drawText(painter, info.text, info.textPosition.x(), info.textPosition.y(), plot.width, plot.height,
                     info.anchor, 0, TextStatistics);
    info.shown = 1;
}

} // namespace

void drawNearestPointInfo(QPainter* painter, const Plot& plot, PointInfo& info, QPoint cursor)
{
    bool found = false;
    Candidate best{};
    // 64-bit: points far outside the area and a far cursor overflow 32 bits.
    qint64 bestDistance = 0;
    forEachCandidate(plot, [&](const Candidate& c) {
        // Widened before the subtraction, so the difference cannot overflow either. A distance of
        // 50000 squares to 2500000000, already more than a 32-bit int holds.
        const qint64 dx = qint64(c.device.x()) - cursor.x();
        const qint64 dy = qint64(c.device.y()) - cursor.y();
        const qint64 d = dx * dx + dy * dy;
        // The strict comparison keeps the first of equally near points; the flag lets the first
        // candidate in whatever its distance.
        if (!found || d < bestDistance) {
            found = true;
            best = c;
            bestDistance = d;
        }
    });
    if (!found)
        return;
    take(info, best, plot);
    grf_setXorPen(painter, plotForegroundColour());
    painter->setBrush(Qt::NoBrush);
    drawInfo(painter, plot, info);
}

void drawAllPointsInfo(QPainter* painter, const Plot& plot, PointInfo& info)
{
    const Plot::Area a = plot.plotArea();
    // Points outside a zoomed area are visited too; the clip keeps their squares and texts off the
    // margins.
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)));
    QPen pen = painter->pen();
    pen.setColor(plotForegroundColour());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    forEachCandidate(plot, [&](const Candidate& c) {
        take(info, c, plot);
        drawInfo(painter, plot, info);
    });
}

} // namespace Zp2d
