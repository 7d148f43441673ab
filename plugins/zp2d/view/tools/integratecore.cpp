/*
 * Finds the start, end, turning points and interfaces of the curves on a plot's first level and
 * integrates between two lines that stand on them. scanFeatures has to run after setPlot, because
 * it fills the feature list and sets the options that area later reads. The lines are kept as
 * indices into that list, not as points, so an insertion has to shift them. Cross-sections are
 * read from the node records of the level's slot and xy graphs from the rows of its first bias
 * table; other plot types have no points here.
 */
#include <zp2d/view/tools/integratecore.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/utils.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

// X values in micrometres become centimetres.
constexpr double kMicronsPerCm = 10000.0;

QString tr(const char* text)
{
    return QCoreApplication::translate("IntegrateDlg", text);
}

// Null when there is no plot, no level, or ktf_slot itself gives null. Only the front level is
// looked at, so further levels of an overlay take no part in the computations.
const KTFStructure* firstSlot(const Plot* plot)
{
    return plot && !plot->levels.empty() ? ktf_slot(plot->levels.front().slot) : nullptr;
}

// The table stays owned by the slot; the pointer is null when the slot has no tables.
const BiasSet* firstBiasSet(const Plot* plot)
{
    const KTFStructure* s = firstSlot(plot);
    return s && !s->tables.empty() ? s->tables.front().get() : nullptr;
}

int quantityPosition(const KTFStructure* s, int id)
{
    if (!s)
        return -1;
    for (size_t i = 0; i < s->quantityIds.size(); ++i)
        if (s->quantityIds[i] == id)
            return int(i);
    return -1;
}

// Gives 0 for a quantity that was not found (position -1) and for a record too short to hold it.
double entryValue(const KTFNodeValues& e, int position)
{
    return position >= 0 && size_t(position) < e.values.size() ? e.values[size_t(position)] : 0.0;
}

double logZero()
{
    return Zp5d::Settings::CGeneral::instance().logZero().value();
}

} // namespace

int IntegrateCore::pointCount() const
{
    if (!m_plot)
        return 0;
    if (m_plot->type == PlotTypeXSection) {
        const KTFStructure* s = firstSlot(m_plot);
        return s ? int(s->points.size()) : 0;
    }
    if (m_plot->type == PlotTypeXY) {
        const BiasSet* b = firstBiasSet(m_plot);
        return b ? b->rowCount : 0;
    }
    return 0;
}

double IntegrateCore::xOf(int point) const
{
    if (!m_plot || point < 0)
        return 0.0;
    if (m_plot->type == PlotTypeXSection) {
        const KTFStructure* s = firstSlot(m_plot);
        return s && size_t(point) < s->points.size() ? s->points[size_t(point)].x : 0.0;
    }
    const BiasSet* b = firstBiasSet(m_plot);
    return m_plot->type == PlotTypeXY && b ? b->value(m_plot->xQuantity(), point) : 0.0;
}

int IntegrateCore::plottedQuantityCount() const
{
    return m_plot ? m_plot->quantityCount() : 0;
}

int IntegrateCore::plottedQuantity(int k) const
{
    if (!m_plot)
        return -1;
    if (m_plot->type == PlotTypeXSection) {
        const std::vector<int>& q = m_plot->display.xsection.quantities;
        return k >= 0 && size_t(k) < q.size() ? q[size_t(k)] : 0;
    }
    return m_plot->type == PlotTypeXY ? m_plot->quantityId(k) : -1;
}

