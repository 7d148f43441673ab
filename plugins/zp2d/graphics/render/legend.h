#pragma once
// The legends of 2D plots: small framed boxes inside the plot area that
// explain colours and curves (colour scales, material and region keys, key
// lists of curves, levels and statistics columns, the vector key and the
// scale of line records). Every legend is sized in legend cells, written into
// one of the plot's nine placement records, moved to its placement and
// framed; the view paints them after the data and axes and asks which one
// lies under the mouse when the user drags it.

#include <zp2d/graphics/plot.h>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

namespace Zp2d {

class ContourSet;
class CoordShiftTable;
class PlotMonitor;

// What a 2D view keeps for its legends for its life.
struct LegendDrawer {
    PlotMonitor* app = nullptr;           // the curve line width; not owned
    CoordShiftTable* style = nullptr; // the shared marker style; not owned
};

// The placement codes of a legend record.
enum LegendPlace : int {
    LegendOff = 0,
    LegendTopLeft = 1,
    LegendMiddleLeft = 2,
    LegendBottomLeft = 3,
    LegendBottomRight = 4,
    LegendMiddleRight = 5,
    LegendTopRight = 6,
    LegendUserPlace = 7,
};
// The names the preferences give codes 0 to 6.
QString legendPlaceName(int code);

// Symbol bits of a key list row.
enum KeySymbol : int {
    KeySwatch = 0x4,
    KeyMarkers = 0x10,
    KeyLine = 0x20,
};

// ---- framework

// Draws every legend of the plot; the view mode and solid kind are the
// view's (null reads as 0). Returns 1.
int legend_draw(LegendDrawer* drawer, QPainter* painter, Plot& plot, const int* viewMode, const int* solidKind);
// Moves the record's rectangle to its placement, keeping its size. Returns 1.
int legend_place(LegendPlacement& record, const Plot::Area& area, const QRect& margin);
// Fills a legend box with the background at the legend opacity and draws
// its grooved frame outside it. Returns 1.
int legend_drawFrame(QPainter* painter, const QRect& rect, const QColor& frame, const QColor& background);
// The record 0 to 8 of the legend whose last rectangle holds the point, -1.
int legend_at(QPoint device, const Plot& plot);

// The legend cell of the plot: (W / 25, H / 25) of the plot area.
QSize legend_cell(const Plot& plot);
// The background alpha of "/Legend/BackgroundType"; -1 keeps the colour's own.
double legend_opacity(int backgroundType);
// The common start of a legend: writes the size into the record, places it
// with the margin, frames it and clips to it. The placed rectangle.
QRect legend_begin(QPainter* painter, Plot& plot, int record, int width, int height, const QRect& margin,
                   const QColor& frame);
// The Properties colours the legends use.
QColor legend_foreground();
QColor legend_background();
QColor legend_contourColour();

// The colours of a colour scheme for a palette row (count -1: the
// preference's number), never more than `colours` holds; their number.
int legend_palette(std::vector<QColor>& colours, int scheme, int row, int count);
// The colour, marker code and pen style of entry `curve` of a level, as the
// curves are drawn; any output may be null.
void legend_sequenceStyle(const Plot& plot, int level, int curve, QColor* colour, int* marker, Qt::PenStyle* pen);

// ---- texts

// Draws a legend text (tilde codes, entities, text kind 6) with its top-left
// corner at (x, int(0.5 h + base - a)), or int(h + base - a) with fullHeight.
void legend_drawText(QPainter* painter, const Plot& plot, const QString& text, int x, int base,
                     bool fullHeight = false);
// The laid-out size of a legend text as legend_drawText draws it.
QSizeF legend_textSize(const Plot& plot, const QString& text);
// The marked-up size of a text of kind 6 (grf_textSize).
QSize legend_markupSize(const Plot& plot, const QString& text);

// Every legend text as drawn, for tests and the developer tool.
struct LegendText {
    QString text; // after tilde codes and entities
    int x = 0;
    int base = 0;
    int top = 0;
    int height = 0; // laid-out height
    bool fullHeight = false;
};
using LegendTextRecorder = std::function<void(const LegendText&)>;
LegendTextRecorder setLegendTextRecorder(LegendTextRecorder recorder);

// Every symbol a legend draws (a swatch, a band, a key row's line and
// markers), for tests and the developer tool: the record, the entry's text
// ("band N" for the bands of a scale), its colour, its cell and the two
// symbol points of a key row (both the cell centre otherwise).
struct LegendSwatch {
    int record = -1;
    QString name;
    QColor colour;
    QRect cell;
    QPoint p1;
    QPoint p2;
};
using LegendSwatchRecorder = std::function<void(const LegendSwatch&)>;
LegendSwatchRecorder setLegendSwatchRecorder(LegendSwatchRecorder recorder);
void legend_recordSwatch(const LegendSwatch& swatch);

// ---- the legends

// Colour scales (record j of contour set j, or of level i).
int legend_drawColourScale(QPainter* painter, Plot& plot, int record, const QString& title, const ContourSet& set,
                           bool logarithmic, int quantity);
int legend_drawContourScales(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawResponseScales(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawHrxScales(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawVectors(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawLinesScale(LegendDrawer* drawer, QPainter* painter, Plot& plot);

// Material and region keys (record 7).
int legend_drawRegions(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawCrossSectionMaterials(QPainter* painter, Plot& plot);

// Key lists. colours: opaque white means no symbol; marks and penStyles may
// be null (no markers, the current pen style).
int legend_drawKeyList(LegendDrawer* drawer, QPainter* painter, Plot& plot, int record, const QStringList& names,
                       const std::vector<QColor>& colours, const std::vector<int>* marks, int count, int flags,
                       const std::vector<int>* penStyles);
int legend_drawCrossSection(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawPolar(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawSmith(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawLevels(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawHistogram(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawPie(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawScatter(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawBoxChart(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawSunRay(LegendDrawer* drawer, QPainter* painter, Plot& plot);

// Curve keys grouped by scale (record 3).
int legend_drawCartesian(LegendDrawer* drawer, QPainter* painter, Plot& plot);
int legend_drawResponses(LegendDrawer* drawer, QPainter* painter, Plot& plot);

// The text of a polar (smith false) or Smith key row for the quantities r
// and q.
QString legend_polarText(int radius, int angle, bool smith);
// The text of a Cartesian key row of quantity id q.
QString legend_cartesianText(int quantity);

// ---- dispatch

// The legends legend_draw chooses from, replaceable by tests.
struct LegendRoutines {
    using Routine = std::function<int(LegendDrawer*, QPainter*, Plot&)>;
    Routine regions = legend_drawRegions;
    Routine crossSectionMaterials = [](LegendDrawer*, QPainter* p, Plot& plot) {
        return legend_drawCrossSectionMaterials(p, plot);
    };
    Routine crossSection = legend_drawCrossSection;
    Routine contourScales = legend_drawContourScales;
    Routine vectors = legend_drawVectors;
    Routine linesScale = legend_drawLinesScale;
    Routine cartesian = legend_drawCartesian;
    Routine polar = legend_drawPolar;
    Routine smith = legend_drawSmith;
    Routine histogram = legend_drawHistogram;
    Routine pie = legend_drawPie;
    Routine scatter = legend_drawScatter;
    Routine boxChart = legend_drawBoxChart;
    Routine sunRay = legend_drawSunRay;
    Routine responses = legend_drawResponses;
    Routine responseScales = legend_drawResponseScales;
    Routine hrxScales = legend_drawHrxScales;
    Routine levels = legend_drawLevels;
};
LegendRoutines& legendRoutines();

} // namespace Zp2d
