// The rsm and hrx elements: response-surface and HRX table plots. Both
// carry special flags, a view mode and the names of the response and the
// inputs as text (never resolved), applied through a working display set
// group by group; the hrx element adds table settings of which some are
// applied only after all attributes are read.
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/view2d.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <algorithm>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

// The index into Plot::flags and the word given to setFlagBits; writing and reading have to use
// the same one.
constexpr int kSpecialWord = 1;
constexpr int kContoursFlag = 0x8;

// The flag attributes both elements share, with their special flag bits.
struct FlagAttribute {
    K keyword;
    int bit;
};
// Serves writing and reading alike, so a keyword keeps one bit in both directions. show_normal has
// no entry, since it is a display field and not a flag bit. No entry may have bit 0, which
// flagBitOf returns for a keyword outside the table.
constexpr FlagAttribute kFlagAttributes[] = {
    {K::show_mesh, 0x1},     {K::show_points, 0x10},   {K::show_lines, 0x20},   {K::show_spc, 0x4000},
    {K::show_range, 0x2},    {K::show_measured, 0x8000}, {K::show_probe, 0x80}, {K::show_contours, kContoursFlag},
};

int flagBitOf(K keyword)
{
    for (const FlagAttribute& f : kFlagAttributes) {
        if (f.keyword == keyword)
            return f.bit;
    }
    return 0;
}

// Maps an id outside the vocabulary to K::count, which matches no flag and no case, so both
// readers skip such an attribute instead of looking it up.
K keywordAt(int id)
{
    return id >= 0 && id < kSetFile2DKeywordCount ? keywordOf(id) : K::count;
}

bool isNone(const QString& value)
{
    return value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

// Reads one element's values, naming the element in its errors.
class Values {
public:
    explicit Values(K tag) : m_tag(kwName(tag)) {}
    bool boolean(const std::pair<int, QString>& a) const { return parseBoolAttribute(a.second, m_tag, name(a)); }
    int integer(const std::pair<int, QString>& a) const { return parseIntAttribute(a.second, m_tag, name(a)); }
    double real(const std::pair<int, QString>& a) const { return parseDoubleAttribute(a.second, m_tag, name(a)); }
    int fill(const std::pair<int, QString>& a) const { return parseFillStyle(a.second, m_tag, name(a)); }
    int palette(const std::pair<int, QString>& a) const { return parsePalette(a.second, m_tag, name(a)); }

private:
    // Takes the id without the range check of keywordAt. That holds because the readers get here
    // only after the keyword matched a flag or a case, which an id out of range can't.
    static const QString& name(const std::pair<int, QString>& a) { return kwName(keywordOf(a.first)); }
    const QString& m_tag;
};

// The response of the plot's current mode, in the working display.
template <class Display>
void setResponse(Display& work, int mode, const QString& name, int log)
{
    // RsmDisplay and HrxDisplay share these field names, hence the template. Mode 2 with name Vth
    // and log 1, for example, sets threeD.xName and threeD.xLog and leaves the other two groups
    // alone; a mode outside 0 to 2 changes nothing.
    switch (mode) {
    case 0: work.oneD.xName = name; work.oneD.xLog = log; break;
    case 1: work.twoD.xName = name; work.twoD.xLog = log; break;
    case 2: work.threeD.xName = name; work.threeD.xLog = log; break;
    default: break;
    }
}

// An input of the plot's current mode. In the one-input mode the list is
// taken from the plot; a name already listed (without regard to case) only
// takes the new flag in the working copy, a new one is appended unless the
// list is full. False when nothing is to be applied.
template <class Display>
bool setInput(const Plot& plot, Display& work, int mode, const QString& name, int log)
{
    // Modes 1 and 2 hold a single y input, so the new name replaces the old one and no list is
    // needed.
    switch (mode) {
    case 1: work.twoD.yName = name; work.twoD.yLog = log; return true;
    case 2: work.threeD.yName = name; work.threeD.yLog = log; return true;
    case 0: break;
    default: return false;
    }
    // The clamp bounds the copy loop and slot n. The plot's list is copied first because the
    // working set holds only what the element has given so far, and the group is applied from the
    // working set.
    const int n = std::clamp(plot.quantityCount(), 0, kMaxResponseCurves);
    bool listed = false;
    for (int i = 0; i < n; ++i) {
        work.oneD.yNames[size_t(i)] = plot.yName(i);
        work.oneD.yLog[size_t(i)] = plot.quantityScale(i);
        if (work.oneD.yNames[size_t(i)].compare(name, Qt::CaseInsensitive) == 0) {
            work.oneD.yLog[size_t(i)] = log;
            listed = true;
        }
    }
    work.oneD.yCount = n;
    // A full list has to leave here: slot n would lie past the last permitted curve. With n below
    // the limit, say 2, the name goes into slot 2 and the count becomes 3.
    if (listed || n >= kMaxResponseCurves)
        return false;
    work.oneD.yNames[size_t(n)] = name;
    work.oneD.yLog[size_t(n)] = log;
    work.oneD.yCount = n + 1;
    return true;
}

void set(Zp5d::CXmlOutNode& node, K keyword, const QString& value)
{
    node.setAttribute(kwName(keyword), value);
}

void setFlag(Zp5d::CXmlOutNode& node, const Plot& plot, K keyword)
{
    set(node, keyword, boolText((plot.flags[kSpecialWord] & flagBitOf(keyword)) != 0));
}

// The response, the inputs, as both elements write them.
void writeAxes(const Plot& plot, Zp5d::CXmlOutNode& element, K xLin, K xLog, K yNone, K yLin, K yLog)
{
    set(element, plot.valueAxisScale() == 0 ? xLin : xLog, plot.xName());
    set(element, yNone, QStringLiteral("none"));
    // The inputs come after the none entry, which empties the one-input list on reading, so
    // loading replaces the plot's inputs instead of adding to them. The scale is told by the
    // choice of keyword, not by a value.
    const int n = plot.quantityCount();
    for (int i = 0; i < n; ++i)
        set(element, plot.quantityScale(i) == 0 ? yLin : yLog, plot.yName(i));
}

} // namespace

