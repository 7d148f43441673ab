/*
 * Holds the state behind the flat preview of a cut: a borrowed slice and tool, and a copy of the
 * display settings. setSlice and copyDisplaySettings fill these independently, and the queries
 * combine them. contourQuantityIndex looks up the copied quantity name in the slice's table, while
 * contoursOn and sliceDrawMode ask the slice's own scene before falling back on the copies.
 */
#include <zp3d/render/cutplane_scene.h>

#include <zp3d/render/slice_part_builder.h>

#include <zp3d/objects/object_legend.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/slice/slice.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/settings/general.h>

#include <QFileInfo>

#include <algorithm>

namespace Zp3d {

namespace {

// Legend corners of the factory preferences, as the 3D scene places them.
constexpr int kDefaultRegionsPosition = 4;
constexpr int kDefaultContoursPosition = 3;

int legendPosition(Zp5d::Settings::TItem<Zp5d::Settings::CLegend::Position>& item, int factory)
{
    // An item with an empty key yields the factory corner; otherwise its own value is used.
    return item.key().isEmpty() ? factory : int(item.value());
}

void widen(double& lo, double& hi)
{
    // Only the upper limit moves, so a cut at 5 to 5 becomes 5 to 5.000001 and its minimum stays
    // exact.
    if (hi - lo < kMinimumPreviewExtent)
        hi = lo + kMinimumPreviewExtent;
}

} // namespace

PreviewViewBox previewViewBox(const BoundingBox2D& b)
{
    const double w = b.maxU - b.minU;
    const double h = b.maxV - b.minV;
    // Bounds of 0 to 10 both ways give -2 to 11 across and -1 to 12 up.
    return {b.minU - 0.2 * w, b.minV - 0.1 * h, b.maxU + 0.1 * w, b.maxV + 0.2 * h};
}

CutplaneScene::CutplaneScene(CutplaneView* owner) : view(owner)
{
    auto& legends = Zp5d::Settings::CLegend::instance();
    regionLegend = std::make_unique<CRegionLegendObject>(
        nullptr, legendPosition(legends.regionsPosition(), kDefaultRegionsPosition), nullptr);
    contourLegend = std::make_unique<CContourLegendObject>(
        nullptr, legendPosition(legends.contours1Position(), kDefaultContoursPosition), nullptr);
    title = std::make_unique<CTitleObject>(preferenceForegroundColor(), nullptr);
    projection = std::make_unique<SceneProjection>();
}

// Defined here, where the legend and title types are complete, as their unique_ptr members need.
// The slice and tool are borrowed, so they are dropped and not deleted.
CutplaneScene::~CutplaneScene()
{
    slice = nullptr;
    tool = nullptr;
}

void CutplaneScene::setSlice(Slice* newSlice, CObjectCutplaneTool* newTool)
{
    if (newSlice != slice) {
        // Both go together, so a tool is not left paired with another slice. A null slice ends
        // here with the old title text kept.
        slice = nullptr;
        tool = nullptr;
    }
    if (newSlice) {
        slice = newSlice;
        tool = newTool;
        QString file;
        // Without a structure or geometry the file name stays empty and the title ends after "from
        // ".
        if (slice->structure && slice->structure->geometry())
            file = QFileInfo(slice->structure->geometry()->fileName).fileName();
        titleText = QStringLiteral("Cut Plane from ") + file;
        subtitleText = QString("");
        title->setDefaultTitle(titleText);
        title->setDefaultSubtitle(subtitleText);
    }
    dirty = true;
}

void CutplaneScene::copyDisplaySettings(const CDisplayMode& mode)
{
    contourQuantity = mode.dopingName();
    maxValue = mode.maxImpurityValue();
    minValue = mode.minImpurityValue();
    limitSelection = mode.contourLimitSelectType();
    mapping = mode.contourMappingType();
    contourType = mode.contourType();
    palette = mode.contourPaletteType();
    colourCount = mode.contourNbrOfColors();
    autoMax = mode.autoMaxLimit();
    autoMin = mode.autoMinLimit();
    drawMode = mode.drawMode();
    meshMode = mode.meshMode();
    regionColourType = mode.regionColorType();
    contourDisplayOn = mode.isContourDisplayOn();
    // Must follow the copies above, since it is derived from three of them.
    colouring = sliceColourMode(contourDisplayOn, contourType, regionColourType);
}

BoundingBox2D CutplaneScene::bounds() const
{
    if (!slice || slice->hidden)
        return BoundingBox2D();
    BoundingBox2D b = slice->bounds2D();
    // Returned before widening, which would give an empty box an extent.
    if (b.empty)
        return b;
    widen(b.minU, b.maxU);
    widen(b.minV, b.maxV);
    return b;
}

int CutplaneScene::contourQuantityIndex() const
{
    if (!slice || !slice->planar)
        return -1;
    const auto& q = slice->planar->quantities;
    // Null entries are skipped but still counted, so the result indexes the table directly. The
    // first of equal names wins.
    for (size_t i = 0; i < q.size(); ++i)
        if (q[i] && q[i]->name == contourQuantity)
            return int(i);
    return -1;
}

bool CutplaneScene::contoursOn() const
{
    if (slice && slice->scene && slice->scene->displayMode())
        return slice->scene->displayMode()->isContourDisplayOn();
    return contourDisplayOn;
}

int CutplaneScene::sliceDrawMode() const
{
    if (slice && slice->scene && slice->scene->displayMode())
        return slice->scene->displayMode()->drawMode();
    return drawMode;
}

} // namespace Zp3d
