#pragma once
// The interface of every mouse tool of the 2D views, and the rubber-band
// record that the zoom box and the line, label and ruler tools drag.

#include <framework/views/viewwatch.h>

#include <QPoint>
#include <QRect>

#include <functional>

class QMouseEvent;
class QPainter;

namespace Zp2d {

class CView;
class Plot;

// The tool kinds of the tool manager; 0 means no tool.
enum ToolKind : int {
    ToolNone = 0,
    ToolLabels = 1,
    ToolCutline = 2,
    ToolRuler = 3,
    ToolProbe = 4,
    ToolMovie = 5,
    ToolHp4145 = 6,
    ToolIntegrate = 7,
    ToolTracers = 8,
    ToolPoisson = 9,
};
constexpr int kFirstToolKind = ToolLabels;
constexpr int kLastToolKind = ToolPoisson;

// A mouse tool. Every tool dialog derives from this class first, then from
// QDialog. Positions are device pixels of the view's image. Move and release
// carry no view: the tool keeps the one of the press or of setView.
class ToolBase {
public:
    virtual ~ToolBase() = default;
    virtual void mousePress(QMouseEvent* event, CView* view) = 0;
    virtual void mouseMove(QMouseEvent* event) = 0;
    virtual void mouseRelease(QMouseEvent* event) = 0;
    // Null detaches the tool from its view.
    virtual void setView(CView* view) = 0;

    // Whether the tool wants the mouse at all just now, on top of the plot
    // types the tool manager checks (the cutline's keyboard mode says no).
    virtual bool takesMouse() const { return true; }
    // The tool's layer of the paint dispatcher: called while the tool is
    // open and attached to the view being painted, for the view's image and
    // for device pictures (print, export) alike. Draw from stored state only.
    virtual void paintOverlay(QPainter* painter, CView* view) { (void)painter, (void)view; }
    // A key of the view's keyboard handling that the tool answers (the
    // cutline's T and Return); false when the tool did not take it.
    virtual bool toolKey(int key) { (void)key; return false; }
};

// The view a tool works on, with the tool's records of what it took from
// that view or its plot (its cores, caches, drag state, saved flag words):
// the tool names them here, and a detach sets each back to a default-made
// one. A detach is none assigned, or the view's close, whichever way the
// view went and whoever attached it; the close then tells the tool
// (setView with none), as Window > Close detaches the tool manager's
// current tool. A detached tool so keeps nothing of a view that may be gone.
class AttachedView : public Zp5d::TViewPointer<CView> {
public:
    template <typename... Taken>
    explicit AttachedView(ToolBase* tool, Taken&... taken)
        : TViewPointer([this, tool] {
              m_drop();
              tool->setView(nullptr);
          }),
          m_drop([&taken...] { ((taken = Taken()), ...); })
    {
    }
    AttachedView& operator=(CView* view);

private:
    std::function<void()> m_drop;
};

// A rubber band in device pixels: a line or a box from start to current.
class DragBox {
public:
    // Shapes: 0 line start-current; 1 box; 2 box with the plot area's aspect
    // ratio; 3 box with both diagonals; 4 box with the start-current diagonal.
    enum Shape : int { Line = 0, Box = 1, AspectBox = 2, CrossedBox = 3, DiagonalBox = 4 };
    // Constraints: 0 free; 1 vertical; 2 horizontal; 3 steps of 45 degrees.
    enum Constraint : int { Free = 0, Vertical = 1, Horizontal = 2, Diagonal45 = 3 };

    // (x, y) snapped to the mesh under "/TwodPlot/SnapMode" and clamped
    // into the plot area (right and bottom edges plus one included).
    void start(Plot* plot, int x, int y, int shape, int constraint);
    // The move step of every rubber band: erase, move, constrain, draw. A
    // point on or outside the image's border erases and cancels the drag.
    // The caller refreshes the view afterwards.
    void moveTo(CView* view, QPoint point, bool centred);
    // Applies the shape's aspect rule and the constraint to (x, y).
    void constrain(int& x, int& y) const;

    Plot* plot = nullptr;
    QRect plotArea;
    QRect imageBounds;
    bool active = false;
    QPoint startPoint;
    QPoint current;
    int shape = Box;
    int constraint = Free;
};

} // namespace Zp2d
