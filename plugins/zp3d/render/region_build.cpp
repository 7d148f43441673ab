// Which geometry every visible region contributes and in which colouring:
// the scene's contour settings and region colour type, overridden per
// material by its contoured flag and the legend; then the region's draw
// mode picks the builders.
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_region.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_rules.h>

#include <zp3d/geometry/gdb_records.h>
#include <zp3d/geometry/gdb_services.h>

#include <algorithm>

namespace Zp3d {

namespace {

// Walks the visible materials and regions of a structure, settles a colouring and a draw mode for
// each region and wraps the building in a closure that runs at once or is queued. continueBuild
// works the queue off in slices measured in uploaded bytes, and a long piece of work hands its
// rest back through continueRegion, which puts it ahead of the regions still waiting. The
// colouring selects BuildPlain, BuildContinuous or BuildStepped, which turn draw mode and mesh
// mode into calls of the add functions. Queued work points at the geometry and the legend, so both
// must stay alive until the queue is empty or cleared.
enum Colouring { MaterialColours, RegionColours, ContinuousContours, SteppedContours };

// The contour type of the display mode: 0 continuous, anything else stepped.
constexpr int kContinuousContourType = 0;
// The region colour type that shows each region in its own colour.
constexpr int kRegionColourType = 1;
// Leader lines are one pixel wide.
constexpr int kLeaderLineWidth = 1;

QVector3D toVector(const Point3d& p) { return QVector3D(float(p.x), float(p.y), float(p.z)); }

} // namespace

// Labels go into regionLabels during this call even when the geometry is queued, so the list need
// not outlive the call. A null regionLabels leaves out the leader lines as well as the texts.
void CRenderRegion::Build(CObjectStruct& structure, const CContourLegend* legend, int quantityIndex,
                          const CDisplayMode& displayMode, bool edgesOnly, const QFont& labelFont,
                          std::vector<TextLabel>* regionLabels)
{
    const GDBStructure* g = structure.geometry();
    if (!g)
        return;
    const bool contours = displayMode.isContourDisplayOn();
    // Contours take precedence over the region colour type: with contours on, contour type 0 gives
    // continuous and type 2 stepped colours, whatever the region colour type is. The type counts
    // here when contours are off.
    Colouring scene = MaterialColours;
    if (contours)
        scene = displayMode.contourType() != kContinuousContourType ? SteppedContours : ContinuousContours;
    else if (displayMode.regionColorType() == kRegionColourType)
        scene = RegionColours;

    const MeshCylinder cylinder = MeshCylinder::fromDisplayMode(displayMode);
    const int meshMode = displayMode.meshMode();

    for (CObjectMaterial* material : structure.materials()) {
        const GDBMaterial* gdbMaterial = material->geometryMaterial();
        if (material->isHidden() || (gdbMaterial && isSuppressedMaterial(gdbMaterial->materialCode)))
            continue;
        Colouring colouring = scene;
        // A contour colouring survives this block only with a legend that exists and is shown,
        // which is what lets the closure below dereference the legend unchecked. With region
        // colour type 1, a material that is not contoured falls back to region colours, while a
        // contoured one whose legend is hidden falls back to the material colour.
        if (contours) {
            if (!material->isContoured())
                colouring = displayMode.regionColorType() == kRegionColourType ? RegionColours : MaterialColours;
            else if (!legend || !legend->isShownInBrowser())
                colouring = MaterialColours;
        }
        // Without a geometry material the colour stays an invalid QColor; the regions are still
        // built.
        const QColor materialColour = gdbMaterial ? gdbMaterial->colour : QColor();
        for (CObjectRegion* region : material->regions()) {
            const GDBRegion* gdbRegion = region->geometryRegion();
            if (region->isHidden() || !gdbRegion)
                continue;
            // edgesOnly overrides the draw modes of region, material and display mode but leaves
            // the colouring alone, so a contoured region still gets contour-coloured edges.
            const int drawMode = edgesOnly ? int(DrawModeEdges)
                                           : effectiveDrawMode(region->drawMode(), material->drawMode(),
                                                               displayMode.drawMode());
            const bool transparent = region->isTransparent();
            // What the work needs is copied: it may run on a later turn of
            // the event loop. The region's colour is the one it has now.
            const QColor colour = colouring == RegionColours ? region->colour() : materialColour;
            std::vector<VertexP> leader;
            QColor leaderColour;
            if (regionLabels && region->showLabel() && !region->labelText().isEmpty()) {
                const QVector3D at = toVector(region->labelLineEnd());
                regionLabels->emplace_back(at, region->labelText(), labelFont, region->labelColor());
                const QVector3D from = toVector(region->labelLineStart());
                // Two vertices make one line segment, from the start of the label line to the
                // point where the text sits.
                leader = {{from.x(), from.y(), from.z()}, {at.x(), at.y(), at.z()}};
                leaderColour = region->labelColor();
            }
            // The capture copies the cylinder, the colours and the leader vertices, but of the
            // geometry, the region record, the legend and this object it copies just the pointers.
            buildRegion([=] {
                switch (colouring) {
                case RegionColours:
                case MaterialColours:
                    BuildPlain(*g, *gdbRegion, drawMode, meshMode, cylinder, colour, transparent);
                    break;
                case ContinuousContours:
                    BuildContinuous(*g, *gdbRegion, *legend, quantityIndex, drawMode, meshMode, cylinder,
                                    transparent);
                    break;
                case SteppedContours:
                    BuildStepped(*g, *gdbRegion, *legend, quantityIndex, drawMode, meshMode, cylinder, transparent);
                    break;
                }
                // The leader has a single colour, so it goes into the plain line model even when
                // the region is contoured. It is uploaded with the first piece of the region,
                // before any rest that the face builders have queued.
                if (!leader.empty())
                    line->addChunk(leader, leaderColour, kLeaderLineWidth);
            });
        }
    }
}

// Deferred work waits in the order of the regions; otherwise it runs before Build moves on to the
// next region.
void CRenderRegion::buildRegion(std::function<void()> work)
{
    if (mDeferred)
        mPending.push_back(std::move(work));
    else
        work();
}

// Returns true once nothing is left to build. The caller repeats the call until then; with
// sliceBytes 0 each call runs exactly one piece of work.
bool CRenderRegion::continueBuild(std::size_t sliceBytes)
{
    // At least one region per call, so that every call makes progress.
    const std::size_t start = uploadedChunkBytes();
    while (!mPending.empty()) {
        // The work is moved out and popped before it runs, because it may insert its own rest at
        // the front of the same queue.
        const std::function<void()> work = std::move(mPending.front());
        mPending.pop_front();
        mContinuing = true;
        // Rests of this piece are inserted from the front on, so a region is finished before the
        // next one starts.
        mRestAt = 0;
        work();
        mContinuing = false;
        // The size is checked after a piece has run, so a slice can exceed sliceBytes by up to one
        // piece. Work that uploads nothing does not use up the slice.
        if (uploadedChunkBytes() - start >= sliceBytes)
            break;
    }
    return mPending.empty();
}

// Returns true when the rest was queued and the caller must stop; false means the work is not
// running under continueBuild and the caller has to carry on itself.
bool CRenderRegion::continueRegion(std::function<void()> rest)
{
    if (!mContinuing)
        return false;
    // The index is capped at the queue's length so that the insertion stays in range even if the
    // queue shrank while the work ran. Advancing it keeps several rests in order: with B and C
    // waiting, rests A1 and then A2 give A1, A2, B, C.
    mRestAt = std::min(mRestAt, mPending.size());
    mPending.insert(mPending.begin() + std::ptrdiff_t(mRestAt++), std::move(rest));
    return true;
}

// A draw mode or mesh mode outside the listed cases adds nothing; in the solid-meshed mode an
// unknown mesh mode still leaves the faces.
void CRenderRegion::BuildPlain(const GDBStructure& g, const GDBRegion& region, int drawMode, int meshMode,
                               const MeshCylinder& cylinder, const QColor& colour, bool transparent)
{
    auto mesh = [&](const QColor& c) {
        switch (meshMode) {
        case 0: addFaceMesh(g, region, c); break;
        case 1: addElementMesh(g, region, c); break;
        case 2: addVolumeMesh(g, region, c, cylinder); break;
        default: break;
        }
    };
    switch (drawMode) {
    case DrawModeSolid: addSolidFaces(g, region, colour, transparent); break;
    case DrawModeMeshed: mesh(colour); break;
    case DrawModeEdges: addFeatureEdges(g, region, colour); break;
    case DrawModeSolidMeshed:
        // The mesh over solid faces takes the preference colour, since lines in the region's own
        // colour would hardly stand out from its faces.
        mesh(preferenceMeshColor());
        addSolidFaces(g, region, colour, transparent);
        break;
    case DrawModePointCloud: addNodePoints(g, region, colour); break;
    default: break;
    }
}

// The legend must be non-null at the caller; Build reaches this with a shown legend.
void CRenderRegion::BuildContinuous(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                    int quantityIndex, int drawMode, int meshMode, const MeshCylinder& cylinder,
                                    bool transparent)
{
    auto mesh = [&] {
        switch (meshMode) {
        case 0: addContinuousFaceMesh(g, region, legend, quantityIndex); break;
        case 1: addContinuousElementMesh(g, region, legend, quantityIndex); break;
        case 2: addContinuousVolumeMesh(g, region, legend, quantityIndex, cylinder); break;
        default: break;
        }
    };
    switch (drawMode) {
    case DrawModeSolid: addContinuousFaces(g, region, legend, quantityIndex, transparent); break;
    case DrawModeMeshed: mesh(); break;
    case DrawModeEdges: addContinuousFeatureEdges(g, region, legend, quantityIndex); break;
    case DrawModeSolidMeshed:
        // The mesh on contoured faces is plain, not contoured, so it goes through BuildPlain in
        // the preference colour. The false for transparent has no effect there, because the meshed
        // mode ignores it.
        BuildPlain(g, region, DrawModeMeshed, meshMode, cylinder, preferenceMeshColor(), false);
        addContinuousFaces(g, region, legend, quantityIndex, transparent);
        break;
    case DrawModePointCloud: addContinuousNodePoints(g, region, legend, quantityIndex); break;
    default: break;
    }
}

// Follows the same choice of modes as BuildContinuous, with the stepped add functions; a mesh over
// solid faces is again the plain one.
void CRenderRegion::BuildStepped(const GDBStructure& g, const GDBRegion& region, const CContourLegend& legend,
                                 int quantityIndex, int drawMode, int meshMode, const MeshCylinder& cylinder,
                                 bool transparent)
{
    auto mesh = [&] {
        switch (meshMode) {
        case 0: addSteppedFaceMesh(g, region, legend, quantityIndex); break;
        case 1: addSteppedElementMesh(g, region, legend, quantityIndex); break;
        case 2: addSteppedVolumeMesh(g, region, legend, quantityIndex, cylinder); break;
        default: break;
        }
    };
    switch (drawMode) {
    case DrawModeSolid: addSteppedFaces(g, region, legend, quantityIndex, transparent); break;
    case DrawModeMeshed: mesh(); break;
    case DrawModeEdges: addSteppedFeatureEdges(g, region, legend, quantityIndex); break;
    case DrawModeSolidMeshed:
        BuildPlain(g, region, DrawModeMeshed, meshMode, cylinder, preferenceMeshColor(), false);
        addSteppedFaces(g, region, legend, quantityIndex, transparent);
        break;
    case DrawModePointCloud: addSteppedNodePoints(g, region, legend, quantityIndex); break;
    default: break;
    }
}

} // namespace Zp3d
