#pragma once
// Zp2d::Plot: one 2D plot, what a 2D view shows. It names its data by slot
// (one level per overlaid data set) and holds its type, the display records
// of every plot type, zoom, flag words, titles, labels, user limits and
// legend placements. Renderers read the members directly; every change a
// user can undo goes through a setter that first records a memento in the
// journal of the view that shows the plot (when that journal records), then
// applies the value. The setters never compare: an equal value still records.

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/graphics/worldpoint.h>
#include <zp2d/graphics/zp2dobject.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QPolygon>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class BiasSet;
class QPainter;

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp2d {

class CView;
class CoordShiftTable;
class PlotMonitor;

enum PlotType : int {
    PlotTypeNone = 1,
    PlotTypeXSection = 2,
    PlotTypeMesh = 3,
    PlotTypeXY = 4,
    PlotTypeStats = 5,
    PlotTypeRsm = 6,
    PlotTypeHrx = 7,
};

// Bits of the general flag word (word 0).
enum GeneralFlag : int {
    GeneralTitle = 0x1,
    GeneralGrid = 0x2,        // "show_grid"
    GeneralXLabel = 0x4,      // "show_label_xaxis"
    GeneralYLabel = 0x8,      // "show_label_yaxis"
    GeneralLabels = 0x10,     // annotation labels
    GeneralXAxis = 0x400,     // "show_xaxis"
    GeneralYAxis = 0x800,     // "show_yaxis"
};
// Title, both axis labels, annotation labels and both axes.
constexpr int kDefaultGeneralFlags = 3101;

// Bits of the special flag word (word 1) that the plot object itself reads.
enum SpecialFlag : int {
    SpecialRegions = 0x4,
    SpecialContours = 0x8,
    SpecialVectors = 0x80,
    SpecialElectrodes = 0x400,
    SpecialTallBottom = 0x2000, // triples the bottom margin
    SpecialLineRecords = 0x4000,
};

// The browser's object type id of a plot.
constexpr int kPlotObjectType = 16;
// A zoom factor never goes above this magnification.
constexpr double kMaxZoomFactor = 25000.0;
// One wheel step of the zoom changes a factor by this much.
constexpr double kZoomStep = 0.1;

struct XYPair {
    double x = 0.0;
    double y = 0.0;
};

// Where one legend of the plot is drawn.
struct LegendPlacement {
    int code = 0;        // 0 off, 1-6 fixed positions, 7 at the user position
    double userX = 0.0;  // fractions of the plot area, for code 7
    double userY = 0.0;
    int left = 0;        // the device rectangle the legend last occupied
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// The nine legend records of a plot, in order.
enum LegendIndex : int {
    LegendContour1 = 0, // "cont_1_at"
    LegendContour2 = 1, // "cont_2_at"
    LegendContour3 = 2, // "cont_3_at"
    LegendMain = 3,     // "elec_at"
    LegendVectors = 4,  // "vectors_at"
    LegendOverlay = 5,  // "overlay_at"
    LegendFixed = 6,    // always code 5
    LegendRegions = 7,  // "regions_at"
    LegendLines = 8,    // line records and statistics charts, code 6
};
constexpr int kLegendCount = 9;

// One overlaid data set of a plot.
struct PlotLevel {
    int slot = -1;
    QPolygon devicePoints; // the level's data in device pixels, refreshed before painting
    int devicePointCount = 0;
    // Whether each device coordinate is a monotone function of the point's own
    // world coordinate alone, as the plain mapping gives (no coordinate formulas).
    bool devicePointsByAxis = false;
    int biasSet = 0;       // index of the bias set the level draws
    bool symbolsOn = true; // "lev_mark"
    bool linesOn = true;   // "lev_line"
    QString name = QLatin1String(""); // never null
    std::vector<StatBin> values;      // the statistics bins of the level
    int binCount = 0;                 // 0: a statistics chart skips the level
    unsigned columnCount = 0;
    QString text1; // kept and copied with the level
    QString text2;
};

// A measured experiment that matches the operating point of a
// response-surface curve: the point, its error values (upper ones from the
// measured items' second errors, lower ones from their first) and the family
// value it matched (familyMatch 1), if any.
struct RsmExperimentPoint {
    double x = 0.0;
    double y = 0.0;
    double xUpper = 0.0;
    double yUpper = 0.0;
    double xLower = 0.0;
    double yLower = 0.0;
    int familyMatch = 0;
    double familyValue = 0.0;
};

class Plot : public CObject, public Zp5d::Journal::CMapper<Plot> {
public:
    // Takes the monitor, its shift table and plot list from the plug-in (all
    // none when there is no plug-in). Not in a view and not in the plot list.
    Plot();
    ~Plot() override;

    // ---- the browser object
    int objectType() const override;
    QString name() const override;
    QIcon icon() const override;
    bool isHidden() const override;
    bool setHidden(bool hidden) override;
    bool isSelected() const override;
    void setSelected(bool selected) override;
    bool canHide() const override;

    // ---- type, copying
    void setType(int type);
    void copyFrom(Plot& source, bool withZoomAndLimits);
    // 1 << ((type + 12) % 32), the display mask the legacy set-file parser uses.
    static unsigned typeDisplayMask(int type);

    // ---- undoable setters
    void setTitle(const QString& text);
    void setSubTitle(const QString& text);
    // Axis 0 X, 1 Y1, 2 Y2 record a memento; axis 3 is assigned without one;
    // any other axis is ignored.
    void setUserAxisLabel(int axis, const QString& text);
    // Side 0 left, 1 right; any other side is ignored.
    void setFooter(int side, const QString& text);
    void setZoom(XYPair offset, XYPair factors);
    void resetZoom();
    // The wheel steps; a coordinate of -1 means no point.
    void zoomIn(QPoint device);
    void zoomOut(QPoint device);
    // Axis 0 X, 1 Y1, 2 Y2 (any other is ignored): stores the flag; only when
    // enabled the minimum and maximum, a step other than 0 and a tick count
    // other than 0.
    void setUserLimits(int axis, bool enabled, double minimum, double maximum, double step, int ticks);
    // The plot's labels become next; undo gives back previous.
    void setAllLabels(const std::vector<ZPLabel>& previous, const std::vector<ZPLabel>& next);
    // Word 0 or 1; any other word is ignored.
    void setFlagBits(int word, int mask, bool on);
    void setFlagWord(int word, int value);

    // ---- display (the mask groups of each type)
    // Records the whole display and the given set, then copies the groups
    // the mask selects for the plot's own type. Applying the plot's own set
    // refreshes the derived values (automatic contour limits) and skips the
    // groups that are never taken from it.
    void setDisplay(const PlotDisplaySet& set, unsigned mask);
    void copyDisplayFrom(Plot& source, bool withFlags);
    void setDefaultDisplay();
    void resetLegendPlacements();
    // Index 0-8; any other index is ignored.
    void setLegendPlacement(int index, const LegendPlacement& placement);

    // ---- labels
    // None for n outside 0 .. labelCount - 1.
    ZPLabel* labelAt(int n);
    const ZPLabel* labelAt(int n) const;
    // Adds a copy, sorts by text and renumbers every label by its position;
    // the position of the (last) label that came with index -1, else -1.
    int addLabel(const ZPLabel& label);
    // Removes position n and sorts again, without renumbering; n outside the
    // list does nothing.
    void deleteLabel(int n);
    // Copies the attributes the mask selects into position n (0x1 text, 0x2
    // colour, 0x4 flag, 0x8 scale, 0x10 rotation, 0x40 visible, 0x80 from,
    // 0x100 to, 0x200 align, 0x400 arrow); n outside the list is reported.
    void setLabel(int n, const ZPLabel& label, int mask);

    // ---- levels
    int addLevel(int slot, const QString& name);
    void setLevelName(int level, const QString& name);
    QString levelName(int level) const;
    // Removes level n; a plot keeps its last level (removeAllLevels does that).
    void deleteLevel(int n);
    // Closing or reloading: detaches a cross-section from its mesh plot or
    // orphans the sections of a mesh plot (without undo steps), frees the
    // data slots no other plot uses, and drops every level.
    void removeAllLevels();
    // Fills a fresh cross-section from cuts of a mesh plot's levels; true
    // when no level was added (the caller then discards the plot).
    bool addCutLevels(Plot& source, int count, const std::vector<std::vector<QPointF>>& lines);
    // The region legend of a mesh plot: distinct names over all levels with
    // their colours; returns the number of entries.
    int regionLegendItems(QStringList& names, std::vector<QColor>& colours) const;
    // Smallest and largest vector magnitude over the levels; unchanged
    // without levels.
    void vectorMagnitudeRange(int quantityX, int quantityY, double* minimum, double* maximum) const;

    // ---- queries
    struct Area {
        int left = 0;
        int top = 0;
        int right = 0; // inclusive
        int bottom = 0;
    };
    Area plotArea() const;
    // What the plot area's frame encloses, its lines included: the frame is
    // drawn with its right and bottom edges one pixel in, so the area's last
    // column and row lie outside it. The data of a structure plot are
    // clipped to it.
    Area frameArea() const;
    int leftMargin() const;
    int rightMargin() const;
    int bottomMargin() const;
    int quantityCount() const;
    int quantityId(int i) const;
    int xQuantity() const;
    bool usesQuantity(int id) const;
    int valueAxisScale() const;
    int quantityScale(int i) const;
    int zAxisScale(int i) const;
    QString xName() const;
    QString yName(int i) const;
    QString zName() const;
    // materials: the material ids the range is restricted to (the first
    // materialCount of them); none or a count of 0 means every node.
    double quantityMin(int id, const int* materials, int materialCount, bool raw) const;
    double quantityMax(int id, const int* materials, int materialCount, bool raw) const;
    // The two halves of those: the least or greatest value over the levels'
    // nodes as stored (magnitudes of a logarithmic quantity unless raw), and
    // the drawn value taken from such a scanned one (not raw).
    double quantityScan(int id, const int* materials, int materialCount, bool raw, bool largest) const;
    double quantityDrawn(int id, double scanned, bool largest) const;
    // Axis 0 x, 1 left y, 2 right y.
    QString axisTitle(int axis) const;
    bool isAxisReversed(int axis) const;
    // The value drawn for a value that has no logarithm ("/Miscellaneous/LogZero").
    double logZeroValue() const;
    // log10 of a positive value, else the log-zero value.
    double floorLog10(double v) const;

    // ---- world limits
    // The smallest and largest world coordinate of each axis and the scale
    // in device pixels per world unit (z: the right axis of xy graphs).
    // scaleFilter 0 linear, 1 logarithmic, 2 all quantities; sideFilter -1
    // all curves, 0 left, 1 right axis; raw: no logarithms, no decade
    // rounding. Any out argument may be null. Every range is wider than 0;
    // a scale is 0 only for a plot area without pixels.
    void worldLimits(WorldPoint* minimum, WorldPoint* maximum, WorldPoint* scale, int scaleFilter, int sideFilter,
                     bool raw) const;
    // While one lives, worldLimits and isAxisReversed answer a question they
    // were asked before (the same arguments) with their first answer: a
    // drawing asks them for every curve of every level, and an answer walks
    // every level. Made where the plot does not change while it lives (the
    // drawing of the levels).
    class KeptLimits {
    public:
        explicit KeptLimits(const Plot& plot);
        ~KeptLimits();
        KeptLimits(const KeptLimits&) = delete;
        KeptLimits& operator=(const KeptLimits&) = delete;

    private:
        friend class Plot;
        struct Answer {
            int scaleFilter;
            int sideFilter;
            bool raw;
            WorldPoint minimum;
            WorldPoint maximum;
            WorldPoint scale;
        };
        const Plot& m_plot;
        KeptLimits* m_outer;
        std::vector<Answer> m_answers;
        // isAxisReversed of axes 0 to 2: -1 not asked yet, else 0 or 1.
        int m_reversed[3] = {-1, -1, -1};
    };
    // Empty ranges widened, lower then upper margins (fractions of the
    // range; either may be null), the user's axis limits, whole decades of y
    // in mode 1 and whole numbers of a logarithmic x.
    void padLimits(WorldPoint& minimum, WorldPoint& maximum, const WorldPoint* upper, const WorldPoint* lower,
                   int mode) const;
    // The world rectangle of statistics chart i of n (columns the integer
    // square root of n); false and an empty cell for n of 0 or less.
    bool chartCell(int i, int n, WorldPoint* origin, WorldPoint* size) const;
    // Lengthens the segment {x0, y0, x1, y1} by whole multiples of itself
    // until both ends lie outside the world rectangle of the axis (a side
    // filter); a point becomes a vertical line across the plot. Returns 1.
    int extendToWorld(double segment[4], int axis) const;

    // ---- response surfaces in the one-input mode
    // The x and y ranges of plain curves and of family curves, without
    // margins (the caller adds them).
    void rsmCurveLimits(WorldPoint* minimum, WorldPoint* maximum, int scaleFilter, bool raw) const;
    void rsmFamilyLimits(WorldPoint* minimum, WorldPoint* maximum, int scaleFilter, bool raw) const;
    // The family curves of a level with their labels (in the renderers'
    // library, zp2d_render).
    void drawRsmCurves(QPainter* painter, int level) const;
    // The measured experiments that match the level's operating point, and
    // those of every level (at most kRsmLevelExperiments per level).
    std::vector<RsmExperimentPoint> levelExperimentPoints(int level) const;
    std::vector<RsmExperimentPoint> allExperimentPoints() const;

    // ---- device points, recomputed before painting
    // The device polygon of every level of a cross-section or mesh plot.
    int transformLevels();
    // The bins of every level of a statistics plot.
    int transformStats();
    // By type: 2 and 3 transformLevels, 5 transformStats; returns 1.
    int transformData();

    // ---- titles, legends and styles (the plug-in's helpers, utils)
    // The title and subtitle shown while the plot's own are empty.
    QString defaultTitle() const;
    QString defaultSubTitle() const;
    // n values evenly spaced over the range of the line records of all
    // levels (none when n < 2); an empty title gets the first record's kind.
    std::vector<double> linesLegendTitle(int n, QString& title) const;
    // The sequence colour, mark and pen style (1 solid ... 5 dash-dot-dot) of
    // a curve of a level; any output may be null. Always 1.
    int sequenceStyle(int level, int curve, QColor* colour, int* marker, int* lineStyle) const;
    // The world position of the next new label; either output may be null.
    void defaultLabelPosition(QPointF* a, QPointF* b) const;
    // The highlighted stretch of a cross-section curve (two points at an
    // interface) and of an XY curve, from points or bias steps first..last.
    std::vector<QPointF> crossSectionPoints(int impurityId, int first, int last) const;
    std::vector<QPointF> curvePoints(int quantityId, int first, int last) const;

    // ---- members
    int width = 0;
    int height = 0;
    int type = PlotTypeNone;
    int levelCount = 0;
    std::vector<PlotLevel> levels;
    XYPair zoomOffset;
    XYPair zoomFactor;
    XYPair previousZoomOffset;
    XYPair previousZoomFactor;
    std::array<int, 2> flags{};
    PlotDisplaySet display;
    std::array<bool, 4> limitsOn{};
    std::array<double, 4> limitMin{};
    std::array<double, 4> limitMax{};
    std::array<double, 4> limitStep{};
    std::array<int, 4> limitTicks{4, 8, 8, 0};
    std::array<bool, 4> axisFlipped{};
    QString title;
    QString subTitle;
    std::array<QString, 4> userAxisLabels;
    int labelCount = 0;
    std::vector<ZPLabel> labels;
    std::array<QString, 2> footers;
    std::array<LegendPlacement, kLegendCount> legends;
    bool selected = false;
    bool hidden = false;
    QPointer<PlotMonitor> monitor; // none once the monitor is gone
    CoordShiftTable* shiftTable = nullptr;
    std::vector<Plot*>* plotList = nullptr;
    CView* view = nullptr;
    int cuboidLevel = 0;
    int resolutionLevel = 0;
    int resolutionStyle = 0;

private:
    // The journal to record in, or none (no view, or not recording).
    Zp5d::Journal::CJournal* recordingJournal() const;
    void applyDisplay(const PlotDisplaySet& set, unsigned mask);
    void applyContourGroup(int index, const ContourSet& given, bool withColours);
    void applyMeshDisplay(const Mesh2dDisplay& given, unsigned mask, bool own);
    void applyXYDisplay(const XYGraphDisplay& given, unsigned mask, bool own);
    void applyXSectionDisplay(const XSectionDisplay& given, unsigned mask);
    void applyStatsDisplay(const StatsDisplay& given, unsigned mask);
    void meshLimits(WorldPoint& minimum, WorldPoint& maximum) const;
    void xsectionLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const;
    void cartesianLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, int sideFilter, bool raw) const;
    // The innermost KeptLimits of this plot, or none.
    mutable KeptLimits* m_keptLimits = nullptr;
    void polarLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const;
    void statsLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter) const;
    void rsmLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const;
    void hrxLimits(WorldPoint& minimum, WorldPoint& maximum, int scaleFilter, bool raw) const;
    void applyZoom(XYPair offset, XYPair factors);
    void zoomStep(QPoint device, bool in);
    void forgetReferences();
    double quantityExtreme(int id, const int* materials, int materialCount, bool raw, bool largest) const;
    void detachFromSource();
    void orphanSections();
};

