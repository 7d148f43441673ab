// The xygraph element: the special flags, the coordinate system with its own
// child (cartesian, polar or smith), the quantities by name and the
// coordinate shifts of the Cartesian curves. The reader changes the plot
// through a working display set applied group by group, so every change
// joins the view's undo transaction.
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/view/view2d.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

// Field groups of an xy graph's display (Plot::setDisplay).
constexpr unsigned kXQuantityGroup = 0x1;
constexpr unsigned kYListGroup = 0x2;
constexpr unsigned kCoordinatesGroup = 0x4;
constexpr unsigned kGroupQuantityGroup = 0x8;
constexpr unsigned kYScaleGroup = 0x10;
// Curves 0 to 3 take 0x40, 0x80, 0x100 and 0x200, ending just below the options bit 0x400. The
// Smith curves likewise run from 0x1000 to 0x8000, below 0x10000. A fifth curve would run into the
// options bit in both cases.
constexpr unsigned kPolarCurveGroup = 0x40; // shifted left by the curve number
constexpr unsigned kPolarOptionsGroup = 0x400;
constexpr unsigned kSmithCurveGroup = 0x1000; // shifted left by the curve number
constexpr unsigned kSmithOptionsGroup = 0x10000;

// Special flag word bits the element carries.
constexpr int kPointsFlag = 0x10;
constexpr int kLinesFlag = 0x20;
// Index into the plot's flags; the reader and the writer must use the same word.
constexpr int kSpecialWord = 1;

// Y axis sides of a Cartesian curve.
constexpr int kSingleAxis = -1;
constexpr int kLeftAxis = 0;
constexpr int kRightAxis = 1;

const QString& tagName()
{
    return kwName(K::xygraph);
}

// The attribute's keyword, or count for an id outside the vocabulary.
K keywordAt(int id)
{
    return id >= 0 && id < kSetFile2DKeywordCount ? keywordOf(id) : K::count;
}

// The three value helpers name xygraph as the element in a syntax error, also when the attribute
// stands on a child such as polar or smith.
bool boolValue(const std::pair<int, QString>& a)
{
    return parseBoolAttribute(a.second, tagName(), setFile2DKeywordName(keywordOf(a.first)));
}

int intValue(const std::pair<int, QString>& a)
{
    return parseIntAttribute(a.second, tagName(), setFile2DKeywordName(keywordOf(a.first)));
}

double doubleValue(const std::pair<int, QString>& a)
{
    return parseDoubleAttribute(a.second, tagName(), setFile2DKeywordName(keywordOf(a.first)));
}

// The curve number of the keyword among four consecutive ones, or -1.
int curveOf(K keyword, K first)
{
    // Relies on the curve keywords having consecutive ids. With first at id 100, id 102 gives
    // curve 2, while 99 and 104 give -1.
    const int n = idOf(keyword) - idOf(first);
    return n >= 0 && n < kMaxPolarCurves ? n : -1;
}

// Reads one element into one plot. Values are gathered in m_work, and setDisplay is then called
// with the bit of the group they belong to. A group is applied whole, so a field the file leaves
// out goes in with whatever m_work holds, at first the default: a polar node with only
// xyg_polar_show also applies the default angle step.
class XyReader {
public:
    XyReader(Plot& plot) : m_plot(plot) {}

