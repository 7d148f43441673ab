/*
 * Stands in for the plug-in's view and plot registry, so that tests can compare the exact order of
 * operations a statement text causes. runOn makes a view the target, evaluates the text and asks
 * for a repaint; the statements then call back into the view or the installed host, which append
 * one line per operation to their own calls list. The display setter also copies what the mask
 * selects into plain fields, and the query methods answer from those fields. The log text is the
 * contract: expected lists in the tests repeat it character by character, so changing a format
 * here changes them too.
 */
#pragma once
// A 2D view with its plot as the statements see it: every operation is
// logged as one line, and the plot answers from what was applied to it, as a
// real plot would (its curves, quantities and one-input inputs).

#include <zp2d/cmdlang/commandseams.h>
#include <zp2d/cmdlang/qtzpcs.h>

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace ZpcsTest {

// Masks are logged in lower-case hex without padding, so 128 becomes 0x80 and 4096 becomes 0x1000.
inline std::string hex(int v)
{
    return QStringLiteral("0x%1").arg(v, 0, 16).toStdString();
}

// Twelve significant digits in the shortest form: 10.0 gives "10" and 0.5 gives "0.5", so expected
// lines need no trailing zeros.
inline std::string num(double v)
{
    return QString::number(v, 'g', 12).toStdString();
}

struct RecordingView : Zp2d::CommandView {
    int type = Zp2d::MeshPlot;
    bool suspended = false;
    int mode = 0;
    // ids and scales are parallel for a graph, and inputs and scales for a one-input view. The
    // vectors can differ in length after a change of plot type, which is why the accessors check
    // each one on its own.
    std::vector<int> ids;
    std::vector<int> scales;
    std::vector<QString> inputs;
    std::vector<QString> levels{QStringLiteral("level one")};
    // Counts labels added so far and never goes down; setLabel judges its index against it.
    int labels = 0;
    std::vector<std::string> calls;
    std::vector<Zp2d::Scratch::DisplaySet> displays; // each applied set, in order
    std::function<void()> onTransform;
    std::function<void(const std::string&)> echo; // sees every line as it is logged

    void log(const std::string& line)
    {
        calls.push_back(line);
        if (echo)
            echo(line);
    }

    int plotType() const override { return type; }
    bool paintingSuspended() const override { return suspended; }
    void requestRepaint() override { log("repaint"); }
    // The whole set is stored whatever the mask says, but only the masked parts reach the fields
    // behind the query methods. What a mask bit means depends on the plot type: 0x1 brings
    // quantities on a cross section and the mode on a response surface or table.
    void setDisplay(const Zp2d::Scratch::DisplaySet& d, int mask) override
    {
        log("setDisplay " + hex(mask));
        displays.push_back(d);
        if (type == Zp2d::XYGraphPlot && (mask & 0x2)) {
            ids.assign(d.xy.cart.yQuantity, d.xy.cart.yQuantity + d.xy.cart.yCount);
            scales.assign(d.xy.cart.yLog, d.xy.cart.yLog + d.xy.cart.yCount);
        }
        if (type == Zp2d::CrossSectionPlot && (mask & 0x1))
            ids = d.xsection.quantities;
        // Other plot types leave this null, which switches off both blocks below.
        const Zp2d::Scratch::OneInput* one = type == Zp2d::ResponseSurfacePlot ? &d.rsm.oneD
                                             : type == Zp2d::HrxTablePlot      ? &d.hrx.oneD
                                                                                : nullptr;
        // Tests the mode in force before this call, since the new mode is stored only afterwards.
        // With mode 1 and a mask of 0x5 carrying mode 0, the names are therefore not taken,
        // although the mode becomes 0.
        if (one && (mask & 0x4) && mode == 0) {
            inputs.assign(one->yNames, one->yNames + one->yCount);
            scales.assign(one->yLog, one->yLog + one->yCount);
        }
        if (one && (mask & 0x1))
            mode = type == Zp2d::ResponseSurfacePlot ? d.rsm.mode : d.hrx.mode;
    }
    // Needs at least one applied set; back() on an empty vector is undefined, so callers check
    // displays first.
    const Zp2d::Scratch::DisplaySet& last() const { return displays.back(); }
    void setFlagBits(int word, int mask, bool on) override
    {
        log("setFlagBits " + std::to_string(word) + " " + hex(mask) + (on ? " on" : " off"));
    }
    void setTitle(const QString& t) override { log("setTitle " + t.toStdString()); }
    void setSubTitle(const QString& t) override { log("setSubTitle " + t.toStdString()); }
    void setFooter(int side, const QString& t) override { log("setFooter " + std::to_string(side) + " " + t.toStdString()); }
    void setUserLimits(int axis, bool on, double lo, double hi, double div, int ticks) override
    {
        log("setUserLimits " + std::to_string(axis) + (on ? " on " : " off ") + num(lo) + " " + num(hi) + " " +
            num(div) + " " + std::to_string(ticks));
    }
    void setUserAxisLabel(int axis, const QString& t) override
    {
        log("setUserAxisLabel " + std::to_string(axis) + " " + t.toStdString());
    }
    void setZoom(double ox, double oy, double fx, double fy) override
    {
        log("setZoom " + num(ox) + " " + num(oy) + " " + num(fx) + " " + num(fy));
    }
    void resetZoom() override { log("resetZoom"); }
    // The hook runs inside the statement that asked for the transform, after the line is logged. A
    // test can start a nested evaluation from it while the outer one is still under way.
    void transformData() override
    {
        log("transformData");
        if (onTransform)
            onTransform();
    }
    void updateZoomStatus() override { log("updateZoomStatus"); }
    void addLabel(const Zp2d::CommandLabel& l) override
    {
        log("addLabel " + l.text.toStdString() + " colour " + std::to_string(l.paletteIndex) + " scale " +
            std::to_string(l.scale) + " from " + num(l.from.x()) + "," + num(l.from.y()) + " to " + num(l.to.x()) +
            "," + num(l.to.y()) + " kind " + std::to_string(l.kind) + (l.arrow ? " arrow" : "") +
            (l.visible ? " visible" : "") + " align " + std::to_string(l.align));
        // Raised after logging, so the first label has index 0 and setLabel accepts indexes below
        // the count.
        ++labels;
    }
    // Changes nothing stored. With three labels added, index 5 gets the mis-match note and index 1
    // does not, but both calls are logged.
    void setLabel(int index, const Zp2d::CommandLabel& l, int mask) override
    {
        log("setLabel " + std::to_string(index) + " " + hex(mask) + " kind " + std::to_string(l.kind) + " align " +
            std::to_string(l.align) + (index >= labels ? " (index mis-match)" : ""));
    }
    // The two coordinates differ, so swapping x and y would show in the log.
    QPointF defaultLabelPosition() const override { return QPointF(0.25, 0.75); }
    int levelCount() const override { return int(levels.size()); }
    // There is no range check here: the level must lie from 0 to levelCount() - 1.
    QString levelName(int level) const override { return levels[size_t(level)]; }
    void setLevelOwnName(int level, const QString& name) override
    {
        log("setLevelOwnName " + std::to_string(level) + " " + name.toStdString());
    }
    void setLegendPosition(int legend, int code, double x, double y) override
    {
        log("setLegendPosition " + std::to_string(legend) + " " + std::to_string(code) + " " + num(x) + " " + num(y));
    }
    void setCieBackground(bool on) override { log(std::string("setCieBackground ") + (on ? "on" : "off")); }
    // A one-input view offers its inputs only in mode 0 and counts as a single quantity in other
    // modes; the remaining plot types count their ids.
    int quantityCount() const override
    {
        return type == Zp2d::ResponseSurfacePlot || type == Zp2d::HrxTablePlot ? (mode == 0 ? int(inputs.size()) : 1)
                                                                              : int(ids.size());
    }
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    // The fallbacks here and below are -1, 0 and an empty name.
    int quantityId(int i) const override { return size_t(i) < ids.size() ? ids[size_t(i)] : -1; }
    int quantityScale(int i) const override { return size_t(i) < scales.size() ? scales[size_t(i)] : 0; }
    QString inputName(int i) const override { return size_t(i) < inputs.size() ? inputs[size_t(i)] : QString(); }
    int viewMode() const override { return mode; }
    void duplicatePlot() override { log("duplicatePlot"); }
    void cutTargetSegment(const QPointF& a, const QPointF& b) override
    {
        log("cutTargetSegment " + num(a.x()) + "," + num(a.y()) + " " + num(b.x()) + "," + num(b.y()));
    }
    void addCoordShift(const QString& name, const QString& x, const QString& y) override
    {
        log("addCoordShift " + name.toStdString() + " | " + x.toStdString() + " | " + y.toStdString());
    }
};

// The plug-in's plot registry and global values.
struct RecordingHost : Zp2d::CommandHost {
    // Not owned: the views must outlive every evaluation that may select them.
    std::vector<Zp2d::CommandView*> plots;
    std::vector<std::string> calls;
    double logZeroValue = -30.0;
    std::function<void(const std::string&)> echo;

    void log(const std::string& line)
    {
        calls.push_back(line);
        if (echo)
            echo(line);
    }

    int plotCount() const override { return int(plots.size()); }
    // Plot numbers start at 1, so plot 1 is plots[0]; k must lie from 1 to plotCount().
    Zp2d::CommandView* viewOfPlot(int k) const override { return plots[size_t(k - 1)]; }
    void noteMixedAxesPlot(Zp2d::CommandView*) override { log("noteMixedAxesPlot"); }
    void settleMixedAxesPlots() override { log("settleMixedAxesPlots"); }
    void setLineWidth(int i, int w) override
    {
        log("setLineWidth " + std::to_string(i) + " " + std::to_string(w));
    }
    void setSequenceMarkSize(int k) override { log("setSequenceMarkSize " + std::to_string(k)); }
    void setSequenceLineWidth(int k) override { log("setSequenceLineWidth " + std::to_string(k)); }
    double logZero() const override { return logZeroValue; }
    // Stores the value as well as logging it, so that a formula evaluated later reads the new one
    // through logZero().
    void setLogZero(double v) override
    {
        log("setLogZero " + num(v));
        logZeroValue = v;
    }
};

// Runs one text with the view as the target, the way a legacy set-file line
// runs; returns the status.
inline int runOn(Zp2d::CommandView* view, const std::string& text)
{
    Zp2d::QtZpCs evaluator;
    // Must be set before the evaluation, because the statements find their plot through this
    // global.
    Zp2d::zpcs_targetView = view;
    // Passes 0 and nullptr where an evaluation that wants a number back passes the result tag and
    // its slot.
    const int status = Zp2d::zpcs_eval(Zp2d::kZpcsTagText, text.c_str(), 0, nullptr, Zp2d::kZpcsTagEcho, 0);
    // Goes to whichever view is the target by now, which a select statement in the text may have
    // changed.
    Zp2d::zpcs_repaintTarget();
    return status;
}

} // namespace ZpcsTest
