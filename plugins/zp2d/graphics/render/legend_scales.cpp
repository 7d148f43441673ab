// Value legends: the colour scale of a contour set (mesh contours, response
// surfaces, HRX tables), the vector key with three arrows of known
// magnitude, and the scale of a mesh plot's line records. The bands run up
// a column with evenly spaced labels beside it; labels that would overlap
// the one drawn before are skipped.

#include <zp2d/graphics/render/legend.h>

#include <zp2d/graphics/render/contours.h>
#include <zp2d/graphics/render/draw.h>

#include <zp2d/graphics/transform.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/plotutils/ticks.h>
#include <framework/views/view.h>

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zp2d {

namespace {

// Per-level scales use record i for level i; there are no more records.
constexpr int kLastScaleRecord = kLegendCount - 1;
// Line records of these kinds carry no scale.
const char* const kUnscaledLineTitles[] = {"Monte Carlo", "Max Potential", "Mask Lines"};
// The sequence colours of the random line scheme.
constexpr int kRandomLineColours = 6;
// A line scheme of fewer colours shows this many levels.
constexpr int kDefaultLineLevels = 10;

// The range is tested before the index is used, so a record number outside the table counts as
// hidden.
bool hidden(const Plot& plot, int record)
{
    return record < 0 || record >= kLegendCount || plot.legends[size_t(record)].code == LegendOff;
}

// horizontalAdvance exists from Qt 5.11 on; older versions offer only width for the same measure.
int fontWidth(const QFontMetrics& fm, const QString& text)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 11, 0)
    return fm.horizontalAdvance(text);
#else
    return fm.width(text);
#endif
}

// The sign is tested without a tolerance: only a tick that is neither below nor above zero is
// marked as the junction, and 1e-12 already counts as n-type.
QString netDopingSuffix(double v)
{
    if (v < 0.0)
        return QStringLiteral(" (p-type)");
    if (v > 0.0)
        return QStringLiteral(" (n-type)");
    return QStringLiteral(" (junction)");
}

// log10 of a bound, the log-zero value for one that is not positive.
double logBound(const Plot& plot, double b) { return b > 0.0 ? std::log10(b) : plot.logZeroValue(); }

// Draws evenly spaced labels up a column: the first always, each later one
// only when it lies at least one label height above the last drawn.
template <class BaseOf>
void drawSpacedLabels(QPainter* painter, const Plot& plot, const QStringList& labels, int x, double h1,
                      BaseOf baseOf)
{
    int last = 0;
    // k counts from one, and baseOf receives the same one-based number, so callers place label 1
    // one spacing above the foot of the column.
    for (int k = 1; k <= labels.size(); ++k) {
        const int y = baseOf(k);
        // Device y grows downwards, so a higher label has a smaller y. With the last label at 200
        // and h1 at 12, a label at 189 is skipped and one at 188 is drawn. A skipped label leaves
        // last alone, so the next is measured against the last one really drawn.
        if (k > 1 && y > int(last - h1))
            continue;
        legend_drawText(painter, plot, labels[k - 1], x, y);
        last = y;
    }
}

} // namespace

