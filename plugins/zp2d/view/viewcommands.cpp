// The framework's numbered actions as the 2D view answers them: enabled and
// checked states, the mesh display commands, the quantity, zoom, close,
// duplicate and the overlay commands.

#include <zp2d/view/difference.h>
#include <zp2d/view/overlay.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/actionid.h>
#include <framework/views/viewrun.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace Zp2d {

namespace {

// A Tools entry: checked opens its tool on this view through the one tool
// manager of the 2D views, unchecked closes it.
void toggleTool(CView* view, int kind, bool checked)
{
    // Opening names the view, closing names just the kind, so an unchecked entry does not say
    // which view the tool was working on. Without a manager the entry does nothing.
    ToolMgr* manager = ToolMgr::instance();
    if (!manager)
        return;
    if (checked)
        manager->openTool(view, kind);
    else
        manager->closeTool(kind);
}


namespace A = Zp5d::ActionIds;


// Counts over the manager's selected 2D views.
struct SelectionCounts {
    // Counts views of the 2D type even when they have no plot. The other counts are compared with
    // it, and equality means each selected view qualifies.
    int selected = 0; // S
    int mesh = 0;     // M
    int xy = 0;       // X
    int contours = 0; // C
};

// Walks the selected 2D views once and sorts them by the plot they show. A null manager gives
// zeros, which fails the selection tests in isActionEnabled.
SelectionCounts countSelection(Zp5d::CAbstractViewManager* manager)
{
    SelectionCounts counts;
    if (!manager)
        return counts;
    std::vector<Zp5d::CView*> views;
    manager->selectedViews(views, Zp5d::ViewType2D);
    for (Zp5d::CView* v : views) {
        ++counts.selected;
        auto* view = dynamic_cast<CView*>(v);
        // A view that fails the cast or has no plot stays in the selected count but adds to no
        // other, so one such view is enough to disable the transform commands.
        const Plot* p = view ? view->plot() : nullptr;
        if (!p)
            continue;
        if (p->type == PlotTypeMesh)
            ++counts.mesh;
        if (p->type == PlotTypeXY)
            ++counts.xy;
        // Tested apart from the type, so a plot can add to both mesh and contours. EditTransform2D
        // needs both counts to equal the selection.
        if (p->flags[1] & MeshShowContours)
            ++counts.contours;
    }
    return counts;
}

// Gives false when there is no tool manager, no dialog of this kind, or a dialog that exists but
// is hidden.
bool dialogVisible(int kind)
{
    ToolMgr* tools = ToolMgr::instance();
    QDialog* d = tools ? tools->dialog(kind) : nullptr;
    return d && d->isVisible();
}

// Runs a plot command in one transaction committed with the label.
class Step {
public:
    // Opens the transaction scope on the view's journal. Changes meant for one undo entry have to
    // be made while this object lives and before commit is called.
    Step(CView* view, const char* label) : m_journal(view->journal()), m_scope(m_journal), m_label(label) {}
    // Commits when the journal is there and recording, and does nothing otherwise. A Step that
    // ends without this call leaves its scope uncommitted, and what was recorded in it is undone.
    void commit()
    {
        if (m_journal && m_journal->isRecording() && m_label)
            m_journal->commitTransaction(QCoreApplication::translate("Undo", m_label));
    }

private:
    // Must stay declared before m_scope: members are initialised in declaration order, and the
    // scope is built from this pointer.
    Zp5d::Journal::CJournal* m_journal;
    Zp5d::Journal::CTransactionScope m_scope;
    // Kept as a bare pointer until commit translates it, so the text has to outlive the Step. The
    // callers here pass string literals.
    const char* m_label;
};

// The View menu's fill and mesh choices a step changed, each on both sides
// of it: Undo and Redo give back those it changed and leave the other.
class ViewChoicesMemento : public Zp5d::Journal::CMemento {
public:
    // Keeps the view's id instead of its address, because the entry can outlast the view. In both
    // arrays index 0 is the state before the step and index 1 the state after it.
    ViewChoicesMemento(View* view, int oldFill, int oldMesh, int newFill, int newMesh)
        : m_viewId(Zp5d::Journal::CMapper<View>::id(view)), m_fill{oldFill, newFill}, m_mesh{oldMesh, newMesh}
    {
    }
    void undo() override { apply(0); }
    void redo() override { apply(1); }
    // Holds because apply writes a field only where its two sides differ.
    bool keepsToItsOwnFields() const override { return true; }

private:
    // If a step took the fill from SolidMaterials to SolidContours and left the mesh style alone,
    // undo puts SolidMaterials back and keeps whatever mesh style the view has by then.
    void apply(int side)
    {
        // Looked up afresh on each undo or redo. A view that can no longer be found makes the step
        // a no-op.
        View* view = Zp5d::Journal::CMapper<View>::find(m_viewId);
        if (!view)
            return;
        if (m_fill[0] != m_fill[1])
            view->fillMode = m_fill[side];
        if (m_mesh[0] != m_mesh[1])
            view->meshMode = m_mesh[side];
    }

