#pragma once
// The data side of the statistics charts: values of the selected columns of
// each level counted into bins, the data extents the plot's world limits are
// made from, the box statistics of a value vector, and small look-ups on the
// statistics columns of a data set.

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/graphics/worldpoint.h>

#include <QString>

#include <vector>

class KTFStructure;
struct KTFStatColumn;

namespace Zp2d {

class Plot;

// The one binning table every binning refills; the caller copies what it
// needs at once. Not reentrant.
struct StatBinTable {
    std::vector<StatBin> bins; // in the order used for counting
    int binCount = 0;
    int columnCount = 0;
};

// Box statistics of a value vector, in this order.
struct BoxStats {
    double minimum = 0.0;
    double maximum = 0.0;
    double sum = 0.0;
    double mean = 0.0;
    double median = 0.0;
    double lowerQuartile = 0.0;
    double upperQuartile = 0.0;
    double interquartileRange = 0.0;
};

// Without data members; a caller makes a temporary instance for the length
// of one computation.
class QtZpStatPlot {
public:
    virtual ~QtZpStatPlot();

    // Counts the values of the named columns (the first `count` names) of
    // the level's data set into the plot's user bins, or into automatic bins
    // when the plot has none; with no name at all, two empty bins 0 and 1.
    // A value goes to the last bin, in counting order, whose edge is at most
    // the value: below the first edge it is not counted, at or above the
    // last edge it lands in the last bin.
    StatBinTable& binData(const Plot& plot, int level, const std::vector<QString>& names, int count);
    // Bins at the ticks of a linear axis over the named columns of every
    // level, widened by a tenth on each side; at least ten where halving the
    // step gives them. Returns true.
    bool autoBins(StatBinTable& table, const Plot& plot, const std::vector<QString>& names, int count);

    // (smallest edge, 0) to (largest edge, tallest bar or, cumulative, the
    // total count) over the levels' bins; false without a selected column
    // (outputs untouched). Either output may be null.
    bool histogramExtents(const Plot& plot, WorldPoint* minimum, WorldPoint* maximum);
    // (0, lowest edge) to (columns, highest edge), transposed for horizontal
    // boxes. Returns true.
    bool boxExtents(const Plot& plot, WorldPoint* minimum, WorldPoint* maximum);
    // The box of the y columns against the first column, pairs up to the
    // shorter column, y - x when the chart compares "Y-X vs X". Returns true.
    bool scatterExtents(const Plot& plot, WorldPoint* minimum, WorldPoint* maximum);
    // Sorts the values in place (a NaN after every number). No values give
    // all zeros; fewer than four take the quartiles at the extremes.
    bool boxStatistics(std::vector<double>& values, BoxStats* stats);
};

// Index of the first column named exactly `name`, -1 when none.
int ktf_statcolumn(const KTFStructure* data, const QString& name);
// The column's values (at most its cell count).
std::vector<double> ktf_statcolumnvalues(const KTFStatColumn& column);
// Smallest and largest value; 0 and 0 for an empty column. Either output
// may be null.
void ktf_statcolumnrange(const KTFStatColumn& column, double* minimum, double* maximum);
// Over the named columns the data set has (others skipped); 0 and 0 when it
// has none of them.
void ktf_statcolumnsrange(const KTFStructure* data, const std::vector<QString>& names, int count, double* minimum,
                          double* maximum);
// Mean and standard deviation (divided by n - 1); the deviation is 0 for
// fewer than two values, and an empty column gives 0 and 0.
void ktf_statcolumnstats(const KTFStatColumn& column, double* mean, double* deviation);

// Gives the plot model the statistics extents and bins.
void installStatisticsServices();

} // namespace Zp2d
