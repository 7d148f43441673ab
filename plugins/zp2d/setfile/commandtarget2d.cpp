/*
 * Turns calls of the command language into changes of a live view's plot and of the plug-in's
 * application object. Records arrive in the language's scratch form, are converted here to the
 * plot's own types, and then go to the plot's setters. A call on a view without a plot does
 * nothing or returns a neutral value. Added labels wait in their target until settle(), so the
 * caller has to settle after the last statement. The host makes one target per view on demand and
 * settles them together.
 */
#include <zp2d/setfile/commandtarget2d.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/palette.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotlabels.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/view/toolbase.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/view/view2d.h>

#include <misc/misc.h>

#include <algorithm>

namespace Zp2d {

namespace {

// Plot::setLabel fields the statements change: kind (the label's anchor
// code) and alignment (its rotation).
constexpr int kLabelAnchorMask = 0x200;
constexpr int kLabelRotationMask = 0x10;
// The plug-in's drawing line widths: edge, vector, junction, cutline, graph, mask line.
constexpr int kDrawingLineWidths = 6;
// A set file can run before its view is laid out (a batch run reads it
// right after the open), when the plot is one pixel wide and has no plot
// area to place an automatic label in. The label is then placed as on the
// batch picture's default size: the position is a fraction of the area, so
// only the margins differ from the size the plot is finally painted at.
constexpr int kUnlaidPlotWidth = 800;
constexpr int kUnlaidPlotHeight = 600;

// Shared by the mesh, response surface and HRX contours. A field that is not assigned here keeps
// the value the target record came with, so a new contour setting reaches the plot only once it
// has a line here.
void copyContour(ContourSet& to, const Scratch::ContourSet& from)
{
    to.quantity = from.quantity;
    to.minValue = from.minValue;
    to.maxValue = from.maxValue;
    to.autoMin = from.autoMin;
    to.autoMax = from.autoMax;
    to.steps = from.steps;
    to.fill = from.fill;
    to.outline = from.outline;
    to.colours = from.colours;
    to.materials = from.materials;
    to.materialCount = from.materialCount;
    to.name = from.name;
}

void copyTransform(GRF3DTransform& to, const Scratch::Transform3D& from)
{
    to.view = {from.view.x, from.view.y, from.view.z};
    to.factors = {from.factors.x, from.factors.y, from.factors.z};
    to.perspective = from.perspective;
    to.noSort = from.noSort;
}

// Takes any record with these member names, so that the response surface and the HRX display can
// share it. What only one of them has, such as the HRX point sorting, is set by the caller.
template <class Names>
void copyOneInput(Names& to, const Scratch::OneInput& from)
{
    to.xName = from.xName;
    to.xLog = from.xLog;
    // The two arrays are sized by separate constants, so the loop stops at the smaller one: with
    // limits of 4 and 6, entries 0 to 3 are copied.
    for (int i = 0; i < kMaxResponseCurves && i < Scratch::kMaxCurves; ++i) {
        to.yNames[size_t(i)] = from.yNames[i];
        to.yLog[size_t(i)] = from.yLog[i];
    }
    to.yCount = from.yCount;
    to.familyName = from.familyName;
}

template <class Names>
void copyTwoInputs(Names& to, const Scratch::TwoInputs& from)
{
    to.xName = from.xName;
    to.xLog = from.xLog;
    to.yName = from.yName;
    to.yLog = from.yLog;
}

// The scratch records over the plot's own display: fields the language
// does not hold keep the plot's values, whatever group the mask selects.
PlotDisplaySet toPlotDisplay(const PlotDisplaySet& current, const Scratch::DisplaySet& s)
{
    PlotDisplaySet d = current;

    Mesh2dDisplay& m = d.mesh;
    m.regions.style = s.mesh.regions.style;
    m.regions.selector = s.mesh.regions.selector;
    for (int k = 0; k < kMeshContourCount; ++k)
        copyContour(m.contours[size_t(k)], s.mesh.contours[k]);
    m.threeD.quantity = s.mesh.threeD.quantity;
    copyTransform(m.threeD.transform, s.mesh.threeD.transform);
    m.threeD.logFlags = s.mesh.threeD.logFlags;
    m.threeD.boxFlags = s.mesh.threeD.boxFlags;
    const Scratch::VectorSet& sv = s.mesh.vectors;
    VectorSet& v = m.vectors;
    v.mode = sv.mode;
    v.quantityX = sv.quantityX;
    v.quantityY = sv.quantityY;
    v.minLength = sv.minLength;
    v.maxLength = sv.maxLength;
    v.autoMin = sv.autoMin;
    v.autoMax = sv.autoMax;
    v.minMagnitude = sv.minMagnitude;
    v.maxMagnitude = sv.maxMagnitude;
    v.colours = sv.colours;
    v.materials = sv.materials;
    v.materialCount = sv.materialCount;
    v.linearInterpolation = sv.linearInterpolation;
    v.gridX = sv.gridX;
    v.gridY = sv.gridY;
    const Scratch::LightSet& sl = s.mesh.light;
    m.light.beams = sl.beams;
    m.light.style = sl.style;
    m.light.function = sl.function;
    m.light.max = sl.max;
    m.light.colours = sl.colours;
    m.light.materialCount = sl.materialCount;
    m.light.materials = sl.materials;
    m.junctions.show = s.mesh.junctions.show;
    m.junctions.contourValue = s.mesh.junctions.contourValue;

    XYGraphDisplay& xy = d.xy;
    const Scratch::XYGraphDisplay& sx = s.xy;
    xy.coordinates = sx.coordinates;
    xy.convert = sx.convert;
    xy.cart.xQuantity = sx.cart.xQuantity;
    for (int i = 0; i < kMaxXYCurves && i < Scratch::kMaxCurves; ++i) {
        xy.cart.yQuantity[size_t(i)] = sx.cart.yQuantity[i];
        xy.cart.yLog[size_t(i)] = sx.cart.yLog[i];
        xy.cart.ySide[size_t(i)] = sx.cart.ySide[i];
    }
    xy.cart.yCount = sx.cart.yCount;
    xy.cart.xLog = sx.cart.xLog;
    xy.cart.yScale = sx.cart.yScale;
    xy.cart.group = sx.cart.group;
    // One loop fills the polar and the Smith arrays. All of them, on both sides, must therefore
    // hold at least as many entries as the smaller of these two limits.
    for (int i = 0; i < kMaxPolarCurves && i < Scratch::kMaxChartCurves; ++i) {
        xy.polar.radius[size_t(i)] = sx.polar.radius[i];
        xy.polar.angle[size_t(i)] = sx.polar.angle[i];
        xy.smith.resistance[size_t(i)] = sx.smith.resistance[i];
        xy.smith.reactance[size_t(i)] = sx.smith.reactance[i];
    }
    xy.polar.show = sx.polar.show;
    xy.polar.angleStep = sx.polar.angleStep;
    xy.smith.show = sx.smith.show;
    xy.smith.angle = sx.smith.angle;
    xy.smith.decrement = sx.smith.decrement;

    XSectionDisplay& xs = d.xsection;
    xs.quantities = s.xsection.quantities;
    xs.quantityCount = s.xsection.quantityCount;
    xs.sourceIndex = s.xsection.sourceIndex;
    xs.segmentCount = s.xsection.segmentCount;
    xs.cutKind = s.xsection.cutKind;
    xs.offset = s.xsection.offset;
    xs.interfaceCut = s.xsection.interfaceCut;

    RsmDisplay& r = d.rsm;
    const Scratch::RsmDisplay& sr = s.rsm;
    r.mode = sr.mode;
    copyOneInput(r.oneD, sr.oneD);
    copyTwoInputs(r.twoD, sr.twoD);
    copyTwoInputs(r.threeD, sr.threeD);
    r.showNormal = sr.showNormal;
    r.increment = sr.increment;
    copyContour(r.contours, sr.contours);
    copyTransform(r.transform, sr.transform);
    r.range = sr.range;
    r.zLog = sr.zLog;

    HrxDisplay& h = d.hrx;
    const Scratch::HrxDisplay& sh = s.hrx;
    h.mode = sh.mode;
    copyOneInput(h.oneD, sh.oneD);
    // The scratch record keeps these two switches beside its one-input names, not inside them, so
    // copyOneInput cannot bring them over.
    h.oneD.sortPoints = sh.sortPoints;
    h.oneD.hideYInputs = sh.hideYInputs;
    copyTwoInputs(h.twoD, sh.twoD);
    copyTwoInputs(h.threeD, sh.threeD);
    // copyTwoInputs knows x and y only; the third input of the HRX view is copied separately.
    h.threeD.zName = sh.threeD.zName;
    h.threeD.zLog = sh.threeD.zLog;
    copyContour(h.contours, sh.contours);
    copyTransform(h.transform, sh.transform);
    h.hideXOutputs = sh.hideXOutputs;
    h.hideYOutputs = sh.hideYOutputs;
    h.hideZInputs = sh.hideZInputs;
    return d;
}

ZPLabel toPlotLabel(const CommandLabel& from)
{
    ZPLabel label;
    label.text = from.text;
    // A negative index means the plot's foreground colour. Zero is a real palette entry, so it
    // must not be treated as "no colour given".
    label.colour = from.paletteIndex < 0 ? plotForegroundColour() : paletteColour(from.paletteIndex);
    label.arrow = from.arrow;
    label.scale = from.scale;
    // The names cross over here: the command's align becomes the plot's rotation, and its kind
    // becomes the plot's align. Pairing them by equal names would turn labels that should be
    // anchored, and the reverse.
    label.rotation = from.align;
    label.align = from.kind;
    label.visible = from.visible;
    label.fromX = from.from.x();
    label.fromY = from.from.y();
    label.toX = from.to.x();
    label.toY = from.to.y();
    return label;
}

} // namespace

// ---- the view

Plot* ViewCommandTarget::plot() const
{
    // Asked of the view at each call and not kept, so the target follows the view if its plot
    // changes between two statements.
    return m_view.plot();
}

int ViewCommandTarget::plotType() const
{
    return plot() ? plot()->type : NoPlot;
}

bool ViewCommandTarget::paintingSuspended() const
{
    return m_view.redrawsHeld();
}

void ViewCommandTarget::requestRepaint()
{
    m_view.requestRedraw();
}

void ViewCommandTarget::setDisplay(const Scratch::DisplaySet& display, int mask)
{
    // The plot's display as it is now is the base of the conversion, so successive statements
    // build on each other. The record passed on is complete; the mask tells the plot what to take
    // from it.
    if (Plot* p = plot())
        p->setDisplay(toPlotDisplay(p->display, display), unsigned(mask));
}

void ViewCommandTarget::setFlagBits(int word, int mask, bool on)
{
    if (Plot* p = plot())
        p->setFlagBits(word, mask, on);
}

void ViewCommandTarget::setTitle(const QString& text)
{
    if (Plot* p = plot())
        p->setTitle(text);
}

void ViewCommandTarget::setSubTitle(const QString& text)
{
    if (Plot* p = plot())
        p->setSubTitle(text);
}

void ViewCommandTarget::setFooter(int side, const QString& text)
{
    if (Plot* p = plot())
        p->setFooter(side, text);
}

void ViewCommandTarget::setUserLimits(int axis, bool on, double minimum, double maximum, double division, int ticks)
{
    if (Plot* p = plot())
        p->setUserLimits(axis, on, minimum, maximum, division, ticks);
}

void ViewCommandTarget::setUserAxisLabel(int axis, const QString& text)
{
    if (Plot* p = plot())
        p->setUserAxisLabel(axis, text);
}

void ViewCommandTarget::setZoom(double offsetX, double offsetY, double factorX, double factorY)
{
    if (Plot* p = plot())
        p->setZoom({offsetX, offsetY}, {factorX, factorY});
}

void ViewCommandTarget::resetZoom()
{
    if (Plot* p = plot())
        p->resetZoom();
}

void ViewCommandTarget::transformData()
{
    if (Plot* p = plot())
        p->transformData();
}

void ViewCommandTarget::updateZoomStatus()
{
    m_view.updateZoomStatus();
}

// The label is converted now and not when it is placed, so its colour is looked up at the time of
// its statement. Without a plot it is dropped.
void ViewCommandTarget::addLabel(const CommandLabel& label)
{
    if (plot())
        m_pendingLabels.push_back(toPlotLabel(label));
}

void ViewCommandTarget::settle()
{
    Plot* p = plot();
    // Testing the labels is enough: setLabel() queues a change only while a label waits, so there
    // are no changes without labels.
    if (p && !m_pendingLabels.empty()) {
        std::vector<LabelChange> changes;
        changes.reserve(m_pendingChanges.size());
        // Each change carries a pointer into m_pendingChanges, so that vector must stay untouched
        // until addPlotLabels() has returned.
        for (const PendingChange& c : m_pendingChanges)
            changes.push_back({c.arrived, c.index, &c.fields, c.mask});
        addPlotLabels(*p, std::move(m_pendingLabels), changes);
    }
    // Also reached without a plot, so nothing is left for a later settle. The clear is needed
    // after the move as well, because a moved-from vector has no guaranteed content.
    m_pendingLabels.clear();
    m_pendingChanges.clear();
}

// With no label waiting the change goes to the plot at once. Otherwise it is stored with the
// number of labels waiting so far: after two added labels it gets arrived = 2, which sets it apart
// from a label added later.
void ViewCommandTarget::setLabel(int index, const CommandLabel& label, int mask)
{
    Plot* p = plot();
    if (!p)
        return;
    // Translates the statement's bits to the plot's: kind and alignment together give 0x200 | 0x10
    // = 0x210. Other bits of the mask are ignored, so the result can be 0.
    int fields = 0;
    if (mask & LabelKind)
        fields |= kLabelAnchorMask;
    if (mask & LabelAlign)
        fields |= kLabelRotationMask;
    // Neither field moves a label: the change waits with the labels, found
    // by its number among those given before it when they are placed.
    if (m_pendingLabels.empty())
        p->setLabel(index, toPlotLabel(label), fields);
    else
        m_pendingChanges.push_back({m_pendingLabels.size(), index, toPlotLabel(label), fields});
}

// Constant for the target only: the plot's label count, and at times its size, are changed for the
// question and put back. There must be no return between the change and the restoring lines.
// Without a plot the result is the point (0, 0).
QPointF ViewCommandTarget::defaultLabelPosition() const
{
    QPointF a;
    Plot* p = plot();
    if (!p)
        return a;
    // The place follows the number of labels, those that wait among them.
    const int labelCount = p->labelCount;
    // With 3 labels on the plot and 2 waiting, the place is asked for as if there were 5. Without
    // this, successive automatic labels would all get the same place, since the waiting ones are
    // not yet counted.
    p->labelCount += int(m_pendingLabels.size());
    const Plot::Area area = p->plotArea();
    // An area without width or height has no room for a position, so only then is the substitute
    // size used.
    if (area.right > area.left && area.bottom > area.top) {
        p->defaultLabelPosition(&a, nullptr);
    } else {
        const int width = p->width;
        const int height = p->height;
        p->width = kUnlaidPlotWidth;
        p->height = kUnlaidPlotHeight;
        p->defaultLabelPosition(&a, nullptr);
        p->width = width;
        p->height = height;
    }
    p->labelCount = labelCount;
    return a;
}

int ViewCommandTarget::levelCount() const
{
    return plot() ? plot()->levelCount : 0;
}

QString ViewCommandTarget::levelName(int level) const
{
    return plot() ? plot()->levelName(level) : QString();
}

// The range is checked against the level records themselves, since the name is stored in one of
// them. A level that has no record is ignored.
void ViewCommandTarget::setLevelOwnName(int level, const QString& name)
{
    Plot* p = plot();
    if (p && level >= 0 && size_t(level) < p->levels.size())
        p->levels[size_t(level)].name = name;
}

void ViewCommandTarget::setLegendPosition(int legend, int code, double x, double y)
{
    Plot* p = plot();
    if (!p || legend < 0 || legend >= kLegendCount)
        return;
    // Written directly: legend places are not undo steps.
    LegendPlacement& place = p->legends[size_t(legend)];
    place.code = code;
    place.userX = x;
    place.userY = y;
}

// toPlotDisplay() does not copy this field, so a later setDisplay() starts from the value written
// here and keeps it.
void ViewCommandTarget::setCieBackground(bool on)
{
    if (Plot* p = plot())
        p->display.xy.cart.cie = on;
}

int ViewCommandTarget::quantityCount() const
{
    return plot() ? plot()->quantityCount() : 0;
}

int ViewCommandTarget::quantityId(int index) const
{
    return plot() ? plot()->quantityId(index) : -1;
}

int ViewCommandTarget::quantityScale(int index) const
{
    return plot() ? plot()->quantityScale(index) : 0;
}

QString ViewCommandTarget::inputName(int index) const
{
    return plot() ? plot()->yName(index) : QString();
}

// Only response surface and HRX plots have a mode here. The result -1 stands for any other plot
// type as well as for no plot; plotType() tells them apart.
int ViewCommandTarget::viewMode() const
{
    const Plot* p = plot();
    if (!p)
        return -1;
    if (p->type == PlotTypeRsm)
        return p->display.rsm.mode;
    if (p->type == PlotTypeHrx)
        return p->display.hrx.mode;
    return -1;
}

void ViewCommandTarget::duplicatePlot()
{
    // The labels that wait are the original's, which the statements after
    // this one still target, and the copy takes none: they are placed with
    // the rest when the file ends, as if no copy had been made.
    m_view.duplicateView();
}

// The cut is made by the cutline tool's dialog, obtained from the tool manager. Without a manager,
// or if it gives no such dialog, the statement has no effect.
void ViewCommandTarget::cutTargetSegment(const QPointF& start, const QPointF& end)
{
    ToolMgr* tools = ToolMgr::instance();
    if (!tools)
        return;
    if (auto* cutline = dynamic_cast<CutlineDlg*>(tools->makeDialog(ToolCutline)))
        cutline->cutFromCommand(&m_view, start, end);
}

void ViewCommandTarget::addCoordShift(const QString& name, const QString& xFormula, const QString& yFormula)
{
    Plot* p = plot();
    if (p && p->shiftTable)
        p->shiftTable->add(p, name, xFormula, yFormula);
}

// ---- the plug-in

int PluginCommandHost::plotCount() const
{
    return m_app ? int(m_app->plots.size()) : 0;
}

// Plots are numbered from 1: number 1 is plots[0], and with three plots both 0 and 4 give null.
// The range is checked before the index is formed.
CommandView* PluginCommandHost::viewOfPlot(int number) const
{
    if (!m_app || number < 1 || number > int(m_app->plots.size()))
        return nullptr;
    Plot* p = m_app->plots[size_t(number - 1)];
    // Gives null for an empty entry and for a plot whose view is not a 2D View, so the caller has
    // to expect null for a valid number too.
    auto* view = p ? dynamic_cast<View*>(p->view) : nullptr;
    return view ? targetOf(*view) : nullptr;
}

void PluginCommandHost::settle()
{
    for (const auto& t : m_targets)
        t->settle();
}

// Views are told apart by address, and a target keeps a reference to its view, so a view must
// outlive the use of its target. The list is mutable because the constant viewOfPlot() can add to
// it.
ViewCommandTarget* PluginCommandHost::targetOf(View& view) const
{
    for (const auto& t : m_targets) {
        if (&t->view() == &view)
            return t.get();
    }
    // Each target is allocated on its own, so pointers handed out earlier stay valid when the
    // vector grows.
    m_targets.push_back(std::make_unique<ViewCommandTarget>(view));
    return m_targets.back().get();
}

// Only queues the plot; settleMixedAxesPlots() flushes the queue. A null view, or one that is not
// a ViewCommandTarget, is ignored.
void PluginCommandHost::noteMixedAxesPlot(CommandView* view)
{
    auto* target = dynamic_cast<ViewCommandTarget*>(view);
    if (m_app && target && target->view().plot())
        m_app->queueMixedAxis(target->view().plot());
}

void PluginCommandHost::settleMixedAxesPlots()
{
    if (m_app)
        m_app->flushMixedAxis();
}

void PluginCommandHost::setLineWidth(int index, int pixels)
{
    if (!m_app || index < 0 || index >= kDrawingLineWidths)
        return;
    // The order of this table gives the index its meaning: index 0 is the edge width and index 3
    // the cutline width. Moving an entry would make existing set files change another width.
    int* widths[kDrawingLineWidths] = {&m_app->edgeWidth,    &m_app->vectorWidth, &m_app->junctionWidth,
                                       &m_app->cutlineWidth, &m_app->graphWidth,  &m_app->masklineWidth};
    *widths[index] = pixels;
}

void PluginCommandHost::setSequenceMarkSize(int size)
{
    if (m_app && m_app->shiftTable)
        m_app->setMarkSize(size);
}

// Stored in the shift table itself, while the mark size goes through the application's setter.
// Both need the application's table to exist.
void PluginCommandHost::setSequenceLineWidth(int width)
{
    if (m_app && m_app->shiftTable)
        m_app->shiftTable->markerWidth = width;
}

double PluginCommandHost::logZero() const
{
    return m_app ? m_app->logZero : misc_logFloor();
}

// The value is held in two places, and both are set so that they agree. The misc value is set even
// without an application, because logZero() falls back to it then.
void PluginCommandHost::setLogZero(double value)
{
    if (m_app)
        m_app->logZero = value;
    misc_setLogFloor(value);
}

} // namespace Zp2d
