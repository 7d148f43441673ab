#pragma once
// The 2D plug-in's shared helpers: the current log-zero value and sequence
// marks, value helpers (logarithmic impurity values, the minimum-doping clip,
// empty ranges), texts (tilde codes of labels and units, file names, display
// names), the default quantities of IV data, plot styles (curve colours,
// palettes, SPC limit lines, label anchors, snapping to the mesh) and the
// collectors that list the quantities of the selected plots for the display
// dialogs. The plot titles, legends and point lists are Plot members
// (plot.h). Nothing here keeps state of its own. GUI thread only.

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

struct ImpurityInfo;

namespace Zp5d {
class CView;
} // namespace Zp5d

namespace Zp2d {

class Plot;

// ---- current values (held by the plug-in's monitor)

// log10(x) for x > 0, else the current log-zero value.
double pluginLog10(double x);
// The current log-zero value (0 without a plug-in).
double logZeroValue();
// Sets the log-zero value and the floor of the process-wide safe logarithm.
void setLogZeroValue(double v);
void setSequenceMarkSize(int size);
void setSequenceMarkWidth(int width);

// ---- values

// A logarithmic impurity's value becomes log10 of its magnitude (the log-zero
// value for 0); true then. Other impurities keep the value: false.
bool impurityLogValue(int impurityId, double& value);
// Raises the lower bound of a doping quantity's range to the clip value of
// the preferences when they ask for it; true when it did.
bool applyMinimumDopingClip(int impurityId, double& minimum);
// A range of one value is widened by a tenth on each side ((0,0) to (-1,1)).
void widenEmptyRange(double& low, double& high);
// Position of the first element equal to value, -1 when none.
int indexOfValue(const std::vector<int>& values, int value);

// ---- texts

// The legacy tilde codes of labels and units ("cm~@/Vs") as display text
// ("cm2/Vs"); every other tilde goes.
QString tildeCodesToText(const QString& text);
// The file name without its directories.
QString fileNameOf(const QString& path);
// Every `before` replaced by `after`; the text unchanged unless all three are
// non-empty, the text holds `before` and the two differ.
QString replaceOccurrences(const QString& text, const QString& before, const QString& after);
// "<base>.<n>" for the first n from 0 that names no file.
QString firstFreeNumberedName(const QString& base);
// The name, "name (units)", or a user impurity function's display text when
// the legend preferences ask for definitions.
QString impurityDisplayName(const ImpurityInfo& impurity);
// The number of user impurity functions of the user-function store.
int userImpurityFunctionCount();
// The shared colour palette entry of a number; false (colour untouched) for a
// number the palette does not hold.
bool paletteColour(int number, QColor* colour);

// ---- default quantities of IV data (from the slot's first bias set)

// A transient time column, else the last gate, drain, base or collector
// voltage (in that order of preference), else the first column; 1 ("Bias
// index") without rows.
int defaultXElectrical(int slot);
// The last drain, collector, base or substrate current, else the last column
// that is not a graph function; -1 without rows or columns.
int defaultYElectrical(int slot);

// ---- plot styles

// Fills out with the colours of a colour-set code (0-6 palette types, 7 a
// palette by row, 8 one sequence colour); a negative count takes the
// preference. The number of colours meant (count, or 1 for code 8).
int paletteColorsFor(std::vector<QColor>& out, int code, int row, int count);
// The colours a contour display of a colour-set code starts with.
int contourColorCount(int code);

// The SPC limit line being drawn by the statistics and response-surface
// renderers.
struct SpcLimitLineState {
    QString limitName;
};
// Limits 0-4 (USL, UCL, CS, LCL, LSL): the state's name, the style code (0
// solid, 1 dash-dot, 2 dash-dot-dot) and the width; always 0.
int spcLimitLineStyle(SpcLimitLineState* state, int number, QString* name, int* styleCode, int* width);
// How a label sits against the arrow of device vector (dx, dy): 0-8.
int labelAnchorCode(int dx, int dy);
// The device point of the next new label in a plot area with `labels` labels.
void defaultLabelDevicePoint(int left, int top, int right, int bottom, int labels, int* x, int* y);
// Mode 1 moves a device point onto the nearest mesh point of a mesh plot,
// mode 2 onto the nearest edge end point; the point's index, or -1 with the
// point unchanged (mode 0, other modes, other plots).
int snapToMesh(const Plot& plot, int& x, int& y, int mode);

// ---- collectors of the display dialogs
// Each walks the plots of the selected 2D views of the view's manager, in
// the manager's order, and gathers distinct names in first-seen order. The
// result is their number; callers read that many names from the front.

int collectStatsColumns(Zp5d::CView* view, QStringList& names);
int collectHrxColumns(Zp5d::CView* view, QStringList& names, bool inputsOnly, bool outputsOnly);
int collectElectricals(Zp5d::CView* view, QStringList& names);
// Node quantities of the plots of a type, without "Region #"; with
// vectorsOnly one base name per vector quantity. Sorted when the
// preferences ask for it.
int collectImpurities(Zp5d::CView* view, QStringList& names, int plotType, bool vectorsOnly);
int collectMaterialNames(Zp5d::CView* view, QStringList& names);

} // namespace Zp2d
