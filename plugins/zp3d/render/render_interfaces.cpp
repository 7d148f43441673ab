#include "render_interfaces.h"
#include "line_set.h"
#include "render_axes.h"
#include "render_isosurfaces.h"
#include "render_labels.h"
#include "render_legend.h"
#include "render_markers.h"
#include "render_region.h"
#include "render_rubber_band.h"
#include "render_rulers.h"
#include "render_slice.h"
#include "render_title.h"
#include "render_vector_set.h"

#include <display_mode.h>

namespace Zp3d {

namespace {

RendererFactories defaultFactories()
{
    RendererFactories f;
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

RendererFactories& factoryTable()
{
    static RendererFactories table = defaultFactories();
    return table;
}

} // namespace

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
    const double d = Point3d::dot(q, axis);
    if (d < 0.0 || d > axisLengthSquared)
        return false;
    return !(Point3d::dot(q, q) - d * d / axisLengthSquared > radiusSquared);
}

const RendererFactories& rendererFactories() { return factoryTable(); }

RendererFactories setRendererFactories(const RendererFactories& factories)
{
    const RendererFactories previous = factoryTable();
    factoryTable() = factories;
    return previous;
}

} // namespace Zp3d