    void read(const Zp5d::CXmlInNode& element)
    {
        for (const auto& a : element.attributes()) {
            switch (keywordAt(a.first)) {
            case K::show_lines: m_plot.setFlagBits(kSpecialWord, kLinesFlag, boolValue(a)); break;
            case K::show_points: m_plot.setFlagBits(kSpecialWord, kPointsFlag, boolValue(a)); break;
            // The conversion switch and the type only wait in m_work here; the setDisplay call
            // after the loop applies them, whatever order the attributes come in.
            case K::xyg_convert: m_work.xy.convert = boolValue(a); break;
            case K::xyg_type: m_work.xy.coordinates = intValue(a); break;
            default: break;
            }
        }
        // Always: an element without a type is a Cartesian graph.
        m_plot.setDisplay(m_work, kCoordinatesGroup);

        // Children are handled in file order, after the coordinate system is set. A child is read
        // whether or not it matches the chosen type.
        for (const Zp5d::CXmlInNode* child : element.children()) {
            switch (keywordAt(child->id())) {
            case K::cartesian: readCartesian(*child); break;
            case K::coord_coord_shift: readShift(*child); break;
            case K::polar: readPolar(*child); break;
            case K::smith: readSmith(*child); break;
            default: break;
            }
        }
        // Curves with a chosen side queue the plot while the children are read, so the flush has
        // to come after the last child.
        if (m_plot.monitor)
            m_plot.monitor->flushMixedAxis();
    }

private:
    // Attributes take effect one by one in file order, and the order matters: a "none" for the y
    // axis clears the curves listed before it and keeps those that follow.
    void readCartesian(const Zp5d::CXmlInNode& node)
    {
        XYGraphDisplay& xy = m_work.xy;
        for (const auto& a : node.attributes()) {
            const K keyword = keywordAt(a.first);
            switch (keyword) {
            case K::xyg_cie: m_plot.display.xy.cart.cie = boolValue(a); break;
            // Quantity and scale come from one attribute: its value names the quantity, its
            // keyword picks the scale. If both keywords are present, the later one wins.
            case K::xyg_xaxis_lin:
            case K::xyg_xaxis_log:
                xy.cart.xQuantity = electricalIdOfAxis(a.second);
                xy.cart.xLog = keyword == K::xyg_xaxis_log ? 1 : 0;
                m_plot.setDisplay(m_work, kXQuantityGroup);
                break;
            case K::xyg_yaxis:
                // Only "none" has a meaning here; any other text leaves the curve list alone.
                if (a.second.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
                    xy.cart.yCount = 0;
                    m_plot.setDisplay(m_work, kYListGroup);
                }
                break;
            case K::xyg_group:
                xy.cart.group = electricalId(a.second);
                m_plot.setDisplay(m_work, kGroupQuantityGroup);
                break;
            // The keyword carries the scale and the side: the second argument is 1 for a
            // logarithmic curve, the third is the axis side.
            case K::xyg_yaxis_lin: addCurve(a.second, 0, kSingleAxis); break;
            case K::xyg_yaxis_log: addCurve(a.second, 1, kSingleAxis); break;
            case K::xyg_yaxis_lin_left: addCurve(a.second, 0, kLeftAxis); break;
            case K::xyg_yaxis_log_left: addCurve(a.second, 1, kLeftAxis); break;
            case K::xyg_yaxis_lin_right: addCurve(a.second, 0, kRightAxis); break;
            case K::xyg_yaxis_log_right: addCurve(a.second, 1, kRightAxis); break;
            case K::xyg_yaxis_scale:
                // Unlike the number and boolean attributes, unknown text raises no error:
                // everything but "linear" and "log", including the written "all", gives 2.
                if (a.second.compare(QLatin1String("linear"), Qt::CaseInsensitive) == 0)
                    xy.cart.yScale = 0;
                else if (a.second.compare(QLatin1String("log"), Qt::CaseInsensitive) == 0)
                    xy.cart.yScale = 1;
                else
                    xy.cart.yScale = 2;
                m_plot.setDisplay(m_work, kYScaleGroup);
                break;
            default: break;
            }
        }
    }

    // A curve already listed with the same quantity and effective scale (and,
    // for a chosen side, the same side) is not added twice. A curve beyond the
    // last the graph can hold is dropped.
    void addCurve(const QString& name, int log, int side)
    {
        const bool sided = side != kSingleAxis;
        if (sided && m_plot.monitor)
            m_plot.monitor->queueMixedAxis(&m_plot);
        Cart& cart = m_work.xy.cart;
        // The list is taken afresh from the plot for each curve, so a new one is appended to what
        // the plot holds now. The clamp keeps the copy within the fixed arrays.
        const int n = std::clamp(m_plot.quantityCount(), 0, kMaxXYCurves);
        for (int j = 0; j < n; ++j) {
            cart.yQuantity[size_t(j)] = m_plot.quantityId(j);
            cart.yLog[size_t(j)] = m_plot.quantityScale(j);
        }
        cart.yCount = n;
        const int id = electricalIdOfAxis(name);
        bool listed = false;
        // Suppose the plot lists quantity 7 as linear. Adding 7 as logarithmic finds no match and
        // fills slot 1, making the count 2; adding it again matches slot 1 and changes nothing.
        // With a chosen side, the same quantity and scale may stand once on the left and once on
        // the right.
        for (int j = 0; j < n && !listed; ++j)
            listed = cart.yLog[size_t(j)] == log && cart.yQuantity[size_t(j)] == id &&
                     (!sided || cart.ySide[size_t(j)] == side);
        // The slots run from 0 to kMaxXYCurves - 1, so n is a valid index only while it is below
        // the maximum.
        if (!listed && n < kMaxXYCurves) {
            cart.yQuantity[size_t(n)] = id;
            cart.yLog[size_t(n)] = log;
            cart.ySide[size_t(n)] = side;
            cart.yCount = n + 1;
        }
        m_plot.setDisplay(m_work, kYListGroup);
    }

