/*
 * Paints an Rsm or Hrx plot in two steps: the data by its display mode, then the axes unless that
 * mode is 2. The drawer object carries the mode into the routines. Each stage runs between a save
 * and a restore of the painter, so its state does not reach the next.
 */
#include <zp2d/graphics/render/tableplots.h>

#include <zp2d/graphics/render/hrxplot.h>
#include <zp2d/graphics/render/rsmcurves.h>
#include <zp2d/graphics/render/rsmsurface.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>

#include <QPainter>

namespace Zp2d {

void drawTablePlot(QPainter* painter, Plot& plot)
{
    if (plot.type != PlotTypeRsm && plot.type != PlotTypeHrx)
        return;
    PlotMonitor* app = plot.monitor.data();
    if (plot.type == PlotTypeRsm) {
        RsmDrawer drawer(app);
        drawer.mode = plot.display.rsm.mode;
        painter->save();
        if (drawer.mode == 0) {
            rsm_draw(drawer, painter, plot);
        } else {
            rsm_draw_surface3d(drawer, painter, plot);
            // Gives the grid the caller's painter state again, whatever pen, clip or transform the
            // surface routine set.
            painter->restore();
            painter->save();
            if (drawer.mode == 1)
                rsm_draw_grid3d(drawer, painter, plot);
        }
        painter->restore();
    } else {
        HrxDrawer drawer(app);
        drawer.mode = plot.display.hrx.mode;
        painter->save();
        if (drawer.mode == 0) {
            hrx_draw_curves(drawer, painter, plot);
        } else {
            hrx_draw_surface(drawer, painter, plot);
            painter->restore();
            painter->save();
            hrx_draw_mesh(drawer, painter, plot);
        }
        painter->restore();
    }
    const int mode = plot.type == PlotTypeRsm ? plot.display.rsm.mode : plot.display.hrx.mode;
    // Mode 1 gets these axes too, on top of its surface.
    if (mode != 2 && (plot.flags[0] & (GeneralXAxis | GeneralYAxis))) {
        painter->save();
        hrx_draw_axes(painter, plot);
        painter->restore();
    }
}

} // namespace Zp2d