// The caller must have put the wanted range into set.minValue and set.maxValue. The levels give
// the ticks, the ticks give the labels, and the label widths give the box, so this order is fixed;
// only then are the bands and labels painted.
int legend_drawColourScale(QPainter* painter, Plot& plot, int record, const QString& title, const ContourSet& set,
                           bool logarithmic, int quantity)
{
    if (hidden(plot, record))
        return 1;
    const Plot::Area area = plot.plotArea();
    const int H = area.bottom - area.top + 1;
    const int steps = set.steps;
    // Fewer than three steps give no level step: only the title and frame.
    const bool banded = steps >= kMinContourSteps;
    // There is one band fewer than steps, and the range is divided by steps - 2. With 12 steps
    // over 0 to 10, contourLevels is asked for 11 levels with a step of 1.
    const int n = banded ? steps - 1 : 0;
    std::vector<double> levels;
    if (banded)
        contourLevels(set, (set.maxValue - set.minValue) / (steps - 2), n, logarithmic, levels);
    std::vector<double> ticks;
    // front and back must not be called on an empty list; without levels there are no ticks and no
    // labels.
    if (!levels.empty())
        ticks = Zp5d::niceTickValues(levels.front(), levels.back(), unsigned(steps));
    // Sorted before the labels are made, so that each label matches its tick by index and the
    // lowest value ends up at the foot of the column.
    std::sort(ticks.begin(), ticks.end());
    const std::vector<QString> tickLabels = Zp5d::formatTickLabels(ticks);
    // The doping type is added only when the scale is logarithmic and the quantity is a signed
    // logarithm; the tick's sign then selects the suffix.
    const bool netDoping = logarithmic && isSignedLogQuantity(quantity);
    QStringList labels;
    for (size_t k = 0; k < ticks.size() && k < tickLabels.size(); ++k)
        labels << (netDoping ? tickLabels[k] + netDopingSuffix(ticks[k]) : tickLabels[k]);

    const QFontMetrics fm(grf_scaledFont(plot.width, plot.height, TextLegend));
    const QString junction = QStringLiteral(" (junction)");
    const int t = legend_markupSize(plot, title).width();
    int wl = 0;
    // Net doping labels are all measured with the junction suffix, the one with the most
    // characters, so the box width does not depend on which signs occur.
    for (size_t k = 0; k < tickLabels.size(); ++k)
        wl = std::max(wl, fontWidth(fm, netDoping ? tickLabels[k] + junction : tickLabels[k]));
    const int m = std::min(H / 10, wl / 4);
    // The wider of labels and title decides. With H 400 and wl 60, m is 15 and the labels need
    // int(45 + 79.8) = 124; a title 120 wide needs 144 and wins.
    const int width = std::max(int(3.0 * m + 1.33 * wl), int(1.2 * t));
    const int height = (2 * H) / 5;
    const int s = std::min(height / 4, width / 4);

    painter->save();
    const QColor fg = legend_foreground();
    painter->setPen(fg);
    const QRect box = legend_begin(painter, plot, record, width, height, QRect(0, 0, s, s), fg);
    painter->setBrush(QBrush(painter->brush().color(), Qt::SolidPattern));
    const int L = box.left();
    const int T = box.top();
    const int Lw = box.width();
    const int Lh = box.height();
    painter->setPen(fg);
    legend_drawText(painter, plot, title, int(L + Lw / 10.0), T + (H / 40) / 2 - 3, true);

    std::vector<QColor> colours;
    // With no bands the count is zero, and the clamp below also turns a negative count into an
    // empty palette.
    const int made = banded ? contourColours(set, 0, colours) : 0;
    // A scheme may report more colours than it filled in.
    const int k = std::clamp(made, 0, int(colours.size()));
    if (banded) {
        const int x0 = L + int(Lw / 10.0);
        // The foot of the column lies at 15/16 of the box height: 150 below the top for a box 160
        // high.
        const int y0 = T + int(Lh * 15 * 0.0625);
        const double bw = Lw / 3.0;
        // The product is divided by 6 as integers first: a height of 160 gives 133, and 10 steps
        // make dy 13.3. Only steps - 1 bands are drawn, so one dy stays free at the top of the
        // column.
        const double dy = (Lh * 5 / 6) / double(steps);
        // The labels are spread by their rank in the sorted list, not by their value. The added
        // one also keeps the divisor above zero when there are no ticks.
        const double ts = (Lh * 5 / 6) / double(ticks.size() + 1);
        // Without colours the column stays empty.
        for (int i = 0, c = 0; i < n && k > 0; ++i, c = (c + 1) % k) {
            // The palette repeats when there are more bands than colours: with 4 colours, band 4
            // takes colour 0 again.
            const QColor& colour = colours[size_t(c)];
            // An unfilled set is shown as one coloured line per level. Level 0 is left out, as its
            // line would lie on the foot of the column, and no swatches are recorded.
            if (set.fill == 0) {
                if (i >= 1) {
                    painter->setPen(colour);
                    const int y = int(y0 - i * dy);
                    painter->drawLine(x0, y, int(x0 + bw), y);
                }
                continue;
            }
            const int x1 = x0;
            // Bands are placed from the foot upwards by their top edge. With y0 150 and dy 13.3,
            // band 0 covers 136 to 148 and band 1 covers 123 to 135. Each top is computed from y0
            // anew, so the fractions cut off do not add up along the column.
            const int y1 = int(y0 - (i + 1) * dy);
            const int x2 = x1 + int(bw) - 1;
            const int y2 = y1 + int(dy) - 1;
            const QRect band(QPoint(x1, y1), QPoint(x2, y2));
            painter->fillRect(band, colour);
            legend_recordSwatch({record, QStringLiteral("band %1").arg(i), colour, band, band.center(), band.center()});
            painter->setPen(legend_contourColour());
            painter->drawLine(x1, y1, x1, y2 + 1);
            // This line falls on the top row of the band below or one pixel above it, and it is
            // drawn after that band, so it doubles as that band's upper border.
            painter->drawLine(x1, y2 + 1, x2 + 1, y2 + 1);
            painter->drawLine(x2 + 1, y1, x2 + 1, y2 + 1);
            // The last band has no band above to close it, so it gets its own top line.
            if (i == n - 1)
                painter->drawLine(x1, y1, x2 + 1, y1);
        }
        painter->setPen(fg);
        // One label height serves for all; without labels there is no first element to measure.
        const double h1 = labels.isEmpty() ? 0.0
                                           : legend_textSize(plot, netDoping ? tickLabels[0] + junction : labels[0])
                                                 .height();
        const int x = int(L + int(Lw / 10.0) * 1.5 + bw);
        const int fontHeight = fm.height();
        drawSpacedLabels(painter, plot, labels, x, h1,
                         [&](int j) { return int(y0 - j * ts - 0.125 * fontHeight); });
    }
    grf_resetPen(painter);
    painter->restore();
    return 1;
}

