#pragma once
// The command language's view of a real 2D view and of the plug-in: the
// statements of a legacy set file reach the view's plot through these, so
// every plot change goes through the plot's undoable setters.

#include <zp2d/cmdlang/commandseams.h>

#include <zp2d/qtzpktf/displayrecords.h>

#include <memory>
#include <vector>

namespace Zp2d {

class Plot;
class QtZpApp;
class View;

class ViewCommandTarget : public CommandView {
public:
    explicit ViewCommandTarget(View& view) : m_view(view) {}

    View& view() const { return m_view; }

    int plotType() const override;
    bool paintingSuspended() const override;
    void requestRepaint() override;
    void setDisplay(const Scratch::DisplaySet& display, int mask) override;
    void setFlagBits(int word, int mask, bool on) override;
    void setTitle(const QString& text) override;
    void setSubTitle(const QString& text) override;
    void setFooter(int side, const QString& text) override;
    void setUserLimits(int axis, bool on, double minimum, double maximum, double division, int ticks) override;
    void setUserAxisLabel(int axis, const QString& text) override;
    void setZoom(double offsetX, double offsetY, double factorX, double factorY) override;
    void resetZoom() override;
    void transformData() override;
    void updateZoomStatus() override;
    // Labels, and the changes of labels by number that follow them, wait
    // until the target is settled, so that a file of many is placed at
    // once, as a set file's XML labels are: one by one, each addition moved
    // and renumbered all those before it.
    void addLabel(const CommandLabel& label) override;
    void setLabel(int index, const CommandLabel& label, int mask) override;
    QPointF defaultLabelPosition() const override;
    int levelCount() const override;
    QString levelName(int level) const override;
    void setLevelOwnName(int level, const QString& name) override;
    void setLegendPosition(int legend, int code, double x, double y) override;
    void setCieBackground(bool on) override;
    int quantityCount() const override;
    int quantityId(int index) const override;
    int quantityScale(int index) const override;
    QString inputName(int index) const override;
    int viewMode() const override;
    void duplicatePlot() override;
    void cutTargetSegment(const QPointF& start, const QPointF& end) override;
    void addCoordShift(const QString& name, const QString& xFormula, const QString& yFormula) override;

    // Places the labels that wait.
    void settle();

private:
    Plot* plot() const;

    // A change of a label by its number, made after `arrived` labels waited.
    struct PendingChange {
        size_t arrived;
        int index;
        ZPLabel fields;
        int mask;
    };

    View& m_view;
    std::vector<ZPLabel> m_pendingLabels;
    std::vector<PendingChange> m_pendingChanges;
};

// The plug-in's plot registry, mixed-axis registry, drawing widths and
// log-zero value, for the statements that use them. Views of other plots
// get targets owned by the host.
class PluginCommandHost : public CommandHost {
public:
    explicit PluginCommandHost(QtZpApp* app) : m_app(app) {}

    int plotCount() const override;
    CommandView* viewOfPlot(int number) const override;
    void noteMixedAxesPlot(CommandView* view) override;
    void settleMixedAxesPlots() override;
    void setLineWidth(int index, int pixels) override;
    void setSequenceMarkSize(int size) override;
    void setSequenceLineWidth(int width) override;
    double logZero() const override;
    void setLogZero(double value) override;

    // The target of a view, made once per view.
    ViewCommandTarget* targetOf(View& view) const;
    // Settles every target: what the statements left waiting is placed.
    void settle();

private:
    QtZpApp* m_app;
    mutable std::vector<std::unique_ptr<ViewCommandTarget>> m_targets;
};

} // namespace Zp2d
