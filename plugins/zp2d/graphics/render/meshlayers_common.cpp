// Shared helpers of the record layers of the mesh plot.

#include <zp2d/graphics/render/meshlayers_p.h>

#include <zp2d/graphics/render/meshdraw.h>

#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/utils.h>

#include <QPainter>

#include <algorithm>

namespace Zp2d {

namespace {

// Holds the one trace of the process. As a function-local static it is built on first use, so
// setMeshLayerTrace may be called from another file's static initialiser.
MeshLayerTrace& traceStore()
{
    static MeshLayerTrace t;
    return t;
}

} // namespace

MeshLayerTrace setMeshLayerTrace(MeshLayerTrace trace)
{
    // After the swap the by-value parameter holds the former trace, so a caller can keep the
    // result and pass it back to restore it.
    std::swap(traceStore(), trace);
    return trace;
}

namespace layers {

// Replaces any clip already set instead of intersecting with it. A QRect made from two points
// includes both, so the pixels at right and bottom stay paintable.
void clipToPlotArea(QPainter* painter, const Plot& plot)
{
    const Plot::Area a = plot.frameArea();
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), Qt::ReplaceClip);
}

// A level out of range gives the defaults (slot -1, no points, counts 0), with which corners()
// refuses any triangle.
LevelData levelData(const Plot& plot, int level)
{
    LevelData d;
    if (level < 0 || level >= int(plot.levels.size()))
        return d;
    const PlotLevel& l = plot.levels[size_t(level)];
    d.slot = l.slot;
    d.data = ktf_slot(l.slot);
    d.points = l.devicePoints.constData();
    // The smallest of three lengths wins: a count of 120 with 100 device points and 90 nodes in
    // the slot gives 90.
    d.pointCount = std::max(0, std::min(l.devicePointCount, int(l.devicePoints.size())));
    if (d.data) {
        d.pointCount = std::min(d.pointCount, int(d.data->points.size()));
        d.triangleCount = std::max(0, std::min(d.data->triangleCount, int(d.data->triangles.size())));
    } else {
        d.pointCount = 0;
    }
    return d;
}

// On false, out may already hold one or two corners and must not be used.
bool corners(const KTFTriangle& t, const LevelData& d, QPoint out[3])
{
    const int ids[3] = {t.point0, t.point1, t.point2};
    for (int c = 0; c < 3; ++c) {
        if (ids[c] < 0 || ids[c] >= d.pointCount)
            return false;
        out[c] = d.points[ids[c]];
    }
    return true;
}

int schemeColours(std::vector<QColor>& out, int scheme, int row, int count)
{
    out.clear();
    const auto* palette = Zp5d::registry().find<PlotPaletteColorsForKind>();
    const int n = palette ? (*palette)(&out, scheme, row, count) : paletteColorsFor(out, scheme, row, count);
    // A scheme the palette does not know may report colours it did not give.
    return std::max(0, std::min(n, int(out.size())));
}

QColor sequenceColour(int n)
{
    const int k = Zp5d::Settings::CSequenceColors::kCount;
    // The second modulo brings negative numbers into range: with 8 colours, -1 gives (-1 + 8) % 8
    // = 7.
    return Zp5d::Settings::CSequenceColors::instance().colorFor(((n % k) + k) % k);
}

QColor foregroundColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

const MeshLayerTrace& trace() { return traceStore(); }

int monitorWidth(const MeshRenderer* renderer, int PlotMonitor::*width)
{
    return renderer && renderer->app ? renderer->app->*width : 1;
}

} // namespace layers

} // namespace Zp2d