    unsigned m_viewId;
    int m_fill[2];
    int m_mesh[2];
};

// Fills in the selector alone, in a fresh set instead of a copy of the plot's display. The other
// fields are defaults, so the mask passed along must not take them in.
void applyRegionColouring(Plot& plot, int selector)
{
    PlotDisplaySet set;
    set.mesh.regions.selector = selector;
    plot.setDisplay(set, 0x20);
}

} // namespace

// Answers from the plot's type, its level count or the current selection. Ids not named in the
// switch are enabled as soon as there is a plot, so a new action that needs more must get its own
// case.
bool View::isActionEnabled(int id)
{
    const Plot* p = plot();
    // Valid ids run from 0 to kCount - 1. Without the range test a stray id would reach the
    // default case and be reported as enabled.
    if (!p || id < 0 || id >= A::kCount)
        return false;
    const int type = p->type;
    switch (id) {
    // These have to be listed, since the default case would enable them.
    case A::EditDelete:
    case A::EditHide:
    case A::EditOpaque:
    case A::EditPreferences:
    case A::EditResetDefaults:
    case A::EditShow:
    case A::EditTransparent:
    case A::ToolsCutPlane:
    case A::ToolsMarkers:
    case A::ToolsObjectBrowser:
    case A::ViewIsosurfaces:
    case A::ViewNextPage:
    case A::ViewNormalize:
    case A::ViewPrevPage:
    case A::ViewShowFromBack:
    case A::ViewShowFromBottom:
    case A::ViewShowFromFront:
    case A::ViewShowFromLeft:
    case A::ViewShowFromRight:
    case A::ViewShowFromTop:
        return false;
    case A::EditMakeOverlay:
        return countSelection(viewManager()).selected > 1;
    case A::EditPlotDifference:
        // A difference takes exactly two views; three selected disable it, although an overlay
        // would still be offered.
        return countSelection(viewManager()).selected == 2;
    case A::EditShiftCoords:
        return type == PlotTypeXY;
    case A::EditSplitOverlay:
        return p->levelCount >= 2;
    // With three views selected, two contoured meshes and one XY plot, selected is 3 and mesh is
    // 2, so the command is disabled.
    case A::EditTransform2D: {
        const SelectionCounts c = countSelection(viewManager());
        return c.selected > 1 && c.mesh == c.selected && c.contours == c.selected;
    }
    case A::EditTransformXyg: {
        const SelectionCounts c = countSelection(viewManager());
        return c.selected > 1 && c.xy == c.selected;
    }
    case A::FileOverlay:
        return countSelection(viewManager()).selected == 1;
    case A::FileProductionMode:
        return type == PlotTypeRsm;
    case A::FileSaveAs:
        return type == PlotTypeXSection || type == PlotTypeXY;
    case A::ToolsCutLine:
    case A::ToolsTracers:
        return type == PlotTypeMesh;
    case A::ToolsHP4145:
        return type == PlotTypeXY;
    case A::ToolsIntegrate:
        return type == PlotTypeXSection || type == PlotTypeXY;
    case A::ToolsPoissonSolver:
        return type == PlotTypeXSection;
    case A::ToolsProbe:
        return type == PlotTypeMesh || type == PlotTypeRsm;
    case A::ViewContours:
    case A::ViewEdges:
    case A::ViewMaterials:
    case A::ViewMeshed:
    case A::ViewPointCloud:
    case A::ViewQuantity:
    case A::ViewRays:
    case A::ViewRegions:
    case A::ViewSolid:
    case A::ViewSolidAndMeshed:
    case A::ViewVectors:
        return type == PlotTypeMesh;
    default:
        return true; // every other id needs only a plot
    }
}

