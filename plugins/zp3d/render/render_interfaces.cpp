/*
 * Decides which function makes each of the 3D view's renderers, and tests points against the
 * cylinder of a display mode. The choice lives in the shared Zp5d registry, one entry per renderer
 * kind: setRendererFactories writes the entries and rendererFactories gathers them into a fresh
 * table on each call. While the registry holds none of these kinds, the library's own table stands
 * in, and installRenderers writes that same table into the registry. A new kind has to be added to
 * the reading, the writing and the slot list alike.
 */
#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/line_set.h>
#include <zp3d/render/render_axes.h>
#include <zp3d/render/render_isosurfaces.h>
#include <zp3d/render/render_labels.h>
#include <zp3d/render/render_legend.h>
#include <zp3d/render/render_markers.h>
#include <zp3d/render/render_region.h>
#include <zp3d/render/render_rubber_band.h>
#include <zp3d/render/render_rulers.h>
#include <zp3d/render/render_slice.h>
#include <zp3d/render/render_title.h>
#include <zp3d/render/render_vector_set.h>

#include <zp3d/scene/display_mode.h>

namespace Zp3d {

namespace {

RendererFactories defaultFactories()
{
    RendererFactories f;
    // The return type is spelled out because function pointer types must match exactly: a deduced
    // CRenderRegion* would not convert to the table's pointer type. The object comes from new, so
    // the caller of the maker owns it.
    f.region = [](QOpenGLFunctions_2_0* gl) -> RegionRenderer* { return new CRenderRegion(gl); };
    f.labels = [](QOpenGLFunctions_2_0* gl) -> LabelRenderer* { return new CRenderLabels(gl); };
    f.lineSet = &makeLineSetRenderer;
    f.isosurfaces = makeIsosurfaceRenderer;
    f.vectorSet = makeVectorSetRenderer;
    f.slice = makeSliceRenderer;
    f.axes = makeAxesRenderer;
    f.title = makeTitleRenderer;
    f.rulers = makeRulerRenderer;
    f.markers = makeMarkerRenderer;
    f.legends = &makeLegendRenderer;
    f.rubberBand = &makeRubberBandRenderer;
    return f;
}


} // namespace

// The destructors are virtual, so deleting a renderer through its interface pointer runs the
// derived destructor too.
RenderModel::~RenderModel() = default;
RegionRenderer::~RegionRenderer() = default;
LabelRenderer::~LabelRenderer() = default;
AxesRenderer::~AxesRenderer() = default;
LegendRenderer::~LegendRenderer() = default;
TitleRenderer::~TitleRenderer() = default;
RulerRenderer::~RulerRenderer() = default;
MarkerRenderer::~MarkerRenderer() = default;
SliceRenderer::~SliceRenderer() = default;
LineSetRenderer::~LineSetRenderer() = default;
IsosurfaceRenderer::~IsosurfaceRenderer() = default;
VectorSetRenderer::~VectorSetRenderer() = default;
RubberBandRenderer::~RubberBandRenderer() = default;

MeshCylinder MeshCylinder::fromDisplayMode(const CDisplayMode& mode)
{
    MeshCylinder c;
    c.start = mode.meshCylStart();
    c.axis = Point3d::subtract(mode.meshCylEnd(), mode.meshCylStart());
    // Kept squared so that contains needs no square root; the sign of the radius is lost, -2
    // giving 4 just as 2 does.
    c.radiusSquared = mode.meshCylRadius() * mode.meshCylRadius();
    c.axisLengthSquared = Point3d::dot(c.axis, c.axis);
    return c;
}

bool MeshCylinder::contains(const Point3d& p) const
{
    // A cylinder without length holds everything, said outright rather than
    // left to a 0/0 comparison.
    if (axisLengthSquared == 0.0)
        return true;
    const Point3d q = Point3d::subtract(p, start);
    // The axis is not normalised, so d is the distance along it times its length, and the far end
    // lies at the squared length. With axis (0,0,2), a point at height 1 gives d = 2 within 0..4,
    // and one at height 3 gives 6 and is outside.
    const double d = Point3d::dot(q, axis);
    if (d < 0.0 || d > axisLengthSquared)
        return false;
    // The squared distance from the axis, by Pythagoras. For q = (1,0,1) and axis (0,0,2) it is 2
    // - 4/4 = 1, which a radius of 1 still accepts. Written as a negated "greater", the test also
    // accepts a NaN distance.
    return !(Point3d::dot(q, q) - d * d / axisLengthSquared > radiusSquared);
}

RendererFactories rendererFactories()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    RendererFactories table;
    bool provided = false;
    if (const auto* region = registry.find<RendererRegionKind>()) {
        table.region = *region;
        provided = true;
    }
    if (const auto* labels = registry.find<RendererLabelsKind>()) {
        table.labels = *labels;
        provided = true;
    }
    if (const auto* axes = registry.find<RendererAxesKind>()) {
        table.axes = *axes;
        provided = true;
    }
    if (const auto* legends = registry.find<RendererLegendsKind>()) {
        table.legends = *legends;
        provided = true;
    }
    if (const auto* title = registry.find<RendererTitleKind>()) {
        table.title = *title;
        provided = true;
    }
    if (const auto* rulers = registry.find<RendererRulersKind>()) {
        table.rulers = *rulers;
        provided = true;
    }
    if (const auto* markers = registry.find<RendererMarkersKind>()) {
        table.markers = *markers;
        provided = true;
    }
    if (const auto* slice = registry.find<RendererSliceKind>()) {
        table.slice = *slice;
        provided = true;
    }
    if (const auto* lineSet = registry.find<RendererLineSetKind>()) {
        table.lineSet = *lineSet;
        provided = true;
    }
    if (const auto* isosurfaces = registry.find<RendererIsosurfacesKind>()) {
        table.isosurfaces = *isosurfaces;
        provided = true;
    }
    if (const auto* vectorSet = registry.find<RendererVectorSetKind>()) {
        table.vectorSet = *vectorSet;
        provided = true;
    }
    if (const auto* rubberBand = registry.find<RendererRubberBandKind>()) {
        table.rubberBand = *rubberBand;
        provided = true;
    }
    // A single provided entry is enough to switch the defaults off. With just the axes provided,
    // the other eleven pointers stay null, and they are not filled in from the library's table.
    if (!provided)
        return defaultFactories();
    return table;
}

