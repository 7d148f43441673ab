// statfile and the statistics side of render: a small statistics file of
// named columns, the statistics keys of --set, and the bins, bars, box
// statistics and texts of a painted statistics plot.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/render/statplot.h>
#include <zp2d/graphics/transform.h>

#include <framework/errors/savefile.h>

#include <QFile>

#include <algorithm>

namespace {

// The statistics keys the tool takes besides record paths: a column list
// sets its count too, and the chart records may be named without "types.".
bool setStatsField(Zp2d::Plot& plot, const QString& key, const QString& value)
{
    // The result tells applyStatsOptions whether the key was used up here; on false the pair is
    // passed on under its original key.
    Zp2d::StatsDisplay& s = plot.display.stats;
    auto names = [&](std::vector<QString>& list, int& count) {
        const QStringList given = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The count is capped at kMaxStatsColumns, and the list is refilled to that full length
        // with blanks, so no earlier names survive. Empty parts are dropped: "a,,b" gives two
        // names.
        count = std::min(int(given.size()), Zp2d::kMaxStatsColumns);
        list.assign(size_t(Zp2d::kMaxStatsColumns), QString());
        for (int i = 0; i < count; ++i)
            list[size_t(i)] = given[i].trimmed();
        return true;
    };
    if (key == QLatin1String("stats.columns"))
        return names(s.columns, s.columnCount);
    if (key == QLatin1String("stats.yColumns"))
        return names(s.yColumns, s.yColumnCount);
    if (key == QLatin1String("stats.bins")) {
        // The given edges replace the old ones, and binCount is set to match. "0,10,20" stores
        // three edges, which bound two intervals.
        s.bins.clear();
        for (const QString& e : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            Zp2d::StatBin bin;
            bin.edge = e.toDouble();
            s.bins.push_back(bin);
        }
        s.binCount = int(s.bins.size());
        return true;
    }
    // "stats.bar.orientation" loses its first six characters, "stats.", and becomes
    // "stats.types.bar.orientation". The answer is that of setDisplayField, so a field it refuses
    // counts as not handled.
    for (const char* record : {"bar.", "pie.", "scatter.", "box.", "sunRay."}) {
        const QString prefix = QStringLiteral("stats.") + QLatin1String(record);
        if (key.startsWith(prefix))
            return Zp2d::setDisplayField(plot.display, QStringLiteral("stats.types.") + key.mid(6), value);
    }
    return false;
}

QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// Prints up to three groups for each level: the bins, a cross-check per column and, for chart 0
// only, the rectangles of the histogram bars.
void printBins(const Zp2d::Plot& plot)
{
    const Zp2d::StatsDisplay& s = plot.display.stats;
    for (int l = 0; l < plot.levelCount; ++l) {
        const Zp2d::PlotLevel& level = plot.levels[size_t(l)];
        // The stated count is held to the stored entries: 5 with three entries gives 3, and a
        // negative count gives 0. The loops below index by n and depend on this.
        const int n = std::clamp(level.binCount, 0, int(level.values.size()));
        out(QStringLiteral("bins level=%1 count=%2 columns=%3").arg(l).arg(n).arg(level.columnCount));
        for (int k = 0; k < n; ++k) {
            QStringList counts;
            for (int c : level.values[size_t(k)].counts)
                counts << QString::number(c);
            out(QStringLiteral("bin level=%1 k=%2 edge=%3 counts=%4")
                    .arg(l)
                    .arg(k)
                    .arg(number(level.values[size_t(k)].edge))
                    .arg(counts.join(QLatin1Char(','))));
        }
        // Per column: what the bins hold against the values at or above the
        // first edge, counted here on their own.
        const KTFStructure* data = ktf_slot(level.slot);
        for (int i = 0; i < std::min(s.columnCount, int(s.columns.size())); ++i) {
            const int c = Zp2d::ktf_statcolumn(data, s.columns[size_t(i)]);
            // The test for n == 0 also protects values.front() below, which needs at least one
            // bin.
            if (c < 0 || n == 0)
                continue;
            int binned = 0;
            for (int k = 0; k < n; ++k) {
                const auto& counts = level.values[size_t(k)].counts;
                // A bin can hold fewer counts than there are columns; a missing one adds 0.
                binned += size_t(i) < counts.size() ? counts[size_t(i)] : 0;
            }
            const std::vector<double> values = Zp2d::ktf_statcolumnvalues(data->statColumns[size_t(c)]);
            const double first = level.values.front().edge;
            // With a first edge of 0, the values -1, 0 and 5 give 2, since a value equal to the
            // edge is counted.
            const long above = std::count_if(values.begin(), values.end(), [&](double v) { return v >= first; });
            out(QStringLiteral("column level=%1 name=%2 binned=%3 values=%4 at_or_above_first_edge=%5")
                    .arg(l)
                    .arg(s.columns[size_t(i)])
                    .arg(binned)
                    .arg(values.size())
                    .arg(above));
        }
        // The histogram bars of this level (stacked unless side by side),
        // with a probe point inside each.
        if (s.chart != 0)
            continue;
        const Zp2d::GrfMapping mapping(plot, 2, -1);
        // Holds the height reached so far in each interval, for stacking. n edges bound n - 1
        // intervals, and the max keeps the size at 0 when there are no bins.
        std::vector<double> base(size_t(std::max(n - 1, 0)), 0.0);
        const int m = int(level.columnCount);
        for (int i = 0; i < m; ++i) {
            // The last entry only closes the interval before it, so it gets no bar, though its
            // count is part of the binned sum above.
            for (int k = 0; k + 1 < n; ++k) {
                const auto& counts = level.values[size_t(k)].counts;
                const double count = size_t(i) < counts.size() ? counts[size_t(i)] : 0;
                if (count <= 0)
                    continue;
                double x0 = level.values[size_t(k)].edge;
                double x1 = level.values[size_t(k + 1)].edge;
                double y0 = base[size_t(k)];
                // Side by side, an interval is split into m + 1 parts and the last stays empty as
                // a gap. With edges 0 and 12 and two columns, w is 4: the bars span 0 to 4 and 4
                // to 8. Each starts from zero.
                if (s.types.bar.orientation == 1) {
                    const double w = (x1 - x0) / (m + 1);
                    x0 += i * w;
                    x1 = x0 + w;
                    y0 = 0.0;
                } else {
                    // Stacked, the base grows only after y0 has been taken from it. Counts of 3
                    // and 5 in one interval give bars from 0 to 3 and from 3 to 8.
                    base[size_t(k)] += count;
                }
                const QPoint a = mapping.polygonPoint(x0, y0);
                const QPoint b = mapping.polygonPoint(x1, y0 + count);
                // The two corners can come out in swapped order in device coordinates, so the
                // rectangle is normalised before its edges and its centre, the probe point, are
                // printed.
                const QRect r = QRect(a, b).normalized();
                out(QStringLiteral("bar level=%1 column=%2 k=%3 rect=%4,%5,%6,%7 probe=%8,%9")
                        .arg(l)
                        .arg(i)
                        .arg(k)
                        .arg(r.left())
                        .arg(r.top())
                        .arg(r.right())
                        .arg(r.bottom())
                        .arg(r.center().x())
                        .arg(r.center().y()));
            }
        }
    }
}

// The statistics are worked out again from the column's values for each level, not taken from the
// painting. A name that is not among the level's columns is skipped.
void printBoxStats(const Zp2d::Plot& plot)
{
    const Zp2d::StatsDisplay& s = plot.display.stats;
    const bool horizontal = s.types.box.orientation == 1;
    for (int l = 0; l < plot.levelCount; ++l) {
        const KTFStructure* data = ktf_slot(plot.levels[size_t(l)].slot);
        for (int j = 0; j < std::min(s.columnCount, int(s.columns.size())); ++j) {
            const int c = Zp2d::ktf_statcolumn(data, s.columns[size_t(j)]);
            if (c < 0)
                continue;
            std::vector<double> values = Zp2d::ktf_statcolumnvalues(data->statColumns[size_t(c)]);
            Zp2d::QtZpStatPlot stats;
            Zp2d::BoxStats b;
            stats.boxStatistics(values, &b);
            QPoint median;
            // Column j is centred at j + 0.5, so the first sits at 0.5 and the second at 1.5. A
            // horizontal box swaps the coordinates, with the value running along x.
            const QPointF world = horizontal ? QPointF(b.median, j + 0.5) : QPointF(j + 0.5, b.median);
            // Mapped as the box is drawn.
            Zp2d::grf_worldToDeviceShort(&world, 1, &median, plot);
            out(QStringLiteral("boxstats level=%1 column=%2 n=%3 min=%4 q1=%5 median=%6 q3=%7 max=%8 iqr=%9 "
                               "mean=%10 median_at=%11,%12")
                    .arg(l)
                    .arg(s.columns[size_t(j)])
                    .arg(values.size())
                    .arg(number(b.minimum), number(b.lowerQuartile), number(b.median), number(b.upperQuartile),
                         number(b.maximum), number(b.interquartileRange), number(b.mean))
                    .arg(median.x())
                    .arg(median.y()));
        }
    }
}

} // namespace

