/*
 * Draws the layer limits and the selection arrow of the Poisson tool over a cross-section. The
 * entry function checks that the tool's layers apply to the plot, then runs the two drawing steps,
 * each inside its own save and restore, so that the clip, pen and composition mode of one do not
 * reach the other or the caller. Both steps turn world X into pixels through the same helper.
 */
#include <zp2d/view/poissonoverlay.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/graphics/transform.h>

#include <framework/settings/viewprefs.h>

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace Zp2d {

namespace {

// The arrow's outline in units of 1/70 of the plot area; point 0 is the tip.
constexpr int kArrowPoints = 8;
// Y grows downwards, so the tip is on top and the shaft hangs below it. The last point repeats the
// first to close the outline.
constexpr int kArrowX[kArrowPoints] = {0, 2, 1, 1, -1, -1, -2, 0};
constexpr int kArrowY[kArrowPoints] = {0, 2, 2, 5, 5, 2, 2, 0};
constexpr int kArrowUnits = 70;

// Only X matters to the callers, so the Y passed in is arbitrary and the resulting one is dropped.
int deviceX(const Plot& plot, double x)
{
    QPoint device;
    grf_worldToDevicePoint(QPointF(x, 0.0), &device, plot, 2);
    return device.x();
}

} // namespace

void drawPoissonLayerBounds(QPainter* painter, const Plot& plot, const QColor& colour, int layerCount,
                            const std::vector<PoissonLayer>& layers)
{
    const Plot::Area a = plot.plotArea();
    painter->setClipRect(plotAreaRect(plot));
    QPen pen = painter->pen();
    pen.setColor(colour);
    painter->setPen(pen);
    const int n = std::min(layerCount, int(layers.size()));
    for (int i = 0; i < n; ++i) {
        for (double x : {layers[size_t(i)].start, layers[size_t(i)].end}) {
            const int dx = deviceX(plot, x);
            painter->drawLine(QPoint(dx, a.top), QPoint(dx, a.bottom + 1));
        }
    }
}

void drawPoissonArrow(QPainter* painter, const Plot& plot, double start, double end)
{
    const Plot::Area a = plot.plotArea();
    painter->setClipRect(plotAreaRect(plot));
    const int tx = deviceX(plot, (start + end) * 0.5);
    // Integer pixels per unit: an area 700 wide gives 10, so the head spans 20 pixels to either
    // side of the tip.
    const int sx = (a.right - a.left + 1) / kArrowUnits;
    const int sy = (a.bottom - a.top + 1) / kArrowUnits;
    // Puts the tip at four fifths of the bottom coordinate: a bottom of 499 gives 400.
    const int ty = (4 * a.bottom + 4) / 5;
    QPolygon arrow(kArrowPoints);
    for (int k = 0; k < kArrowPoints; ++k)
        arrow.setPoint(k, tx + sx * kArrowX[k], ty + sy * kArrowY[k]);
    // With exclusive-or, drawing the same arrow a second time restores the pixels beneath it.
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
    painter->drawPolygon(arrow, Qt::OddEvenFill);
}

void drawPoissonOverlay(QPainter* painter, const Plot& plot, const PoissonLayerView& tool)
{
    if (!painter || plot.type != PlotTypeXSection || !tool.layersMatch || !tool.layers)
        return;
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    const QColor foreground = p ? p->foregroundColor().value() : QColor(Qt::black);
    painter->save();
    drawPoissonLayerBounds(painter, plot, foreground, tool.layerCount, *tool.layers);
    painter->restore();
    // An index outside the list (-1 before any choice) has no arrow.
    const int n = std::min(tool.layerCount, int(tool.layers->size()));
    if (tool.selectedLayer < 0 || tool.selectedLayer >= n)
        return;
    const PoissonLayer& selected = (*tool.layers)[size_t(tool.selectedLayer)];
    painter->save();
    drawPoissonArrow(painter, plot, selected.start, selected.end);
    painter->restore();
}

} // namespace Zp2d