// ---- rsm

void writeRsmElement(Plot& plot, Zp5d::CXmlOutNode& element)
{
    // The plot type is not tested here, so the caller has to pass a response-surface plot.
    const RsmDisplay& r = plot.display.rsm;
    setFlag(element, plot, K::show_mesh);
    // Modes 1 and 2 write show_contours as true whatever the flag word holds; the point, line and
    // range flags are written for mode 0 alone.
    if (r.mode == 1 || r.mode == 2) {
        set(element, K::show_contours, boolText(true));
    } else if (r.mode == 0) {
        setFlag(element, plot, K::show_points);
        setFlag(element, plot, K::show_lines);
        setFlag(element, plot, K::show_spc);
        setFlag(element, plot, K::show_range);
        setFlag(element, plot, K::show_measured);
        set(element, K::show_normal, boolText(r.showNormal));
        setFlag(element, plot, K::show_probe);
    }
    set(element, K::rsm_style, intText(r.mode));
    set(element, K::rsm_increment, intText(r.increment));
    // rsm_style is written before the axes because the reader files each name under the mode the
    // plot has at that moment: after style 2, rsm_xaxis_log sets threeD.xName with log 1.
    writeAxes(plot, element, K::rsm_xaxis_lin, K::rsm_xaxis_log, K::rsm_yaxis, K::rsm_yaxis_lin, K::rsm_yaxis_log);
    set(element, K::rsm_zscale, r.zLog == 0 ? QStringLiteral("linear") : QStringLiteral("log"));
    set(element, K::rsm_contours_outline, boolText(r.contours.outline));
    set(element, K::rsm_contours_type, fillStyleText(r.contours.fill));
    set(element, K::rsm_threed_style, intText(r.transform.perspective));
    set(element, K::rsm_range, intText(r.range));
    set(element, K::rsm_color, paletteText(r.contours.colours));
}

