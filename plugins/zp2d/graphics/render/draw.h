#pragma once
// Drawing primitives every 2D renderer paints with: XOR pens for rubber
// bands, the text kinds with their scaled fonts, the symbol entities and
// markup of plot texts, anchored and rotated rich text, point markers,
// curves with periodic markers, arrows, the target mark and annotation
// labels. They draw with any QPainter (view image, printer page, export
// image) and take the plot for its size, plot area and mapping.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace Zp2d {

class CoordShiftTable;
class Plot;
class GrfMapping;
class PlotMonitor;
class ZPLabel;

// Text kinds: the font scale of a text (axis numbers, titles, labels ...).
enum TextKind : int {
    TextAxisNumbers = 0,
    TextAxisTitle = 1,
    TextStatistics = 2,
    TextLabelSmall = 3,
    TextLabelMedium = 4,
    TextLabelLarge = 5,
    TextLegend = 6,
    TextTitle = 7,
    TextTarget = 8,
};

// Marker shape codes of grf_drawmark.
enum MarkerShape : int {
    MarkerNone = -1,
    MarkerCross = 0,
    MarkerDiamond = 1,
    MarkerPlus = 2,
    MarkerTriangle = 3,
    MarkerSquare = 4,
    MarkerStar = 5,
};
constexpr int kMarkerShapeCount = 6;

// The raster operation exists on images only; on any other device (printer,
// GL) the pen keeps its colour and composition. Returns the XOR colour.
QRgb grf_setXorPen(QPainter* painter, const QColor& colour);
QRgb grf_setXorBrush(QPainter* painter, const QColor& colour, Qt::BrushStyle style);
// Pen width 1, solid pen and brush (colours kept), source-over composition.
void grf_resetPen(QPainter* painter);

// The plot font scaled for a text kind on an output of the size; any other
// kind gives the default font.
QFont grf_scaledFont(int width, int height, int kind);
// Tilde codes rewritten, then every symbol entity replaced by its character.
QString grf_plotText(const QString& text);
void grf_replaceEntities(QString& text);

// Draws a rich text anchored at (x, y), y being the baseline: anchor
// a = 3 h + v (h 0 starts at x, 1 ends at x, 2 centred; v 0 baseline on y,
// 1 half the box lower, 2 a whole box lower); rotation 0 horizontal, 1
// reading upward, 2 reading downward, anything else draws nothing.
void grf_drawText(QPainter* painter, const QString& text, int x, int y, int width, int height, int anchor,
                  int rotation, int kind);
// Width and height (truncated) of the text as grf_drawText lays it out.
QSize grf_textSize(const QString& text, int width, int height, int kind);
// The ascent of a text kind's font.
int grf_textAscent(int width, int height, int kind);

// Every text the primitives draw, as drawn, for tests and the developer
// tool: the text after tilde codes and entities, its anchor point, kind,
// anchor code and rotation. Returns the recorder it replaces.
struct DrawnText {
    QString text;
    QPoint at;
    int kind = 0;
    int anchor = 0;
    int rotation = 0;
};
using TextRecorder = std::function<void(const DrawnText&)>;
TextRecorder setTextRecorder(TextRecorder recorder);
// Hands a text drawn by another text routine (the legends) to the recorder.
void grf_recordText(const DrawnText& text);

// The marker of a shape code centred on the point with the size (w, h), in
// the current pen; an unknown code writes a message and draws nothing.
void grf_drawmark(int shape, QPainter* painter, QPoint centre, QSize size);
// The first n points (never more than the polygon has) as a polyline,
// closed unless open is set.
void grf_drawPolyline(QPainter* painter, const QPolygon& polygon, int n, bool open);
// A filled arrowhead at `to`, in integers; nothing when the points coincide.
void grf_drawArrowHead(QPainter* painter, QPoint from, QPoint to, int width, int length);
// An open arrow of the length centred on the point, pointing at the angle.
void grf_drawArrow(QPainter* painter, int length, double angle, QPoint centre);
// A curve of n world points: clipped to the plot area, a polyline in the
// monitor's graph width and markers of the marker state's shape at every
// 2^k-th point ("/TwodDraw/MarkFreq"). Returns 1.
int grf_drawCurve(const PlotMonitor* app, QPainter* painter, const Plot& plot, const QPointF* world, int n,
                  int scaleFilter, bool lines, bool marks, int sideFilter);
// The same through a mapping made once, for callers that draw many curves
// of one plot on one axis (the limits are not computed again per curve).
int grf_drawCurve(const PlotMonitor* app, QPainter* painter, const GrfMapping& mapping, const QPointF* world, int n,
                  bool lines, bool marks);
// The marker size of a plot: the plot area by (m + 1) / 140, m the marker
// size preference.
QSize grf_markerSize(const Plot& plot, int markerSize);
// The target mark of a picked point with its text and the edge pointers.
void grf_drawTarget(QPainter* painter, const Plot& plot, QPoint point, const QString& text);
// An annotation label in the colour (its own when the colour is invalid).
void grf_drawLabel(QPainter* painter, const Plot& plot, const ZPLabel& label, const QColor& colour);
// Every label of a list as grf_drawLabel draws it, with the plot area, the
// mapping and the fonts computed once, labels that cannot reach the plot
// area skipped (still recorded) and equal neighbouring texts laid out once;
// the painter's state is kept.
void grf_drawLabels(QPainter* painter, const Plot& plot, const std::vector<ZPLabel>& labels, const QColor& colour);

} // namespace Zp2d