    // All three texts are collected before the table is called, since the attributes may come in
    // any order. One that is absent is passed on as a null string.
    void readShift(const Zp5d::CXmlInNode& node)
    {
        QString name;
        QString x;
        QString y;
        for (const auto& a : node.attributes()) {
            switch (keywordAt(a.first)) {
            case K::coord_elec_name: name = a.second; break;
            case K::coord_x_formula: x = a.second; break;
            case K::coord_y_formula: y = a.second; break;
            default: break;
            }
        }
        if (m_plot.shiftTable)
            m_plot.shiftTable->add(&m_plot, name, x, y);
    }

    void readPolar(const Zp5d::CXmlInNode& node)
    {
        Polar& polar = m_work.xy.polar;
        // Marks the curves named by an angle or a radius, so that each is applied once after the
        // loop with both quantities in place, and curves the node doesn't mention are left as they
        // are.
        std::array<bool, kMaxPolarCurves> seen{};
        for (const auto& a : node.attributes()) {
            const K keyword = keywordAt(a.first);
            // Each test claims one run of curve keywords, and curveOf gives -1 for everything
            // else, so the single options are reached only when both runs fail to match.
            if (const int i = curveOf(keyword, K::xyg_polar_a0); i >= 0) {
                polar.angle[size_t(i)] = electricalId(a.second);
                seen[size_t(i)] = true;
            } else if (const int r = curveOf(keyword, K::xyg_polar_r0); r >= 0) {
                polar.radius[size_t(r)] = electricalId(a.second);
                seen[size_t(r)] = true;
            } else if (keyword == K::xyg_polar_angle) {
                polar.angleStep = intValue(a);
                m_plot.setDisplay(m_work, kPolarOptionsGroup);
            } else if (keyword == K::xyg_polar_show) {
                polar.show = intValue(a);
                m_plot.setDisplay(m_work, kPolarOptionsGroup);
            }
        }
        // The shift picks the group of one curve: for curve 2, 0x40 << 2 is 0x100.
        for (int i = 0; i < kMaxPolarCurves; ++i) {
            if (seen[size_t(i)])
                m_plot.setDisplay(m_work, kPolarCurveGroup << i);
        }
    }

    // Works as readPolar does, with resistance and reactance as the pair of a curve. Angle and
    // decrement are read as floating-point numbers, the show option as an integer.
    void readSmith(const Zp5d::CXmlInNode& node)
    {
        Smith& smith = m_work.xy.smith;
        std::array<bool, kMaxPolarCurves> seen{};
        for (const auto& a : node.attributes()) {
            const K keyword = keywordAt(a.first);
            if (const int i = curveOf(keyword, K::xyg_smith_r0); i >= 0) {
                smith.resistance[size_t(i)] = electricalId(a.second);
                seen[size_t(i)] = true;
            } else if (const int x = curveOf(keyword, K::xyg_smith_x0); x >= 0) {
                smith.reactance[size_t(x)] = electricalId(a.second);
                seen[size_t(x)] = true;
            } else if (keyword == K::xyg_smith_angle) {
                smith.angle = doubleValue(a);
                m_plot.setDisplay(m_work, kSmithOptionsGroup);
            } else if (keyword == K::xyg_smith_decr) {
                smith.decrement = doubleValue(a);
                m_plot.setDisplay(m_work, kSmithOptionsGroup);
            } else if (keyword == K::xyg_smith_show) {
                smith.show = intValue(a);
                m_plot.setDisplay(m_work, kSmithOptionsGroup);
            }
        }
        // Curve 3 is applied with 0x1000 << 3, which is 0x8000.
        for (int i = 0; i < kMaxPolarCurves; ++i) {
            if (seen[size_t(i)])
                m_plot.setDisplay(m_work, kSmithCurveGroup << i);
        }
    }

    Plot& m_plot;
    PlotDisplaySet m_work; // the defaults of a new display
};

void set(Zp5d::CXmlOutNode& node, K keyword, const QString& value)
{
    node.setAttribute(kwName(keyword), value);
}

