// Statistics plot data: binning, extents, box statistics and column look-ups.

#include <zp2d/graphics/render/statplot.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Zp2d {

namespace {

// Automatic bins: fewer ticks than this halve the step once.
constexpr int kFewestAutoBins = 10;
// Automatic bins widen the value range by this fraction on each side.
constexpr double kAutoBinMargin = 0.1;

// The one shared table; it lives until the program exits.
StatBinTable& sharedTable()
{
    // Allocated once and never deleted, so no destructor runs at exit and a reference returned by
    // binData stays valid. Its contents last only until the next binning.
    static StatBinTable* table = new StatBinTable();
    return *table;
}

// Binning refills the shared table, so it must not run inside itself.
bool& binning()
{
    static bool busy = false;
    return busy;
}

// The names a selection really has: the count clamped to the list.
int namesIn(const std::vector<QString>& names, int count)
{
    // A count of 5 with three names gives 3, and a negative count gives 0, so loops up to this
    // result can index the list directly.
    return std::clamp(count, 0, int(names.size()));
}

// The loops over a column's cells in this code take their limit from here, so a cell count larger
// than the list cannot lead past its end.
int cellsOf(const KTFStatColumn& column)
{
    return std::clamp(column.cellCount, 0, int(column.cells.size()));
}

// Accepts a null data set, because ktf_statcolumn answers -1 for it. The pointer refers into the
// data set's column vector and is good only while that vector is unchanged.
const KTFStatColumn* findColumn(const KTFStructure* data, const QString& name)
{
    const int i = ktf_statcolumn(data, name);
    return i < 0 ? nullptr : &data->statColumns[size_t(i)];
}

// Limits the plot's level count to the levels in the list, which lets the extents loops index
// without further checks.
int levelsOf(const Plot& plot)
{
    return std::clamp(plot.levelCount, 0, int(plot.levels.size()));
}

// The level's copied bins that really exist.
int binsOf(const PlotLevel& level)
{
    return std::clamp(level.binCount, 0, int(level.values.size()));
}

// A number as a statistics value holds it (single precision); one beyond
// that range, where no value lies, compares as it is.
double atValuePrecision(double v)
{
    // Written as a negated comparison so that NaN takes this way out too. It also keeps the cast
    // below defined, since a double beyond the float range must not be converted.
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max())))
        return v;
    // Rounding to float and back makes typed and stored numbers agree: 0.7 as a double is slightly
    // above 0.7 as a float, so without this a stored 0.7 would fall below an edge typed as 0.7.
    return double(float(v));
}

// Numbers ascending with every NaN after them: a strict weak order, so that
// sorting stays defined whatever the data hold.
bool numberLess(double a, double b)
{
    // NaN is never less than anything, another NaN included, so all NaNs count as equal to each
    // other. A plain a < b would make NaN equal to every number, which is not a valid ordering.
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

} // namespace

QtZpStatPlot::~QtZpStatPlot() = default;

