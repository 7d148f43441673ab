#pragma once
// The options every zp2d-plottool command shares, and printing.

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace Zp2d {
class Plot;
}

struct ToolOptions {
    int width = 800;
    int height = 600;
    std::vector<std::pair<QString, QString>> sets; // --set key=value, in order
    bool haveFlags0 = false;
    int flags0 = 0;
    bool haveFlags1 = false;
    int flags1 = 0;
    QStringList print;      // --print what,what
    QStringList positional; // everything that is not an option
    bool dump = false;
    bool legends = true; // --no-legends: paint without the legends
    bool twice = false; // --twice: paint again
    int type = -1;
    std::vector<std::pair<double, double>> maps; // --map x,y: world points to map
    std::vector<std::pair<int, int>> unmaps;     // --unmap X,Y: device points to map back
    std::vector<std::pair<double, double>> probes; // --probe-world x,y: the rendered colour there
    bool haveZoom = false;
    double zoom[4] = {0.0, 0.0, 1.0, 1.0};       // --zoom ox,oy,fx,fy
    int xyRatio = -1;                            // --xyratio N: "/TwodPlot/XyPlotRatio"
    std::vector<std::pair<QString, QString>> prefs; // --pref key=value, applied again on the plot
    double xRange[2] = {0.0, 1.0}; // --xrange a,b
    double yRange[2] = {0.0, 1.0}; // --yrange a,b
    bool xLog = false;             // --xlog
    bool yLog = false;             // --ylog
    QString out;                   // --out file.png
    QString tech;                  // --tech file: a technology file read after the data file
    QString measured;              // --measured file: measured experiments
    std::pair<double, double> from{0.0, 0.0};      // --from x,y: start of a cut
    std::pair<double, double> to{0.0, 0.0};        // --to x,y: its end
    // --limits axis=min,max ...: user limits of x, y and y2.
    std::vector<std::pair<int, std::pair<double, double>>> limits;
};

// Parses the common options; preferences given with --pref are applied at
// once. False (with a message on standard error) for a bad option.
bool parseOptions(int argc, char** argv, int first, ToolOptions& options);

// Applies --set, --flags0, --flags1, --zoom and --limits to a plot; false
// for an unknown key.
bool applyPlotOptions(const ToolOptions& options, Zp2d::Plot& plot);

void out(const QString& line);
void err(const QString& line);
