// Plot titles, line legends, curve styles, palettes, SPC limit lines, label
// placement, snapping to the mesh and the point lists of highlighted curve
// stretches.

#include <zp2d/graphics/utils.h>

#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/statictables.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>

#include <framework/settings/drawing.h>
#include <framework/plotutils/palettes.h>
#include <framework/settings/sequences.h>

#include <algorithm>
#include <cstdio>

namespace Zp2d {

namespace {

// Package ids of response-surface model files and of HRX tables.
constexpr int kPackageResponseSurface = 95;
constexpr int kPackageHrx = 98;
// The source line a plot without levels names when asked for a style.
constexpr int kSequenceStyleLine = 1180;
// Cycle lengths of the sequence preferences.
constexpr int kSequenceColours = Zp5d::Settings::CSequenceColors::kCount;
constexpr int kSequenceMarks = Zp5d::Settings::CSequenceMarks::kCount;
constexpr int kSequenceLines = Zp5d::Settings::CSequenceLines::kCount;
// A label is placed this fraction (1/n) of the plot area in from its edges.
constexpr int kLabelStepDivisor = 20;

// The remainder takes the sign of n in C++, so a negative one is lifted by count: -1 with 3 gives
// 2. The result lies in 0 to count - 1, provided count is positive.
int wrapped(int n, int count)
{
    const int r = n % count;
    return r < 0 ? r + count : r;
}

// The index wraps, so curves beyond the end of the preference list start again with its first
// colour.
QColor sequenceColour(int n)
{
    return Zp5d::Settings::CSequenceColors::instance().item(wrapped(n, kSequenceColours)).value();
}

// Pen styles 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot of a
// sequence line value.
int penStyleOf(int value)
{
    // The style code is one above the stored value, so 1 becomes 2, dash. Zero and values outside
    // the list give solid.
    switch (value) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: return 1;
    }
}

const KTFStructure* firstData(const Plot& plot)
{
    return plot.levels.empty() ? nullptr : ktf_slot(plot.levels.front().slot);
}

// Whether every level shows the one data set of the first: the curves of a
// user data file come a table each, from one file, and are no overlay.
bool fromOneDataSet(const std::vector<PlotLevel>& levels)
{
    // For an empty list the predicate does not run, so front() is not reached and the result is
    // true.
    return std::all_of(levels.begin(), levels.end(),
                       [&levels](const PlotLevel& level) { return level.slot == levels.front().slot; });
}

// Empty for a slot without data, a bias set out of range or a missing table. Levels without a
// block title therefore count as having the same one.
QString blockTitle(const PlotLevel& level)
{
    const KTFStructure* data = ktf_slot(level.slot);
    if (!data || level.biasSet < 0 || size_t(level.biasSet) >= data->tables.size() || !data->tables[size_t(level.biasSet)])
        return QString();
    return data->tables[size_t(level.biasSet)]->title;
}

bool titleNamesABlock(const KTFStructure* data, const QString& title)
{
    return data && std::any_of(data->tables.begin(), data->tables.end(),
                               [&title](const auto& table) { return table && table->title == title; });
}

// Needs at least one level because it reads the first; defaultTitle returns before this for an
// empty plot.
bool blockTitlesDiffer(const std::vector<PlotLevel>& levels)
{
    const QString first = blockTitle(levels.front());
    return std::any_of(levels.begin(), levels.end(),
                       [&first](const PlotLevel& level) { return blockTitle(level) != first; });
}

} // namespace

// ---- titles