// The two plot types treat the end of the data differently. On a cross-section a point without a
// node record counts as 0 and only a missing quantity fails; on an xy graph all three rows must
// exist, so with 10 rows the last valid j is 7.
bool IntegrateCore::threeValues(int quantity, int j, double out[3]) const
{
    if (!m_plot)
        return false;
    if (m_plot->type == PlotTypeXSection) {
        const KTFStructure* s = firstSlot(m_plot);
        const int position = quantityPosition(s, quantity);
        if (position < 0)
            return false;
        for (int k = 0; k < 3; ++k) {
            const size_t p = size_t(j + k);
            out[k] = 0.0;
            if (p < s->nodeValues.size() && !s->nodeValues[p].empty()) {
                // The first record stands for the whole node here, even at an interface where the
                // node has one record per material side.
                out[k] = entryValue(s->nodeValues[p].front(), position);
                impurityLogValue(quantity, out[k]);
            }
        }
        return true;
    }
    if (m_plot->type == PlotTypeXY) {
        const BiasSet* b = firstBiasSet(m_plot);
        if (!b || j < 0 || j + 2 >= b->rowCount)
            return false;
        for (int k = 0; k < 3; ++k)
            out[k] = b->value(quantity, j + k);
        return true;
    }
    return false;
}

// Keeps the list sorted by point and free of duplicates. A point that is already listed returns
// its index unchanged, even when the list is full, because that search comes before the size
// check.
int IntegrateCore::addFeature(int point, int type)
{
    for (size_t i = m_features.size(); i-- > 0;)
        if (m_features[i].point == point)
            return int(i);
    if (int(m_features.size()) >= kMaxFeatures)
        return -1;
    size_t at = 0;
    while (at < m_features.size() && m_features[at].point < point)
        ++at;
    // Lines at or behind the insertion place move up by one so that they stay on the same feature.
    // With features at points 0, 4 and 9 and a line on index 2, adding point 6 at index 2 moves
    // that line to index 3, still point 9.
    for (int& line : m_lines)
        if (line >= int(at) && !m_features.empty())
            ++line;
    m_features.insert(m_features.begin() + long(at), Feature{point, type});
    return int(at);
}

// Discards points the user added and all option changes, the list format included. The log option
// comes on when at least one plotted curve has scale 1, and centimetres only on a cross-section.
int IntegrateCore::scanFeatures()
{
    m_features.clear();
    m_lines[0] = m_lines[1] = 0;
    options = DrawArea;
    if (m_plot && m_plot->type == PlotTypeXSection)
        options |= Centimetres;
    for (int k = 0; k < plottedQuantityCount(); ++k)
        if (m_plot->quantityScale(k) == 1)
            options |= LogY;
    const int n = pointCount();
    // An empty curve has no start or end: no feature, area 0.
    if (n == 0)
        return 0;
    // Goes in first so that point 0 keeps type 4: addFeature does not retype a listed point. A
    // curve with a single point therefore has one feature, a start without an end.
    addFeature(0, 4);
    const KTFStructure* s = firstSlot(m_plot);
    for (int j = 0; j < n - 2; ++j) {
        for (int k = 0; k < plottedQuantityCount(); ++k) {
            double v[3];
            if (!threeValues(plottedQuantity(k), j, v))
                continue;
            // A node with two or more records is an interface, and this test comes before the
            // comparison of values. The extremum tests are strict: 1, 3, 2 gives a maximum at j +
            // 1, while a flat top such as 1, 3, 3, 2 gives none.
            if (m_plot->type == PlotTypeXSection && s && size_t(j) < s->nodeValues.size() &&
                s->nodeValues[size_t(j)].size() >= 2)
                addFeature(j, 3);
            else if (v[1] > v[0] && v[1] > v[2])
                addFeature(j + 1, 2);
            else if (v[0] > v[1] && v[2] > v[1])
                addFeature(j + 1, 1);
        }
    }
    addFeature(n - 1, 5);
    // The insertions above may have shifted the lines, so both are placed afresh. The remainder
    // covers a list of one feature, where 1 % 1 puts both lines on index 0.
    m_lines[0] = 0;
    m_lines[1] = 1 % int(m_features.size());
    return int(m_features.size());
}

int IntegrateCore::nearestLine(double x) const
{
    if (m_features.empty())
        return 0;
    return std::fabs(xOf(linePoint(1)) - x) < std::fabs(xOf(linePoint(0)) - x) ? 1 : 0;
}