// Works in three steps on the shared table: set up the bins with zeroed counts, sort them if
// asked, then count each cell of each named column. A bin's counts are indexed by the column's
// place in names, so a column missing from the data keeps its place with zeros. The returned
// reference is overwritten by the next call.
StatBinTable& QtZpStatPlot::binData(const Plot& plot, int level, const std::vector<QString>& names, int count)
{
    assert(!binning() && "statistics binning re-entered");
    binning() = true;
    StatBinTable& table = sharedTable();
    const StatsDisplay& stats = plot.display.stats;
    const int n = namesIn(names, count);
    if (stats.binCount <= 0) {
        table.bins.clear();
        // Must be set before autoBins runs, which sizes the count lists from it.
        table.columnCount = n;
        if (n != 0) {
            autoBins(table, plot, names, n);
        } else {
            // Keeps a valid range of two edges when no column is selected. Their count lists stay
            // empty, as the bins were cleared just before.
            table.bins.resize(2);
            table.bins[0].edge = 0.0;
            table.bins[1].edge = 1.0;
            table.binCount = 2;
        }
    } else {
        // A set file may give more bins than it lists.
        const int given = std::min(stats.binCount, int(stats.bins.size()));
        // The user's bins are copied, so that sorting and counting leave the plot's own list
        // untouched.
        table.bins.assign(stats.bins.begin(), stats.bins.begin() + given);
        table.binCount = given;
        table.columnCount = n;
        // Any counts that came along with the copied bins are discarded here; counting must start
        // from zero.
        for (StatBin& bin : table.bins)
            bin.counts.assign(size_t(n), 0);
    }
    // Sorting has to come before the edges are extracted below, since edges[k] and table.bins[k]
    // must describe the same bin. Being stable, it leaves bins with equal edges in their given
    // order.
    if (stats.sortBins == 1) {
        std::stable_sort(table.bins.begin(), table.bins.end(),
                         [](const StatBin& a, const StatBin& b) { return numberLess(a.edge, b.edge); });
    }

    // A level index out of range gives no data set. The counting loop is then skipped and the
    // table comes back with its bins and zero counts.
    const KTFStructure* data =
        level >= 0 && level < int(plot.levels.size()) ? ktf_slot(plot.levels[size_t(level)].slot) : nullptr;
    const int bins = std::min(table.binCount, int(table.bins.size()));
    // Statistics values are single precision: the edges are compared at
    // their precision, so that a value written as an edge (the typed Min,
    // say) lies on that edge and not beside it, however many digits the
    // edge was typed with.
    std::vector<double> edges(size_t(std::max(bins, 0)));
    // Only the comparison copies are rounded; the edges in the table keep the precision they were
    // given.
    for (int k = 0; k < bins; ++k)
        edges[size_t(k)] = atValuePrecision(table.bins[size_t(k)].edge);
    for (int i = 0; data && i < n; ++i) {
        const KTFStatColumn* column = findColumn(data, names[size_t(i)]);
        if (!column)
            continue;
        const int cells = cellsOf(*column);
        for (int c = 0; c < cells; ++c) {
            const double x = atValuePrecision(column->cells[size_t(c)].value);
            // The search runs from the last bin down and stops at the first edge not above the
            // value. With edges 0, 1 and 2, the value 1 goes to bin 1, 2.5 to bin 2, and -0.5
            // passes every edge and is not counted.
            for (int k = bins - 1; k >= 0; --k) {
                if (edges[size_t(k)] > x)
                    continue;
                // The last edge closes the last bar: the bin it starts has no
                // bar, so a value at the top of the range belongs below it.
                if (k == bins - 1 && k > 0 && edges[size_t(k)] == x && edges[size_t(k - 1)] < x)
                    --k;
                // For edges 0, 1 and 2 the value 2 has been moved to bin 1 by now. The move needs
                // a smaller edge just below, so with edges 0, 2 and 2 it stays in the last bin.
                StatBin& bin = table.bins[size_t(k)];
                if (size_t(i) < bin.counts.size())
                    ++bin.counts[size_t(i)];
                // Each value is counted once at most. This also ends the loop right after k may
                // have been lowered by hand.
                break;
            }
        }
    }
    binning() = false;
    return table;
}

