// The evaluator entry, the shared command state and the plain plug-in host.
// An evaluation started while a statement runs (a zoom recomputing its plot's
// coordinate shifts) saves the outer state and hands it back when it ends, so
// the outer line goes on as if nothing had happened.

#include <zp2d/cmdlang/qtzpcs.h>

#include <zp2d/cmdlang/zpcs_parser.h>
#include <zp2d/cmdlang/zpcs_scanner.h>

#include <misc/misc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Zp2d {

// Text reaches the parser by way of zpcs_eval, which copies it, sets the result slot and echo
// flag, and has zpcs_parse_string scan and run it. Statements communicate through the globals
// below: they fill the scratch records, may pick a target view, and report failure in the status.
// A caller builds a QtZpCs first, evaluates, requests the repaint, and only then lets the object
// go. The parse depth ties these steps together, since it tells both the constructor and zpcs_eval
// whether an outer evaluation has to be preserved.
char* zpcs_text = nullptr;
int zpcs_status = 0;
double* zpcs_resultSlot = nullptr;
int zpcs_echo = 1;
CommandView* zpcs_targetView = nullptr;
Scratch::DisplaySet zpcs_display;

namespace {

// Parses in progress; more than zero while a statement runs.
int g_parseDepth = 0;

// Covers only what a QtZpCs puts aside. The outer text, result slot and echo flag are kept in
// locals of zpcs_eval instead.
struct OuterState {
    int status = 0;
    CommandView* target = nullptr;
    Scratch::DisplaySet display;
};

// One entry per live QtZpCs: the state of the evaluation it interrupted, or
// none for an evaluation that started at the top.
std::vector<std::unique_ptr<OuterState>>& outerStates()
{
    static std::vector<std::unique_ptr<OuterState>> states;
    return states;
}

// Returns a reference to the pointer so that install can assign through it. Null means that no
// host is installed.
CommandHost*& installedHost()
{
    static CommandHost* host = nullptr;
    return host;
}

void resetContourSet(Scratch::ContourSet& c)
{
    c.quantity = -1;
    c.minValue = 0.0;
    c.maxValue = 0.0;
    c.autoMin = true;
    c.autoMax = true;
    c.steps = 30;
    c.fill = 1;
    c.outline = false;
    c.colours = 2;
    c.materialCount = 0;
    c.materials.clear();
    c.name.clear();
}

} // namespace

CommandView::~CommandView() = default;
CommandHost::~CommandHost() = default;

int CommandHost::plotCount() const
{
    return 0;
}

CommandView* CommandHost::viewOfPlot(int) const
{
    return nullptr;
}

void CommandHost::noteMixedAxesPlot(CommandView*) {}
void CommandHost::settleMixedAxesPlots() {}
void CommandHost::setLineWidth(int, int) {}
void CommandHost::setSequenceMarkSize(int) {}
void CommandHost::setSequenceLineWidth(int) {}

// The log floor lives in misc, not in the host, so setting it here changes it for other readers of
// misc_logFloor too.
double CommandHost::logZero() const
{
    return misc_logFloor();
}

void CommandHost::setLogZero(double value)
{
    misc_setLogFloor(value);
}

// An installed host is borrowed, not owned: it must outlive its installation. Passing the pointer
// that install returned back to install restores the earlier host, and null brings back the plain
// one.
CommandHost& CommandHost::instance()
{
    static CommandHost plain;
    CommandHost* host = installedHost();
    return host ? *host : plain;
}

CommandHost* CommandHost::install(CommandHost* host)
{
    CommandHost* previous = installedHost();
    installedHost() = host;
    return previous;
}

// Resets just the fields named here. The others, such as the regions, junctions, rsm and hrx
// records, carry over from earlier statements.
int zpcs_reset()
{
    Scratch::Mesh2dDisplay& mesh = zpcs_display.mesh;
    for (Scratch::ContourSet& c : mesh.contours)
        resetContourSet(c);

    Scratch::ThreeDSet& threeD = mesh.threeD;
    threeD.quantity = -1;
    // A reset record differs from a newly constructed one, whose view is 100 on each axis and
    // whose boxFlags are 7.
    threeD.transform.view = {1.0, 1.0, 1.0};
    threeD.transform.factors = {1.0, 1.0, 1.0};
    threeD.transform.perspective = 0;
    threeD.transform.noSort = true;
    threeD.boxFlags = 8; // the mesh only

    Scratch::VectorSet& vectors = mesh.vectors;
    vectors.mode = 0;
    vectors.quantityX = -1;
    vectors.quantityY = -1;
    vectors.minLength = 10.0;
    vectors.maxLength = 30.0;
    vectors.colours = 2;
    vectors.materialCount = 0;
    vectors.materials.clear();

    Scratch::LightSet& light = mesh.light;
    light.beams = 0;
    light.style = 0;
    light.function = 0;
    light.max = 10;
    light.colours = 2;
    light.materialCount = 0;
    light.materials.clear();

    Scratch::XSectionDisplay& xsection = zpcs_display.xsection;
    xsection.quantityCount = 0;
    xsection.quantities.clear();
    xsection.sourceIndex = -1;
    xsection.segmentCount = 0;
    xsection.cutKind = 0;
    xsection.offset = 0.0;
    xsection.interfaceCut = false;

    Scratch::XYGraphDisplay& xy = zpcs_display.xy;
    xy.coordinates = 0;
    xy.convert = false;
    xy.cart.xQuantity = -1;
    xy.cart.yQuantity[0] = -1;
    xy.cart.yCount = 0;
    xy.cart.xLog = 0;
    xy.cart.yScale = 0;
    xy.cart.group = -1;
    xy.polar.show = 0;
    xy.polar.angleStep = 30;
    xy.smith.angle = 4.0;
    xy.smith.decrement = 0.5;
    return 1;
}

