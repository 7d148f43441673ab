// What the 2D view's paint routine takes from the renderers that draw table
// plots and legends, and the 3D object list the table surfaces fill.
#include <zp2d/view/painthooks.h>

#include <zp2d/view/viewpaint.h>

#include <zp2d/graphics/render/grf3d.h>
#include <zp2d/graphics/render/legend.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/graphics/render/surface3dlist.h>
#include <zp2d/graphics/render/tableplots.h>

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

void drawLegends(QPainter* painter, Plot& plot, int meshMode, int fillMode)
{
    PlotMonitor* app = plot.monitor.data();
    LegendDrawer drawer{app, app ? app->shiftTable : nullptr};
    legend_draw(&drawer, painter, plot, &meshMode, &fillMode);
}

} // namespace

void installPaintHooks()
{
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<ViewPaintTableDataKind>(drawTablePlot);
    registry.provide<ViewPaintLegendsKind>(drawLegends);
    registry.provide<Surface3DListKind>([] { return std::unique_ptr<Surface3DList>(new Grf3dSurfaceList); });
}

} // namespace Zp2d