// Finds the common value range of all levels, pads it, and lets a linear axis choose round tick
// positions, which become the bin edges. Using all levels gives each of them the same bins, so
// their counts can be compared. The caller must have set table.columnCount.
bool QtZpStatPlot::autoBins(StatBinTable& table, const Plot& plot, const std::vector<QString>& names, int count)
{
    double low = 0.0;
    double high = 0.0;
    for (int l = 0; l < levelsOf(plot); ++l) {
        double a = 0.0;
        double b = 0.0;
        ktf_statcolumnsrange(ktf_slot(plot.levels[size_t(l)].slot), names, count, &a, &b);
        // The first level sets the range outright; starting from the initial zeros would pull 0
        // into every range.
        if (l == 0) {
            low = a;
            high = b;
        } else {
            low = std::min(low, a);
            high = std::max(high, b);
        }
    }
    // Only x carries the value range and is read back afterwards. The y entries are just there to
    // form a complete box for padLimits.
    WorldPoint minimum{low, 0.0, 0.0};
    WorldPoint maximum{high, 1.0, 0.0};
    const WorldPoint margins{kAutoBinMargin, kAutoBinMargin, 0.0};
    plot.padLimits(minimum, maximum, &margins, &margins, 0);

    Axis axis;
    axis.min = minimum.x;
    axis.max = maximum.x;
    // The step starts at 0 and is read again after the call, so it is linearTicks that has to
    // supply it.
    axis.step = 0.0;
    axis.log = 0;
    AxisTicker ticker;
    std::vector<double> ticks;
    int c = axis.linearTicks(ticker, ticks);
    // The step is halved once and not in a loop, so fewer than ten bins remain possible. The test
    // for a positive step avoids a second pass that could change nothing.
    if (c < kFewestAutoBins && axis.step > 0.0) {
        axis.step /= 2.0;
        c = axis.linearTicks(ticker, ticks);
    }
    // Places the first edge exactly one step below the second, so the first bin is as wide as the
    // others: a second tick at 4 with step 2 gives a first edge of 2. With a single tick there is
    // no neighbour to measure from.
    if (c > 1)
        ticks[0] = ticks[1] - axis.step;
    table.binCount = c;
    table.bins.assign(size_t(c), StatBin());
    for (int k = 0; k < c; ++k) {
        table.bins[size_t(k)].edge = ticks[size_t(k)];
        table.bins[size_t(k)].counts.assign(size_t(std::max(table.columnCount, 0)), 0);
    }
    return true;
}

// Reads the bins stored in each level, so these must be filled before the extents are asked for.
// The height is the tallest bar of any level, or the grand total for a cumulative chart.
bool QtZpStatPlot::histogramExtents(const Plot& plot, WorldPoint* minimum, WorldPoint* maximum)
{
    const StatsDisplay& stats = plot.display.stats;
    if (stats.columnCount <= 0)
        return false;
    // "Depth" (2) is drawn stacked, so it is measured stacked too.
    const bool stacked = stats.types.bar.orientation != 1;
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    double tallest = 0.0;
    double total = 0.0;
    for (int l = 0; l < levelsOf(plot); ++l) {
        const PlotLevel& level = plot.levels[size_t(l)];
        for (int k = 0; k < binsOf(level); ++k) {
            const StatBin& bin = level.values[size_t(k)];
            double sum = 0.0;
            double largest = 0.0;
            for (int v : bin.counts) {
                sum += v;
                largest = std::max(largest, double(v));
            }
            total += sum;
            // For one bin with counts 3, 4 and 2, stacked bars reach 9, while bars side by side
            // reach 4.
            tallest = std::max(tallest, stacked ? sum : largest);
            low = any ? std::min(low, bin.edge) : bin.edge;
            high = any ? std::max(high, bin.edge) : bin.edge;
            any = true;
        }
    }
    // A cumulative curve ends at the number of counted values, so the total over all bins, not a
    // single bar, sets the height. It is summed over all levels.
    const double top = stats.types.bar.cumulative ? total : tallest;
    if (minimum)
        *minimum = any ? WorldPoint{low, 0.0, 0.0} : WorldPoint();
    if (maximum)
        *maximum = any ? WorldPoint{high, top, 0.0} : WorldPoint();
    // Without any bins the result is still true and the outputs are default points; only the
    // missing column selection gives false.
    return true;
}

bool QtZpStatPlot::boxExtents(const Plot& plot, WorldPoint* minimum, WorldPoint* maximum)
{
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    for (int l = 0; l < levelsOf(plot); ++l) {
        const PlotLevel& level = plot.levels[size_t(l)];
        const int n = binsOf(level);
        if (n == 0)
            continue;
        // The value range is taken from the first and last stored bin, not from the cells
        // themselves.
        const double first = level.values.front().edge;
        const double last = level.values[size_t(n - 1)].edge;
        low = any ? std::min(low, first) : first;
        high = any ? std::max(high, last) : last;
        any = true;
    }
    // One unit of the category axis for each selected column: three columns give 0 to 3, which
    // holds the boxes stats_draw_box places between j + 0.1 and j + 0.9.
    const double n = plot.display.stats.columnCount;
    WorldPoint a;
    WorldPoint b;
    switch (plot.display.stats.types.box.orientation) {
    case 0:
        a = {0.0, low, 0.0};
        b = {n, high, 0.0};
        break;
    case 1:
        a = {low, 0.0, 0.0};
        b = {high, n, 0.0};
        break;
    default:
        std::fprintf(stderr, "Write me! plugins\\zp2d\\graphics\\statplot,%d\n", __LINE__);
        std::fflush(stderr);
        break;
    }
    if (minimum)
        *minimum = a;
    if (maximum)
        *maximum = b;
    return true;
}