QtZpCs::QtZpCs()
{
    std::unique_ptr<OuterState> outer;
    if (g_parseDepth > 0) {
        outer.reset(new OuterState);
        outer->status = zpcs_status;
        outer->target = zpcs_targetView;
        outer->display = zpcs_display;
        zpcs_targetView = nullptr;
    }
    // An entry is pushed even when it is null, so that each destructor pops exactly its own. The
    // reset must follow the save, or the outer display records would be lost.
    outerStates().push_back(std::move(outer));
    zpcs_reset();
}

// Pops the last entry, which is this object's own only if evaluators are destroyed in reverse
// order of construction, as stack objects are.
QtZpCs::~QtZpCs()
{
    std::unique_ptr<OuterState> outer;
    if (!outerStates().empty()) {
        outer = std::move(outerStates().back());
        outerStates().pop_back();
    }
    if (!outer) {
        zpcs_targetView = nullptr;
        return;
    }
    zpcs_status = outer->status;
    zpcs_targetView = outer->target;
    zpcs_display = outer->display;
}

// The depth is raised only around the parser call, so a QtZpCs built by a running statement sees a
// value above zero. The scanner's previous buffer is reinstated afterwards, letting an outer parse
// continue where it stopped.
int zpcs_parse_string()
{
    ZpcsBuffer* outer = zpcs_yy_current_buffer();
    const char* text = zpcs_text ? zpcs_text : "";
    ZpcsBuffer* buffer = zpcs_yy_scan_bytes(text, int(std::strlen(text)));
    ++g_parseDepth;
    const int result = zpcs_yyparse();
    --g_parseDepth;
    zpcs_yy_delete_buffer(buffer);
    zpcs_yy_switch_to_buffer(outer);
    return result;
}

std::vector<int> zpcs_statementsOf(const char* text, bool* passedOver)
{
    std::vector<int> rules;
    // With a sink the parser hands over rule numbers. The parse depth stays unchanged here, as no
    // statement runs.
    const ZpcsStatementSink sink = [&rules](int rule) { rules.push_back(rule); };
    // An expression's failure sets the status; the listing leaves it alone.
    const int status = zpcs_status;
    ZpcsBuffer* outer = zpcs_yy_current_buffer();
    ZpcsBuffer* buffer = zpcs_yy_scan_bytes(text ? text : "", text ? int(std::strlen(text)) : 0);
    zpcs_yyparse(&sink, passedOver);
    zpcs_yy_delete_buffer(buffer);
    zpcs_yy_switch_to_buffer(outer);
    zpcs_status = status;
    return rules;
}

int zpcs_eval(int tag1, const char* text, int tag2, double* result, int tag3, int echo)
{
    // Depths 0 to 3 may start a parse, so four can be in progress at once and a fifth is refused.
    // Returning before any global is touched leaves the outer evaluation intact.
    if (g_parseDepth >= kZpcsMaxNesting)
        return ZpcsSyntaxError;
    // An evaluation inside another one keeps the outer text and result slot.
    char* const outerText = zpcs_text;
    double* const outerSlot = zpcs_resultSlot;
    const int outerEcho = zpcs_echo;
    const int outerStatus = zpcs_status;

    zpcs_echo = 1;
    zpcs_text = nullptr;
    zpcs_resultSlot = nullptr;
    if (tag1 == kZpcsTagText && text)
        zpcs_text = strdup(text);
    if (tag2 == kZpcsTagResult)
        zpcs_resultSlot = result;
    zpcs_status = 0;
    if (tag3 == kZpcsTagEcho)
        zpcs_echo = echo;
    if (zpcs_text) {
        // A statement's own code takes precedence: after a division by zero the result stays -1008
        // even if the parser also fails. Only a parser failure without a status becomes -1002.
        if (zpcs_parse_string() != 0 && zpcs_status == 0)
            zpcs_status = ZpcsSyntaxError;
    } else {
        zpcs_status = ZpcsSyntaxError;
    }
    std::free(zpcs_text);
    // Read before the outer status is put back below. After a nested call the global again holds
    // the outer value, so callers must rely on the returned status.
    const int status = zpcs_status;

    // At the top level the text and slot become null, leaving no pointer to freed text or to a
    // caller's local variable, while the status and echo flag keep this call's values.
    const bool nested = g_parseDepth > 0;
    zpcs_text = nested ? outerText : nullptr;
    zpcs_resultSlot = nested ? outerSlot : nullptr;
    zpcs_echo = nested ? outerEcho : zpcs_echo;
    if (nested)
        zpcs_status = outerStatus;
    return status;
}

void zpcs_repaintTarget()
{
    if (zpcs_targetView && !zpcs_targetView->paintingSuspended())
        zpcs_targetView->requestRepaint();
}

// The check comes before the evaluator is built, so a refused formula does not reset the scratch
// records. An accepted "2*3" is run as "eval 2*3" plus a line feed.
int zpcs_evalFormula(const QString& formula, double* value)
{
    for (const QChar c : formula)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(';'))
            return ZpcsSyntaxError;
    QtZpCs evaluator;
    const QByteArray text = (QStringLiteral("eval ") + formula + QLatin1Char('\n')).toLatin1();
    double result = 0.0;
    const int status = zpcs_eval(kZpcsTagText, text.constData(), kZpcsTagResult, &result, kZpcsTagEcho, 0);
    // Must run before the evaluator is destroyed, because its destructor clears or replaces the
    // target view.
    zpcs_repaintTarget();
    if (status == 0 && value)
        *value = result;
    return status;
}

} // namespace Zp2d
