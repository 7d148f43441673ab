#pragma once
// What the statistics chart routines share: colours, the style of a level's
// entry, the selected columns of a level's data set, and the plot area.

#include <zp2d/qtzpktf/displayrecords.h>

#include <QColor>
#include <QRect>

class KTFStructure;
struct KTFStatColumn;
class QPainter;

namespace Zp2d {

class Plot;
class PlotMonitor;

namespace statsdraw {

QColor foreground();
QColor background();

// Colour and marker shape (0-5) of entry `entry` of level `level`.
struct EntryStyle {
    QColor colour;
    int marker = 0;
};
EntryStyle entryStyle(const Plot& plot, int level, int entry);
// Puts the marker into the drawing state's current marker shape.
void setMarkerShape(PlotMonitor* app, int marker);
// The curve line width of the drawing state.
int curveWidth(const PlotMonitor* app);

// The plot's levels that really exist.
int levelCount(const Plot& plot);
// The level's data set, or none.
const KTFStructure* levelData(const Plot& plot, int level);
// The first selection: its column count clamped to the name list.
int selectedCount(const StatsDisplay& stats);
// Column `i` of the first selection in the level's data set, or none.
const KTFStatColumn* selectedColumn(const Plot& plot, int level, int i);

QRect areaRect(const Plot& plot);

} // namespace statsdraw
} // namespace Zp2d
