#pragma once
// What the command language needs of the 2D plug-in, its views and plots.
// The statements act on the plot of one 2D view (CommandView) and on a few
// plug-in-wide values (CommandHost); the plug-in implements both, tests use
// recording fakes. Operations carry the names of the plot and view operations
// they stand for.

#include <zp2d/cmdlang/scratchdisplay.h>

#include <QPointF>
#include <QString>

namespace Zp2d {

// Plot types as the plot model numbers them; 0 stands for a view without a plot.
enum CommandPlotType : int {
    NoPlot = 0,
    CrossSectionPlot = 2,
    MeshPlot = 3,
    XYGraphPlot = 4,
    StatisticsPlot = 5,
    ResponseSurfacePlot = 6,
    HrxTablePlot = 7,
};

// An annotation label as the label statements make it.
struct CommandLabel {
    QString text;
    int paletteIndex = -1; // entry of the 82-colour palette; -1 the foreground colour preference
    bool arrow = false;
    int scale = 0;
    int align = 0;
    bool visible = true;
    QPointF from;
    QPointF to;
    int kind = 0; // 0 plain, 1 placed automatically, 7 with its own end point
};

// Masks of setLabel.
enum CommandLabelField : int { LabelAlign = 0x10, LabelKind = 0x200 };

// A 2D view with its plot: the target of the statements.
class CommandView {
public:
    virtual ~CommandView();

    virtual int plotType() const = 0;
    virtual bool paintingSuspended() const = 0;
    // Sets the view's repaint flag and asks its view manager to update it.
    virtual void requestRepaint() = 0;

    // Plot::setDisplay with the scratch records and a field-group mask.
    virtual void setDisplay(const Scratch::DisplaySet& display, int mask) = 0;
    // Plot::setFlagBits: word 0 general flags, 1 special flags.
    virtual void setFlagBits(int word, int mask, bool on) = 0;
    virtual void setTitle(const QString& text) = 0;
    virtual void setSubTitle(const QString& text) = 0;
    // side 0 left, 1 right
    virtual void setFooter(int side, const QString& text) = 0;
    virtual void setUserLimits(int axis, bool on, double minimum, double maximum, double division, int ticks) = 0;
    virtual void setUserAxisLabel(int axis, const QString& text) = 0;
    virtual void setZoom(double offsetX, double offsetY, double factorX, double factorY) = 0;
    virtual void resetZoom() = 0;
    // Plot::transformData, which evaluates the plot's coordinate shifts.
    virtual void transformData() = 0;
    // CView::updateZoomStatus, when the plot has a view.
    virtual void updateZoomStatus() = 0;
    // Adds the label; it may be placed (and numbered) when the statements end.
    virtual void addLabel(const CommandLabel& label) = 0;
    // Reports an index at or beyond the label count itself.
    virtual void setLabel(int index, const CommandLabel& label, int mask) = 0;
    virtual QPointF defaultLabelPosition() const = 0;
    virtual int levelCount() const = 0;
    virtual QString levelName(int level) const = 0;
    // The level's own name, written directly (no undo step).
    virtual void setLevelOwnName(int level, const QString& name) = 0;
    // Plot::setLegendPosition: code 0..6 presets, 7 user place at (x, y).
    virtual void setLegendPosition(int legend, int code, double x, double y) = 0;
    // The xy graph's own CIE background flag (no undo step).
    virtual void setCieBackground(bool on) = 0;
    virtual int quantityCount() const = 0;
    virtual int quantityId(int index) const = 0;
    virtual int quantityScale(int index) const = 0;
    virtual QString inputName(int index) const = 0;
    // The current view mode of a response-surface or HRX plot.
    virtual int viewMode() const = 0;
    // CView::duplicatePlot: a copy of the plot in a new view.
    virtual void duplicatePlot() = 0;
    // CutlineDlg::cutTargetSegment through this view's plot.
    virtual void cutTargetSegment(const QPointF& start, const QPointF& end) = 0;
    // CoordShiftTable::add for this view's plot.
    virtual void addCoordShift(const QString& name, const QString& xFormula, const QString& yFormula) = 0;
};

// The 2D plug-in's application object as the statements use it.
class CommandHost {
public:
    virtual ~CommandHost();

    // The plot registry, counted from 1 in registration order.
    virtual int plotCount() const;
    virtual CommandView* viewOfPlot(int number) const;
    virtual void noteMixedAxesPlot(CommandView* view);
    virtual void settleMixedAxesPlots();
    // Drawing line width i (0 edge, 1 vector, 2 junction, 3 cutline, 4 graph, 5 mask line).
    virtual void setLineWidth(int index, int pixels);
    virtual void setSequenceMarkSize(int size);
    virtual void setSequenceLineWidth(int width);
    // The log-zero value: what log and log10 give for a non-positive argument.
    virtual double logZero() const;
    // Sets it and the floor of the process-wide safe logarithm.
    virtual void setLogZero(double value);

    // The installed host, or one without plots that keeps the log zero in
    // the process-wide safe logarithm.
    static CommandHost& instance();
    // Returns the previous host; null reinstates the plain one.
    static CommandHost* install(CommandHost* host);
};

} // namespace Zp2d
