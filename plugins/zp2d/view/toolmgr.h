#pragma once
// Zp2d::ToolMgr, the one tool manager of the 2D views: it owns the nine tool
// dialogs (made on first use, then only hidden and shown), knows the current
// tool and the view it is attached to, and takes the mouse events a view
// does not handle itself. The current tool gets them when it takes the mouse
// on the view's plot; otherwise a zoom box is dragged that zooms every
// selected 2D view.

#include <zp2d/view/toolbase.h>

#include <framework/registry/registry.h>

#include <QPoint>

#include <array>
#include <functional>
#include <list>

class QDialog;
class QMouseEvent;
class QWidget;

namespace Zp2d {

class CView;
class Plot;

// Makes the dialog of one tool kind as a child of the parent widget. The
// dialog must derive from ToolBase as well. Installed by the tool layer.
using ToolDialogMaker = std::function<QDialog*(QWidget* parent)>;
// Keyed by the tool's kind; each tool's install provides its own.
struct ToolDialogMakerKind {
    using Provider = ToolDialogMaker;
    static constexpr const char* name = "zp2d.tool-dialog";
};
// Installs the maker of a kind (1-9); an empty maker restores the stand-in,
// a hidden dialog whose mouse operations do nothing. Returns the old maker.
ToolDialogMaker setToolDialogMaker(int kind, ToolDialogMaker maker);
// The slots of every tool kind, as the plug-in asks for them.
std::vector<Zp5d::RegistrySlot> toolDialogSlots();

// What the tool manager calls in the main window; unset hooks do nothing.
struct ToolShell {
    std::function<void()> updateActions;
};
ToolShell& toolShell();

class ToolMgr {
public:
    // Phases of mouseEvent.
    enum Phase : int { Press = 0, Move = 1, Release = 2 };

    // Makes the cutline and the labels dialogs with the parent.
    explicit ToolMgr(QWidget* parent);
    // Deletes nothing: the dialogs are children of the parent widget.
    virtual ~ToolMgr();
    ToolMgr(const ToolMgr&) = delete;
    ToolMgr& operator=(const ToolMgr&) = delete;

    // The tool manager of the running 2D plug-in, or none.
    static ToolMgr* instance();

    // The dialog of a kind, or none before it is made (and for other kinds).
    QDialog* dialog(int kind) const;
    // The dialog of a kind, made with the parent widget on first use.
    QDialog* makeDialog(int kind);
    // The tool interface of a kind's dialog, or none.
    ToolBase* toolOf(int kind) const;

    // Hides the dialog of the kind when it exists; then no current tool.
    void closeTool(int kind);
    // Hides every dialog that exists; then no current tool.
    void closeAllTools();
    // Opens a tool on a view: the open tool closed, view attached, the
    // dialog made if needed, setView, shown and raised, the actions updated.
    void openTool(CView* view, int kind);
    // The hide handler of a tool dialog: when the kind is current, the tool
    // ends (kind 0, no tool, not open), the view is refreshed and the main
    // window's actions are updated.
    void toolHidden(int kind);
    // Watches a 2D view of a view manager for the close of the last of them,
    // which closes every tool: whichever way a view goes, it lets go of its
    // watches (destroyView, ~CView), so every close runs this one step.
    void watchView(CView* view);
    // Whether a tool of the kind takes the mouse on the plot.
    bool acceptsPlot(const Plot* plot, int kind) const;
    // Phase 0 press, 1 move, 2 release, as the view's mouse handlers call it.
    void mouseEvent(CView* view, QMouseEvent* event, int phase);

    int kind = ToolNone;
    ToolBase* tool = nullptr;
    QWidget* parentWidget = nullptr;
    DragBox* zoomDrag = nullptr;
    // The attached view; none once its close was asked, which detaches the
    // current tool (setView with none).
    Zp5d::TViewPointer<CView> view{[this] {
        if (tool)
            tool->setView(nullptr);
    }};
    bool isOpen = false;

private:
    bool toolTakesMouse(const CView* view) const;
    void zoomToBox(CView* view, DragBox& box);
    void viewGone();

    std::array<QDialog*, kLastToolKind + 1> m_dialogs{};
    // One watch per 2D view made with a view manager.
    std::list<Zp5d::CViewWatch> m_views;
};

// The zoom that a box dragged on a plot area asks for. Pure arithmetic:
// factors from the box's size, offsets from its corner (from the far edge
// on a reversed axis). ok is false for a box without extent in x or y.
struct BoxZoom {
    bool ok = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double factorX = 1.0;
    double factorY = 1.0;
};
BoxZoom boxZoom(QPoint start, QPoint current, int left, int top, int right, int bottom, bool xReversed,
                bool yReversed, double offsetX, double offsetY, double factorX, double factorY);

} // namespace Zp2d