// Returns -1 for an empty list; between two features at the same distance the one earlier in the
// list wins.
int IntegrateCore::nearestFeature(double x) const
{
    int best = -1;
    double distance = 0.0;
    for (size_t i = 0; i < m_features.size(); ++i) {
        const double d = std::fabs(xOf(m_features[i].point) - x);
        if (best < 0 || d < distance) {
            best = int(i);
            distance = d;
        }
    }
    return best;
}

int IntegrateCore::nearestPoint(double x) const
{
    int best = -1;
    double distance = 0.0;
    for (int p = 0; p < pointCount(); ++p) {
        const double d = std::fabs(xOf(p) - x);
        if (best < 0 || d < distance) {
            best = p;
            distance = d;
        }
    }
    return best;
}

// Translates a line's list index into a curve point, falling back to point 0 when the index is
// outside the list, as it is while the list is empty.
int IntegrateCore::linePoint(int line) const
{
    const int f = m_lines[line];
    return f >= 0 && size_t(f) < m_features.size() ? m_features[size_t(f)].point : 0;
}

// An index outside the list leaves the line where it is, so callers may pass the -1 of a failed
// search straight on.
void IntegrateCore::setLine(int line, int feature)
{
    if (feature >= 0 && size_t(feature) < m_features.size())
        m_lines[line] = feature;
}

void IntegrateCore::nextFeature(int line)
{
    if (!m_features.empty())
        m_lines[line] = (m_lines[line] + 1) % int(m_features.size());
}

// Steps round the ends: from index 0 the line goes to the last feature.
void IntegrateCore::previousFeature(int line)
{
    if (!m_features.empty())
        m_lines[line] = m_lines[line] > 0 ? m_lines[line] - 1 : int(m_features.size()) - 1;
}

// With two curves the result is the first minus the second, so it is negative when the second has
// the larger integral, unless Absolute is set. Without features it returns 0 before the curve
// count is looked at, and so without the box.
double IntegrateCore::area() const
{
    if (!m_plot || m_features.empty())
        return 0.0;
    const int a = linePoint(0);
    const int b = linePoint(1);
    double result = 0.0;
    const int curves = plottedQuantityCount();
    if (curves == 1) {
        result = integrateCurve(plottedQuantity(0), a, b);
    } else if (curves == 2) {
        result = integrateCurve(plottedQuantity(0), a, b) - integrateCurve(plottedQuantity(1), a, b);
    } else {
        messageBox(BoxInformation, tr("Zephrane Information"),
                   tr("Unable to calculate area because\nthere are too many curves in the plot.\n"
                      "Please display only 1 or 2 curves."));
        return 0.0;
    }
    return (options & Absolute) ? std::fabs(result) : result;
}

