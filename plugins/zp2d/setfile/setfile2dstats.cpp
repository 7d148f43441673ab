// The stats element: the chart kind and the columns of a statistics plot.
// Only read: a saved view keeps nothing of its statistics chart, so that the
// files it writes stay readable wherever the element is unknown; a set file
// written by hand (or by a generator) can still open a statistics file on
// the chart it is meant to be seen as.
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/view2d.h>
#include <framework/xmlsetfile/xmlreader.h>

#include <array>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

constexpr unsigned kChartGroup = 0x1;
constexpr unsigned kColumnsGroup = 0x2;
constexpr unsigned kYColumnsGroup = 0x4;

// The chart names in the order of StatsDisplay::chart.
const std::array<const char*, 5> kChartNames = {"histogram", "pie", "scatter", "box", "sunray"};

int parseChart(const QString& value)
{
    for (size_t i = 0; i < kChartNames.size(); ++i) {
        if (value.compare(QLatin1String(kChartNames[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    raiseSyntaxError(kwName(K::stats), kwName(K::stat_chart));
}

void append(std::vector<QString>& names, int& count, const QString& name)
{
    if (count < kMaxStatsColumns)
        names[size_t(count++)] = name;
}

} // namespace

void readStatsElement(const Zp5d::CXmlInNode& element, View& view)
{
    Plot* plot = view.plot();
    if (!plot || plot->type != PlotTypeStats)
        return;
    PlotDisplaySet work;
    StatsDisplay& s = work.stats;
    unsigned groups = 0;
    for (const auto& [id, value] : element.attributes()) {
        switch (keywordOf(id)) {
        case K::stat_chart:
            s.chart = parseChart(value);
            groups |= kChartGroup;
            break;
        case K::stat_column:
            append(s.columns, s.columnCount, value);
            groups |= kColumnsGroup;
            break;
        case K::stat_ycolumn:
            append(s.yColumns, s.yColumnCount, value);
            groups |= kYColumnsGroup;
            break;
        default:
            break;
        }
    }
    if (groups)
        plot->setDisplay(work, groups);
}

} // namespace Zp2d