// Contour set j belongs to legend record j, so the position of a set in the display also picks the
// box it is drawn in.
int legend_drawContourScales(LegendDrawer*, QPainter* painter, Plot& plot)
{
    for (int j = 0; j < kMeshContourCount; ++j) {
        const ContourSet& set = plot.display.mesh.contours[size_t(j)];
        // A quantity of -1 marks a set with nothing assigned. Testing here also spares hidden
        // records the quantity lookup.
        if (hidden(plot, j) || set.quantity == -1)
            continue;
        ImpurityInfo info;
        info.id = set.quantity;
        info.resolve(ById);
        // A name stored in the set takes precedence over the quantity's display name.
        const QString title = set.name.isEmpty() ? impurityDisplayName(info) : set.name;
        legend_drawColourScale(painter, plot, j, title, set, info.logarithmic, set.quantity);
    }
    return 1;
}

// Range 0 draws one scale per level from that level's own model limits, range 1 a single scale for
// all levels from zMin and zMax; other values draw nothing. Both write the limits into the plot's
// own contour set, so after range 0 it holds those of the last level drawn.
int legend_drawResponseScales(LegendDrawer*, QPainter* painter, Plot& plot)
{
    RsmDisplay& rsm = plot.display.rsm;
    auto logTitle = [&](const QString& name) { return rsm.zLog == 1 ? QStringLiteral("Log %1\n").arg(name) : name; };
    if (rsm.range == 0) {
        const int levels = std::min(plot.levelCount, int(plot.levels.size()));
        for (int i = 0; i < levels && i <= kLastScaleRecord; ++i) {
            const KTFStructure* data = ktf_slot(plot.levels[size_t(i)].slot);
            const KTFRsm* model = data ? data->rsm.get() : nullptr;
            if (!model)
                continue;
            // A level without a model is passed over, but the record stays tied to the level
            // number, so later levels keep their own boxes.
            double low = model->outputLow;
            double high = model->outputHigh;
            if (rsm.zLog == 1) {
                // Limits of 0.001 and 100 become -3 and 2. As they are logarithms from here on,
                // the scale is drawn with its logarithmic argument false.
                low = logBound(plot, low);
                high = logBound(plot, high);
            }
            rsm.contours.minValue = low;
            rsm.contours.maxValue = high;
            legend_drawColourScale(painter, plot, i, logTitle(model->outputName), rsm.contours, false, -1);
        }
    } else if (rsm.range == 1) {
        // The shared scale is titled with the output names of all levels that have a model, joined
        // by commas.
        QStringList names;
        for (int i = 0; i < plot.levelCount && size_t(i) < plot.levels.size(); ++i) {
            const KTFStructure* data = ktf_slot(plot.levels[size_t(i)].slot);
            if (data && data->rsm)
                names << data->rsm->outputName;
        }
        rsm.contours.minValue = rsm.zMin;
        rsm.contours.maxValue = rsm.zMax;
        legend_drawColourScale(painter, plot, 0, logTitle(names.join(QStringLiteral(", "))), rsm.contours, false,
                               -1);
    }
    return 1;
}