// Sums trapezoids over the segments between the two points. The points are sorted first, so
// swapping the lines does not change the sign, and equal points give 0.
double IntegrateCore::integrateCurve(int quantity, int a, int b) const
{
    const int from = std::min(a, b);
    const int to = std::max(a, b);
    double sum = 0.0;
    const KTFStructure* s = firstSlot(m_plot);
    const BiasSet* bias = firstBiasSet(m_plot);
    const int position = quantityPosition(s, quantity);
    for (int i = from; i < to; ++i) {
        double x0 = xOf(i);
        double x1 = xOf(i + 1);
        double y0 = 0.0;
        double y1 = 0.0;
        if (m_plot->type == PlotTypeXSection) {
            // A position of 0 or more also proves that s is not null, since quantityPosition
            // returns -1 for a null slot. Segments without data at either end are left out of the
            // sum.
            if (position < 0 || size_t(i + 1) >= s->nodeValues.size())
                continue;
            const std::vector<KTFNodeValues>& left = s->nodeValues[size_t(i)];
            const std::vector<KTFNodeValues>& right = s->nodeValues[size_t(i + 1)];
            if (left.empty() || right.empty())
                continue;
            size_t l = 0;
            size_t r = 0;
            // At an interface the two sides of a segment must be the same
            // material: step through the records until they match.
            while (left[l].material != right[r].material) {
                // The left side steps to its last record before the right side moves at all. With
                // left holding material A and right holding B then A, only r moves and the pair
                // matches at r = 1. If both run out, the message is printed and their last records
                // are used.
                if (l + 1 < left.size())
                    ++l;
                else if (r + 1 < right.size())
                    ++r;
                else {
                    std::fprintf(stderr, "Unable to match L/R nodes\n");
                    break;
                }
            }
            y0 = entryValue(left[l], position);
            y1 = entryValue(right[r], position);
        } else if (m_plot->type == PlotTypeXY && bias) {
            y0 = bias->value(quantity, i);
            y1 = bias->value(quantity, i + 1);
        }
        if (options & Centimetres) {
            x0 /= kMicronsPerCm;
            x1 /= kMicronsPerCm;
        }
        // The logarithm is taken at the points and the trapezoid laid between the results: 10 and
        // 1000 become 1 and 3, with mean height 2. Zero and negative values have no logarithm and
        // take the logZero setting instead.
        if (options & LogY) {
            y0 = y0 > 0.0 ? std::log10(y0) : logZero();
            y1 = y1 > 0.0 ? std::log10(y1) : logZero();
        }
        sum += (y0 + y1) * 0.5 * (x1 - x0);
    }
    // Applied to the finished sum, not to each segment, so parts above and below zero still
    // cancel: 3 and -1 give 2, not 4.
    return (options & Absolute) ? std::fabs(sum) : sum;
}

QString IntegrateCore::areaText(double area) const
{
    return QStringLiteral("%1").arg(area, 0, 'g');
}

// The smaller x comes first whichever line is on the left. The bounds are in the plot's own x
// units even when the area is computed in centimetres.
QString IntegrateCore::intervalText() const
{
    const double a = xOf(linePoint(0));
    const double b = xOf(linePoint(1));
    return QStringLiteral("[%1, %2]").arg(std::min(a, b), 0, 'g', 5).arg(std::max(a, b), 0, 'g', 5);
}

QString IntegrateCore::labelText() const
{
    const double a = xOf(linePoint(0));
    const double b = xOf(linePoint(1));
    return QString::asprintf("Interval: [%g, %g]   Area: %g", std::min(a, b), std::max(a, b), area());
}

QString IntegrateCore::typeText(int type)
{
    switch (type) {
    case 1: return tr("Minimum");
    case 2: return tr("Maximum");
    case 3: return tr("Interface");
    case 4: return tr("Start point");
    case 5: return tr("End point");
    case 6: return tr("User defined");
    case 7: return tr("Junction");
    default: return tr("????");
    }
}

// The header takes row 0, so feature i stands in row i + 1 and carries the number i + 1. Code that
// turns a selected row into a feature relies on this offset.
QStringList IntegrateCore::listRows() const
{
    const bool withY = options & ListWithY;
    QStringList rows;
    rows << (withY ? tr(" #    X COORD    Y COORD   TYPE") : tr(" #    X COORD   TYPE"));
    for (size_t i = 0; i < m_features.size(); ++i) {
        const Feature& f = m_features[i];
        // Held in a variable because constData must stay valid during the asprintf call, whose %s
        // expects UTF-8.
        const QByteArray type = typeText(f.type).toUtf8();
        if (withY) {
            double v[3] = {0.0, 0.0, 0.0};
            if (!threeValues(plottedQuantity(0), f.point, v))
                v[0] = 0.0;
            rows << QString::asprintf("%2d %10g %10g : %s", int(i) + 1, xOf(f.point), v[0], type.constData());
        } else {
            rows << QString::asprintf("%2d %10g : %s", int(i) + 1, xOf(f.point), type.constData());
        }
    }
    return rows;
}

} // namespace Zp2d