// Each display attribute goes into a field of the working set, and setDisplay is then called with
// the group that field belongs to. The changes thus follow the order of the element, and a later
// attribute sees the plot as the earlier ones left it. Without a plot, or with another type, the
// element is ignored.
void readRsmElement(const Zp5d::CXmlInNode& element, View& view)
{
    Plot* plot = view.plot();
    // The display groups mean other fields for other plot types.
    if (!plot || plot->type != PlotTypeRsm)
        return;
    const Values values(K::rsm);
    // Starts from defaults, not from the plot's display, so no group may be applied before its
    // fields are filled in.
    PlotDisplaySet work;
    RsmDisplay& r = work.rsm;
    for (const auto& a : element.attributes()) {
        const K keyword = keywordAt(a.first);
        if (const int bit = flagBitOf(keyword)) {
            plot->setFlagBits(kSpecialWord, bit, values.boolean(a));
            continue;
        }
        // Read again for each attribute, since an rsm_style earlier in the element may have
        // changed it.
        const int mode = plot->display.rsm.mode;
        switch (keyword) {
        case K::show_normal:
            r.showNormal = values.boolean(a);
            plot->setDisplay(work, ResponseShowNormal);
            break;
        case K::rsm_style:
            r.mode = values.integer(a);
            plot->setDisplay(work, ResponseMode);
            break;
        case K::rsm_increment:
            r.increment = values.integer(a);
            plot->setDisplay(work, ResponseIncrement);
            break;
        case K::rsm_range:
            r.range = values.integer(a);
            r.noSortSingle = RsmDisplay().noSortSingle;
            plot->setDisplay(work, ResponseRange);
            break;
        case K::rsm_threed_style:
            r.transform.perspective = values.integer(a);
            plot->setDisplay(work, ResponsePerspective);
            break;
        case K::rsm_contours_outline:
            r.contours.outline = values.boolean(a);
            plot->setDisplay(work, ResponseContourOutline);
            break;
        case K::rsm_contours_type:
            r.contours.fill = values.fill(a);
            plot->setDisplay(work, ResponseContourFill);
            break;
        case K::rsm_color:
            r.contours.colours = values.palette(a);
            plot->setDisplay(work, ResponseContourColours);
            break;
        case K::rsm_zscale:
            // Any text but linear, in any case, reads as log: LINEAR gives 0, while log or an
            // unknown word gives 1 without an error.
            r.zLog = a.second.compare(QLatin1String("linear"), Qt::CaseInsensitive) == 0 ? 0 : 1;
            plot->setDisplay(work, ResponseZScale);
            break;
        case K::rsm_xaxis_lin:
        case K::rsm_xaxis_log:
            setResponse(r, mode, a.second, keyword == K::rsm_xaxis_log ? 1 : 0);
            plot->setDisplay(work, ResponseXAxis);
            break;
        case K::rsm_yaxis:
            if (isNone(a.second)) {
                r.oneD.yCount = 0;
                plot->setDisplay(work, ResponseYAxis);
            }
            break;
        case K::rsm_yaxis_lin:
        case K::rsm_yaxis_log:
            // False means there is nothing to apply: the name is already listed, the list is full,
            // or the mode is unknown.
            if (setInput(*plot, r, mode, a.second, keyword == K::rsm_yaxis_log ? 1 : 0))
                plot->setDisplay(work, ResponseYAxis);
            break;
        default: break;
        }
    }
}

// ---- hrx