// Each level gets the range of the column named zName in its own table. The range goes into the
// one shared contour set just before the scale is drawn, so setting and drawing must stay together
// in the loop.
int legend_drawHrxScales(LegendDrawer*, QPainter* painter, Plot& plot)
{
    HrxDisplay& hrx = plot.display.hrx;
    const QString& name = hrx.threeD.zName;
    if (name.isEmpty())
        return 0;
    const int levels = std::min(plot.levelCount, int(plot.levels.size()));
    for (int i = 0; i < levels && i <= kLastScaleRecord; ++i) {
        const KTFStructure* data = ktf_slot(plot.levels[size_t(i)].slot);
        if (!data)
            continue;
        double low = 0.0;
        double high = 0.0;
        ktf_columnrange(data->columns.get(), name, &low, &high);
        QString title = name;
        if (hrx.threeD.zLog == 1) {
            // A lower limit of zero or less has no logarithm and takes the plot's log-zero value
            // instead.
            low = logBound(plot, low);
            high = logBound(plot, high);
            title = QStringLiteral("Log %1\n").arg(name);
        }
        hrx.contours.minValue = low;
        hrx.contours.maxValue = high;
        legend_drawColourScale(painter, plot, i, title, hrx.contours, false, -1);
    }
    return 0;
}

// ---- vector key

namespace {

// The smallest and largest vector magnitude over the mesh plots of all 2D
// views, else over the plot itself; false when there is none.
bool vectorRange(const Plot& plot, int qx, int qy, double* low, double* high)
{
    // Infinite starting values let the first real range replace both; they do not reach the
    // caller, as low and high become 0 when nothing was taken.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool any = false;
    auto take = [&](const Plot& p) {
        // Starting from NaN makes a bound that was not filled in recognisable; such a plot is left
        // out of the range.
        double a = std::numeric_limits<double>::quiet_NaN();
        double b = std::numeric_limits<double>::quiet_NaN();
        p.vectorMagnitudeRange(qx, qy, &a, &b);
        if (std::isnan(a) || std::isnan(b))
            return;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
        any = true;
    };
    // Set as soon as one view shows a mesh plot, even if that plot yields no magnitudes. The plot
    // passed in is read directly only when no such view was found.
    bool listed = false;
    Zp5d::CAbstractViewManager* manager = plot.view ? plot.view->viewManager() : nullptr;
    if (manager) {
        std::vector<Zp5d::CView*> views;
        manager->views(views, Zp5d::ViewType2D);
        for (Zp5d::CView* v : views) {
            // The cast gives null for a view that is not this plugin's class, and that view is
            // skipped.
            const auto* view2d = dynamic_cast<const CView*>(v);
            const Plot* other = view2d ? view2d->plot() : nullptr;
            if (other && other->type == PlotTypeMesh) {
                listed = true;
                take(*other);
            }
        }
    }
    if (!listed && plot.type == PlotTypeMesh)
        take(plot);
    *low = any ? lo : 0.0;
    *high = any ? hi : 0.0;
    return any;
}

// units may be null when the caller wants the name alone.
QString componentName(int id, QString* units)
{
    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    if (units)
        *units = info.units;
    return info.name;
}

} // namespace