QString Plot::defaultTitle() const
{
    // Candidates are tried in order: the empty plot, the section with its source, the data set's
    // own title and last the name of the kind of data.
    if (levels.empty())
        return QStringLiteral("Empty Plot");
    const Plot* source = display.xsection.source;
    if (type == PlotTypeXSection && source) {
        const QString file = source->levels.empty() ? QString() : fileNameOf(ktf_filename(source->levels.front().slot));
        const QString pattern =
            display.xsection.interfaceCut ? QStringLiteral("Interface Section %1 from %2") : QStringLiteral("Section %1 from %2");
        // The source index counts from 0 and the title from 1, so index 0 reads as section 1.
        return pattern.arg(display.xsection.sourceIndex + 1).arg(file);
    }
    const int slot = levels.front().slot;
    const KTFStructure* data = ktf_slot(slot);
    // A data set titled after one of its blocks (a file of curves takes its
    // first block's title) names a single curve: over curves of different
    // blocks, from one file or overlaid from several, the kind of data
    // titles them (the subtitle names the file or says there are several).
    const QString title = ktf_title(slot);
    // Both conditions must hold to drop the title. In a file titled A with blocks A and B, it goes
    // when the levels show both blocks but stays when they all show A.
    if (!title.isEmpty() && !(titleNamesABlock(data, title) && blockTitlesDiffer(levels)))
        return title;
    // The id has to be set before resolve looks the package up by it, and the name is read only
    // afterwards. Missing data is looked up as -1.
    PackageInfo package;
    package.id = data ? data->packageId : -1;
    package.resolve(ById);
    QString text = package.name;
    if (!fromOneDataSet(levels))
        text = QStringLiteral("%1 OVERLAY").arg(text);
    // Applied after the overlay suffix, so the technology title comes last, as in "name OVERLAY
    // (title)".
    if (package.id == kPackageResponseSurface) {
        const KTFTechnology* technology = ktf_technology();
        if (technology && !technology->title.isEmpty())
            text = QStringLiteral("%1 (%2)").arg(text, technology->title);
    }
    // Replaces the text built so far, the overlay suffix included.
    if (package.id == kPackageHrx)
        text = QStringLiteral("HRX");
    return text;
}

QString Plot::defaultSubTitle() const
{
    const XSectionDisplay& section = display.xsection;
    if (type == PlotTypeXSection && section.source) {
        // The cut's end points are given in world coordinates with three decimals.
        return QStringLiteral("(%1 , %2) to (%3 , %4)")
            .arg(section.cutStart[0], 0, 'f', 3)
            .arg(section.cutStart[1], 0, 'f', 3)
            .arg(section.cutEnd[0], 0, 'f', 3)
            .arg(section.cutEnd[1], 0, 'f', 3);
    }
    if (levels.empty())
        return QString();
    // Must come before the comment and file name are read, as both are taken from the first
    // level's slot and describe the plot only when all levels share it.
    if (!fromOneDataSet(levels))
        return QStringLiteral("Data from multiple files");
    const int slot = levels.front().slot;
    const QString comment = ktf_comment(slot);
    if (!comment.isEmpty())
        return comment;
    return QStringLiteral("Data from %1").arg(fileNameOf(ktf_filename(slot)));
}

// Finds the smallest and largest line value over all levels and returns n evenly spaced values
// between them, ends included: 0 to 10 with n = 5 gives 0, 2.5, 5, 7.5 and 10. Without lines the
// title is left alone and the values are all 0.
std::vector<double> Plot::linesLegendTitle(int n, QString& title) const
{
    double smallest = 0.0;
    double largest = 0.0;
    bool first = true;
    for (const PlotLevel& level : levels) {
        const KTFStructure* data = ktf_slot(level.slot);
        if (!data)
            continue;
        for (const KTFLine& line : data->lines) {
            if (first) {
                smallest = largest = line.value;
                // The first line found decides the heading, and only if the caller passed none. A
                // kind outside 0 to 3 leaves it empty.
                if (title.isEmpty()) {
                    switch (line.kind) {
                    case 0: title = QStringLiteral("Electric Field:"); break;
                    case 1: title = QStringLiteral("Monte Carlo Implant Trace:"); break;
                    case 2: title = QStringLiteral("Max Potential:"); break;
                    case 3: title = QStringLiteral("Mask Lines:"); break;
                    default: break;
                    }
                }
                first = false;
                continue;
            }
            smallest = std::min(smallest, line.value);
            largest = std::max(largest, line.value);
        }
    }
    std::vector<double> values;
    // A single value would divide by n - 1 = 0. The title is already set here, so a call with a
    // small n still delivers it.
    if (n < 2)
        return values;
    values.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        values[size_t(i)] = smallest + i * (largest - smallest) / (n - 1);
    return values;
}

// ---- styles

int Plot::sequenceStyle(int level, int curve, QColor* colour, int* marker, int* lineStyle) const
{
    const int count = int(levels.size());
    // Without levels the requested outputs get neutral values, an invalid colour and zeros, and
    // the return value is the same 1 as for a found style.
    if (count <= 0) {
        std::fprintf(stderr, "Write me! plugins\\zp2d\\utils\\utils, %d\n", kSequenceStyleLine);
        std::fflush(stderr);
        if (colour)
            *colour = QColor();
        if (marker)
            *marker = 0;
        if (lineStyle)
            *lineStyle = 0;
        return 1;
    }
    // With one level the colour tells its curves apart. With several, all curves of a level share
    // its colour, and marker and line style tell them apart: level 1, curve 2 takes colour 1 and
    // marker 2.
    if (colour)
        *colour = sequenceColour(count == 1 ? curve : level);
    if (marker)
        *marker = Zp5d::Settings::CSequenceMarks::instance().item(wrapped(curve, kSequenceMarks)).value();
    if (lineStyle)
        *lineStyle = penStyleOf(Zp5d::Settings::CSequenceLines::instance().item(wrapped(curve, kSequenceLines)).value());
    return 1;
}

