#pragma once
// The 3D object list as the response-surface and table surfaces fill it: the
// drawables of one paint in the caller's coordinates (x, y and the value z),
// drawn at the end with the plot's 3D view transform. The list module
// installs its maker; without one a 3D surface collects nothing and draws
// nothing. Tests install a recorder.

#include <zp2d/qtzpktf/displayrecords.h>
#include <framework/registry/registry.h>

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace Zp2d {

class Plot;

class Surface3DList {
public:
    virtual ~Surface3DList() = default;
    virtual void addMarker(const GRF3DCoord& corner, const QColor& colour) = 0;
    virtual void addText(const GRF3DCoord& corner, const QString& text, const QColor& colour, int anchor) = 0;
    virtual void addLine(const GRF3DCoord& a, const GRF3DCoord& b, const QColor& colour) = 0;
    // 1 to 5 corners.
    virtual void addPolygon(const GRF3DCoord* corners, int count, const QColor& colour, bool filled) = 0;
    // Draws the list into the plot area with the transform.
    virtual void draw(QPainter* painter, const Plot& plot, const GRF3DTransform& transform, bool xorMode) = 0;
};

using Surface3DListMaker = std::function<std::unique_ptr<Surface3DList>()>;
// The maker of the lists as a registry kind, provided by the view's install.
struct Surface3DListKind {
    using Provider = Surface3DListMaker;
    static constexpr const char* name = "zp2d.render.surface3d-list";
};
// Provides the maker of the lists (an empty one takes it away); returns the
// one it replaces.
Surface3DListMaker setSurface3DListMaker(Surface3DListMaker maker);
// A new empty list, or none while no maker is provided.
std::unique_ptr<Surface3DList> makeSurface3DList();

} // namespace Zp2d
