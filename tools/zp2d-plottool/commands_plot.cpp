// newplot and display-defaults: a plot and display records without data.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/graphics/plot.h>

namespace {

// The commands here build plots and display records in memory and print them without opening a
// file. commandNewPlot sets the type, applies the options and then prints a summary, the requested
// items or both. commandDisplayDefaults dumps a freshly constructed display set, and commandLabels
// shows how a plot numbers the labels added to it.
QString joined(const std::vector<double>& values)
{
    QStringList items;
    for (double v : values)
        items << QString::number(v, 'g', 6);
    return items.join(QLatin1Char(','));
}

} // namespace

int commandNewPlot(const ToolOptions& options)
{
    Zp2d::Plot plot;
    // A type of -1 means none was given, and the plot keeps the one it was constructed with. The
    // type is set first, so the options act on a plot that already has it.
    if (options.type != -1)
        plot.setType(options.type);
    if (!applyPlotOptions(options, plot))
        return 2;
    // The summary appears on request or when no items are named; naming items alone leaves it out.
    if (options.dump || options.print.isEmpty()) {
        std::vector<double> steps, colours;
        for (const Zp2d::ContourSet& c : plot.display.mesh.contours) {
            steps.push_back(c.steps);
            colours.push_back(c.colours);
        }
        out(QStringLiteral("type=%1 flags0=%2 flags1=%3 contours.steps=%4 contours.colours=%5 zoom=%6,%7")
                .arg(plot.type)
                .arg(plot.flags[0])
                .arg(plot.flags[1])
                .arg(joined(steps), joined(colours))
                .arg(plot.zoomFactor.x, 0, 'g', 6)
                .arg(plot.zoomFactor.y, 0, 'g', 6));
    }
    for (const QString& what : options.print) {
        if (what == QLatin1String("legends")) {
            for (int i = 0; i < Zp2d::kLegendCount; ++i) {
                const Zp2d::LegendPlacement& l = plot.legends[size_t(i)];
                out(QStringLiteral("legend%1=%2,%3,%4").arg(i).arg(l.code).arg(l.userX).arg(l.userY));
            }
        } else if (what == QLatin1String("display")) {
            for (const QString& line : Zp2d::dumpDisplaySet(plot.display))
                out(line);
        } else {
            // Items are printed as they are reached, so lines for earlier names are already out
            // when an unknown one returns 2.
            err(QStringLiteral("nothing to print as %1").arg(what));
            return 2;
        }
    }
    return 0;
}

int commandDisplayDefaults(const ToolOptions&)
{
    for (const QString& line : Zp2d::dumpDisplaySet(Zp2d::PlotDisplaySet()))
        out(line);
    return 0;
}

int commandLabels(const ToolOptions& options)
{
    Zp2d::Plot plot;
    QStringList returns;
    for (const QString& text : options.positional) {
        Zp2d::ZPLabel label;
        label.text = text;
        returns << QString::number(plot.addLabel(label));
    }
    // The text:index pairs are read back from the plot in its own order, while "ret" lists what
    // addLabel returned, in argument order.
    QStringList items;
    for (const Zp2d::ZPLabel& l : plot.labels)
        items << QStringLiteral("%1:%2").arg(l.text).arg(l.index);
    items << QStringLiteral("ret=%1").arg(returns.join(QLatin1Char(',')));
    out(items.join(QLatin1Char(' ')));
    return 0;
}