// Tool entries follow their dialog, fill and mesh entries follow the view's fillMode and meshMode,
// and rays and vectors follow the plot's own layer flags.
bool View::isActionChecked(int id)
{
    const Plot* p = plot();
    if (!p)
        return false;
    const bool mesh = p->type == PlotTypeMesh;
    switch (id) {
    case A::ToolsCutLine:
        return dialogVisible(ToolCutline);
    case A::ToolsHP4145:
        return dialogVisible(ToolHp4145);
    case A::ToolsIntegrate:
        return dialogVisible(ToolIntegrate);
    case A::ToolsLabels:
        return dialogVisible(ToolLabels);
    case A::ToolsMovie:
        return dialogVisible(ToolMovie);
    case A::ToolsPoissonSolver:
        return dialogVisible(ToolPoisson);
    case A::ToolsProbe:
        return dialogVisible(ToolProbe);
    case A::ToolsRuler:
        return dialogVisible(ToolRuler);
    case A::ToolsTracers:
        return dialogVisible(ToolTracers);
    case A::ToolsObjectBrowser:
        return m_windows && m_windows->isChecked(id);
    case A::ViewContours:
        // Tests the chosen fill, not the layer drawn. In the Meshed style, choosing Contours
        // checks this entry while the contour flag stays as it was.
        return mesh && fillMode == SolidContours;
    case A::ViewMaterials:
        return mesh && fillMode == SolidMaterials;
    case A::ViewRegions:
        return mesh && fillMode == SolidRegions;
    case A::ViewEdges:
        // The case label is the action id, while the unqualified name is the mesh style constant.
        // The two share a name but belong to different enumerations and must not be swapped.
        return mesh && meshMode == ViewEdges;
    case A::ViewMeshed:
        return mesh && meshMode == ViewMeshed;
    case A::ViewPointCloud:
        return mesh && meshMode == ViewPointCloud;
    case A::ViewSolid:
        return mesh && meshMode == ViewSolid;
    case A::ViewSolidAndMeshed:
        return mesh && meshMode == ViewSolidMeshed;
    case A::ViewRays:
        return mesh && (p->flags[1] & MeshShowLight);
    case A::ViewVectors:
        return mesh && (p->flags[1] & MeshShowVectors);
    default:
        return false;
    }
}

// The result of selectQuantity is dropped, so a name that does not resolve leaves the view as it
// is.
void View::setActionText(int id, const QString& text)
{
    if (id == A::ViewQuantity)
        selectQuantity(text);
}

