// What the 2D view's paint routine takes from the renderers that draw table
// plots and legends, and the 3D object list the table surfaces fill.
#include "painthooks.h"

#include "viewpaint.h"

#include <grf3d.h>
#include <hrxplot.h>
#include <legend.h>
#include <plot.h>
#include <qtzpapp.h>
#include <rsmcurves.h>
#include <rsmsurface.h>
#include <surface3dlist.h>

#include <QPainter>

namespace Zp2d {

namespace {

// The response-surface and table surfaces' list, drawn by the 3D object list.
class Grf3dSurfaceList : public Surface3DList {
public:
    void addMarker(const GRF3DCoord& corner, const QColor& colour) override
    {
        grf3d_addMarker(&mList, corner, colour);
    }
    void addText(const GRF3DCoord& corner, const QString& text, const QColor& colour, int anchor) override
    {
        grf3d_addText(&mList, corner, text, colour, anchor);
    }
    void addLine(const GRF3DCoord& a, const GRF3DCoord& b, const QColor& colour) override
    {
        grf3d_addLine(&mList, a, b, colour);
    }
    void addPolygon(const GRF3DCoord* corners, int count, const QColor& colour, bool filled) override
    {
        grf3d_addPolygon(&mList, corners, count, colour, filled);
    }
    void draw(QPainter* painter, const Plot& plot, const GRF3DTransform& transform, bool xorMode) override
    {
        const Plot::Area a = plot.plotArea();
        grf3d_draw(&mList, painter, plot, QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), transform, xorMode);
    }

private:
    grf3d_list mList;
};

void drawTableData(QPainter* painter, Plot& plot)
{
    QtZpApp* app = plot.monitor.data();
    if (plot.type == PlotTypeRsm) {
        RsmDrawer drawer(app);
        drawer.mode = plot.display.rsm.mode;
        painter->save();
        if (drawer.mode == 0) {
            rsm_draw(drawer, painter, plot);
        } else {
            rsm_draw_surface3d(drawer, painter, plot);
            painter->restore();
            painter->save();
            if (drawer.mode == 1)
                rsm_draw_grid3d(drawer, painter, plot);
        }
        painter->restore();
    } else if (plot.type == PlotTypeHrx) {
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
    // The flat modes have axes; the 3D surface draws its own box.
    const int mode = plot.type == PlotTypeRsm ? plot.display.rsm.mode : plot.display.hrx.mode;
    if (mode != 2 && (plot.flags[0] & (GeneralXAxis | GeneralYAxis))) {
        painter->save();
        hrx_draw_axes(painter, plot);
        painter->restore();
    }
}

void drawLegends(QPainter* painter, Plot& plot, int meshMode, int fillMode)
{
    QtZpApp* app = plot.monitor.data();
    LegendDrawer drawer{app, app ? app->shiftTable : nullptr};
    legend_draw(&drawer, painter, plot, &meshMode, &fillMode);
}

} // namespace

void installPaintHooks()
{
    ViewPaintHooks& hooks = viewPaintHooks();
    hooks.tableData = drawTableData;
    hooks.legends = drawLegends;
    setSurface3DListMaker([] { return std::unique_ptr<Surface3DList>(new Grf3dSurfaceList); });
}

} // namespace Zp2d