// Draws the title and three rows, from the longest arrow at the top to the shortest at the bottom,
// with the middle row showing the mean of the two magnitudes.
int legend_drawVectors(LegendDrawer*, QPainter* painter, Plot& plot)
{
    const VectorSet& v = plot.display.mesh.vectors;
    // A negative quantity in either component means there is no vector to explain.
    if (hidden(plot, LegendVectors) || v.quantityX < 0 || v.quantityY < 0)
        return 1;
    const QSize cell = legend_cell(plot);
    const int cw = cell.width();
    const int ch = cell.height();
    const Plot::Area area = plot.plotArea();
    const int Aw = area.right - area.left + 1;

    painter->save();
    const QColor fg = legend_foreground();
    painter->setPen(fg);
    const QRect box = legend_begin(painter, plot, LegendVectors, 5 * cw, 5 * ch, QRect(0, 0, cw, ch), fg);
    const int L = box.left();
    const int T = box.top();
    const int Lw = box.width();
    // Arrow lengths are given for a plot area 500 wide and scale with it: a minLength of 10 in an
    // area 1000 wide becomes 20.
    const double shortLength = (Aw / 500.0) * v.minLength;
    const double longLength = (Aw / 500.0) * v.maxLength;

    QString title;
    if (v.mode == 0) {
        ImpurityInfo base;
        QString name = componentName(v.quantityX, &base.units);
        // Cuts the last two characters whatever they are; a name of two or fewer becomes empty.
        name.chop(2); // the component suffix (" X")
        // base is not looked up; it carries just the shortened name and the X component's units
        // into the display name.
        base.id = -1;
        base.name = name;
        title = impurityDisplayName(base);
    } else if (v.mode == 1) {
        title = QStringLiteral("(%1,%2)").arg(componentName(v.quantityX, nullptr), componentName(v.quantityY, nullptr));
    }
    painter->setPen(fg);
    legend_drawText(painter, plot, title, L + 5, T + 5, true);

    double low = 0.0;
    double high = 0.0;
    // The result is not needed: with no vectors both bounds are 0, and fixed limits may still
    // replace them below.
    vectorRange(plot, v.quantityX, v.quantityY, &low, &high);
    if (!v.autoMin)
        low = v.minMagnitude;
    if (!v.autoMax)
        high = v.maxMagnitude;

    std::vector<QColor> colours;
    const int k = legend_palette(colours, v.colours, 0, -1);
    struct Row {
        int colour;
        double length;
        QString text;
    };
    // Ten colours give the rows indexes 9, 4 and 0; a single colour gives 0 for all three, thanks
    // to the max. With no colours the first index is -1, which is why it is used only under the k
    // > 0 test. A fixed limit adds "and above" or "and below", as magnitudes beyond it may occur.
    const Row rows[3] = {
        {k - 1, longLength,
         v.autoMax ? QString::asprintf("%.3g", high) : QString::asprintf("%.3g and above", high)},
        {std::max(k / 2 - 1, 0), (longLength + shortLength) / 2, QString::asprintf("%.3g", (low + high) / 2)},
        {0, shortLength, v.autoMin ? QString::asprintf("%.3g", low) : QString::asprintf("%.3g and below", low)},
    };
    // xa is the middle of the arrows and xt the start of the texts, placed for the longest arrow
    // so that all rows line up. With Lw 400 and a length of 60 they lie 50 and 100 from the left
    // edge.
    const int xa = L + Lw / 20 + int(longLength) / 2;
    const int xt = xa + Lw / 20 + int(longLength) / 2;
    for (int r = 0; r < 3; ++r) {
        // The rows sit 2, 3 and 4 cells down in a box requested 5 cells high, leaving the top for
        // the title.
        const int ya = T + (r + 2) * ch;
        // A scheme without colours leaves the arrows out.
        if (k > 0) {
            QPen pen = painter->pen();
            pen.setColor(colours[size_t(rows[r].colour)]);
            painter->setPen(pen);
            grf_drawArrow(painter, grf_deviceCoord(rows[r].length), 0.0, QPoint(xa, ya));
            // The swatch is a strip one pixel high, with its end points half the arrow's length to
            // either side of xa.
            const int half = grf_deviceCoord(rows[r].length) / 2;
            legend_recordSwatch({LegendVectors, rows[r].text, colours[size_t(rows[r].colour)],
                                 QRect(QPoint(xa - half, ya), QPoint(xa + half, ya)), QPoint(xa - half, ya),
                                 QPoint(xa + half, ya)});
        }
        painter->setPen(fg);
        legend_drawText(painter, plot, rows[r].text, xt, ya);
    }
    grf_resetPen(painter);
    painter->restore();
    return 1;
}

// ---- line-record scale