// Works in two passes: the first switch runs the general commands, the second the mesh display
// commands, which need a plot. Apart from closing, each path ends in the refresh at the bottom.
// The checked state matters to the toggles; zoom, print and the mesh styles ignore it.
void View::triggerAction(int id, bool checked)
{
    Plot* p = plot();
    switch (id) {
    case A::WindowClose:
        closeView();
        return; // the view is on its way out
    case A::EditMakeOverlay: {
        std::vector<Zp5d::CView*> sources;
        const bool made = QtZpOverlay(m_app).overlaySelected(viewManager(), sources);
        // Sources go only once the overlay exists, and through Close so the
        // tools leave them first.
        if (made && Zp5d::Settings::C1D2DPlot::instance().overlayMode().value() != 0) {
            // This view may itself be among the sources. closeView asks for deletion later, so the
            // loop and the refresh below still have an object to work on.
            for (Zp5d::CView* source : sources) {
                if (auto* view = dynamic_cast<View*>(source))
                    view->closeView();
            }
        }
        break;
    }
    case A::EditSplitOverlay:
        QtZpOverlay(m_app).splitSelected(viewManager());
        break;
    case A::EditPlotDifference:
        QtZpDifference::plotDifference(viewManager());
        break;
    case A::ProductionMeasuredData:
        openMeasuredData();
        break;
    case A::WindowDuplicate:
        duplicateView();
        break;
    case A::ViewZoomFull:
        zoomFull();
        break;
    case A::ViewZoomIn:
        zoomIn();
        break;
    case A::ViewZoomOut:
        zoomOut();
        break;
    case A::ToolsCutLine:
        toggleTool(this, ToolCutline, checked);
        break;
    case A::ToolsIntegrate:
        toggleTool(this, ToolIntegrate, checked);
        break;
    case A::ToolsLabels:
        toggleTool(this, ToolLabels, checked);
        break;
    case A::ToolsProbe:
        toggleTool(this, ToolProbe, checked);
        break;
    case A::ToolsRuler:
        toggleTool(this, ToolRuler, checked);
        break;
    case A::ToolsHP4145:
        toggleTool(this, ToolHp4145, checked);
        break;
    case A::ToolsTracers:
        toggleTool(this, ToolTracers, checked);
        break;
    case A::FilePrint:
        print();
        break;
    case A::FileSaveAs:
        saveAs();
        break;
    // The mesh display ids have no case above, so they pass through here too before the second
    // switch handles them.
    default:
        // Tools, dialogs and production windows.
        if (m_windows)
            m_windows->trigger(id, checked);
        break;
    }
    if (p) {
        switch (id) {
        case A::ViewMaterials: {
            Step step(this, "View Regions");
            // Called inside the Step so that the memento it adds undoes together with the flag
            // changes.
            setViewChoices(SolidMaterials, meshMode);
            // The layer is switched only in a solid style. Under Meshed, for example, the fill
            // choice and selector are stored but the material flag is left alone, and a later
            // Solid turns it on.
            if (meshMode == ViewSolid || meshMode == ViewSolidMeshed)
                p->setFlagBits(1, MeshShowMaterials, checked);
            p->setFlagBits(1, MeshShowContours, false);
            applyRegionColouring(*p, kSelectorMaterial);
            step.commit();
            break;
        }
        case A::ViewRegions: {
            Step step(this, "View Regions");
            setViewChoices(SolidRegions, meshMode);
            if (meshMode == ViewSolid || meshMode == ViewSolidMeshed)
                p->setFlagBits(1, MeshShowMaterials, checked);
            p->setFlagBits(1, MeshShowContours, false);
            applyRegionColouring(*p, kSelectorRegion);
            step.commit();
            break;
        }
        case A::ViewContours:
            // The material flag is not touched here, so a material fill that is on stays on
            // together with the contours.
            if (meshMode == ViewSolid || meshMode == ViewSolidMeshed) {
                Step step(this, "View Contours");
                setViewChoices(SolidContours, meshMode);
                p->setFlagBits(1, MeshShowContours, checked);
                step.commit();
            } else {
                // No undo step: the fill takes effect when a solid style is chosen.
                Zp5d::Journal::CRecordingPause pause(journal());
                setViewChoices(SolidContours, meshMode);
            }
            break;
        // The five style methods open their own Step in applyMeshStyle, so none is opened here.
        case A::ViewSolid:
            viewSolid();
            break;
        case A::ViewSolidAndMeshed:
            viewSolidAndMeshed();
            break;
        case A::ViewMeshed:
            viewMeshed();
            break;
        case A::ViewEdges:
            viewEdges();
            break;
        case A::ViewPointCloud:
            viewPointCloud();
            break;
        case A::ViewRays: {
            Step step(this, "View Rays");
            p->setFlagBits(1, MeshShowLight, checked);
            step.commit();
            break;
        }
        case A::ViewVectors: {
            Step step(this, "View Vectors");
            p->setFlagBits(1, MeshShowVectors, checked);
            step.commit();
            break;
        }
        default:
            break;
        }
    }
    refresh();
}