bool QtZpStatPlot::scatterExtents(const Plot& plot, WorldPoint* minimum, WorldPoint* maximum)
{
    const StatsDisplay& stats = plot.display.stats;
    // Must match what stats_draw_scatter plots for the same setting, otherwise the points would
    // not fit the limits.
    const bool difference = stats.types.scatter.compare == 2;
    // The range starts inside out, from plus to minus infinity, so that the first value sets both
    // ends and an untouched range can be recognised afterwards.
    double x0 = std::numeric_limits<double>::infinity();
    double x1 = -x0;
    double y0 = x0;
    double y1 = -x0;
    if (stats.columnCount > 0 && !stats.columns.empty()) {
        for (int l = 0; l < levelsOf(plot); ++l) {
            const KTFStructure* data = ktf_slot(plot.levels[size_t(l)].slot);
            const KTFStatColumn* xs = findColumn(data, stats.columns.front());
            if (!xs)
                continue;
            for (int j = 0; j < namesIn(stats.yColumns, stats.yColumnCount); ++j) {
                const KTFStatColumn* ys = findColumn(data, stats.yColumns[size_t(j)]);
                if (!ys)
                    continue;
                // Pairs the cells as stats_draw_scatter does, so cells without a partner do not
                // widen the limits.
                const int m = std::min(cellsOf(*xs), cellsOf(*ys));
                for (int k = 0; k < m; ++k) {
                    const double x = xs->cells[size_t(k)].value;
                    const double y = ys->cells[size_t(k)].value - (difference ? x : 0.0);
                    // The running limit is the first argument on purpose: std::min and std::max
                    // return it when the comparison with a NaN fails, so a NaN cell leaves the
                    // limits alone.
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
    }
    // A direction without any value has 0 at both ends.
    if (!(x0 <= x1))
        x0 = x1 = 0.0;
    if (!(y0 <= y1))
        y0 = y1 = 0.0;
    if (minimum)
        *minimum = {x0, y0, 0.0};
    if (maximum)
        *maximum = {x1, y1, 0.0};
    return true;
}

// Everything but the sum and the mean is read off positions in the sorted vector. The caller's
// vector stays sorted afterwards, so pass a copy if the order matters.
bool QtZpStatPlot::boxStatistics(std::vector<double>& values, BoxStats* stats)
{
    BoxStats s;
    std::sort(values.begin(), values.end(), numberLess);
    const size_t n = values.size();
    if (n > 0) {
        const std::vector<double>& v = values;
        for (double x : v)
            s.sum += x;
        s.mean = s.sum / double(n);
        s.minimum = v.front();
        s.maximum = v.back();
        // An even number of values has no middle one, so the two around the middle are averaged:
        // 1, 2, 3, 4 give 2.5.
        s.median = n % 2 == 0 ? (v[n / 2 - 1] + v[n / 2]) * 0.5 : v[n / 2];
        if (n >= 4) {
            const size_t q = n / 4;
            const double f = double(n % 4) * 0.25;
            // Moves f of the way from the q-th value to the next, and the line below mirrors this
            // from the top. The values 1 to 5 have q = 1 and f = 0.25, giving 1.25 and 4.75; the
            // values 1 to 8 have q = 2 and f = 0, giving 2 and 7. At least four values keep q - 1
            // from running below zero.
            s.lowerQuartile = v[q - 1] + (v[q] - v[q - 1]) * f;
            s.upperQuartile = v[n - q] - (v[n - q] - v[n - q - 1]) * f;
        } else {
            // The interpolation needs a quarter of at least one value.
            s.lowerQuartile = s.minimum;
            s.upperQuartile = s.maximum;
        }
        s.interquartileRange = s.upperQuartile - s.lowerQuartile;
    }
    if (stats)
        *stats = s;
    return true;
}

// ---- column look-ups

int ktf_statcolumn(const KTFStructure* data, const QString& name)
{
    if (!data)
        return -1;
    // The first match wins, so a later column with the same name cannot be reached by name.
    for (size_t i = 0; i < data->statColumns.size(); ++i) {
        if (data->statColumns[i].name == name)
            return int(i);
    }
    return -1;
}

std::vector<double> ktf_statcolumnvalues(const KTFStatColumn& column)
{
    // Returns a fresh copy, which is why callers may hand it to boxStatistics for sorting without
    // disturbing the data set.
    std::vector<double> values(static_cast<size_t>(cellsOf(column)));
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = column.cells[k].value;
    return values;
}

void ktf_statcolumnrange(const KTFStatColumn& column, double* minimum, double* maximum)
{
    double low = 0.0;
    double high = 0.0;
    const int n = cellsOf(column);
    for (int k = 0; k < n; ++k) {
        const double v = column.cells[size_t(k)].value;
        // The first cell replaces the initial 0; otherwise a column of only positive values would
        // report 0 as its minimum.
        low = k == 0 ? v : std::min(low, v);
        high = k == 0 ? v : std::max(high, v);
    }
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
}

void ktf_statcolumnsrange(const KTFStructure* data, const std::vector<QString>& names, int count, double* minimum,
                          double* maximum)
{
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    for (int i = 0; i < namesIn(names, count); ++i) {
        const KTFStatColumn* column = findColumn(data, names[size_t(i)]);
        // Skipped before any is set, so a missing column does not bring a 0 into the range.
        if (!column)
            continue;
        double a = 0.0;
        double b = 0.0;
        ktf_statcolumnrange(*column, &a, &b);
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    }
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
}

void ktf_statcolumnstats(const KTFStatColumn& column, double* mean, double* deviation)
{
    const int n = cellsOf(column);
    double m = 0.0;
    double d = 0.0;
    if (n > 0) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += column.cells[size_t(k)].value;
        m = sum / n;
        // Avoids dividing by zero for a single value. The mean has to be complete before the
        // second pass: 2, 4 and 6 have mean 4, squares adding up to 8, and so a deviation of
        // sqrt(8 / 2) = 2.
        if (n > 1) {
            double squares = 0.0;
            for (int k = 0; k < n; ++k) {
                const double e = column.cells[size_t(k)].value - m;
                squares += e * e;
            }
            d = std::sqrt(squares / (n - 1));
        }
    }
    if (mean)
        *mean = m;
    if (deviation)
        *deviation = d;
}

// Registers two functions through which the plot model reaches this code without calling it
// directly. Each makes a temporary QtZpStatPlot, which costs nothing to keep between calls because
// it holds no data.
void installStatisticsServices()
{
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<PlotStatsExtentsKind>([](const Plot& plot, int chart, WorldPoint* minimum, WorldPoint* maximum) {
        QtZpStatPlot stats;
        // Selects the extents by chart number. For any other number nothing is written, so the
        // caller's points keep the values they had; the same happens for a histogram without a
        // selected column, as its result is not passed on.
        switch (chart) {
        case 0:
            stats.histogramExtents(plot, minimum, maximum);
            break;
        case 2:
            stats.scatterExtents(plot, minimum, maximum);
            break;
        case 3:
            stats.boxExtents(plot, minimum, maximum);
            break;
        default:
            break;
        }
    });
    registry.provide<PlotBinDataKind>([](const Plot& plot, int level, std::vector<StatBin>* bins, int* binCount,
                                         unsigned* columns) {
        QtZpStatPlot stats;
        const StatsDisplay& display = plot.display.stats;
        // A reference to the shared table, which the next binning refills. The outputs are
        // therefore copied out before returning, and each of them may be null.
        const StatBinTable& table = stats.binData(plot, level, display.columns, display.columnCount);
        if (bins)
            *bins = table.bins;
        if (binCount)
            *binCount = table.binCount;
        if (columns)
            *columns = unsigned(std::max(table.columnCount, 0));
    });
}

} // namespace Zp2d
