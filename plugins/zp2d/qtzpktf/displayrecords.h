#pragma once
// The display records of 2D plots: one record per plot type, held together in
// a PlotDisplaySet inside every plot, plus the small records they share (the
// 3D view transform, contour settings, annotation labels, axis descriptions).
// Dialogs, undo steps and set files build scratch copies and apply them to a
// plot by mask, so the field order and every default below are part of the
// contract: set files and mementos copy them member by member.

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace Zp2d {

class Plot;

// One point or vector of the 3D projection. A plain value: the 3D object
// lists hold many of them.
struct GRF3DCoord {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // z from the plane through three points at this point's x and y; for
    // points whose x-y projections are collinear a message and p1's z.
    // (The plug-in's helpers, utils.)
    void find_z(const GRF3DCoord& p1, const GRF3DCoord& p2, const GRF3DCoord& p3);
};

// Colour scheme codes of contours, vectors, light rays and lines.
enum ColourScheme : int {
    SchemeBlueToRed = 0,
    SchemeRedToBlue = 1,
    SchemeRainbow = 2,
    SchemeGrays = 3,
    SchemeReds = 4,
    SchemeGreens = 5,
    SchemeBlues = 6,
    SchemeSingle = 7, // "Level Colors"
    SchemeFix = 8,    // "Level Fixed"
    SchemeRandom = 9,
    SchemeCustom = 10,
};
constexpr int kColourSchemeCount = 11;
constexpr int kDefaultColourScheme = SchemeRainbow;

// The set-file word of a scheme code; a code outside 0-10 is written "rainbow".
QString colourSchemeWord(int code);
// The name the display dialogs show ("Blue To Red", ...); empty outside 0-9,
// the custom scheme being shown by its three colours.
QString colourSchemeName(int code);
// The custom scheme's three colours before the user picks any: red, green,
// blue. Made in place: a braced list of colours is copied element by
// element, and GCC's optimiser takes the unused channel of each copy for an
// uninitialised read.
inline std::vector<QColor> defaultCustomColours()
{
    std::vector<QColor> colours;
    colours.reserve(3);
    colours.emplace_back(255, 0, 0);
    colours.emplace_back(0, 255, 0);
    colours.emplace_back(0, 0, 255);
    return colours;
}

// User graph functions have the quantity ids 5001 to 5199.
constexpr int kFirstGraphFunctionId = 5001;
constexpr int kLastGraphFunctionId = 5199;
// True for 5001-5199 and for a registered user quantity whose base id is 5001.
bool isGraphFunctionQuantity(int id);

class GRF3DTransform {
public:
    virtual ~GRF3DTransform() = default;

    GRF3DCoord view{100.0, 100.0, 100.0}; // eye point in the normalised box -100..100
    GRF3DCoord factors{1.0, 1.0, 1.0};    // scale of normalised x, y, z
    int perspective = 0;                   // 1 perspective, 0 parallel
    bool noSort = true;                    // true: polygons drawn as given, false: depth-sorted
};

// The most steps a contour set is drawn with. Each step is a level, a band
// colour and a tick its legend's scale may label, made at every paint, and a
// cut of every triangle whose values cross its level (in the 3D projection
// a depth-sorted piece, kept until the paint ends), so that a paint's work
// and memory grow with the steps; a set file or a statement may ask for
// billions. The legend's scale takes two fifths of the plot area: at 256
// steps its bands are a pixel high in a view that fills a screen, so more
// draw nothing the picture can show, and only cost (the dialog offers 100).
// Held where the plot takes a display (Plot::setDisplay).
constexpr int kMaxContourSteps = 256;

class ContourSet {
public:
    virtual ~ContourSet() = default;

    int quantity = -1;
    double minValue = 0.0;
    double maxValue = 0.0;
    bool autoMin = true;
    bool autoMax = true;
    int steps = 30;
    int fill = 1; // 0 lines, 1 filled bands
    bool outline = false;
    bool levelLineWidths = false;
    int colours = kDefaultColourScheme;
    std::vector<int> materials; // material ids the contours are restricted to
    int materialCount = 0;      // 0: all materials
    QString name;               // only a non-empty name is taken over when applied
    std::vector<QColor> customColours = defaultCustomColours();
};

class RegionSet {
public:
    virtual ~RegionSet() = default;

    int style = 0;        // 0 solid, 1 lines, 2 lines and points
    int selector = -101;  // -101 material, -102 region, -103 user data, -104 triangle, else a material parameter id
};

class ThreeDSet {
public:
    virtual ~ThreeDSet() = default;

    int quantity = -1;
    GRF3DTransform transform;
    int logFlags = 0; // bit 0 log x, bit 1 log y, bit 2 log height and bands
    int boxFlags = 7; // bit 0 frame, 1 side wall, 2 back wall, 3 mesh on surface, 4 mesh on floor
};

// The most sample columns, and rows, of a vector grid. The grid is sampled
// at every paint, a cell of memory, a point search and an arrow each, so
// that the paint's work grows with the samples; a set file or a statement
// may ask for billions. At 512 a side the samples of a plot area on any
// screen lie a few pixels apart, closer than an arrow is long (the dialog
// offers 100): a finer grid draws arrows over each other, and only costs.
// Held where the plot takes a display.
constexpr int kMaxVectorGrid = 512;

class VectorSet {
public:
    virtual ~VectorSet() = default;

    int mode = 0; // 0 one vector quantity by its x component, 1 two component quantities
    int quantityX = -1;
    int quantityY = -1;
    double minLength = 10.0; // in 1/500 of the plot area's diagonal
    double maxLength = 30.0;
    bool autoMin = true;
    bool autoMax = true;
    double minMagnitude = 0.0;
    double maxMagnitude = 0.0;
    int colours = kDefaultColourScheme;
    std::vector<int> materials;
    int materialCount = 0;
    std::vector<int> regions;
    int regionCount = 0;
    bool linearInterpolation = false;
    int gridX = 5;
    int gridY = 5;
};

// Light rays have this many beams, one bit each in LightSet::beams.
constexpr int kLightBeamCount = 20;

class LightSet {
public:
    virtual ~LightSet() = default;

    int beams = 0;    // bit n: beam n + 1 shown
    int style = 0;    // 0 filled ray polygons, 1 centre lines
    int function = 0; // colour by 0 wavelength, 1 power, 2 beam, 3 reflection number
    int max = 10;
    int colours = kDefaultColourScheme;
    int materialCount = 0;
    std::vector<int> materials;
};

class JunctionSet {
public:
    virtual ~JunctionSet() = default;

    int show = 1;              // bit 0 junctions, bit 1 depletion edges
    double contourValue = 0.5; // the depletion factor
};

class LinesSet {
public:
    virtual ~LinesSet() = default;

    int mode = 0;      // 0 lines, 1 filled strips, 2 filled strips with white lines
    int highlight = 0; // line record number from 1 drawn wide; 0 none
    int colours = kDefaultColourScheme;
    int cutlineCount = 0; // used entries of Mesh2dDisplay::cutlines
};

class Cutline {
public:
    virtual ~Cutline() = default;

    Plot* plot = nullptr;    // the cross-section made from this cut; not owned
    std::vector<double> from; // x, y in world units
    std::vector<double> to;
    int state = 0;           // 1 when the record holds a cut
};

// A mesh plot remembers this many cutlines.
constexpr int kCutlineCount = 25;
// A mesh plot has this many contour layers.
constexpr int kMeshContourCount = 3;

class Mesh2dDisplay {
public:
    virtual ~Mesh2dDisplay() = default;

    RegionSet regions;
    std::array<ContourSet, kMeshContourCount> contours;
    ThreeDSet threeD;
    VectorSet vectors;
    LightSet light;
    JunctionSet junctions;
    LinesSet lines;
    std::array<Cutline, kCutlineCount> cutlines;
};

// An xy graph shows at most this many Cartesian curves.
constexpr int kMaxXYCurves = 20;
// Polar and Smith charts show at most this many curves.
constexpr int kMaxPolarCurves = 4;

namespace detail {
// The first curve of a fresh graph is marked "none yet" (-1), the others 0.
inline std::array<int, kMaxXYCurves> firstCurveUnset()
{
    std::array<int, kMaxXYCurves> a{};
    a[0] = -1;
    return a;
}
} // namespace detail

class Cart {
public:
    virtual ~Cart() = default;

    int xQuantity = -1;
    std::array<int, kMaxXYCurves> yQuantity = detail::firstCurveUnset();
    std::array<int, kMaxXYCurves> yLog{};
    std::array<int, kMaxXYCurves> ySide = detail::firstCurveUnset(); // 0 left, 1 right, -1 undecided
    int yCount = 0;
    int xLog = 0;
    int yScale = 0; // 0 all linear, 1 all log, 2 each curve by yLog
    int group = -1;
    bool cie = false;
};

class Polar {
public:
    virtual ~Polar() = default;

    std::array<int, kMaxPolarCurves> radius{};
    std::array<int, kMaxPolarCurves> angle{};
    std::array<int, kMaxPolarCurves> radiusLog{};
    std::array<int, kMaxPolarCurves> angleDegrees{};
    int show = 0;       // bit 0 proportional, bit 1 angle labels in degrees
    int angleStep = 30; // degrees between spokes
};

class Smith {
public:
    virtual ~Smith() = default;

    std::array<int, kMaxPolarCurves> resistance{};
    std::array<int, kMaxPolarCurves> reactance{};
    int show = 0; // bit 0 proportional, bit 1 four quadrants
    double angle = 4.0;
    double decrement = 0.5;
};

class XYGraphDisplay {
public:
    virtual ~XYGraphDisplay() = default;

    int coordinates = 0; // 0 Cartesian, 1 polar, 2 Smith
    bool convert = false;
    Cart cart;
    Polar polar;
    Smith smith;
};

class XSectionDisplay {
public:
    virtual ~XSectionDisplay() = default;

    std::vector<int> quantities;
    int quantityCount = 0;
    Plot* source = nullptr; // the mesh plot this section was cut from; not owned
    int sourceIndex = -1;   // cutline record of source that made it
    int segmentCount = 0;
    int cutKind = 0; // 0 vertical, 1 horizontal, 2 straight, 3 zig-zag, 4 interface mode, 5 typed
    std::array<double, 2> cutStart{};
    std::array<double, 2> cutEnd{};
    double offset = 0.0;
    bool interfaceCut = false;
};

// A response-surface or HRX curve view lists at most this many responses.
constexpr int kMaxResponseCurves = 20;

class sOneD {
public:
    virtual ~sOneD() = default;

    QString xName = QStringLiteral("None");
    int xLog = 0;
    std::array<QString, kMaxResponseCurves> yNames;
    std::array<int, kMaxResponseCurves> yLog{};
    int yCount = 0;
    QString familyName;
    int familyLabel = 9; // 9 first sample, 4 middle, 7 last, 5 none
};

class sTwoD {
public:
    virtual ~sTwoD() = default;

    QString xName = QStringLiteral("None");
    int xLog = 0;
    QString yName = QStringLiteral("None");
    int yLog = 0;
};

class sThreeD {
public:
    virtual ~sThreeD() = default;

    QString xName = QStringLiteral("None");
    int xLog = 0;
    QString yName = QStringLiteral("None");
    int yLog = 0;
};

class RsmDisplay {
public:
    virtual ~RsmDisplay() = default;

    int mode = 0; // 0 one input, 1 two inputs, 2 surface in 3D
    sOneD oneD;
    sTwoD twoD;
    sThreeD threeD;
    bool showNormal = false;
    int increment = 1; // samples: 0 five, 1 ten, 2 twenty, 3 fifty
    ContourSet contours;
    GRF3DTransform transform;
    int range = 1; // 0 first level's output range, 1 all levels' responses
    bool noSortSingle = true;
    int zLog = 0;
    double zMin = 0.0; // stored by the drawing
    double zMax = 0.0;
};

class StatBin {
public:
    virtual ~StatBin() = default;

    double edge = 0.0;       // lower edge
    std::vector<int> counts; // one per selected column
};

class sBar {
public:
    virtual ~sBar() = default;

    int orientation = 0; // 0 vertical, 1 horizontal, 2 depth
    int fit = 0;         // 0 none, 1 Gaussian, 2 exponential, 3 log-normal
    bool cumulative = false;
};

class sPie {
public:
    virtual ~sPie() = default;

    int slice = 0; // highlighted slice from 1; 0 none
};

class sSct {
public:
    virtual ~sSct() = default;

    int compare = 0; // 0 none, 1 Y vs X, 2 Y-X vs X
    int lineMode = 0;
    int limitMode = 0;
};

class sBox {
public:
    virtual ~sBox() = default;

    int orientation = 0; // 0 vertical, 1 horizontal
};

class sSunRay {
public:
    virtual ~sSunRay() = default;

    int option = 0; // stored and copied; the drawing does not read it
};

class sType {
public:
    virtual ~sType() = default;

    sBar bar;
    sPie pie;
    sSct scatter;
    sBox box;
    sSunRay sunRay;
};

// A statistics chart selects at most this many columns per selection.
constexpr int kMaxStatsColumns = 32;

class StatsDisplay {
public:
    virtual ~StatsDisplay() = default;

    int chart = 0; // 0 histogram, 1 pie, 2 scatter, 3 box, 4 sun-ray
    std::vector<QString> columns = std::vector<QString>(kMaxStatsColumns);
    int columnCount = 0;
    std::vector<QString> yColumns = std::vector<QString>(kMaxStatsColumns);
    int yColumnCount = 0;
    std::vector<StatBin> bins; // the user's bins
    int binCount = 0;          // 0 automatic bins
    int sortBins = 0;
    sType types;
};

class sHrxOneD {
public:
    virtual ~sHrxOneD() = default;

    QString xName = QStringLiteral("None");
    int xLog = 0;
    std::array<QString, kMaxResponseCurves> yNames;
    std::array<int, kMaxResponseCurves> yLog{};
    int yCount = 0;
    QString familyName; // the grouping column
    bool sortPoints = true;
    bool hideYInputs = true;
};

class sHrxTwoD {
public:
    virtual ~sHrxTwoD() = default;

    QString xName = QStringLiteral("None");
    int xLog = 0;
    QString yName = QStringLiteral("None");
    int yLog = 0;
};

class sHrxThreeD {
public:
    virtual ~sHrxThreeD() = default;

    QString xName = QStringLiteral("None");
    int xLog = 0;
    QString yName = QStringLiteral("None");
    int yLog = 0;
    QString zName = QStringLiteral("None");
    int zLog = 0;
};

class HrxDisplay {
public:
    virtual ~HrxDisplay() = default;

    int mode = 0; // 0 one input, 1 two inputs, 2 3D
    sHrxOneD oneD;
    sHrxTwoD twoD;
    sHrxThreeD threeD;
    ContourSet contours;
    GRF3DTransform transform;
    bool noSortSingle = true;
    double zMin = 0.0; // stored by the drawing
    double zMax = 0.0;
    bool hideXOutputs = true;
    bool hideYOutputs = true;
    bool hideZInputs = true;
    bool useCustomColours = false;
    QString redColour;
    QString greenColour;
    QString blueColour;
    int redIndex = -1; // stored by the drawing
    int greenIndex = -1;
    int blueIndex = -1;
    int granularity = 5;
    bool filter = false;
    int filterColumn = -1;
    double filterValue = 0.0;
};

// The bits of a display mask for a response surface or an HRX table: each
// names the display fields it copies. The first thirteen mean the same on
// both, except where a comment says otherwise; the Hrx ones are tables' only.
enum ResponseDisplayField : unsigned {
    ResponseMode = 0x1,
    ResponseXAxis = 0x2,          // the x name and scale of the mode shown
    ResponseYAxis = 0x4,          // the y list of one input, else the y name and scale (and a table's z name)
    ResponseShowNormal = 0x8,     // surfaces only
    ResponseContourFill = 0x10,
    ResponseContourOutline = 0x20,
    ResponseContourColours = 0x40,
    ResponseIncrement = 0x80,     // surfaces only
    ResponsePerspective = 0x100,
    ResponseTransform = 0x200,    // view, factors, no-sort and perspective; never from the plot's own set
    ResponseRange = 0x400,        // surfaces only: the range and no-sort of a single level
    ResponseZScale = 0x800,
    ResponseFamily = 0x1000,      // the grouping column; a surface's only in one-input mode, with its label
    HrxSortPoints = 0x2000,
    HrxZAxis = 0x4000,            // the z name and scale
    HrxView = 0x8000,             // never from the plot's own set
    HrxFactors = 0x10000,         // never from the plot's own set
    HrxHideYInputs = 0x20000,
    HrxHideXOutputs = 0x40000,
    HrxHideYOutputs = 0x80000,
    HrxHideZInputs = 0x100000,
    HrxCustomColours = 0x200000,
    HrxFilter = 0x400000,
};

// The display attributes of a plot for all six plot types; the plot's type
// selects the record the drawing reads.
class PlotDisplaySet {
public:
    Mesh2dDisplay mesh;
    XYGraphDisplay xy;
    XSectionDisplay xsection;
    RsmDisplay rsm;
    StatsDisplay stats;
    HrxDisplay hrx;
};

// One annotation label of a plot.
class ZPLabel {
public:
    virtual ~ZPLabel() = default;

    std::uint64_t link = 0; // 0 for a user label; others are never written to set files
    QString text;
    QColor colour;
    bool flag = false; // labels tool line mode: false free, true constrained
    bool arrow = false;
    int scale = 0;    // 0 small, 1 medium, 2 large
    int rotation = 0; // 0 right, 1 up, 2 down
    bool visible = true;
    double fromX = 0.0;
    double fromY = 0.0;
    double toX = 0.0;
    double toY = 0.0;
    int index = -1; // position in the plot's sorted list; -1 not added yet
    int align = 0;  // anchor code 0-8
};

// The tick counts of one axis drawing pass.
struct AxisTicker {
    int minTicks = 0; // fewest major intervals wanted
    int maxTicks = 0; // most major intervals wanted
    bool needsInit = true;
};

// One axis as the axis drawing sees it. The drawing operations belong to
// the 2D rendering library (axis.cpp).
class Axis {
public:
    virtual ~Axis() = default;

    double min = 0.0;
    double max = 0.0;
    double step = 0.0; // 0 or less: computed
    int minor = 0;     // below 1 counts as 1
    int log = -1;      // 0 linear, 1 logarithmic, -1 not set
    QString title;

    // A major step of 1, 2 or 5 (times powers of two) that gives minTicks to
    // maxTicks intervals over a .. b; 1 for a logarithmic scale, 0 for an
    // empty range.
    static double niceStep(AxisTicker& ticker, double a, double b, int scale);
    // The major tick values within min .. max, ascending; the step used is
    // stored. None (and a message) for an empty, reversed or non-finite range.
    int linearTicks(AxisTicker& ticker, std::vector<double>& values);
    // Offsets of the minor ticks within one major step.
    int minorTicks(std::vector<double>& offsets) const;
    // The numbers (flag bits 0x400 x, 0x800 y) and titles (0x4 x, 0x8 y) of
    // the axes given; returns 1.
    static int drawTexts(AxisTicker& ticker, QPainter* painter, const Plot& plot, Axis* x, Axis* y1, Axis* y2,
                         int flags);
    // The title of the axis at position 0 x, 1 Y1, 2 Y2.
    void drawTitle(QPainter* painter, const Plot& plot, int position) const;
    // Width in pixels of a typical axis number for scale 0 or 1.
    static int numberWidth(const Plot& plot, int scale);
    // The polar grid: circles every `spacing`, spokes and their labels.
    static int drawPolarGrid(QPainter* painter, const Plot& plot, double spacing);
    // The Smith chart: resistance circles, reactance arcs, the real axis.
    static int drawSmithGrid(QPainter* painter, const Plot& plot);
};

// Field-by-field equality. Pointers compare by address; doubles by value, so
// a record holding a NaN never equals itself.
bool operator==(const GRF3DCoord& a, const GRF3DCoord& b);
bool operator==(const GRF3DTransform& a, const GRF3DTransform& b);
bool operator==(const ContourSet& a, const ContourSet& b);
bool operator==(const StatBin& a, const StatBin& b);
bool operator==(const Mesh2dDisplay& a, const Mesh2dDisplay& b);
bool operator==(const XYGraphDisplay& a, const XYGraphDisplay& b);
bool operator==(const XSectionDisplay& a, const XSectionDisplay& b);
bool operator==(const RsmDisplay& a, const RsmDisplay& b);
bool operator==(const StatsDisplay& a, const StatsDisplay& b);
bool operator==(const HrxDisplay& a, const HrxDisplay& b);
bool operator==(const PlotDisplaySet& a, const PlotDisplaySet& b);
bool operator==(const ZPLabel& a, const ZPLabel& b);
bool operator==(const Axis& a, const Axis& b);
// One "path=value" line per field in declaration order (doubles to 17
// digits, strings quoted, plot references as "plot" or "null").
QStringList dumpDisplaySet(const PlotDisplaySet& set);
QStringList dumpLabel(const ZPLabel& label);
QStringList dumpAxis(const Axis& axis);
// Sets the field at a dumped path ("mesh.contours[0].steps"); a sequence of
// plain values takes a comma-separated list. False when the path names no
// settable field or the text does not parse.
bool setDisplayField(PlotDisplaySet& set, const QString& path, const QString& value);

inline bool operator!=(const GRF3DCoord& a, const GRF3DCoord& b) { return !(a == b); }
inline bool operator!=(const GRF3DTransform& a, const GRF3DTransform& b) { return !(a == b); }
inline bool operator!=(const ContourSet& a, const ContourSet& b) { return !(a == b); }
inline bool operator!=(const StatBin& a, const StatBin& b) { return !(a == b); }
inline bool operator!=(const Mesh2dDisplay& a, const Mesh2dDisplay& b) { return !(a == b); }
inline bool operator!=(const XYGraphDisplay& a, const XYGraphDisplay& b) { return !(a == b); }
inline bool operator!=(const XSectionDisplay& a, const XSectionDisplay& b) { return !(a == b); }
inline bool operator!=(const RsmDisplay& a, const RsmDisplay& b) { return !(a == b); }
inline bool operator!=(const StatsDisplay& a, const StatsDisplay& b) { return !(a == b); }
inline bool operator!=(const HrxDisplay& a, const HrxDisplay& b) { return !(a == b); }
inline bool operator!=(const PlotDisplaySet& a, const PlotDisplaySet& b) { return !(a == b); }
inline bool operator!=(const ZPLabel& a, const ZPLabel& b) { return !(a == b); }
inline bool operator!=(const Axis& a, const Axis& b) { return !(a == b); }

} // namespace Zp2d