// Turns a mesh style into layer flags. Each recipe sets or clears the mesh, edge and point layers
// so that nothing of the previous style remains, while the light and vector flags are left alone.
// The recipe is a style constant, not an action id. followPlotLayers reads the same flags back, so
// a changed recipe needs a matching change there.
void View::applyMeshStyle(int recipe, const char* label)
{
    Plot* p = plot();
    if (!p)
        return;
    Step step(this, label);
    switch (recipe) {
    case ViewSolid:
    case ViewSolidMeshed:
        setViewChoices(fillMode, recipe);
        if (fillMode == SolidMaterials) {
            p->setFlagBits(1, MeshShowMaterials, true);
            p->setFlagBits(1, MeshShowContours, false);
        } else if (fillMode == SolidRegions) {
            p->setFlagBits(1, MeshShowMaterials, true);
            p->setFlagBits(1, MeshShowContours, false);
            applyRegionColouring(*p, kSelectorRegion);
        } else if (fillMode == SolidContours) {
            // Leaves the material flag as it is, so a plot with both fills on keeps both when it
            // moves between Solid and Solid & Meshed.
            p->setFlagBits(1, MeshShowContours, true);
        }
        // The one flag in which the two solid styles differ.
        p->setFlagBits(1, MeshShowMesh, recipe == ViewSolidMeshed);
        p->setFlagBits(1, MeshShowEdges, true);
        p->setFlagBits(1, MeshShowPointCloud, false);
        break;
    case ViewMeshed:
        // The fill layers go off below, but fillMode is passed back unchanged, so a later Solid
        // can restore the fill the user had.
        setViewChoices(fillMode, ViewMeshed);
        p->setFlagBits(1, MeshShowMesh, true);
        p->setFlagBits(1, MeshShowMaterials, false);
        p->setFlagBits(1, MeshShowContours, false);
        // Meshed is the mesh layer without edges or a fill; with edges and a fill,
        // followPlotLayers would read it as Solid & Meshed.
        p->setFlagBits(1, MeshShowEdges, false);
        p->setFlagBits(1, MeshShowPointCloud, false);
        break;
    case ViewEdges:
        setViewChoices(fillMode, ViewEdges);
        p->setFlagBits(1, MeshShowEdges, true);
        p->setFlagBits(1, MeshShowMesh, false);
        p->setFlagBits(1, MeshShowContours, false);
        p->setFlagBits(1, MeshShowMaterials, false);
        p->setFlagBits(1, MeshShowPointCloud, false);
        break;
    case ViewPointCloud:
        setViewChoices(fillMode, ViewPointCloud);
        p->setFlagBits(1, MeshShowMesh, false);
        p->setFlagBits(1, MeshShowMaterials, false);
        p->setFlagBits(1, MeshShowContours, false);
        p->setFlagBits(1, MeshShowEdges, false);
        p->setFlagBits(1, MeshShowPointCloud, true);
        break;
    // An unknown recipe leaves before the commit; nothing has been changed by then.
    default:
        return;
    }
    step.commit();
    refresh();
}

void View::viewSolid()
{
    applyMeshStyle(ViewSolid, "View Solid");
}

