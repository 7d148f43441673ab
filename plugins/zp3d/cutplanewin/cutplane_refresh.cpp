// The cut-plane window's binding to a 3D view: the refresh that fills it
// from the view's display mode and rebuilds the plane, and the show and hide
// that bind and unbind it.
#include <zp3d/cutplanewin/cutplane_window.h>

#include <zp3d/cutplanewin/cutplane_controls.h>
#include <zp3d/cutplanewin/cutplane_math.h>

#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>

#include <QSignalBlocker>

namespace Zp3d {

namespace {

using Zp5d::Journal::CRecordingPause;
using namespace CutplaneControls;

Point3d toPoint(const MPPoint3d& p) { return {p.x, p.y, p.z}; }

// The elevation of the first point under the three-point rule of the tool:
// a private tool, without scene or journal, derives it from the settings.
double firstPointElevation(const CutplaneSettings& settings, const BoundingBox& box)
{
    // Works on a copy, so that forcing the three-point method leaves the caller's settings alone;
    // the result is read back from the probe's own settings after recomputePlane().
    CutplaneSettings s = settings;
    s.method = ThreePoints;
    CCutplaneToolObject probe(nullptr, box, s, nullptr);
    probe.recomputePlane();
    return probe.settings().position;
}

} // namespace

// Unbinds the old view, then fills every control from the new view's stored cut plane and calls
// updateCutplane() once at the end. A hidden window ignores the call, and a null view means the
// current one. Passing the view already bound is a full refresh: its plane is taken out and built
// again.
void CutplaneUtilWin::SetView(View* view, int)
{
    if (!isVisible())
        return;
    if (!view)
        view = currentView();
    if (m_pView) {
        // Taking the plane out belongs to the window's binding and is no edit of the user's, so it
        // must not become an undo step.
        CRecordingPause pause(m_pView->journal());
        m_pView->scene()->removeCutplane();
        m_pView->repaint();
    }
    m_pView = view;

    if (view) {
        Scene* scene = view->scene();
        CDisplayMode* displayMode = scene->displayMode();
        // A scene without a display mode fills the controls from a default-made DisplayCutplane.
        DisplayCutplane c = displayMode ? displayMode->cutplane() : DisplayCutplane();
        if (m_pCutplaneView && displayMode)
            m_pCutplaneView->copyDisplaySettings(*displayMode);

        quietCheck(m_pProjectVectorsCheckBox, c.projectVectors);
        enableComponents();
        {
            const QSignalBlocker tabs(m_pTabWidget);
            const QSignalBlocker combo(m_pVectorComponentsComboBox);
            // Relies on the three coordinate planes coming first in the mode's order: they share
            // page 0, pan and pitch with elevation has page 1, and what remains, three points,
            // page 2.
            const int page = c.mode <= YZPlane ? 0 : c.mode == PanPitchElevation ? 1 : 2;
            m_pTabWidget->setCurrentIndex(page);
            if (c.mode <= YZPlane) {
                QRadioButton* button = c.mode == XYPlane   ? m_pXYPlaneRadioButton
                                       : c.mode == XZPlane ? m_pXZPlaneRadioButton
                                                           : m_pYZPlaneRadioButton;
                quietCheck(button, true);
            }
            m_pVectorComponentsComboBox->setCurrentIndex(c.mode <= YZPlane ? componentsForPlane(c.mode) : 0);
        }

        m_pPanSlider->setDoubleValue(c.pan, true);
        m_pPitchSlider->setDoubleValue(c.pitch, true);
        m_pElevationSlider->setDoubleValue(c.elevation, true);
        quietText(m_pPanLineEdit, number(c.pan));
        quietText(m_pPitchLineEdit, number(c.pitch));
        quietText(m_pElevationLineEdit, number(c.elevation));

        // The range belongs to the view bound now: another view's range would
        // move this view's stored plane.
        const int plane = checkedPlane();
        // The argument is the axis the plane stands across: 2 (z) for XY, 1 (y) for XZ, 0 (x) for
        // YZ. It has to come before the clamp below, which reads the two ends.
        setPositionRange(plane == XYPlane ? 2 : plane == XZPlane ? 1 : 0);
        // Only the value shown is clamped: with a range of 0 to 10 a stored 12 shows as 10, while
        // c.position itself stays 12.
        const double position = c.position < m_MinPosition   ? m_MinPosition
                                : c.position > m_MaxPosition ? m_MaxPosition
                                                             : c.position;
        m_pPlanePositionSlider->setDoubleRange(m_MinPosition, m_MaxPosition, position);
        quietText(m_pPlanePositionLineEdit, number(position));

        for (int i = 0; i < 3; ++i) {
            quietText(pointEdit(i, 0), number(c.points[i].x));
            quietText(pointEdit(i, 1), number(c.points[i].y));
            quietText(pointEdit(i, 2), number(c.points[i].z));
        }
        quietCheck(m_pReverseXCheckBox, c.reverseX);
        quietCheck(m_pReverseYCheckBox, c.reverseY);
        quietCheck(m_pSwapXYCheckBox, c.swapXY);

        if (c.shown) {
            const BoundingBox box = scene->structureBoundingBox();
            if (c.mode == ThreePoints) {
                double pan = 0.0;
                double pitch = 0.0;
                if (!anglesFromThreePoints(toPoint(c.points[0]), toPoint(c.points[1]), toPoint(c.points[2]), pan,
                                           pitch)) {
                    Zp5d::reportError(Zp5d::Errors::threePointsCollinear());
                } else {
                    // The points go into m_Settings first, because firstPointElevation() starts
                    // from a copy of it.
                    for (int i = 0; i < 3; ++i)
                        m_Settings.points[i] = c.points[i];
                    storeAngles(pan, pitch);
                    quietText(m_pPanLineEdit, number(pan));
                    quietText(m_pPitchLineEdit, number(pitch));
                    m_pPanSlider->setDoubleValue(pan, true);
                    m_pPitchSlider->setDoubleValue(pitch, true);
                    // An empty structure has no extent to measure an elevation in, so the position
                    // already in the settings is then kept, stored and shown.
                    if (!box.empty)
                        m_Settings.position = firstPointElevation(m_Settings, box);
                    storeElevation(m_Settings.position);
                    showElevation(m_Settings.position);
                }
            } else {
                // The stored points stay as the user gave them: only the
                // settings take them, for a later switch to three points.
                for (int i = 0; i < 3; ++i)
                    m_Settings.points[i] = c.points[i];
            }
        }
        syncInteractiveDrag();
        if (m_pCutplaneView)
            m_pCutplaneView->setSlice(scene->slice(), scene->cutplaneTool());
        updateCutplane();
        // Asked for after updateCutplane(), which rebuilds the plane, and not kept from before;
        // there may be no tool at all.
        if (CObjectCutplaneTool* tool = scene->cutplaneTool())
            tool->setModified(true);
    } else {
        // With no view at all the number fields go blank and the export is switched off; sliders,
        // check boxes and the chosen tab keep their last state.
        for (QLineEdit* edit : {m_pPlanePositionLineEdit, m_pPanLineEdit, m_pPitchLineEdit, m_pElevationLineEdit})
            quietText(edit, QString());
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                quietText(pointEdit(i, j), QString());
        if (m_pCutplaneView)
            m_pCutplaneView->setSlice(nullptr, nullptr);
        m_pExportPushButton->setEnabled(false);
    }
    if (m_pCutplaneView)
        m_pCutplaneView->repaint();
}

// Brings the other windows of the bound view up to date after the plane came or went. m_pView must
// be set: showEvent binds it first and hideEvent tests it. The display dialog is refreshed only
// while it is visible.
void CutplaneUtilWin::refreshNeighbours()
{
    View* view = m_pView;
    view->updateSelectionIndicator();
    if (CObjectBrowser* browser = view->objectBrowser())
        browser->Rebuild();
    if (CDisplayDialog* dialog = view->displayDialog())
        if (dialog->isVisible())
            dialog->SetView(view);
    if (ToolWindows* windows = ToolWindows::instance()) {
        windows->refresh(ProbeWindow, view);
        windows->refresh(RulerWindow, view);
    }
}

void CutplaneUtilWin::showEvent(QShowEvent*)
{
    syncInteractiveDrag();
    // Forgetting the old view keeps SetView from unbinding it; hideEvent has already taken the
    // plane out of the view bound before.
    m_pView = nullptr;
    View* view = currentView();
    if (!view) {
        // With nothing to cut the window closes itself again; m_pView is null here, so hideEvent
        // touches no scene.
        hide();
        return;
    }
    // Covers the rest of the function, so that binding the window and rebuilding the plane leave
    // no undo step.
    CRecordingPause pause(view->journal());
    view->scene()->setSceneChanged(true);
    SetView(view, 0);
    refreshNeighbours();
    view->repaint();
}

// Takes the plane out of the scene, empties the preview and only then refreshes the neighbours, so
// that they see the scene without it. m_pView is cleared last, because refreshNeighbours() works
// on it.
void CutplaneUtilWin::hideEvent(QHideEvent*)
{
    if (m_pView) {
        CRecordingPause pause(m_pView->journal());
        m_pView->scene()->removeCutplane();
    }
    if (m_pCutplaneView)
        m_pCutplaneView->setSlice(nullptr, nullptr);
    if (m_pView) {
        CRecordingPause pause(m_pView->journal());
        refreshNeighbours();
        m_pView->repaint();
    }
    m_pView = nullptr;
}

// Unlike hideEvent this calls nothing on the view, its scene or its journal; it only empties the
// preview and switches the export off.
void CutplaneUtilWin::viewGone()
{
    if (m_pCutplaneView) {
        m_pCutplaneView->setSlice(nullptr, nullptr);
        m_pCutplaneView->repaint();
    }
    m_pExportPushButton->setEnabled(false);
}

} // namespace Zp3d