// The x offset of a level of a cross-section plot by the preference
// "/Tools/CutXAxis": the plot's stored offset (mesh coordinates, for a section
// cut from a mesh plot), or minus the x of the level's first interface point
// (distance from the interface); 0 otherwise and for other plot types.
double xsec_levelshift(const Plot& plot, int level);

// The bias set a level draws (its index into the slot's tables), or null.
const BiasSet* levelBiasSet(const Plot& plot, int level);
// The values of a quantity in a bias set, the first column whose electrical
// name is the quantity's (as BiasSet::value matches), or null.
const std::vector<double>* biasColumn(const BiasSet* set, int id);


// The drawing and production mode take this many experiment points of a level.
constexpr int kRsmLevelExperiments = 64;

// Called with the class name and the old and new values of every plot
// memento as it is recorded (for tests and the developer tool); returns the
// observer it replaces.
using PlotMementoObserver = std::function<void(const char* kind, const QString& before, const QString& after)>;
PlotMementoObserver setPlotMementoObserver(PlotMementoObserver observer);

// Journal ids of plots: the id a memento names a plot by, and the plot under
// an id. A plot leaves the registry when it is destroyed, so an id whose
// plot is gone finds none.
struct PlotRegistry {
    static unsigned idOf(const Plot* plot) { return Zp5d::Journal::CMapper<Plot>::id(plot); }
    static Plot* plotOf(unsigned id) { return Zp5d::Journal::CMapper<Plot>::find(id); }
};

} // namespace Zp2d