void writeHrxElement(Plot& plot, Zp5d::CXmlOutNode& element)
{
    const HrxDisplay& h = plot.display.hrx;
    setFlag(element, plot, K::show_mesh);
    if (h.mode == 2 || h.mode == 1) {
        set(element, K::show_contours, boolText(true));
        set(element, K::hrx_hide_x_outputs, boolText(h.hideXOutputs));
        set(element, K::hrx_hide_y_outputs, boolText(h.hideYOutputs));
        set(element, K::hrx_hide_z_inputs, boolText(h.hideZInputs));
    }
    if (h.mode == 2) {
        set(element, K::hrx_threed_style, intText(h.transform.perspective));
        set(element, K::hrx_threed_scale_x, doubleText(h.transform.factors.x));
        set(element, K::hrx_threed_scale_y, doubleText(h.transform.factors.y));
        set(element, K::hrx_threed_scale_z, doubleText(h.transform.factors.z));
        set(element, K::hrx_threed_view_x, doubleText(h.transform.view.x));
        set(element, K::hrx_threed_view_y, doubleText(h.transform.view.y));
        set(element, K::hrx_threed_view_z, doubleText(h.transform.view.z));
    } else if (h.mode == 1) {
        set(element, K::hrx_use_custom_color, boolText(h.useCustomColours));
        // With custom colours off only the switch is written; the reader then fills the rest of
        // the group from the defaults of its working set.
        if (h.useCustomColours) {
            set(element, K::hrx_red_color, h.redColour);
            set(element, K::hrx_green_color, h.greenColour);
            set(element, K::hrx_blue_color, h.blueColour);
            set(element, K::hrx_granularity, intText(h.granularity));
        }
        if (h.filter) {
            set(element, K::hrx_filter, boolText(true));
            set(element, K::hrx_filter_column, intText(h.filterColumn));
            set(element, K::hrx_filter_value, doubleText(h.filterValue));
        }
    } else if (h.mode == 0) {
        setFlag(element, plot, K::show_points);
        setFlag(element, plot, K::show_lines);
        setFlag(element, plot, K::show_spc);
        setFlag(element, plot, K::show_range);
        setFlag(element, plot, K::show_measured);
        setFlag(element, plot, K::show_probe);
        set(element, K::hrx_sort_points, boolText(h.oneD.sortPoints));
        set(element, K::hrx_hide_y_inputs, boolText(h.oneD.hideYInputs));
        set(element, K::hrx_group, h.oneD.familyName);
    }
    set(element, K::hrx_style, intText(h.mode));
    // As in writeRsmElement, the style has to come first so that the names reach the right mode.
    // The z name after it is written in each mode, as log only for mode 2 with zLog set.
    writeAxes(plot, element, K::hrx_xaxis_lin, K::hrx_xaxis_log, K::hrx_yaxis, K::hrx_yaxis_lin, K::hrx_yaxis_log);
    set(element, h.mode == 2 && h.threeD.zLog != 0 ? K::hrx_zaxis_log : K::hrx_zaxis_lin, plot.zName());
    set(element, K::hrx_contours_outline, boolText(h.contours.outline));
    set(element, K::hrx_contours_type, fillStyleText(h.contours.fill));
    set(element, K::hrx_color, paletteText(h.contours.colours));
}

