#pragma once
// What the 3D view uses of its neighbours: the main window (its actions and
// their refresh, the parent of windows), the four tool windows and the
// display-properties dialog of the cut-plane and probe libraries, the object
// browser, and the probe and ruler operations started from the mouse. The
// libraries that own them provide their makers in the registry; a kind left
// unprovided means the part is not there and the view goes without it.

#include <zp3d/geometry/gdb_primitives.h>
#include <framework/registry/registry.h>
#include <zp3d/scene/scene_types.h>

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;

namespace Zp5d {
class CShaderProgram;
}

namespace Zp3d {

class CObject;
class CObjectBrowser;
class CObjectRegion;
class GDBElement;
class GDBFace;
class GDBRegion;
class GDBStructure;
class ProbeCell;
class View;

// The kinds of the tool windows, wherever a kind is passed.
enum ToolWindowKind : int { CutplaneWindow = 0, MarkersWindow = 1, ProbeWindow = 2, RulerWindow = 3 };
constexpr int kToolWindowCount = 4;

// One tool window shared by all 3D views: a modeless dialog.
class CToolWindow : public QDialog {
public:
    explicit CToolWindow(QWidget* parent) : QDialog(parent) {}
    // Refills the window for a view, or empties it for none (moveKind: the
    // probe window's reason, 0 for a refresh).
    virtual void SetView(View* view, int moveKind) = 0;
    // The probe window: shows the view's probe record.
    virtual void Fill(View* view) = 0;
    // The probe window's "&Snap" box.
    virtual bool snap() const = 0;
    // The ruler window's "Snap to vertex" and "&Anchor ruler:" boxes.
    virtual bool snapToVertex() const = 0;
    virtual bool anchorRuler() const = 0;
    // A window that holds a view does so through the watch
    // (framework/views/viewwatch.h), which tells it when the view goes.
};

// The display-properties dialog of one view.
class CDisplayDialog : public QDialog {
public:
    explicit CDisplayDialog(QWidget* parent) : QDialog(parent) {}
    virtual void SetView(View* view) = 0;
};

// The view's probe: what the last probe found, the marker at the probed
// point and the copy of the probed cell. A probe is valid exactly when the
// cell is there; every probe first empties the record, so a failed one
// leaves nothing behind. Marker and cell die with the record.
struct ProbeState {
    ProbeState();
    ProbeState(const ProbeState&) = delete;
    ProbeState& operator=(const ProbeState&) = delete;
    ~ProbeState();

    GDBStructure* geometry = nullptr;
    GDBRegion* region = nullptr;
    GDBFace* face = nullptr;       // at most one of face and element is set
    GDBElement* element = nullptr;
    std::unique_ptr<ProbeMarker> marker;
    std::unique_ptr<ProbeCell> cell;
    View* view = nullptr;
    QString regionName; // null after a probe by position that found nothing
};
using ProbePick = ProbeState;

// A ruler being dragged out with Ctrl over a region while the ruler window is open.
struct RulerDrag {
    View* view = nullptr;
    CObject* pendingRuler = nullptr; // made by a drag, not yet in the ruler container; owned
    GDBFace* startFace = nullptr;
    GDBFace* endFace = nullptr;
    Point3d start{0.0, 0.0, 0.0};
    Point3d end{0.0, 0.0, 0.0};
    QPoint startPixel; // y from the bottom
    QPoint currentPixel; // y from the bottom
};

// The shader programs the rendering and picking passes draw with, and how one
// is made current.
struct PassPrograms {
    Zp5d::CShaderProgram* passThrough = nullptr;                // lines and points
    Zp5d::CShaderProgram* colorVaryingPassThrough = nullptr;    // blended lines and points
    Zp5d::CShaderProgram* regionLighting = nullptr;             // lit surfaces
    Zp5d::CShaderProgram* colorVaryingRegionLighting = nullptr; // blended lit surfaces
    Zp5d::CShaderProgram* texture = nullptr;
    Zp5d::CShaderProgram* billboard = nullptr;
    Zp5d::CShaderProgram* pick = nullptr;
    std::function<void(Zp5d::CShaderProgram*)> bind;
};

// What the view asks of its neighbours, one registry kind each; each
// library's install provides its own. The main window's four come with the
// plug-in object (makePlugin3D), which needs the window.
struct MainWindowActionKind {
    using Provider = std::function<QAction*(int actionId)>;
    static constexpr const char* name = "zp3d.main-window-action";
};
struct UpdateMainWindowActionsKind {
    using Provider = std::function<void()>;
    static constexpr const char* name = "zp3d.update-main-window-actions";
};
struct MainWindowKind {
    using Provider = std::function<QWidget*()>;
    static constexpr const char* name = "zp3d.main-window";
};
// The Object Browser dock's widget and the command that shows or closes it.
struct BrowserDockKind {
    using Provider = std::function<QWidget*()>;
    static constexpr const char* name = "zp3d.browser-dock";
};
// Keyed by the window's kind (CutplaneWindow ... RulerWindow).
struct ToolWindowMakerKind {
    using Provider = std::function<CToolWindow*(QWidget* parent)>;
    static constexpr const char* name = "zp3d.tool-window";
};
struct DisplayDialogKind {
    using Provider = CDisplayDialog* (*)(QWidget* parent);
    static constexpr const char* name = "zp3d.display-dialog";
};
struct ObjectBrowserKind {
    using Provider = CObjectBrowser* (*)(View* view);
    static constexpr const char* name = "zp3d.object-browser";
};
// Probes the face under the pixel (y from the top) in the region; false
// only when a face was found but no cell could be made of it.
struct ProbeAtPickKind {
    using Provider = bool (*)(ProbeState& state, const QPoint& pixel, CObjectRegion* region, bool snap);
    static constexpr const char* name = "zp3d.probe-at-pick";
};
// A ruler between the drag's two points, or null; anchored ones join the scene.
struct RulerFromDragKind {
    using Provider = CObject* (*)(RulerDrag& drag, bool anchor);
    static constexpr const char* name = "zp3d.ruler-from-drag";
};
// Hands a pending ruler to the ruler window.
struct TakePendingRulerKind {
    using Provider = void (*)(View* view, CObject* ruler);
    static constexpr const char* name = "zp3d.take-pending-ruler";
};
// The programs the passes draw with: the shader library's in the program.
struct PassProgramsKind {
    using Provider = std::function<PassPrograms()>;
    static constexpr const char* name = "zp3d.pass-programs";
};
// The shader library's programs (null programs without one).
PassPrograms shaderLibraryPrograms();

// The provider of a kind in the program's registry (a copy), or an empty one.
template <typename Kind>
typename Kind::Provider neighbour(int key = 0)
{
    return Zp5d::registry().current<Kind>(key);
}

// The main window's parts, through the registry (null or nothing while absent).
QWidget* mainWindowWidget();
QAction* mainWindowAction(int actionId);
void updateMainWindowActions();
// The programs in force: the provided ones, else the shader library's.
PassPrograms passPrograms();

} // namespace Zp3d