int legend_drawLinesScale(LegendDrawer*, QPainter* painter, Plot& plot)
{
    if (hidden(plot, LegendLines))
        return 1;
    std::vector<QColor> colours;
    int k = 0;
    int n = 0;
    if (plot.display.mesh.lines.colours == SchemeRandom) {
        for (int i = 0; i < kRandomLineColours; ++i) {
            QColor c;
            // The random scheme has no palette of its own here; its colours are the first six of
            // the sequence styles.
            legend_sequenceStyle(plot, 0, i, &c, nullptr, nullptr);
            colours.push_back(c);
        }
        k = n = kRandomLineColours;
    } else {
        k = legend_palette(colours, plot.display.mesh.lines.colours, 0, -1);
        // With a single colour ten bands are drawn in that colour. With none, n is still ten, so
        // that the values and labels can be made.
        n = k < 2 ? kDefaultLineLevels : k;
    }
    QString title;
    // This call fills in the title as well as the values, so it must come before the prefix test.
    // That test returns before the painter is touched.
    const std::vector<double> values = plot.linesLegendTitle(n, title);
    for (const char* prefix : kUnscaledLineTitles)
        if (title.startsWith(QLatin1String(prefix)))
            return 1;
    title = QStringLiteral("(ionization integral)");

    const Plot::Area area = plot.plotArea();
    const int W = area.right - area.left + 1;
    const int H = area.bottom - area.top + 1;
    const int width = W / 4;
    const int height = (2 * H) / 5;
    const int s = std::min(width / 4, height / 4);
    painter->save();
    const QColor fg = legend_foreground();
    painter->setPen(fg);
    const QRect box = legend_begin(painter, plot, LegendLines, width, height, QRect(0, 0, s, s), fg);
    painter->setBrush(QBrush(painter->brush().color(), Qt::SolidPattern));
    const int L = box.left();
    const int T = box.top();
    const int Lw = box.width();
    const int Lh = box.height();
    legend_drawText(painter, plot, title, int(Lw / 10.0 + L), T + (Lh / 8) / 2, true);

    const int x0 = L + int(Lw / 10.0);
    const int y0 = T + int(Lh * 15 * 0.0625);
    const double bw = Lw * 0.25;
    // Six bands in a box 160 high give 120 / 7, about 17.1 each. With no colours dy is 0, so the
    // labels all fall on one spot and only the first is drawn.
    const double dy = k < 1 ? 0.0 : (Lh * 3 * 0.25) / (n + 1);
    // Without colours the column stays empty.
    for (int i = 0, c = 0; i < n && k > 0; ++i, c = (c + 1) % k) {
        // Adding 0.5 rounds to the nearest pixel; the label positions below round the same way.
        const int y1 = int(y0 - (i + 1) * dy + 0.5);
        const int x2 = x0 + int(bw) - 1;
        const int y2 = y1 + int(dy) - 1;
        const QRect band(QPoint(x0, y1), QPoint(x2, y2));
        painter->fillRect(band, colours[size_t(c)]);
        legend_recordSwatch({LegendLines, QStringLiteral("band %1").arg(i), colours[size_t(c)], band, band.center(),
                             band.center()});
        painter->setPen(legend_contourColour());
        painter->drawLine(x0, y1, x0, y2 + 2);
        painter->drawLine(x0, y2 + 1, x2 + 2, y2 + 1);
        painter->drawLine(x2 + 1, y1, x2 + 1, y2 + 2);
        if (i == n - 1)
            painter->drawLine(x0, y1, x2 + 2, y1);
    }
    painter->setPen(fg);
    QStringList labels;
    // Stops at the shorter of bands and values, so a short value list leaves the upper bands
    // unlabelled. Three digits are kept: 1234.5 reads 1.23e+03.
    for (int j = 0; j < n && size_t(j) < values.size(); ++j)
        labels << QString::number(values[size_t(j)], 'g', 3);
    const double h1 = labels.isEmpty() ? 0.0 : legend_textSize(plot, labels[0]).height();
    // Label j is placed at y0 - j * dy, which is the top edge of band j - 1, since the bands count
    // from zero.
    drawSpacedLabels(painter, plot, labels, int(L + int(Lw / 10.0) * 1.5 + bw), h1,
                     [&](int j) { return int(y0 - j * dy + 0.5); });
    grf_resetPen(painter);
    painter->restore();
    return 1;
}

} // namespace Zp2d