// The whole text is built in memory and saved in one call at the end, so a malformed column
// argument returns 2 before anything is written.
int commandStatFile(const ToolOptions& options)
{
    // statfile OUT NAME=v,v,... ...
    if (options.positional.size() < 2) {
        err(QStringLiteral("statfile wants OUT and NAME=v,v,..."));
        return 2;
    }
    QStringList descriptors;
    QStringList lines;
    // Starts at 1 because the first argument is the output file; i then also serves as the column
    // number in the descriptors.
    for (int i = 1; i < options.positional.size(); ++i) {
        const QString& column = options.positional[i];
        const int eq = column.indexOf(QLatin1Char('='));
        // Catches a missing equals sign, where indexOf gives -1, and an empty name, where it gives
        // 0.
        if (eq <= 0) {
            err(QStringLiteral("not NAME=values: %1").arg(column));
            return 2;
        }
        // Value-only cells (second number 4).
        descriptors << QStringLiteral("C %1 4 R %2").arg(i).arg(column.left(eq));
        lines << column.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    }
    // Descriptors come first, then one line of values per column in the same order. "A=1,2 B=3"
    // gives "STATFILE 2 0", "C 1 4 R A", "C 2 4 R B", "1 2" and "3". The last two strings go in
    // through one arg call, so a percent sign in a column name is not taken for a placeholder.
    const QString text = QStringLiteral("STATFILE %1 0\n%2\n%3\n")
                             .arg(descriptors.size())
                             .arg(descriptors.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
    QString cause;
    if (!Zp5d::saveFileContents(options.positional[0], text.toUtf8(), &cause)) {
        err(QStringLiteral("cannot write %1: %2").arg(options.positional[0], cause));
        return 1;
    }
    out(QStringLiteral("statfile=%1 columns=%2").arg(options.positional[0]).arg(descriptors.size()));
    return 0;
}

// Sets the statistics keys on the plot and leaves in rest a copy of the options with only the
// unused pairs, in their order. rest must be a different object from options, because its sets are
// cleared before those of options are read.
void applyStatsOptions(const ToolOptions& options, Zp2d::Plot& plot, ToolOptions& rest)
{
    rest = options;
    rest.sets.clear();
    for (const auto& [key, value] : options.sets) {
        if (!setStatsField(plot, key, value))
            rest.sets.emplace_back(key, value);
    }
}

void printStatsItems(const ToolOptions& options, const Zp2d::Plot& plot, const std::vector<Zp2d::DrawnText>& texts)
{
    if (plot.type != Zp2d::PlotTypeStats)
        return;
    const Zp2d::Plot::Area a = plot.plotArea();
    // The chart line is printed for a statistics plot whatever items were asked for. Names the
    // loop does not know are passed over without an error.
    out(QStringLiteral("chart=%1 sequence0=%2")
            .arg(plot.display.stats.chart)
            .arg(Zp5d::Settings::CSequenceColors::instance().colorFor(0).name()));
    for (const QString& what : options.print) {
        if (what == QLatin1String("bins")) {
            printBins(plot);
        } else if (what == QLatin1String("boxstats")) {
            printBoxStats(plot);
        } else if (what == QLatin1String("legendtexts") || what == QLatin1String("texts")) {
            for (const Zp2d::DrawnText& t : texts) {
                // Only the x position is tested, and one pixel past the right edge still counts as
                // inside. With an area from 100 to 400, x = 401 gives yes and 402 gives no.
                const bool inside = t.at.x() >= a.left && t.at.x() <= a.right + 1;
                out(QStringLiteral("text kind=%1 anchor=%2 at=%3,%4 in_area_x=%5: %6")
                        .arg(t.kind)
                        .arg(t.anchor)
                        .arg(t.at.x())
                        .arg(t.at.y())
                        .arg(inside ? QStringLiteral("yes") : QStringLiteral("no"))
                        .arg(t.text));
            }
        } else if (what == QLatin1String("limits")) {
            Zp2d::WorldPoint min;
            Zp2d::WorldPoint max;
            // Only the two corners are needed here, so null is passed in place of the scale.
            plot.worldLimits(&min, &max, nullptr, 2, -1, false);
            out(QStringLiteral("limits x=%1,%2 y=%3,%4").arg(number(min.x), number(max.x), number(min.y),
                                                             number(max.y)));
        }
    }
}
