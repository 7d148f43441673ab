#pragma once
// What the 3D view uses of its neighbours: the main window (its actions and
// their refresh, the parent of windows), the four tool windows and the
// display-properties dialog of the cut-plane and probe libraries, the object
// browser, and the probe and ruler operations started from the mouse. The
// libraries that own them install their makers here; an entry left empty
// means the part is not there and the view goes without it.

#include <gdb_primitives.h>
#include <scene_types.h>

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
    // The view is being destroyed: a window that holds it lets go.
    virtual void viewClosing(View*) {}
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

struct ViewNeighbours {
    // The main window's actions, their refresh and the window itself.
    std::function<QAction*(int actionId)> action;
    std::function<void()> updateActions;
    std::function<QWidget*()> mainWindow;
    // The Object Browser dock's widget and the command that shows or closes it.
    std::function<QWidget*()> browserDock;
    CToolWindow* (*toolWindow)(int kind, QWidget* parent) = nullptr;
    CDisplayDialog* (*displayDialog)(QWidget* parent) = nullptr;
    CObjectBrowser* (*objectBrowser)(View* view) = nullptr;
    // Probes the face under the pixel (y from the top) in the region; false
    // only when a face was found but no cell could be made of it.
    bool (*probeAtPick)(ProbeState& state, const QPoint& pixel, CObjectRegion* region, bool snap) = nullptr;
    // A ruler between the drag's two points, or null; anchored ones join the scene.
    CObject* (*createRulerFromDrag)(RulerDrag& drag, bool anchor) = nullptr;
    // Hands a pending ruler to the ruler window.
    void (*takePendingRuler)(View* view, CObject* ruler) = nullptr;
    // Other programs than the shader library's (to follow what the passes set).
    std::function<PassPrograms()> programs;
};
// The table in force.
const ViewNeighbours& viewNeighbours();
// Returns the table in force before.
ViewNeighbours setViewNeighbours(const ViewNeighbours& neighbours);

// The main window's parts, through the table (null or nothing while absent).
QWidget* mainWindowWidget();
QAction* mainWindowAction(int actionId);
void updateMainWindowActions();
// The programs in force: the table's, else the shader library's (null programs without one).
PassPrograms passPrograms();

} // namespace Zp3d