int paletteColorsFor(std::vector<QColor>& out, int code, int row, int count)
{
    out.clear();
    // A negative count asks for the number in the contour preference.
    if (count < 0)
        count = Zp5d::Settings::C1D2DPlot::instance().contNumColors().value();
    const unsigned n = unsigned(std::max(count, 0));
    if (code >= 0 && code <= 6) {
        out = Zp5d::makePalette(code, n);
        return count;
    }
    if (code == 7) {
        // The row selects one of three palette types and repeats after three: row 4 wraps to 1 and
        // uses type 5.
        static const int kRowTypes[3] = {4, 5, 6};
        out = Zp5d::makePalette(kRowTypes[wrapped(row, 3)], n);
        return count;
    }
    // One colour per row whatever count says, again repeating after three rows: row 4 gives
    // sequence colour 1.
    if (code == 8) {
        out.push_back(sequenceColour(wrapped(row, 3)));
        return 1;
    }
    return count;
}

// Codes 7, 8 and 9 have fixed counts; the others follow the contour preference.
int contourColorCount(int code)
{
    if (code == 7 || code == 8)
        return 1;
    if (code == 9)
        return 6;
    return Zp5d::Settings::C1D2DPlot::instance().contNumColors().value();
}

// The name passes through the state: a number from 0 to 4 stores it there, and the name output is
// copied from there. Any other number gives style 0 and width 0 and hands back the name the state
// already held. Without a state the name output is empty.
int spcLimitLineStyle(SpcLimitLineState* state, int number, QString* name, int* styleCode, int* width)
{
    struct Limit {
        const char* name;
        int style;
        int width;
    };
    static const Limit kLimits[5] = {{"USL", 1, 2}, {"UCL", 0, 1}, {"CS", 2, 2}, {"LCL", 0, 1}, {"LSL", 1, 2}};
    int style = 0;
    int pixels = 0;
    if (number >= 0 && number < 5) {
        if (state)
            state->limitName = QLatin1String(kLimits[number].name);
        style = kLimits[number].style;
        pixels = kLimits[number].width;
    }
    if (styleCode)
        *styleCode = style;
    if (width)
        *width = pixels;
    if (name)
        *name = state ? state->limitName : QString();
    return 0;
}

// Only the signs of dx and dy count: dx selects the row and dy the column. So dx = -3, dy = 0
// reads row 0, column 1 and gives 1, while dx = 5, dy = -2 reads row 2, column 0 and gives 5.
int labelAnchorCode(int dx, int dy)
{
    const int column = dy < 0 ? 0 : dy == 0 ? 1 : 2;
    static const int kCodes[3][3] = {{2, 1, 0}, {8, 7, 6}, {5, 4, 3}};
    const int row = dx < 0 ? 0 : dx == 0 ? 1 : 2;
    return kCodes[row][column];
}

// ---- label placement and snapping

void defaultLabelDevicePoint(int left, int top, int right, int bottom, int labels, int* x, int* y)
{
    *x = left + (right - left + 1) / kLabelStepDivisor;
    *y = bottom - ((bottom - top + 1) / kLabelStepDivisor) * (labels + 1) + 1;
}

void Plot::defaultLabelPosition(QPointF* a, QPointF* b) const
{
    // Without the mapping service both points keep the values the caller gave them.
    const auto* deviceToWorld = Zp5d::registry().find<PlotDeviceToWorldKind>();
    if (!deviceToWorld)
        return;
    const Area area = plotArea();
    int x = 0;
    int y = 0;
    // Each existing label moves the new one up by a twentieth of the height. In an area from 0 to
    // 399 across and 0 to 199 down, the first label lands at x 20, y 190 and the second at y 180.
    defaultLabelDevicePoint(area.left, area.top, area.right, area.bottom, labelCount, &x, &y);
    const QPointF world = (*deviceToWorld)(*this, QPointF(x, y));
    if (a)
        *a = world;
    if (b)
        *b = world;
}

