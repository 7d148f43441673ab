#pragma once
// The commands of zp2d-plottool; each returns the process exit code.

#include <tools/zp2d-plottool/options.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/legend.h>

#include <vector>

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
int commandRender(const ToolOptions& options);
// The render command of 2D mesh plots; kNotAMeshPlot, having printed nothing,
// when the file does not open as one.
constexpr int kNotAMeshPlot = -1;
int commandRenderMesh(const ToolOptions& options);
int commandCut(const ToolOptions& options);
int commandJunctions(const ToolOptions& options);
// What the legends drew, gathered while a plot is painted.
struct LegendCapture {
    LegendCapture();
    ~LegendCapture();
    LegendCapture(const LegendCapture&) = delete;
    LegendCapture& operator=(const LegendCapture&) = delete;
    std::vector<Zp2d::LegendText> texts;
    std::vector<Zp2d::LegendSwatch> swatches;

private:
    Zp2d::LegendTextRecorder m_previousTexts;
    Zp2d::LegendSwatchRecorder m_previousSwatches;
};
// The legend items of --print: "legends" (each shown record's rectangle and
// every swatch with its colour and centre) and "legendtexts" (every legend
// text with its position).
void printLegendItems(const ToolOptions& options, const Zp2d::Plot& plot, const LegendCapture& capture);
// The XOR rotation preview of the 3D views (--twice paints it again), and a
// white image of the same size.
int commandPreviewCube(const ToolOptions& options);
int commandBlank(const ToolOptions& options);
// A statistics file of value columns.
int commandStatFile(const ToolOptions& options);
// The statistics keys of --set (column lists, bins, chart records without
// "types."); the other settings are left in `rest`.
void applyStatsOptions(const ToolOptions& options, Zp2d::Plot& plot, ToolOptions& rest);
// The statistics items of --print (bins, boxstats, legendtexts, limits),
// with the texts the paint drew.
void printStatsItems(const ToolOptions& options, const Zp2d::Plot& plot, const std::vector<Zp2d::DrawnText>& texts);
// Reads --tech and --measured into the process technology; false when one
// cannot be opened.
bool readTechnologyFiles(const ToolOptions& options);
// The response-surface items of --print (curve, experiments, target, bands)
// of a plot just painted.
void printRsmItems(const ToolOptions& options, const Zp2d::Plot& plot, const std::vector<Zp2d::DrawnText>& texts);
// Plot edits, commits, undo and redo from standard input: "title TEXT",
// "limits AXIS on|off MIN MAX STEP TICKS", "commit LABEL", "undo", "redo",
// "destroy", "print title limits".
int commandUndoScript(const ToolOptions& options);
// The table-plot items of --print (curves, triangles, bands).
void printHrxItems(const ToolOptions& options, const Zp2d::Plot& plot);
