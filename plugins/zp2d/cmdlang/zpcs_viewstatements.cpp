// Plot, view, label, legend and preference statements: they choose the plot
// that later statements act on, switch plot features, set titles, ranges,
// zoom, labels and legend places, add coordinate shifts, and set a few global
// drawing values. The statements that older files hold but that do nothing
// are accepted here without effect.

#include <zp2d/cmdlang/zpcs_actions.h>

#include <zp2d/cmdlang/functionstore.h>

#include <framework/settings/drawing.h>
#include <framework/settings/general.h>

namespace Zp2d {

namespace {

// General flags (word 0) and special flags (word 1) of a plot.
constexpr int kGeneralFlags = 0;
constexpr int kSpecialFlags = 1;

// Legend numbers of the key statements.
constexpr int kCurveKeyLegend = 3;
// Legends 0 to 2 are left for the numbered ones: rules 218 and 219 turn the user's 1 to 3 into 0
// to 2.
constexpr int kVectorLegend = 4;
constexpr int kOverlayLegend = 5;
constexpr int kRegionLegend = 7;
// The legend position code of a place given by the user.
constexpr int kUserPlace = 7;

// Label kinds.
constexpr int kPlainLabel = 0;
// Used by rule 212, whose label takes its place from the view instead of from the statement.
constexpr int kAutomaticLabel = 1;
constexpr int kLabelWithEnd = 7;

// One on/off statement and the flag bits it switches. Slots of types that a row leaves out are
// zero, and showApplies reads a zero in the first slot as no restriction, so a row must fill its
// types from the left.
struct ShowRule {
    int rule;
    int types[3]; // plot types the statement acts on; none listed: every type
    int word;
    int bits;
};

// A bit can belong to more than one rule with different plot types: 0x2 is switched by rule 51 on
// cross-section and mesh plots and by rule 68 on response surfaces, and 0x80 by rules 54 and 71.
// The types of such rows must therefore stay apart.
const ShowRule kShowRules[] = {
    {50, {CrossSectionPlot, MeshPlot, ResponseSurfacePlot}, kSpecialFlags, 0x1},
    {51, {CrossSectionPlot, MeshPlot}, kSpecialFlags, 0x2},
    {52, {CrossSectionPlot, MeshPlot}, kSpecialFlags, 0x4},
    {53, {MeshPlot, ResponseSurfacePlot}, kSpecialFlags, 0x8},
    {54, {MeshPlot}, kSpecialFlags, 0x80},
    {55, {MeshPlot}, kSpecialFlags, 0x100},
    {56, {MeshPlot}, kSpecialFlags, 0x200},
    {57, {MeshPlot}, kSpecialFlags, 0x400},
    {58, {MeshPlot}, kSpecialFlags, 0x1000},
    {59, {}, kSpecialFlags, 0x10},
    {60, {}, kSpecialFlags, 0x20},
    {61, {}, kGeneralFlags, 0x400},
    {62, {}, kGeneralFlags, 0x800},
    {64, {}, kGeneralFlags, 0x2},
    {65, {}, kGeneralFlags, 0x4},
    {66, {}, kGeneralFlags, 0x8},
    {67, {ResponseSurfacePlot}, kSpecialFlags, 0x4000},
    {68, {ResponseSurfacePlot}, kSpecialFlags, 0x2},
    {69, {ResponseSurfacePlot}, kSpecialFlags, 0x8000},
    {71, {ResponseSurfacePlot}, kSpecialFlags, 0x80},
};

// Null means that the rule is no flag statement, and zpcs_viewStatement then goes on to its other
// handlers.
const ShowRule* showRule(int rule)
{
    for (const ShowRule& s : kShowRules)
        if (s.rule == rule)
            return &s;
    return nullptr;
}

bool showApplies(const ShowRule& s, int type)
{
    // Only the first slot is tested for an empty list. Rule 59 lists nothing and so passes for any
    // type, while rule 54 passes for MeshPlot.
    if (s.types[0] == 0)
        return true;
    for (int t : s.types)
        if (t == type)
            return true;
    return false;
}

// Plots are counted from 1. A number outside 1 to plotCount() leaves the earlier target in place,
// so the statements that follow keep acting on it.
void select(int k)
{
    CommandHost& host = CommandHost::instance();
    if (k < 1 || k > host.plotCount())
        return;
    // This has to come before the assignment: the call takes no argument, and once the target is
    // replaced the former view is no longer at hand here.
    zpcs_repaintTarget();
    zpcs_targetView = host.viewOfPlot(k);
}

void shift(const QString& name, const QString& xFormula, const QString& yFormula)
{
    const int type = targetPlotType();
    // Without a target the type is NoPlot, so this test also keeps the null view from being used
    // below.
    if (type == MeshPlot || type == XYGraphPlot) {
        CommandView* view = zpcs_targetView;
        for (int level = 0; level < view->levelCount(); ++level)
            if (view->levelName(level) == name)
                view->addCoordShift(name, xFormula, yFormula);
    }
    // Runs in any case, also when the plot type does not fit or no level bears the name.
    zpcs_reset();
}

void addLabel(const QString& text, int colour, int scale, QPointF from, QPointF to, int kind)
{
    // Colours from -1 to kLabelPaletteSize - 1 are taken, where -1 is the value rule 212 passes.
    // Any other colour drops the whole label without a message.
    if (!zpcs_targetView || colour < -1 || colour >= kLabelPaletteSize)
        return;
    CommandLabel label;
    label.text = text;
    label.paletteIndex = colour;
    label.scale = scale;
    label.from = from;
    label.to = to;
    label.kind = kind;
    zpcs_targetView->addLabel(label);
}

void setLabel(int index, int mask, int value)
{
    if (!zpcs_targetView || index < 0)
        return;
    // Only the field that the mask names is filled; the rest of the label keeps its defaults. The
    // mask goes along to tell the view which field was given.
    CommandLabel label;
    if (mask == LabelKind)
        label.kind = value;
    else
        label.align = value;
    zpcs_targetView->setLabel(index, label, mask);
}

// Rules 216 to 225 alternate: a preset place, then a place given by the user.
void setLegend(int legend, const ZpcsArgs& v, size_t first, bool user)
{
    if (!zpcs_targetView)
        return;
    // The place starts at argument first: 0 for most rules, 1 where a legend number precedes it. A
    // user place takes two expressions from there, a preset place one integer code with zero
    // coordinates.
    if (user)
        zpcs_targetView->setLegendPosition(legend, kUserPlace, exprArg(v, first), exprArg(v, first + 1));
    else
        zpcs_targetView->setLegendPosition(legend, intArg(v, first), 0.0, 0.0);
}

// Like the other group handlers, it returns true for a rule it owns even if nothing could be
// changed, which ends the search in zpcs_viewStatement. False means only that the rule belongs
// elsewhere.
bool legendStatement(int rule, const ZpcsArgs& v)
{
    switch (rule) {
    case 216:
    case 217: setLegend(kCurveKeyLegend, v, 0, rule == 217); return true;
    case 218:
    case 219: {
        const int n = intArg(v, 0);
        // With n = 3 the place goes to legend 2. Other numbers are ignored, but the statement
        // still counts as handled.
        if (n >= 1 && n <= 3)
            setLegend(n - 1, v, 1, rule == 219);
        return true;
    }
    case 220:
    case 221: setLegend(kRegionLegend, v, 0, rule == 221); return true;
    case 222:
    case 223: setLegend(kVectorLegend, v, 0, rule == 223); return true;
    case 224:
    case 225: setLegend(kOverlayLegend, v, 0, rule == 225); return true;
    case 226: {
        // 0 gives transparent and 2 gives clear; any other number, 1 included, gives opaque.
        const int k = intArg(v, 0);
        using Background = Zp5d::Settings::CLegend::BackgroundType;
        const Background type = k == 0 ? Zp5d::Settings::CLegend::Transparent
                                       : (k == 2 ? Zp5d::Settings::CLegend::Clear : Zp5d::Settings::CLegend::Opaque);
        // This is a shared setting and not a property of the target plot, so it needs no target.
        Zp5d::Settings::CLegend::instance().backgroundType().setValue(type);
        return true;
    }
    default: return false;
    }
}

bool axesStatement(int rule, const ZpcsArgs& v)
{
    CommandView* view = zpcs_targetView;
    switch (rule) {
    // The first rule of the pair sets the title and the second clears it with a null string. The
    // subtitle rules 191 and 192 work the same way.
    case 189:
    case 190:
        if (view)
            view->setTitle(rule == 189 ? textArg(v, 0) : QString());
        return true;
    case 191:
    case 192:
        if (view)
            view->setSubTitle(rule == 191 ? textArg(v, 0) : QString());
        return true;
    // Here the clearing rule has the lower number: 193 clears footer 1 and 195 sets it, 194 clears
    // footer 0 and 196 sets it.
    case 193:
    case 195:
        if (view)
            view->setFooter(1, rule == 195 ? textArg(v, 0) : QString());
        return true;
    case 194:
    case 196:
        if (view)
            view->setFooter(0, rule == 196 ? textArg(v, 0) : QString());
        return true;
    case 197:
    case 198:
    case 199:
    case 201:
    case 202:
    case 203: {
        if (!view)
            return true;
        // Rules 197 to 199 are for axis 0 and 201 to 203 for axis 1. Rule 202, for example, gives
        // axis 1 and form 1.
        const int axis = rule < 200 ? 0 : 1;
        const int form = rule < 200 ? rule - 197 : rule - 201; // 0 with ticks, 1 and an unused value, 2 without
        // The tick count is cut toward zero, so 4.9 gives 4. Form 2 has no such argument and
        // passes 0 without reading one.
        const int ticks = form == 2 ? 0 : truncateToInt(exprArg(v, 3));
        view->setUserLimits(axis, true, exprArg(v, 0), exprArg(v, 1), exprArg(v, 2), ticks);
        return true;
    }
    case 200:
    case 204:
        if (view)
            view->setUserLimits(rule == 200 ? 0 : 1, false, 0.0, 0.0, 0.0, 0);
        return true;
    case 205:
    case 206:
        if (view)
            view->setUserAxisLabel(rule == 205 ? 0 : 1, textArg(v, 0));
        return true;
    case 207:
        if (view) {
            view->setZoom(exprArg(v, 0), exprArg(v, 1), exprArg(v, 2), exprArg(v, 3));
            view->transformData();
            view->updateZoomStatus();
        }
        return true;
    case 208:
        if (view)
            view->resetZoom();
        return true;
    default: return false;
    }
}

bool labelStatement(int rule, const ZpcsArgs& v)
{
    switch (rule) {
    case 210:
    case 211: {
        // The arguments are text, x, y, colour and scale, then for rule 211 the end point at 5 and
        // 6. Rule 210 has no end point, so its start serves as both.
        const QPointF from(exprArg(v, 1), exprArg(v, 2));
        const QPointF to = rule == 211 ? QPointF(exprArg(v, 5), exprArg(v, 6)) : from;
        addLabel(textArg(v, 0), intArg(v, 3), intArg(v, 4), from, to, rule == 211 ? kLabelWithEnd : kPlainLabel);
        return true;
    }
    case 212:
        // The target is tested here as well as in addLabel because the default position must be
        // asked of the view first.
        if (zpcs_targetView) {
            const QPointF at = zpcs_targetView->defaultLabelPosition();
            addLabel(textArg(v, 0), -1, intArg(v, 1), at, at, kAutomaticLabel);
        }
        return true;
    case 213: setLabel(intArg(v, 0), LabelKind, intArg(v, 1)); return true;
    case 214: setLabel(intArg(v, 0), LabelAlign, intArg(v, 1)); return true;
    case 215: {
        const int level = intArg(v, 0);
        if (zpcs_targetView && level >= 0 && level < zpcs_targetView->levelCount())
            zpcs_targetView->setLevelOwnName(level, textArg(v, 1));
        return true;
    }
    default: return false;
    }
}

// function k def units: 1 and 2 are impurity functions 1 and 2, 3 and 4
// graph functions 1 and 2. It never makes a list longer than two, so the
// store's bound never refuses it.
static_assert(kMaxUserFunctions >= 2, "the function statement defines two functions of each kind");
void defineFunction(int k, const QString& definition, const QString& units)
{
    if (definition.isEmpty() || k < 1 || k > 4)
        return;
    // Example: k = 3 gives type Graph and index 0, named "Function 1"; k = 2 gives Impurity and
    // index 1, named "Function 2".
    const int type = k <= 2 ? Impurity : Graph;
    const int index = (k - 1) % 2;
    FunctionStore store;
    store.setFunction(type, index, {QStringLiteral("Function %1").arg(index + 1), definition, units});
}

// These statements work without a target plot: they write to shared settings, the function store
// or the command host.
bool globalStatement(int rule, const ZpcsArgs& v)
{
    CommandHost& host = CommandHost::instance();
    switch (rule) {
    case 188: defineFunction(intArg(v, 0), textArg(v, 1), textArg(v, 2)); return true;
    case 241: Zp5d::Settings::C1D2DDraw::instance().logAxisNbrs().setValue(intArg(v, 0)); return true;
    case 242: Zp5d::Settings::C1D2DDraw::instance().markFreq().setValue(intArg(v, 0)); return true;
    case 244: {
        const int i = intArg(v, 0);
        if (i >= 0 && i < kLineWidthCount)
            host.setLineWidth(i, intArg(v, 1));
        return true;
    }
    case 245: host.setSequenceMarkSize(intArg(v, 0)); return true;
    case 246: host.setSequenceLineWidth(intArg(v, 0)); return true;
    case 247: host.setLogZero(exprArg(v, 0)); return true;
    default: return false;
    }
}

} // namespace

// Tries the flag table, then the rules below, then the four group handlers, stopping at the first
// that owns the rule. zpcs_statementAction calls this last and drops the result, so a rule that
// nobody owns passes without effect.
bool zpcs_viewStatement(int rule, const ZpcsArgs& v)
{
    if (const ShowRule* s = showRule(rule)) {
        // A flag statement that does not suit the target's plot type does nothing, yet it is still
        // reported as handled.
        if (zpcs_targetView && showApplies(*s, targetPlotType()))
            zpcs_targetView->setFlagBits(s->word, s->bits, onArg(v, 0));
        return true;
    }
    switch (rule) {
    case 45: select(intArg(v, 0)); return true;
    case 49:
        if (zpcs_targetView)
            zpcs_targetView->duplicatePlot();
        return true;
    case 63:
        // Switches together the two bits that rules 61 and 62 switch one at a time.
        if (zpcs_targetView) {
            zpcs_targetView->setFlagBits(kGeneralFlags, 0x400, onArg(v, 0));
            zpcs_targetView->setFlagBits(kGeneralFlags, 0x800, onArg(v, 0));
        }
        return true;
    case 101:
        if (zpcs_targetView)
            zpcs_targetView->cutTargetSegment(QPointF(exprArg(v, 0), exprArg(v, 1)),
                                              QPointF(exprArg(v, 2), exprArg(v, 3)));
        return true;
    case 117: shift(textArg(v, 0), textArg(v, 1), textArg(v, 2)); return true;
    default: break;
    }
    return axesStatement(rule, v) || labelStatement(rule, v) || legendStatement(rule, v) ||
           globalStatement(rule, v);
}

} // namespace Zp2d