void View::viewSolidAndMeshed()
{
    applyMeshStyle(ViewSolidMeshed, "View Solid & Meshed");
}

// The reverse of applyMeshStyle: works out the fill and mesh choices from the layers a mesh plot
// already shows, so that the menu's checked entries agree with it. It changes the view's choices
// and not the plot.
void View::followPlotLayers()
{
    const Plot* p = plot();
    if (!p || p->type != PlotTypeMesh)
        return;
    const int layers = p->flags[1];
    const bool filled = layers & (MeshShowMaterials | MeshShowContours);
    // The fill shown; none shown (meshed, edges, points), the one chosen stays.
    int fill = fillMode;
    // Contours are tested first because both fills can be on at once, and then they count as the
    // choice. A selector that is neither material nor region keeps the present fill.
    if (layers & MeshShowContours)
        fill = SolidContours;
    else if ((layers & MeshShowMaterials) && p->display.mesh.regions.selector == kSelectorMaterial)
        fill = SolidMaterials;
    else if ((layers & MeshShowMaterials) && p->display.mesh.regions.selector == kSelectorRegion)
        fill = SolidRegions;
    // The mesh style whose recipe gives these layers.
    int mesh = ViewSolid;
    // The order matters, as the later tests are looser. Mesh, edges and materials give Solid &
    // Meshed; mesh and edges without a fill give Meshed; edges with contours give Solid; edges
    // alone give Edges. With no layer on, the result stays Solid.
    if (layers & MeshShowPointCloud)
        mesh = ViewPointCloud;
    else if ((layers & MeshShowMesh) && (layers & MeshShowEdges) && filled)
        mesh = ViewSolidMeshed;
    else if (layers & MeshShowMesh)
        mesh = ViewMeshed;
    else if ((layers & MeshShowEdges) && filled)
        mesh = ViewSolid;
    else if (layers & MeshShowEdges)
        mesh = ViewEdges;
    setViewChoices(fill, mesh);
}

// Changes both choices and records them for undo. A caller that wants an undo entry calls it
// inside an open Step; one that wants none pauses recording.
void View::setViewChoices(int fill, int mesh)
{
    // Unchanged choices add no memento, so repeated calls cost nothing in the undo history.
    if (fill == fillMode && mesh == meshMode)
        return;
    Zp5d::Journal::CJournal* j = journal();
    // Must come before the assignments below, because the old values are read from the fields they
    // overwrite. The memento is handed to the journal and not freed here.
    if (j && j->isRecording())
        j->addMemento(new ViewChoicesMemento(this, fillMode, meshMode, fill, mesh));
    fillMode = fill;
    meshMode = mesh;
}

void View::viewMeshed()
{
    applyMeshStyle(ViewMeshed, "View Meshed");
}

void View::viewEdges()
{
    applyMeshStyle(ViewEdges, "View Edges");
}

void View::viewPointCloud()
{
    applyMeshStyle(ViewPointCloud, "View Point Cloud");
}

// Takes the menu's own path with checked set to true, so the call also gets the undo step and the
// refresh. viewRegions and viewContours do the same.
void View::viewMaterials()
{
    triggerAction(A::ViewMaterials, true);
}

void View::viewRegions()
{
    triggerAction(A::ViewRegions, true);
}

void View::viewContours()
{
    triggerAction(A::ViewContours, true);
}

// Makes the named quantity the one shown by the plot's first contour set. Returns false, with
// nothing changed, when there is no plot or the name is unknown.
bool View::selectQuantity(const QString& name)
{
    Plot* p = plot();
    if (!p)
        return false;
    ImpurityInfo info;
    info.name = name;
    info.resolve(ByName);
    // Tested before the Step opens, so a failed lookup leaves no undo entry.
    if (info.id == -1)
        return false;
    Step step(this, "Quantity");
    // Starts from a copy of the current display so that the limits, levels and colours of the
    // contour set go along unchanged.
    PlotDisplaySet set = p->display;
    set.mesh.contours[0].quantity = info.id;
    p->setDisplay(set, 0x100);
    // The contour layer only: the fill choice stays the user's, and is what
    // a later Solid applies.
    p->setFlagBits(1, MeshShowContours, true);
    refresh();
    // The callback is optional and has to be tested before the call.
    if (viewShell().updateActions)
        viewShell().updateActions();
    step.commit();
    return true;
}

