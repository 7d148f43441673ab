#pragma once
// Zp3d::CutplaneUtilWin, the tool window in which the user places the cut
// plane of one 3D view: as a coordinate plane at a position, by pan, pitch
// and elevation, or through three points; chooses how vector quantities and
// the plane's axes are shown; sees the slice flat; and opens the slice
// export. It writes the cut-plane fields of the bound view's display mode
// directly and hands its settings to the scene, always with the view's
// journal paused: nothing done here is undoable.

#include <zp3d/cutplanewin/cutplane_preview.h>
#include <zp3d/cutplanewin/double_slider.h>
#include "ui_cutplanedlg.h"

#include <zp3d/view/view_services.h>

#include <zp3d/scene/scene_types.h>

#include <framework/dialogs/persistentgeometry.h>
#include <framework/shell/structureopenoptions.h>
#include <framework/views/viewwatch.h>

#include <functional>

class KDBStructure;
class QDoubleValidator;
class QLineEdit;

namespace Zp3d {

class CDisplayMode;
class Scene;
class View;

class CutplaneUtilWin : public CToolWindow, public Ui::CutplaneDlg, public Zp5d::TPersistentGeometry<CutplaneUtilWin> {
public:
    // Where the window finds the current 3D view, makes a view current and
    // opens the export's new plots: registry kinds (CutplaneCurrentViewKind
    // and the two after it) that the window's install provides as the view
    // manager's.
    struct Services {
        std::function<View*()> currentView;
        std::function<void(View*)> selectView;
        std::function<bool(View*, KDBStructure*, const Zp5d::StructureOpenOptions&)> openPlot;
    };
    // The provided services, else, while none is provided (a window made
    // without the plug-in's install), the view manager's.
    static Services services();
    // The plug-in's view manager's.
    static Services viewManagerServices();
    // Provides the three (an empty one takes it away); returns the services before.
    static Services setServices(Services services);

    explicit CutplaneUtilWin(QWidget* parent);
    ~CutplaneUtilWin() override;

    // Binds the window to the view (null: the current 3D view) and rebuilds
    // the cut plane from its display mode; nothing while hidden.
    void SetView(View* view, int moveKind) override;
    void Fill(View*) override {}
    bool snap() const override { return false; }
    bool snapToVertex() const override { return false; }
    bool anchorRuler() const override { return false; }

    // Reads the controls into the display mode and the settings, cuts anew
    // and refreshes the flat view, the object browser and the view.
    void updateCutplane();
    // Both "Interactive drag" boxes and the sliders' tracking follow the preference.
    void syncInteractiveDrag();
    // A flat view in the preview frame in place of the one there (which is deleted).
    void setPreview(CutplanePreview* preview);

    View* boundView() const { return m_pView; }
    const CutplaneSettings& settings() const { return m_Settings; }
    CutplanePreview* preview() const { return m_pCutplaneView; }
    double minPosition() const { return m_MinPosition; }
    double maxPosition() const { return m_MaxPosition; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The services' current view, else the view manager's current 3D view.
    static View* currentView();
    void connectReactions();
    QLineEdit* pointEdit(int point, int coordinate) const;
    // The position range along an axis (0 x, 1 y, 2 z) from the bound
    // view's structure box; -1..1 without one. The slider is re-centred.
    void setPositionRange(int axis);
    int checkedPlane() const;
    // The combo's index for a coordinate plane under the projection switch.
    int componentsForPlane(int plane) const;
    void enableComponents();
    // Angles and elevation into the settings and the display mode.
    void storeAngles(double pan, double pitch);
    void storeElevation(double elevation);
    void storePosition(double position);
    void positionEdited();
    void positionSliderMoved(bool released);
    void angleEdited(int which);
    void angleSliderMoved(int which, bool released);
    void coordinatePlaneClicked(int plane);
    void pageChanged(int page);
    void projectVectorsToggled(bool on);
    void axesToggled();
    void pointEdited(int point, int coordinate, const QString& text);
    void applyPoints();
    void exportSlices();
    // The elevation the tool derived from the first point (three-point mode),
    // or the settings' own when there is no tool.
    double toolElevation() const;
    void showElevation(double elevation);
    // The flat view takes the scene's slice and tool and repaints.
    void refreshPreview();
    void refreshNeighbours();
    CDoubleSlider* angleSlider(int which) const;
    QLineEdit* angleEdit(int which) const;
    double& angleSetting(int which);
    // The bound view went: the flat view empties, nothing is exported.
    void viewGone();

    CutplaneSettings m_Settings;
    double m_MaxPosition = 1.0;
    double m_MinPosition = -1.0;
    // The bound view; none once its close was asked.
    Zp5d::TViewPointer<View> m_pView{[this] { viewGone(); }};
    // The view whose slices the export dialog is cutting, while it runs;
    // none once its close was asked, so that the export's end selects it
    // again only while it lives.
    Zp5d::TViewPointer<View> m_pExportingView;
    CutplanePreview* m_pCutplaneView = nullptr;
    QWidget* m_pPreviewWidget = nullptr; // the flat view's widget
    QDoubleValidator* m_pValidator = nullptr;
};

// Provides this window's maker under the cut-plane kind and the window's
// services (the view manager's).
void installCutplaneWindow();

// The cut-plane window's services, one registry kind each.
struct CutplaneCurrentViewKind {
    using Provider = decltype(CutplaneUtilWin::Services::currentView);
    static constexpr const char* name = "zp3d.cutplane-window.current-view";
};
struct CutplaneSelectViewKind {
    using Provider = decltype(CutplaneUtilWin::Services::selectView);
    static constexpr const char* name = "zp3d.cutplane-window.select-view";
};
struct CutplaneOpenPlotKind {
    using Provider = decltype(CutplaneUtilWin::Services::openPlot);
    static constexpr const char* name = "zp3d.cutplane-window.open-plot";
};

} // namespace Zp3d
