#pragma once
// The commands of zp2d-plottool; each returns the process exit code.

#include "options.h"

namespace Zp2d {
class Plot;
}

int commandNewPlot(const ToolOptions& options);
int commandDisplayDefaults(const ToolOptions& options);
int commandLoadList(const ToolOptions& options);
int commandCanOpen(const ToolOptions& options);
int commandOpen(const ToolOptions& options);
int commandOverlayClose(const ToolOptions& options);
int commandLabels(const ToolOptions& options);
// The --map and --unmap lines of a plot.
void printMappings(const ToolOptions& options, const Zp2d::Plot& plot);
int commandAxes(const ToolOptions& options);
int commandSmith(const ToolOptions& options);
int commandPixel(const ToolOptions& options);
// A statistics file of value columns; a statistics plot painted and printed.
int commandStatFile(const ToolOptions& options);
int commandStatsRender(const ToolOptions& options);