// Moves a device position onto a mesh point and returns that point's index. The position goes to
// world coordinates, the nearest point is sought there, and the result is mapped back. On -1, for
// an unsuitable mode, plot, data set or missing service, x and y keep their values.
int snapToMesh(const Plot& plot, int& x, int& y, int mode)
{
    if (mode != 1 && mode != 2)
        return -1;
    if (plot.type != PlotTypeMesh || plot.levels.empty())
        return -1;
    const auto* deviceToWorld = Zp5d::registry().find<PlotDeviceToWorldKind>();
    const auto* worldToDevice = Zp5d::registry().find<PlotWorldToDeviceKind>();
    const int slot = plot.levels.front().slot;
    const KTFStructure* data = ktf_slot(slot);
    if (!data || !deviceToWorld || !worldToDevice)
        return -1;
    const QPointF world = (*deviceToWorld)(plot, QPointF(x, y));
    int index = -1;
    QPointF found;
    if (mode == 1) {
        double best = 0.0;
        // Limited by both the declared count and the stored points, with a negative count taken as
        // 0, so the loop cannot run past the vector.
        const size_t n = std::min(size_t(std::max(data->pointCount, 0)), data->points.size());
        for (size_t i = 0; i < n; ++i) {
            const double dx = data->points[i].x - world.x();
            const double dy = data->points[i].y - world.y();
            const double d = dx * dx + dy * dy;
            // The index test accepts the first point, when best holds no distance yet. On a tie
            // the lower index stays. Squared distances rank the same as true ones, so no root is
            // taken.
            if (index < 0 || d < best) {
                best = d;
                index = int(i);
            }
        }
        if (index >= 0)
            found = QPointF(data->points[size_t(index)].x, data->points[size_t(index)].y);
    } else {
        double wx = world.x();
        double wy = world.y();
        // wx and wy go in as the pointer's world position and are read back as the point to snap
        // to.
        index = ktf_nearestpoint(slot, &wx, &wy, true);
        found = QPointF(wx, wy);
    }
    if (index < 0)
        return -1;
    // Reached only after a hit, which is what leaves x and y untouched on a miss.
    const QPoint device = (*worldToDevice)(plot, found);
    x = device.x();
    y = device.y();
    return index;
}

// ---- highlighted stretches

std::vector<QPointF> Plot::crossSectionPoints(int impurityId, int first, int last) const
{
    // Reads the first level only. The result is empty without data or without a column for the
    // quantity.
    std::vector<QPointF> out;
    const KTFStructure* data = firstData(*this);
    if (!data)
        return out;
    // A quantity the data set lacks has no column to read.
    const int column = indexOfValue(data->quantityIds, impurityId);
    if (column < 0)
        return out;
    const int slot = levels.front().slot;
    const int points = std::min(std::max(data->pointCount, 0), int(data->points.size()));
    first = std::max(first, 0);
    // The range includes last, hence points - 1. With no points last becomes -1 and the loop does
    // not run.
    last = std::min(last, points - 1);
    for (int p = first; p <= last; ++p) {
        const std::vector<KTFNodeValues>* nodes = ktf_nodevalues(slot, p);
        // A point without node records has no value to show.
        if (!nodes || nodes->empty())
            continue;
        const double x = data->points[size_t(p)].x;
        // At most two records per point are used. A point with two gives two entries at the same
        // x, so the curve can jump there.
        for (size_t r = 0; r < std::min<size_t>(nodes->size(), 2); ++r) {
            const std::vector<double>& values = (*nodes)[r].values;
            // A record too short for the column counts as 0.
            double value = size_t(column) < values.size() ? values[size_t(column)] : 0.0;
            impurityLogValue(impurityId, value);
            out.emplace_back(x, value);
        }
    }
    return out;
}

std::vector<QPointF> Plot::curvePoints(int quantityId, int first, int last) const
{
    std::vector<QPointF> out;
    const KTFStructure* data = firstData(*this);
    if (!data || data->tables.empty() || last < first)
        return out;
    // Only the first table of the first level is read, and it must exist.
    const BiasSet& bias = *data->tables.front();
    // No more steps than the bias set and the data set have.
    const int steps = std::max(bias.rowCount, int(data->points.size()));
    first = std::max(first, 0);
    last = std::min(last, steps - 1);
    const int xId = xQuantity();
    for (int s = first; s <= last; ++s) {
        double x = 0.0;
        if (type == PlotTypeXY)
            x = bias.value(xId, s);
        else if (type == PlotTypeXSection && size_t(s) < data->points.size())
            x = data->points[size_t(s)].x;
        out.emplace_back(x, bias.value(quantityId, s));
    }
    return out;
}

} // namespace Zp2d