// Most settings are applied as they are met, while those made of several attributes (custom
// colours, filter, factors, view) are gathered and applied once after the loop. An error raised
// inside the loop therefore leaves the first kind applied and the second kind not.
void readHrxElement(const Zp5d::CXmlInNode& element, View& view)
{
    Plot* plot = view.plot();
    if (!plot || plot->type != PlotTypeHrx)
        return;
    const Values values(K::hrx);
    PlotDisplaySet work;
    HrxDisplay& h = work.hrx;
    // Each of these tells whether at least one attribute of its group was met; a group left out of
    // the element is not applied and keeps the plot's values.
    bool colourRead = false;
    bool filterRead = false;
    bool scaleRead = false;
    bool viewRead = false;
    GRF3DCoord scale{0.0, 0.0, 0.0};
    GRF3DCoord eye{0.0, 0.0, 0.0};
    // The working set is captured by reference, so each call hands over the fields as they stand
    // at that moment; a copy would hold only defaults.
    const auto apply = [plot, &work](unsigned group) { plot->setDisplay(work, group); };

    for (const auto& a : element.attributes()) {
        const K keyword = keywordAt(a.first);
        if (const int bit = flagBitOf(keyword)) {
            plot->setFlagBits(kSpecialWord, bit, values.boolean(a));
            continue;
        }
        const int mode = plot->display.hrx.mode;
        switch (keyword) {
        case K::hrx_style:
            h.mode = values.integer(a);
            apply(ResponseMode);
            // Styles 1 and 2 turn the contour flag on, also when the element has no show_contours.
            // A show_contours after the style still has the last word.
            if (h.mode == 1 || h.mode == 2)
                plot->setFlagBits(kSpecialWord, kContoursFlag, true);
            break;
        case K::hrx_sort_points: h.oneD.sortPoints = values.boolean(a); apply(HrxSortPoints); break;
        case K::hrx_hide_y_inputs: h.oneD.hideYInputs = values.boolean(a); apply(HrxHideYInputs); break;
        case K::hrx_group: h.oneD.familyName = a.second; apply(ResponseFamily); break;
        case K::hrx_hide_x_outputs: h.hideXOutputs = values.boolean(a); apply(HrxHideXOutputs); break;
        case K::hrx_hide_y_outputs: h.hideYOutputs = values.boolean(a); apply(HrxHideYOutputs); break;
        case K::hrx_hide_z_inputs: h.hideZInputs = values.boolean(a); apply(HrxHideZInputs); break;
        case K::hrx_threed_style: h.transform.perspective = values.integer(a); apply(ResponsePerspective); break;
        case K::hrx_xaxis_lin:
        case K::hrx_xaxis_log:
            setResponse(h, mode, a.second, keyword == K::hrx_xaxis_log ? 1 : 0);
            apply(ResponseXAxis);
            break;
        case K::hrx_yaxis:
            if (isNone(a.second)) {
                h.oneD.yCount = 0;
                apply(ResponseYAxis);
            }
            break;
        case K::hrx_yaxis_lin:
        case K::hrx_yaxis_log:
            if (setInput(*plot, h, mode, a.second, keyword == K::hrx_yaxis_log ? 1 : 0))
                apply(ResponseYAxis);
            break;
        case K::hrx_zaxis_lin:
        case K::hrx_zaxis_log:
            // The z name sits in threeD for each of the three modes, unlike x and y; for a mode
            // outside 0 to 2 it is dropped.
            if (mode >= 0 && mode <= 2) {
                h.threeD.zName = a.second;
                h.threeD.zLog = keyword == K::hrx_zaxis_log ? 1 : 0;
                apply(HrxZAxis);
            }
            break;
        case K::hrx_contours_outline: h.contours.outline = values.boolean(a); apply(ResponseContourOutline); break;
        case K::hrx_contours_type: h.contours.fill = values.fill(a); apply(ResponseContourFill); break;
        case K::hrx_color: h.contours.colours = values.palette(a); apply(ResponseContourColours); break;
        // From here on values are only gathered. The three colours stay as text and are not
        // checked here.
        case K::hrx_use_custom_color: h.useCustomColours = values.boolean(a); colourRead = true; break;
        case K::hrx_red_color: h.redColour = a.second; colourRead = true; break;
        case K::hrx_green_color: h.greenColour = a.second; colourRead = true; break;
        case K::hrx_blue_color: h.blueColour = a.second; colourRead = true; break;
        case K::hrx_granularity: h.granularity = values.integer(a); colourRead = true; break;
        case K::hrx_filter: h.filter = values.boolean(a); filterRead = true; break;
        case K::hrx_filter_column: h.filterColumn = values.integer(a); filterRead = true; break;
        case K::hrx_filter_value: h.filterValue = values.real(a); filterRead = true; break;
        case K::hrx_threed_scale_x: scale.x = values.real(a); scaleRead = true; break;
        case K::hrx_threed_scale_y: scale.y = values.real(a); scaleRead = true; break;
        case K::hrx_threed_scale_z: scale.z = values.real(a); scaleRead = true; break;
        case K::hrx_threed_view_x: eye.x = values.real(a); viewRead = true; break;
        case K::hrx_threed_view_y: eye.y = values.real(a); viewRead = true; break;
        case K::hrx_threed_view_z: eye.z = values.real(a); viewRead = true; break;
        default: break;
        }
    }
    // One call serves the whole group, so the order of its attributes is free: the granularity may
    // come before the switch.
    if (colourRead)
        apply(HrxCustomColours);
    // With hrx_filter true, column 2 and value 0.5 the plot gets all three in one change, not a
    // filter that first runs on another column.
    if (filterRead)
        apply(HrxFilter);
    if (scaleRead) {
        h.transform.factors = scale;
        apply(HrxFactors);
    }
    // Kept apart from the factors: an element may carry a view alone, and the plot's factors then
    // stay as they are.
    if (viewRead) {
        h.transform.view = eye;
        apply(HrxView);
    }
}

} // namespace Zp2d
