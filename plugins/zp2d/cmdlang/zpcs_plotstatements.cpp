// Display statements of cross-sections, xy graphs, response surfaces and HRX
// tables: each writes its setting into the scratch display set and, when the
// target plot has the statement's type, applies it at once as one undoable
// step. Statements that add a curve or an input start from what the plot
// shows, not from what earlier statements left in the scratch set.

#include <zp2d/cmdlang/zpcs_actions.h>

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <algorithm>

namespace Zp2d {

namespace {

// Field groups of an xy graph's display.
constexpr int kXQuantityGroup = 0x1;
// Each constant is one bit of the mask that applyTo hands to setDisplay, so groups must not share
// a bit.
constexpr int kYQuantityGroup = 0x2;
constexpr int kCoordinatesGroup = 0x4;
constexpr int kGroupQuantityGroup = 0x8;
constexpr int kYScaleGroup = 0x10;
// The bits below the options bit 0x400 leave room for four curves: 0x40, 0x80, 0x100 and 0x200. A
// fifth curve would land on the polar options.
constexpr int kPolarCurveGroup = 0x40;    // shifted left by the curve number
constexpr int kPolarOptionsGroup = 0x400;
// As with the polar bits, curves 0 to 3 give 0x1000 to 0x8000, and the next shift would reach the
// Smith options bit.
constexpr int kSmithCurveGroup = 0x1000;  // shifted left by the curve number
constexpr int kSmithOptionsGroup = 0x10000;
// Cross-section quantity list.
constexpr int kXSectionQuantityGroup = 0x1;
// Special flag of an HRX table drawn with contours.
constexpr int kContoursFlag = 0x8;

// The code below dereferences zpcs_targetView only after this test has held, so a new use of the
// view needs it as well.
bool targetIs(int type)
{
    return targetPlotType() == type;
}

// The scratch record must be written before this call, because the whole set is passed on and the
// mask only names the groups concerned. When the target is of another type, the setting stays in
// the scratch set.
void applyTo(int type, int mask)
{
    if (targetIs(type))
        zpcs_targetView->setDisplay(zpcs_display, mask);
}

// An electrical name of an axis statement: a name holding "bias" stands for
// the voltage of that bias, unless only the name itself is registered.
int biasRuleId(const QString& name)
{
    return electricalIdOfAxis(displayForm(name));
}

// Rebuilds the list from the plot and appends the impurity unless it is already there. With 3 and
// 7 on the plot, id 9 gives 3, 7, 9 and a count of 3, while id 7 leaves the two as they are. With
// another target, no list is touched.
void xsectionImpurity(const QString& name)
{
    Scratch::XSectionDisplay& xs = zpcs_display.xsection;
    const int id = impurityId(displayForm(name));
    if (targetIs(CrossSectionPlot)) {
        CommandView* view = zpcs_targetView;
        xs.quantities.clear();
        for (int i = 0; i < view->quantityCount(); ++i)
            xs.quantities.push_back(view->quantityId(i));
        // The count and the vector describe the same list, so every change of one here is matched
        // by the other.
        xs.quantityCount = int(xs.quantities.size());
        if (std::find(xs.quantities.begin(), xs.quantities.end(), id) == xs.quantities.end()) {
            xs.quantities.push_back(id);
            ++xs.quantityCount;
        }
        view->setDisplay(zpcs_display, kXSectionQuantityGroup);
    }
    // Runs on every path, also when no cross-section is targeted. It has to follow setDisplay,
    // which is given the scratch set.
    zpcs_reset();
}

// Rules 136 to 139: side -1 single axis, 0 left, 1 right; keepSide leaves a
// new entry's side as the scratch record holds it.
void xyAddCurve(const QString& name, int log, int side, bool keepSide, bool mixedAxes)
{
    // On an xy graph the list starts from the plot's curves; otherwise it grows from what the
    // scratch record already holds, so successive statements add up there.
    Scratch::XYGraphDisplay::Cart& cart = zpcs_display.xy.cart;
    const int id = biasRuleId(name);
    const bool onPlot = targetIs(XYGraphPlot);
    CommandView* view = zpcs_targetView;
    if (onPlot) {
        // The plot is noted before its display changes and settled after setDisplay; the two calls
        // bracket the change for the left/right statements only.
        if (mixedAxes)
            CommandHost::instance().noteMixedAxesPlot(view);
        // The plot may show more curves than the fixed arrays hold, so the copy is cut at
        // kMaxCurves. Only ids and scales are copied; ySide stays as the scratch record has it.
        cart.yCount = std::min(view->quantityCount(), Scratch::kMaxCurves);
        for (int i = 0; i < cart.yCount; ++i) {
            cart.yQuantity[i] = view->quantityId(i);
            cart.yLog[i] = view->quantityScale(i);
        }
    }
    // Keeps the index within the arrays when the count comes from the scratch record instead of
    // the plot.
    const int count = std::clamp(cart.yCount, 0, Scratch::kMaxCurves);
    bool listed = false;
    // A quantity may appear more than once if its scale differs: id 5 with log 1 does not stop id
    // 5 with log 0 from being added. With two axes, the side must match too before the curve
    // counts as listed.
    for (int i = 0; i < count && !listed; ++i)
        listed = cart.yQuantity[i] == id && cart.yLog[i] == log && (!mixedAxes || cart.ySide[i] == side);
    // A full list drops the new curve without a message.
    if (!listed && count < Scratch::kMaxCurves) {
        cart.yQuantity[count] = id;
        cart.yLog[count] = log;
        if (!keepSide)
            cart.ySide[count] = side;
        cart.yCount = count + 1;
    }
    if (onPlot) {
        view->setDisplay(zpcs_display, kYQuantityGroup);
        if (mixedAxes)
            CommandHost::instance().settleMixedAxesPlots();
    }
}

// Any text other than "left" counts as the right side. The argument at i must exist.
int sideOf(const ZpcsArgs& v, size_t i)
{
    return v[i].value.text == "left" ? 0 : 1;
}

// The x name and flag of the mode the plot shows (response surface or HRX).
template <class Display>
void setResponse(Display& d, int type, const QString& name, int log)
{
    // Which record to write depends on the mode of the plot, so without a matching target nothing
    // is stored, not even in the scratch set.
    if (!targetIs(type))
        return;
    switch (zpcs_targetView->viewMode()) {
    case 0:
        d.oneD.xName = name;
        d.oneD.xLog = log;
        break;
    case 1:
        d.twoD.xName = name;
        d.twoD.xLog = log;
        break;
    case 2:
        d.threeD.xName = name;
        d.threeD.xLog = log;
        break;
    default: return;
    }
    // d refers to a record inside zpcs_display, so the values written through it above are part of
    // what is passed here.
    zpcs_targetView->setDisplay(zpcs_display, ResponseXAxis);
}

// The y input of the mode the plot shows; in one-input mode a new input is
// added to the plot's list, a listed one only changes its scratch flag.
template <class Display>
void setInput(Display& d, int type, const QString& name, int log)
{
    if (!targetIs(type))
        return;
    CommandView* view = zpcs_targetView;
    switch (view->viewMode()) {
    case 0: {
        Scratch::OneInput& one = d.oneD;
        // Replaces the scratch list with the plot's inputs, cut to the array size, before the new
        // name is looked up.
        one.yCount = std::min(view->quantityCount(), Scratch::kMaxCurves);
        for (int i = 0; i < one.yCount; ++i) {
            one.yNames[i] = view->inputName(i);
            one.yLog[i] = view->quantityScale(i);
        }
        for (int i = 0; i < one.yCount; ++i) {
            if (one.yNames[i] == name) {
                one.yLog[i] = log;
                return;
            }
        }
        // No slot is left, so the input is ignored and the plot is not updated.
        if (one.yCount >= Scratch::kMaxCurves)
            return;
        one.yNames[one.yCount] = name;
        one.yLog[one.yCount] = log;
        ++one.yCount;
        break;
    }
    case 1:
        d.twoD.yName = name;
        d.twoD.yLog = log;
        break;
    case 2:
        d.threeD.yName = name;
        d.threeD.yLog = log;
        break;
    default: return;
    }
    view->setDisplay(zpcs_display, ResponseYAxis);
}

// Returns true for every rule it knows, even if the statement had no effect, and false only to let
// the next handler try.
bool xyStatement(int rule, const ZpcsArgs& v)
{
    Scratch::XYGraphDisplay& xy = zpcs_display.xy;
    switch (rule) {
    case 135:
        // Only the count is cleared; entries beyond it are not read and get overwritten as curves
        // are added.
        xy.cart.yCount = 0;
        applyTo(XYGraphPlot, kYQuantityGroup);
        return true;
    case 136: xyAddCurve(textArg(v, 0), 1, -1, false, false); return true;
    case 137: xyAddCurve(textArg(v, 0), 1, sideOf(v, 1), false, true); return true;
    case 138: xyAddCurve(textArg(v, 0), 0, -1, true, false); return true;
    case 139: xyAddCurve(textArg(v, 0), 0, sideOf(v, 1), false, true); return true;
    case 140:
    case 141:
        xy.cart.xQuantity = biasRuleId(textArg(v, 0));
        xy.cart.xLog = rule == 140 ? 1 : 0;
        applyTo(XYGraphPlot, kXQuantityGroup);
        return true;
    case 142:
        xy.coordinates = intArg(v, 0);
        xy.convert = intArg(v, 1) != 0;
        applyTo(XYGraphPlot, kCoordinatesGroup);
        return true;
    case 143:
    case 144:
    case 145:
        // The three rules are consecutive, so 143, 144 and 145 give scales 0, 1 and 2. Renumbering
        // them in the grammar would change the stored value.
        xy.cart.yScale = rule - 143;
        applyTo(XYGraphPlot, kYScaleGroup);
        return true;
    case 146:
    case 148: {
        const int i = intArg(v, 0);
        // The number comes from the user and serves both as array index and as shift count, so one
        // out of range ends the statement here, still counted as handled.
        if (i < 0 || i >= Scratch::kMaxChartCurves)
            return true;
        const int a = electricalId(displayForm(textArg(v, 1)));
        const int b = electricalId(displayForm(textArg(v, 2)));
        if (rule == 146) {
            xy.polar.radius[i] = a;
            xy.polar.angle[i] = b;
            // Curve 2, for example, gives 0x40 << 2 = 0x100, so only that curve's group is named.
            applyTo(XYGraphPlot, kPolarCurveGroup << i);
        } else {
            xy.smith.resistance[i] = a;
            xy.smith.reactance[i] = b;
            applyTo(XYGraphPlot, kSmithCurveGroup << i);
        }
        return true;
    }
    case 147:
        xy.polar.show = intArg(v, 0);
        xy.polar.angleStep = intArg(v, 1);
        applyTo(XYGraphPlot, kPolarOptionsGroup);
        return true;
    case 149:
        xy.smith.show = intArg(v, 0);
        xy.smith.angle = exprArg(v, 1);
        xy.smith.decrement = exprArg(v, 2);
        applyTo(XYGraphPlot, kSmithOptionsGroup);
        return true;
    case 150:
        xy.cart.group = electricalId(displayForm(textArg(v, 0)));
        applyTo(XYGraphPlot, kGroupQuantityGroup);
        return true;
    case 151:
        // Goes straight to the plot and leaves no trace in the scratch set, so it has no effect on
        // a later plot.
        if (targetIs(XYGraphPlot))
            zpcs_targetView->setCieBackground(onArg(v, 0));
        return true;
    default: return false;
    }
}

bool rsmStatement(int rule, const ZpcsArgs& v)
{
    Scratch::RsmDisplay& rsm = zpcs_display.rsm;
    const int type = ResponseSurfacePlot;
    switch (rule) {
    case 70:
        rsm.showNormal = onArg(v, 0);
        applyTo(type, ResponseShowNormal);
        return true;
    case 152:
        rsm.mode = intArg(v, 0);
        applyTo(type, ResponseMode);
        return true;
    case 153:
        rsm.increment = intArg(v, 0);
        applyTo(type, ResponseIncrement);
        return true;
    case 154:
    // setResponse applies the change itself, so no applyTo follows; the same holds for setInput
    // below.
    case 155: setResponse(rsm, type, displayForm(textArg(v, 0)), rule == 155 ? 1 : 0); return true;
    case 156:
        rsm.oneD.yCount = 0;
        applyTo(type, ResponseYAxis);
        return true;
    case 157:
    case 158: setInput(rsm, type, textArg(v, 0), rule == 158 ? 1 : 0); return true;
    case 159:
    case 160:
        rsm.contours.fill = rule - 159;
        applyTo(type, ResponseContourFill);
        return true;
    case 161:
        rsm.contours.outline = onArg(v, 0);
        applyTo(type, ResponseContourOutline);
        return true;
    case 162:
        rsm.transform.perspective = intArg(v, 0);
        applyTo(type, ResponsePerspective);
        return true;
    case 163:
        rsm.range = intArg(v, 0);
        applyTo(type, ResponseRange);
        return true;
    case 164:
    case 165:
        // The order is the reverse of the axis rules above: here the lower number, 164, is the
        // logarithmic one.
        rsm.zLog = rule == 164 ? 1 : 0;
        applyTo(type, ResponseZScale);
        return true;
    case 166:
        rsm.contours.colours = colourScheme(intArg(v, 0));
        applyTo(type, ResponseContourColours);
        return true;
    default: return false;
    }
}

// field must be a member of zpcs_display.hrx: it is set through the reference first, and applyTo
// then passes the set that contains it.
void hrxFlag(bool& field, bool on, int mask)
{
    field = on;
    applyTo(HrxTablePlot, mask);
}

bool hrxStatement(int rule, const ZpcsArgs& v)
{
    Scratch::HrxDisplay& hrx = zpcs_display.hrx;
    const int type = HrxTablePlot;
    switch (rule) {
    case 167:
        hrx.mode = intArg(v, 0);
        applyTo(type, ResponseMode);
        // Modes 1 and 2 also switch contours on, directly on the view and after the mode is
        // applied. Other modes leave the flag as it is.
        if (targetIs(type) && (hrx.mode == 1 || hrx.mode == 2))
            zpcs_targetView->setFlagBits(1, kContoursFlag, true);
        return true;
    case 168:
    case 169: setResponse(hrx, type, displayForm(textArg(v, 0)), rule == 169 ? 1 : 0); return true;
    case 170:
        hrx.oneD.yCount = 0;
        applyTo(type, ResponseYAxis);
        return true;
    case 171:
    case 172: setInput(hrx, type, textArg(v, 0), rule == 172 ? 1 : 0); return true;
    case 173:
    case 174: {
        if (!targetIs(type))
            return true;
        // The z input is kept in the threeD record whichever of the modes 0 to 2 is shown; any
        // other mode ignores the statement.
        const int mode = zpcs_targetView->viewMode();
        if (mode < 0 || mode > 2)
            return true;
        hrx.threeD.zName = displayForm(textArg(v, 0));
        hrx.threeD.zLog = rule == 174 ? 1 : 0;
        zpcs_targetView->setDisplay(zpcs_display, HrxZAxis);
        return true;
    }
    case 175:
    case 176:
        hrx.contours.fill = rule - 175;
        applyTo(type, ResponseContourFill);
        return true;
    case 177: hrxFlag(hrx.contours.outline, onArg(v, 0), ResponseContourOutline); return true;
    case 178:
        hrx.transform.perspective = intArg(v, 0);
        applyTo(type, ResponsePerspective);
        return true;
    case 179: hrxFlag(hrx.sortPoints, onArg(v, 0), HrxSortPoints); return true;
    case 180: hrxFlag(hrx.hideYInputs, onArg(v, 0), HrxHideYInputs); return true;
    case 181: hrxFlag(hrx.hideXOutputs, onArg(v, 0), HrxHideXOutputs); return true;
    case 182: hrxFlag(hrx.hideYOutputs, onArg(v, 0), HrxHideYOutputs); return true;
    case 183: hrxFlag(hrx.hideZInputs, onArg(v, 0), HrxHideZInputs); return true;
    case 184:
        hrx.oneD.familyName = displayForm(textArg(v, 0));
        applyTo(type, ResponseFamily);
        return true;
    case 185:
        hrx.contours.colours = colourScheme(intArg(v, 0));
        applyTo(type, ResponseContourColours);
        return true;
    case 186:
    case 187: {
        // Both statements carry three expressions, so the rule only picks the destination. It must
        // be a reference, or the assignment would change a copy.
        Scratch::Coord3& c = rule == 186 ? hrx.transform.view : hrx.transform.factors;
        c = {exprArg(v, 0), exprArg(v, 1), exprArg(v, 2)};
        applyTo(type, rule == 186 ? HrxView : HrxFactors);
        return true;
    }
    default: return false;
    }
}

} // namespace

// The handlers cover separate rule numbers (135 to 151, 70 with 152 to 166, and 167 to 187), so
// their order does not matter and the first true ends the search. False means that the rule is no
// plot statement.
bool zpcs_plotStatement(int rule, const ZpcsArgs& v)
{
    switch (rule) {
    case 133:
        zpcs_display.xsection.quantityCount = 0;
        zpcs_display.xsection.quantities.clear();
        applyTo(CrossSectionPlot, kXSectionQuantityGroup);
        return true;
    case 134: xsectionImpurity(textArg(v, 0)); return true;
    default: break;
    }
    return xyStatement(rule, v) || rsmStatement(rule, v) || hrxStatement(rule, v);
}

} // namespace Zp2d