// The order of the attributes is part of the format: "none" has to precede the curves, because the
// reader would otherwise clear them again. The same keyword is set once for each curve that shares
// its scale and side.
void writeCartesian(Plot& plot, const CoordShiftTable& shifts, Zp5d::CXmlOutNode& element)
{
    const Cart& cart = plot.display.xy.cart;
    Zp5d::CXmlOutNode& node = *element.addChild(kwName(K::cartesian));
    set(node, K::xyg_yaxis_scale,
        cart.yScale == 0 ? QStringLiteral("linear") : cart.yScale == 1 ? QStringLiteral("log") : QStringLiteral("all"));
    set(node, cart.xLog == 0 ? K::xyg_xaxis_lin : K::xyg_xaxis_log, electricalName(cart.xQuantity));
    set(node, K::xyg_yaxis, QStringLiteral("none"));
    const int n = std::clamp(plot.quantityCount(), 0, kMaxXYCurves);
    bool anyRight = false;
    // Needs a pass of its own, as the keyword of the first curve already depends on whether a
    // later one is on the right.
    for (int i = 0; i < n; ++i)
        anyRight = anyRight || cart.ySide[size_t(i)] == kRightAxis;
    for (int i = 0; i < n; ++i) {
        const int side = cart.ySide[size_t(i)];
        const bool log = plot.quantityScale(i) != 0;
        K keyword;
        // A left side is written only when there is a right one to tell it from. Two linear left
        // curves become two xyg_yaxis_lin; if the second is on the right, they become
        // xyg_yaxis_lin_left and xyg_yaxis_lin_right.
        if (side == kSingleAxis || (side == kLeftAxis && !anyRight))
            keyword = log ? K::xyg_yaxis_log : K::xyg_yaxis_lin;
        else if (side == kLeftAxis)
            keyword = log ? K::xyg_yaxis_log_left : K::xyg_yaxis_lin_left;
        else
            keyword = log ? K::xyg_yaxis_log_right : K::xyg_yaxis_lin_right;
        set(node, keyword, electricalName(plot.quantityId(i)));
    }
    set(node, K::xyg_group, electricalName(cart.group));
    set(node, K::xyg_cie, boolText(cart.cie));

    // Shifts are looked up by quantity name, and a curve without an entry writes nothing. The node
    // goes beside cartesian, not inside it, because the reader looks for it among the children of
    // xygraph.
    for (int i = 0; i < n; ++i) {
        const QString name = electricalName(plot.quantityId(i));
        const CoordShiftEntry* entry = shifts.find(&plot, name);
        if (!entry)
            continue;
        Zp5d::CXmlOutNode& shift = *element.addChild(kwName(K::coord_coord_shift));
        set(shift, K::coord_elec_name, name);
        set(shift, K::coord_x_formula, entry->xFormula);
        set(shift, K::coord_y_formula, entry->yFormula);
    }
}

void writePolar(const Polar& polar, Zp5d::CXmlOutNode& element)
{
    Zp5d::CXmlOutNode& node = *element.addChild(kwName(K::polar));
    // Every curve slot is written, in use or not, so reading the node back sets all of them.
    // Adding i to the first id needs the same consecutive keywords as curveOf.
    for (int i = 0; i < kMaxPolarCurves; ++i) {
        set(node, keywordOf(idOf(K::xyg_polar_a0) + i), electricalName(polar.angle[size_t(i)]));
        set(node, keywordOf(idOf(K::xyg_polar_r0) + i), electricalName(polar.radius[size_t(i)]));
    }
    set(node, K::xyg_polar_show, intText(polar.show));
    set(node, K::xyg_polar_angle, intText(polar.angleStep));
}

// Mirrors readSmith: the numbers it reads as floating point are written with doubleText, the show
// option with intText.
void writeSmith(const Smith& smith, Zp5d::CXmlOutNode& element)
{
    Zp5d::CXmlOutNode& node = *element.addChild(kwName(K::smith));
    for (int i = 0; i < kMaxPolarCurves; ++i) {
        set(node, keywordOf(idOf(K::xyg_smith_r0) + i), electricalName(smith.resistance[size_t(i)]));
        set(node, keywordOf(idOf(K::xyg_smith_x0) + i), electricalName(smith.reactance[size_t(i)]));
    }
    set(node, K::xyg_smith_show, intText(smith.show));
    set(node, K::xyg_smith_angle, doubleText(smith.angle));
    set(node, K::xyg_smith_decr, doubleText(smith.decrement));
}

} // namespace

void writeXyGraphElement(Plot& plot, const CoordShiftTable& shifts, Zp5d::CXmlOutNode& element)
{
    const XYGraphDisplay& xy = plot.display.xy;
    set(element, K::show_points, boolText((plot.flags[kSpecialWord] & kPointsFlag) != 0));
    set(element, K::show_lines, boolText((plot.flags[kSpecialWord] & kLinesFlag) != 0));
    set(element, K::xyg_type, intText(xy.coordinates));
    set(element, K::xyg_convert, boolText(xy.convert));
    // Only the child of the current coordinate system is written, so settings held for the other
    // two don't reach the file. A type outside 0 to 2 gets its attributes but no child.
    switch (xy.coordinates) {
    case 0: writeCartesian(plot, shifts, element); break;
    case 1: writePolar(xy.polar, element); break;
    case 2: writeSmith(xy.smith, element); break;
    default: break;
    }
}

void readXyGraphElement(const Zp5d::CXmlInNode& element, View& view)
{
    Plot* plot = view.plot();
    // The display groups mean other fields for other plot types: an xygraph
    // element only ever describes an xy graph.
    if (!plot || plot->type != PlotTypeXY)
        return;
    // A new reader for each element means a fresh working set, so nothing carries over from an
    // element read earlier.
    XyReader(*plot).read(element);
}

} // namespace Zp2d
