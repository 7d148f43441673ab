/*
 * Paints a plot with one painter that passes through the drawing routines of the plot's type, then
 * the table, legend and label routines, so later layers cover earlier ones. renderPlot makes the
 * image and leaves the rest to paintPlot. The legend switch and the re-entry flag are plain
 * file-wide variables without a lock, so painting belongs on one thread at a time.
 */
#include <zp2d/testsupport/paintharness.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/legend.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/render/drawstats.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/graphics/render/tableplots.h>
#include <zp2d/graphics/render/xsection.h>
#include <zp2d/graphics/render/xygraph.h>

#include <QPainter>

#include <cassert>

namespace Zp2dTest {

namespace {

// Painting shares the renderers' modes and tables: it must never re-enter.
bool g_painting = false;
bool g_legends = false;

// The destructor clears the flag however the paint ends, so the next one can start.
struct PaintGuard {
    PaintGuard()
    {
        assert(!g_painting && "a plot paint re-entered");
        g_painting = true;
    }
    ~PaintGuard() { g_painting = false; }
};

} // namespace

bool setPaintLegends(bool on)
{
    const bool previous = g_legends;
    g_legends = on;
    return previous;
}

void paintPlot(QImage& image, Zp2d::Plot& plot)
{
    const PaintGuard guard;
    image.fill(Qt::white);
    // The size must be in place before transformData works out the device points; the plot keeps
    // it after the paint.
    plot.width = image.width();
    plot.height = image.height();
    plot.transformData();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (plot.type == Zp2d::PlotTypeXY) {
        Zp2d::XYDrawer drawer{plot.monitor.data()};
        Zp2d::xyg_draw_levels(drawer, &painter, plot);
        // Either axis bit is enough: with only 0x400 set, the combined mask still gives a nonzero
        // result.
        if (plot.flags[0] & (Zp2d::GeneralXAxis | Zp2d::GeneralYAxis)) {
            painter.save();
            Zp2d::xyg_draw_axes(&painter, plot);
            painter.restore();
        }
    }
    if (plot.type == Zp2d::PlotTypeXSection) {
        Zp2d::XSectionDrawer drawer{plot.monitor.data()};
        Zp2d::xsec_draw(&drawer, &painter, plot);
    }
    // Declared outside the mesh branch because the legends take the same two values and so match
    // the mesh drawn.
    const int viewMode = Zp2d::ViewSolid;
    const int solidKind = Zp2d::SolidMaterials;
    if (plot.type == Zp2d::PlotTypeMesh) {
        Zp2d::MeshRenderer renderer(plot.monitor.data());
        Zp2d::mesh_draw(&renderer, &painter, &plot, &viewMode, &solidKind);
        if (plot.flags[0] & (Zp2d::GeneralXAxis | Zp2d::GeneralYAxis))
            Zp2d::mesh_draw_axes(&painter, plot);
    }
    if (plot.type == Zp2d::PlotTypeStats) {
        Zp2d::StatsDrawer drawer(plot.monitor.data());
        painter.save();
        Zp2d::stats_draw(drawer, &painter, plot);
        painter.restore();
        if (plot.flags[0] & (Zp2d::GeneralXAxis | Zp2d::GeneralYAxis)) {
            painter.save();
            Zp2d::stats_draw_axes(drawer, &painter, plot);
            painter.restore();
        }
    }
    Zp2d::drawTablePlot(&painter, plot);
    if (g_legends) {
        Zp2d::PlotMonitor* app = plot.monitor.data();
        Zp2d::LegendDrawer legends{app, app ? app->shiftTable : nullptr};
        painter.save();
        Zp2d::legend_draw(&legends, &painter, plot, &viewMode, &solidKind);
        painter.restore();
    }
    if (plot.flags[0] & Zp2d::GeneralLabels)
        Zp2d::grf_drawLabels(&painter, plot, plot.labels, QColor());
}

QImage renderPlot(Zp2d::Plot& plot, int width, int height)
{
    // A side of 0 or less would make a null image that QPainter cannot paint on, so 0 by 50
    // becomes 1 by 50.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    paintPlot(image, plot);
    return image;
}

} // namespace Zp2dTest