// Returns the quantity names of a mesh plot and the index of the current one. Other plots, or
// none, give an empty list and 0.
std::pair<QStringList, int> View::quantities()
{
    const Plot* p = plot();
    if (!p || p->type != PlotTypeMesh)
        return {QStringList(), 0};
    QStringList names;
    const int n = collectImpurities(this, names, PlotTypeMesh, false);
    QStringList list;
    // The count and the list come back separately, so the loop stops at the smaller of the two.
    for (int i = 0; i < n && i < names.size(); ++i)
        list << names[i];
    ImpurityInfo current;
    current.id = p->display.mesh.contours[0].quantity;
    current.resolve(ById);
    const int index = list.indexOf(current.name);
    // A current quantity that is not in the list is reported as index 0, the same as the first
    // entry, so the caller cannot tell the two apart.
    return {list, index < 0 ? 0 : index};
}

void View::zoomFull()
{
    Plot* p = plot();
    if (!p)
        return;
    // With offset 0, 0 and factors 1, 1 there is nothing to reset, and returning here avoids an
    // undo entry that changes nothing.
    if (p->zoomOffset.x == 0.0 && p->zoomOffset.y == 0.0 && p->zoomFactor.x == 1.0 && p->zoomFactor.y == 1.0)
        return;
    Step step(this, "Zoom Full");
    p->resetZoom();
    updateZoomStatus();
    refresh();
    step.commit();
}

// Recording is paused, so single zoom steps leave no undo entries, while Zoom Full does. There is
// no refresh here; triggerAction does it after the call.
void View::zoomIn()
{
    if (Plot* p = plot()) {
        const Zp5d::Journal::CRecordingPause pause(journal());
        p->zoomIn(QPoint(-1, -1));
    }
    updateZoomStatus();
}

void View::zoomOut()
{
    if (Plot* p = plot()) {
        const Zp5d::Journal::CRecordingPause pause(journal());
        p->zoomOut(QPoint(-1, -1));
    }
    updateZoomStatus();
}

void View::closeView()
{
    // The tools learn of it through their watches, as from every close.
    Zp5d::destroyView(this, Zp5d::DeleteView::Later);
}

// Builds a second view on a copy of this plot. Returns null when the plot, the plug-in or the new
// view is missing.
View* View::duplicateView()
{
    Plot* p = plot();
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    if (!p || !plugin)
        return nullptr;
    auto* copy = new Plot();
    // The type is set before the contents are copied in.
    copy->setType(p->type);
    copy->copyFrom(*p, Zp5d::Settings::C1D2DPlot::instance().dupDisplay().value());
    auto* view = dynamic_cast<View*>(plugin->createView(viewManager(), 0, 0));
    // The copy has no view yet, so it must be freed here. From setPlot on, this method no longer
    // deletes it.
    if (!view) {
        delete copy;
        return nullptr;
    }
    view->setPlot(copy);
    // The link runs both ways: setPlot gives the view its plot, and this gives the plot its view.
    copy->view = view;
    if (m_app)
        m_app->plots.push_back(copy);
    // Carries over the menu choices, which belong to the view and not to the copied plot.
    view->setViewChoices(fillMode, meshMode);
    if (viewManager())
        viewManager()->addView(view);
    // Comes last, so that setting up the duplicate is not itself something the user can undo in
    // the new view.
    view->journal()->startRecording();
    return view;
}

} // namespace Zp2d