RendererFactories setRendererFactories(const RendererFactories& table)
{
    // Has to be read before the first provide below, or the caller would get a mixture of old and
    // new entries. If nothing was provided so far, this is the default table, so handing it back
    // later provides those defaults explicitly.
    const RendererFactories previous = rendererFactories();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<RendererRegionKind>(table.region);
    registry.provide<RendererLabelsKind>(table.labels);
    registry.provide<RendererAxesKind>(table.axes);
    registry.provide<RendererLegendsKind>(table.legends);
    registry.provide<RendererTitleKind>(table.title);
    registry.provide<RendererRulersKind>(table.rulers);
    registry.provide<RendererMarkersKind>(table.markers);
    registry.provide<RendererSliceKind>(table.slice);
    registry.provide<RendererLineSetKind>(table.lineSet);
    registry.provide<RendererIsosurfacesKind>(table.isosurfaces);
    registry.provide<RendererVectorSetKind>(table.vectorSet);
    registry.provide<RendererRubberBandKind>(table.rubberBand);
    return previous;
}

std::vector<Zp5d::RegistrySlot> rendererSlots()
{
    return {
        Zp5d::slotOf<RendererRegionKind>(),
        Zp5d::slotOf<RendererLabelsKind>(),
        Zp5d::slotOf<RendererAxesKind>(),
        Zp5d::slotOf<RendererLegendsKind>(),
        Zp5d::slotOf<RendererTitleKind>(),
        Zp5d::slotOf<RendererRulersKind>(),
        Zp5d::slotOf<RendererMarkersKind>(),
        Zp5d::slotOf<RendererSliceKind>(),
        Zp5d::slotOf<RendererLineSetKind>(),
        Zp5d::slotOf<RendererIsosurfacesKind>(),
        Zp5d::slotOf<RendererVectorSetKind>(),
        Zp5d::slotOf<RendererRubberBandKind>(),
    };
}

// Once the defaults are provided explicitly, taking one entry away leaves that renderer absent,
// since the remaining entries keep rendererFactories from falling back.
void installRenderers() { setRendererFactories(defaultFactories()); }

} // namespace Zp3d
