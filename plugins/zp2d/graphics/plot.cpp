// The plot object: construction, browser-object slots, type changes, copies,
// zoom, flag words, titles and legend placements, and the mementos its
// setters record. Queries are in plotqueries.cpp, level services in
// plotlevels.cpp.

#include <zp2d/graphics/plot.h>

#include <zp2d/graphics/plotservices.h>

#include <zp2d/utils/coordshifttable.h>
#include <framework/journal/journal.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/zp2dview.h>

#include <QBitmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

using Zp5d::Journal::CJournal;
using Zp5d::Journal::CMemento;

// A function-local static is built on first use, so it is ready even if an observer is set during
// static initialisation elsewhere.
PlotMementoObserver& mementoObserver()
{
    static PlotMementoObserver observer;
    return observer;
}

// Reports what a setter has recorded; kind is the memento's class name. With no observer set the
// call does nothing.
void notifyRecorded(const char* kind, const QString& before, const QString& after)
{
    if (mementoObserver())
        mementoObserver()(kind, before, after);
}

// Seventeen significant digits are enough to tell any two doubles apart. The unzoomed state reads
// "0,0 1,1".
QString zoomText(XYPair offset, XYPair factors)
{
    return QStringLiteral("%1,%2 %3,%4")
        .arg(offset.x, 0, 'g', 17)
        .arg(offset.y, 0, 'g', 17)
        .arg(factors.x, 0, 'g', 17)
        .arg(factors.y, 0, 'g', 17);
}

// After an undo or redo the view that shows the plot draws it again.
void markForRedraw(Plot* plot)
{
    if (plot && plot->view)
        plot->view->setRerender(true);
}

// A memento of one text of the plot, restored through a setter.
class TextMemento : public CMemento {
public:
    using Setter = void (*)(Plot*, const QString&);
    // The setter is a plain function pointer, so the subclasses below can pass only lambdas
    // without captures.
    TextMemento(unsigned id, QString before, QString after, Setter setter)
        : m_id(id), m_before(std::move(before)), m_after(std::move(after)), m_setter(setter)
    {
    }
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }
    bool keepsToItsOwnFields() const override { return true; }

private:
    // Shared by undo and redo. The plot is looked up by id because it may have been destroyed
    // since the recording, in which case nothing happens. The setter is the ordinary recording
    // one, so replay relies on the journal not recording meanwhile; otherwise it would add a new
    // memento.
    void apply(const QString& text)
    {
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (!plot)
            return;
        m_setter(plot, text);
        markForRedraw(plot);
    }

    unsigned m_id;
    QString m_before;
    QString m_after;
    Setter m_setter;
};

class CPlotSetTitleMemento : public TextMemento {
public:
    CPlotSetTitleMemento(unsigned id, const QString& before, const QString& after)
        : TextMemento(id, before, after, [](Plot* p, const QString& t) { p->setTitle(t); })
    {
    }
};

class CPlotSetSubTitleMemento : public TextMemento {
public:
    CPlotSetSubTitleMemento(unsigned id, const QString& before, const QString& after)
        : TextMemento(id, before, after, [](Plot* p, const QString& t) { p->setSubTitle(t); })
    {
    }
};

// The three axis label mementos differ only in the index they pass to setUserAxisLabel(): 0 for x,
// 1 for y1 and 2 for y2.
class CPlotSetUserXAxisLabelMemento : public TextMemento {
public:
    CPlotSetUserXAxisLabelMemento(unsigned id, const QString& before, const QString& after)
        : TextMemento(id, before, after, [](Plot* p, const QString& t) { p->setUserAxisLabel(0, t); })
    {
    }
};

class CPlotSetUserY1AxisLabelMemento : public TextMemento {
public:
    CPlotSetUserY1AxisLabelMemento(unsigned id, const QString& before, const QString& after)
        : TextMemento(id, before, after, [](Plot* p, const QString& t) { p->setUserAxisLabel(1, t); })
    {
    }
};

class CPlotSetUserY2AxisLabelMemento : public TextMemento {
public:
    CPlotSetUserY2AxisLabelMemento(unsigned id, const QString& before, const QString& after)
        : TextMemento(id, before, after, [](Plot* p, const QString& t) { p->setUserAxisLabel(2, t); })
    {
    }
};

// Footer index 0 is the left side and 1 the right, as in setFooter().
class CPlotSetLeftFooterMemento : public TextMemento {
public:
    CPlotSetLeftFooterMemento(unsigned id, const QString& before, const QString& after)
        : TextMemento(id, before, after, [](Plot* p, const QString& t) { p->setFooter(0, t); })
    {
    }
};

class CPlotSetRightFooterMemento : public TextMemento {
public:
    CPlotSetRightFooterMemento(unsigned id, const QString& before, const QString& after)
        : TextMemento(id, before, after, [](Plot* p, const QString& t) { p->setFooter(1, t); })
    {
    }
};

class CPlotSetZoomMemento : public CMemento {
public:
    // Takes offsets and factors in old, new pairs. The new factors arrive as requested, before the
    // cap; redo goes through setZoom(), which caps them again.
    CPlotSetZoomMemento(unsigned id, XYPair oldOffset, XYPair newOffset, XYPair oldFactors, XYPair newFactors)
        : m_id(id), m_oldOffset(oldOffset), m_newOffset(newOffset), m_oldFactors(oldFactors), m_newFactors(newFactors)
    {
    }
    void undo() override { apply(m_oldOffset, m_oldFactors); }
    void redo() override { apply(m_newOffset, m_newFactors); }
    bool keepsToItsOwnFields() const override { return true; }

private:
    void apply(XYPair offset, XYPair factors)
    {
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (!plot)
            return;
        // This also moves the zoom being left into previousZoomOffset and previousZoomFactor, so
        // after an undo those hold the undone zoom.
        plot->setZoom(offset, factors);
        // Comes after setZoom(), when the plot already holds the restored zoom.
        if (plot->view)
            plot->view->updateZoomStatus();
        markForRedraw(plot);
    }

    unsigned m_id;
    XYPair m_oldOffset;
    XYPair m_newOffset;
    XYPair m_oldFactors;
    XYPair m_newFactors;
};

// Undo sets or clears every mask bit together, as the old state is one bool.
class CPlotSetAFlagMemento : public CMemento {
public:
    CPlotSetAFlagMemento(unsigned id, int word, int mask, bool oldState, bool newState)
        : m_id(id), m_word(word), m_mask(mask), m_oldState(oldState), m_newState(newState)
    {
    }
    void undo() override { apply(m_oldState); }
    void redo() override { apply(m_newState); }
    bool keepsToItsOwnFields() const override { return true; }

private:
    void apply(bool state)
    {
        // The lookup by id gives null for a plot that no longer exists; the memento then has no
        // effect.
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (!plot)
            return;
        plot->setFlagBits(m_word, m_mask, state);
        markForRedraw(plot);
    }

    unsigned m_id;
    int m_word;
    int m_mask;
    bool m_oldState;
    bool m_newState;
};

// The display groups that a setDisplay call applied, with the plot's whole
// set before it and the set it was given. Undo and redo apply the stored
// sets under the mask that was used: a fuller mask would let redo copy the
// untouched groups of a scratch set, and a narrower one would leave the
// groups above 0xffff (Smith, chromaticity, table raster) unrestored.
//
// Each holds two whole sets (kilobytes), however little a call changed: the
// calls of one action on one plot (a set file sets the display element by
// element, attribute by attribute) are taken into the first, which then
// redoes to the plot's display after the last call under all their masks.
class CPlotSetDispAttrMemento : public CMemento {
public:
    CPlotSetDispAttrMemento(unsigned id, const PlotDisplaySet& before, const PlotDisplaySet& after, unsigned mask)
        : m_id(id), m_before(before), m_after(after), m_mask(mask)
    {
    }
    // The address of kKind stands for the class and the id for the plot, so display changes of two
    // plots, or mementos of another kind, do not share a key.
    MergeKey mergeKey() const override { return {&kKind, m_id}; }
    bool keepsToItsOwnFields() const override { return true; }
    // Extends this memento by a later one with the same key. m_before stays, so undo goes back to
    // the state before the first call, and the masks are joined: 0x1 and then 0x4 give 0x5.
    void takeIn(CMemento& later) override
    {
        // The cast relies on the merge key: only a memento of this class carries the address of
        // kKind.
        m_mask |= static_cast<const CPlotSetDispAttrMemento&>(later).m_mask;
        // Reads the live display rather than the later memento's set, which may hold meaningful
        // values just for its own groups. It therefore needs setDisplay() to have applied the
        // change before the memento reaches the journal.
        if (const Plot* plot = PlotRegistry::plotOf(m_id))
            m_after = plot->display;
    }
    void undo() override
    {
        // Must run before the bins are written below, so that the earlier bins are what the plot
        // ends up with.
        apply(m_before);
        // A set without user bins leaves a statistics plot's bins alone, so
        // going back to automatic bins takes the earlier ones over here.
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (plot && plot->type == PlotTypeStats && (m_mask & kStatsUserBinsBit)) {
            plot->display.stats.bins = m_before.stats.bins;
            plot->display.stats.binCount = m_before.stats.binCount;
        }
    }
    void redo() override { apply(m_after); }

private:
    // The statistics mask bit of the user bins.
    static constexpr unsigned kStatsUserBinsBit = 0x8;
    // What the merge key names this kind by.
    static constexpr char kKind = 0;

    void apply(const PlotDisplaySet& set)
    {
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (!plot)
            return;
        plot->setDisplay(set, m_mask);
        markForRedraw(plot);
    }

    unsigned m_id;
    PlotDisplaySet m_before;
    PlotDisplaySet m_after;
    unsigned m_mask;
};

// Restores a whole flag word, so bits that differed from one another come back exactly as they
// were.
class FlagWordMemento : public CMemento {
public:
    FlagWordMemento(unsigned id, int word, int before, int after)
        : m_id(id), m_word(word), m_before(before), m_after(after)
    {
    }
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }
    bool keepsToItsOwnFields() const override { return true; }

private:
    void apply(int value)
    {
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (!plot)
            return;
        plot->setFlagWord(m_word, value);
        markForRedraw(plot);
    }

    unsigned m_id;
    int m_word;
    int m_before;
    int m_after;
};

// Word 0 holds the general flags and word 1 those that depend on the plot type; setType() resets
// both.
class CPlotSetGenFlagsMemento : public FlagWordMemento {
public:
    CPlotSetGenFlagsMemento(unsigned id, int before, int after) : FlagWordMemento(id, 0, before, after) {}
};

class CPlotSetSpcFlagsMemento : public FlagWordMemento {
public:
    CPlotSetSpcFlagsMemento(unsigned id, int before, int after) : FlagWordMemento(id, 1, before, after) {}
};

// The user limits of one axis; before a change from the disabled state only
// the flag is known (the other values are never passed on then).
struct UserLimits {
    // When false in a "before" state, the zeros below are placeholders and not the plot's stored
    // limits.
    bool enabled = false;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
    int ticks = 0;
};

class UserLimitsMemento : public CMemento {
public:
    UserLimitsMemento(unsigned id, int axis, const UserLimits& before, const UserLimits& after)
        : m_id(id), m_axis(axis), m_before(before), m_after(after)
    {
    }
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }
    bool keepsToItsOwnFields() const override { return true; }

private:
    void apply(const UserLimits& l)
    {
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (!plot)
            return;
        // For a disabled state setUserLimits() returns after clearing the switch, so the
        // placeholder zeros do not reach the plot's stored limits.
        plot->setUserLimits(m_axis, l.enabled, l.minimum, l.maximum, l.step, l.ticks);
        markForRedraw(plot);
    }

    unsigned m_id;
    int m_axis;
    UserLimits m_before;
    UserLimits m_after;
};

class CPlotSetXUserLimitsMemento : public UserLimitsMemento {
public:
    CPlotSetXUserLimitsMemento(unsigned id, const UserLimits& before, const UserLimits& after)
        : UserLimitsMemento(id, 0, before, after)
    {
    }
};

class CPlotSetY1UserLimitsMemento : public UserLimitsMemento {
public:
    CPlotSetY1UserLimitsMemento(unsigned id, const UserLimits& before, const UserLimits& after)
        : UserLimitsMemento(id, 1, before, after)
    {
    }
};

class CPlotSetY2UserLimitsMemento : public UserLimitsMemento {
public:
    CPlotSetY2UserLimitsMemento(unsigned id, const UserLimits& before, const UserLimits& after)
        : UserLimitsMemento(id, 2, before, after)
    {
    }
};

// Limits 0 to 5 with step 1 and 4 ticks read "on,0,5,1,4"; a disabled earlier state reads
// "off,0,0,0,0".
QString limitsText(const UserLimits& l)
{
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(l.enabled ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(l.minimum, 0, 'g', 17)
        .arg(l.maximum, 0, 'g', 17)
        .arg(l.step, 0, 'g', 17)
        .arg(l.ticks);
}

// Keeps complete copies of both label lists, so undo does not depend on what has happened to
// single labels in between.
class CPlotSetAllLabelsMemento : public CMemento {
public:
    CPlotSetAllLabelsMemento(unsigned id, std::vector<ZPLabel> previous, std::vector<ZPLabel> next)
        : m_id(id), m_previous(std::move(previous)), m_next(std::move(next))
    {
    }
    // setAllLabels() takes the list being replaced first and the new one second, hence the swapped
    // arguments for undo.
    void undo() override { apply(m_next, m_previous); }
    void redo() override { apply(m_previous, m_next); }

private:
    void apply(const std::vector<ZPLabel>& from, const std::vector<ZPLabel>& to)
    {
        Plot* plot = PlotRegistry::plotOf(m_id);
        if (!plot)
            return;
        plot->setAllLabels(from, to);
        markForRedraw(plot);
    }

    unsigned m_id;
    std::vector<ZPLabel> m_previous;
    std::vector<ZPLabel> m_next;
};

// ---- shared icons

// Gives a pixmap without an alpha channel a mask made from its own colours.
void maskFromColours(QPixmap& pixmap)
{
    if (pixmap.isNull())
        return;
    // The heuristic mask takes a corner's colour as background and clears it inwards from the
    // edges, so the picture needs a plain border.
    pixmap.setMask(pixmap.createHeuristicMask(true));
}

struct SceneIcons {
    QIcon scene;
    QIcon hidden;
};

// Made with the first plot; they live until the program ends.
const SceneIcons& sceneIcons()
{
    // The lambda runs once, when the static is initialised. It creates pixmaps, which need a
    // QGuiApplication, so this function must not be called before one exists.
    static const SceneIcons icons = [] {
        SceneIcons made;
        QPixmap scene(QStringLiteral(":/icons/images/zp3d_obj_scene_16.png"));
        if (!scene.hasAlphaChannel())
            maskFromColours(scene);
        QPixmap overlay(QStringLiteral(":/icons/images/zp3d_hidden_16.png"));
        if (!overlay.hasAlphaChannel())
            maskFromColours(overlay);
        // The copy shares its pixels with scene until the painter writes to it; painting then
        // detaches it and leaves scene unchanged.
        QPixmap hidden = scene;
        // A null pixmap cannot be painted on. If the scene picture did not load, the hidden icon
        // stays empty too.
        if (!hidden.isNull()) {
            QPainter painter(&hidden);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawPixmap(0, 0, overlay);
            // The painter has to finish before the mask is set, because Qt refuses to change the
            // mask of a pixmap that is being painted on.
            painter.end();
            maskFromColours(hidden);
        }
        made.scene = QIcon(scene);
        made.hidden = QIcon(hidden);
        return made;
    }();
    return icons;
}

// A coordinate of -1 on either axis means that no cursor position was given.
bool isPoint(QPoint p)
{
    return p.x() != -1 && p.y() != -1;
}

// Limits the top only; factors below 1 pass through unchanged.
double capped(double factor)
{
    return factor > kMaxZoomFactor ? kMaxZoomFactor : factor;
}

// Accepts the placement codes 0 to 6 and turns other stored values, such as -1 or 7, into 0.
int legendPreference(int value)
{
    return value >= 0 && value <= 6 ? value : 0;
}

} // namespace

// Hands back the observer that was installed before, so a caller can put it back when done.
PlotMementoObserver setPlotMementoObserver(PlotMementoObserver observer)
{
    PlotMementoObserver previous = mementoObserver();
    mementoObserver() = std::move(observer);
    return previous;
}

// ---- construction

Plot::Plot()
{
    // Without a current monitor, shiftTable and plotList keep their defaults. plotList points into
    // the monitor itself and so is valid only as long as the monitor lives. The constructor does
    // not enter the plot in that list.
    monitor = currentPlotMonitor();
    if (monitor) {
        shiftTable = monitor->shiftTable;
        plotList = &monitor->plots;
    }
    // Pictures need the GUI application; without one they are made when
    // first asked for.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        sceneIcons();
}

Plot::~Plot()
{
    forgetReferences();
}

// Nothing may keep pointing at a destroyed plot: the cross-sections cut from
// it, the cutlines that name it and the monitor's lists drop it.
void Plot::forgetReferences()
{
    if (monitor) {
        for (Plot* other : monitor->plots) {
            if (!other || other == this)
                continue;
            // sourceIndex is cleared with the pointer, so the pair does not name a source that is
            // gone.
            if (other->display.xsection.source == this) {
                other->display.xsection.source = nullptr;
                other->display.xsection.sourceIndex = -1;
            }
            // The cutline itself stays in the other plot's list; only its link to this plot is
            // cut.
            for (Cutline& cut : other->display.mesh.cutlines) {
                if (cut.plot == this)
                    cut.plot = nullptr;
            }
        }
    }
    // Comes after the loop, because forgetting the plot can alter the list that the loop walks.
    if (monitor)
        monitor->forgetPlot(this);
}

// ---- the browser object

int Plot::objectType() const
{
    return kPlotObjectType;
}

QString Plot::name() const
{
    return QCoreApplication::translate("Zephrane2D", "Scene");
}

QIcon Plot::icon() const
{
    return isHidden() ? sceneIcons().hidden : sceneIcons().scene;
}

bool Plot::isHidden() const
{
    return hidden;
}

bool Plot::setHidden(bool on)
{
    // The return value says whether the plot may be hidden, not whether its state changed: setting
    // the present state again still returns true.
    const bool can = canHide();
    if (can && on != hidden)
        hidden = on;
    return can;
}

bool Plot::isSelected() const
{
    return selected;
}

void Plot::setSelected(bool on)
{
    selected = on;
}

bool Plot::canHide() const
{
    return true;
}

// ---- recording

CJournal* Plot::recordingJournal() const
{
    // The journal is reached through the view, so changes to a plot without a view are not
    // recorded. The setters below treat null as "apply without a memento".
    if (!view)
        return nullptr;
    CJournal* journal = view->journal();
    return journal && journal->isRecording() ? journal : nullptr;
}

// ---- type and copying

void Plot::setType(int newType)
{
    // Brings the plot to the defaults of a type: zoom, both flag words, colour scheme and legend
    // placements. Titles, levels and user limits are left alone.
    type = newType;
    // Called twice on purpose of effect: the first call moves the old zoom into the previous-zoom
    // fields, the second replaces that with the reset one, so stepping back cannot return to a
    // zoom of the old type.
    resetZoom();
    resetZoom();
    setFlagWord(0, kDefaultGeneralFlags);
    // Cleared before the switch, so a type that matches no case ends with 0 here.
    setFlagWord(1, 0);

    const int scheme = Zp5d::Settings::C1D2DPlot::instance().contColorSet().value();
    switch (newType) {
    case PlotTypeXSection:
        setFlagWord(1, 50);
        break;
    case PlotTypeMesh:
        for (ContourSet& contours : display.mesh.contours) {
            contours.colours = scheme;
            // The number of contour steps follows the number of colours in the scheme, so the two
            // must be changed together.
            contours.steps = contourColorCount(scheme);
        }
        display.mesh.vectors.colours = scheme;
        display.mesh.light.colours = scheme;
        display.mesh.lines.colours = scheme;
        setFlagWord(1, 6);
        break;
    case PlotTypeXY:
        setFlagWord(1, 48);
        break;
    case PlotTypeStats:
        setFlagWord(1, 4);
        break;
    case PlotTypeRsm:
        display.rsm.contours.colours = scheme;
        setFlagWord(1, 176);
        break;
    case PlotTypeHrx:
        display.hrx.contours.colours = scheme;
        setFlagWord(1, 48);
        break;
    default:
        std::fprintf(stderr, "Unknown plot type: plugins\\zp2d\\graphics\\plot, %d\n", __LINE__);
        std::fflush(stderr);
        break;
    }
    resetLegendPlacements();
}

unsigned Plot::typeDisplayMask(int plotType)
{
    // The remainder of a negative type is negative; the shift stays in 0-31.
    const int shift = ((plotType + 12) % 32 + 32) % 32;
    // Type 0 gives bit 12 (0x1000), type 20 wraps round to bit 0 and type -13 gives bit 31. The
    // unsigned 1 keeps the shift into bit 31 well defined.
    return 1u << shift;
}

// Adds copies of the source's levels to this plot, then takes over its type, display and texts.
// Zoom, axis limits, flipping and legend places follow only on request. Existing levels are not
// removed, so the target is expected to be a fresh plot other than the source.
void Plot::copyFrom(Plot& source, bool withZoomAndLimits)
{
    // Bounded by both levelCount and the vector's size, so a count ahead of the vector does not
    // read past its end.
    for (int i = 0; i < source.levelCount && size_t(i) < source.levels.size(); ++i) {
        if (source.type == PlotTypeMesh && shiftTable) {
            const QString levelName = source.levelName(i);
            // Shift entries are kept per plot and name, so the copy needs entries of its own;
            // those of the source are not found under this plot.
            if (const CoordShiftEntry* e = shiftTable->find(&source, levelName))
                shiftTable->add(this, levelName, e->xFormula, e->yFormula);
        }
        // The level as the source draws it: which block of its data file,
        // its own name and its lines and symbols (a file of several blocks
        // gives one level per block, all on the one slot).
        const PlotLevel& from = source.levels[size_t(i)];
        // addLevel() returns the index of the level, through which the remaining fields are filled
        // in.
        PlotLevel& to = levels[size_t(addLevel(from.slot, from.name))];
        to.biasSet = from.biasSet;
        to.symbolsOn = from.symbolsOn;
        to.linesOn = from.linesOn;
        to.text1 = from.text1;
        to.text2 = from.text2;
    }

    type = source.type;
    setDefaultDisplay();

    // For xy graphs the shifts are keyed by the electrical's name instead of the level's, so each
    // quantity id is resolved to its name first.
    if (source.type == PlotTypeXY && shiftTable) {
        for (int i = 0; i < source.quantityCount(); ++i) {
            ElectricalInfo info;
            info.id = source.quantityId(i);
            info.resolve(ById);
            if (const CoordShiftEntry* e = shiftTable->find(&source, info.name))
                shiftTable->add(this, info.name, e->xFormula, e->yFormula);
        }
    }

    // Follows setDefaultDisplay(), so the copied settings replace the defaults and not the other
    // way round.
    copyDisplayFrom(source, withZoomAndLimits);
    setTitle(source.title);
    setSubTitle(source.subTitle);
    // The axis titles and footers title the copy as its own titles do: a
    // copy titled anew would read "Id ()" where the user's (or a set file's)
    // axis said "Drain current Id (A/um)".
    for (int axis = 0; axis < int(userAxisLabels.size()); ++axis)
        setUserAxisLabel(axis, source.userAxisLabels[size_t(axis)]);
    for (int side = 0; side < int(footers.size()); ++side)
        setFooter(side, source.footers[size_t(side)]);

    if (withZoomAndLimits) {
        // The zoom goes through its setter and can be recorded, while the limits below are
        // assigned directly, without mementos. Direct copying also carries over the stored values
        // of axes whose limits are switched off.
        setZoom(source.zoomOffset, source.zoomFactor);
        limitsOn = source.limitsOn;
        limitMin = source.limitMin;
        limitMax = source.limitMax;
        limitStep = source.limitStep;
        limitTicks = source.limitTicks;
        axisFlipped = source.axisFlipped;
        // With the display, its keys: each shown where the source shows it,
        // and off where the source's is off (the type's reset put them at
        // the preferences' places).
        for (int k = 0; k < kLegendCount; ++k)
            setLegendPlacement(k, source.legends[size_t(k)]);
    }
}

// ---- undoable setters

void Plot::setTitle(const QString& text)
{
    // The memento is made while title still holds the old text. Setting the same text again is
    // recorded as well, since nothing compares the two.
    if (CJournal* journal = recordingJournal()) {
        journal->addMemento(new CPlotSetTitleMemento(PlotRegistry::idOf(this), title, text));
        notifyRecorded("CPlotSetTitleMemento", title, text);
    }
    title = text;
}

void Plot::setSubTitle(const QString& text)
{
    if (CJournal* journal = recordingJournal()) {
        journal->addMemento(new CPlotSetSubTitleMemento(PlotRegistry::idOf(this), subTitle, text));
        notifyRecorded("CPlotSetSubTitleMemento", subTitle, text);
    }
    subTitle = text;
}

void Plot::setUserAxisLabel(int axis, const QString& text)
{
    if (axis < 0 || axis >= int(userAxisLabels.size()))
        return;
    // Only axes 0 to 2 have a memento class; a further entry, if the array has one, is set without
    // a record.
    if (axis < 3) {
        if (CJournal* journal = recordingJournal()) {
            const unsigned id = PlotRegistry::idOf(this);
            // A reference to the stored label itself, so it shows the old text only until the
            // assignment at the end of the method. Both the memento and the observer must be
            // served before that.
            const QString& before = userAxisLabels[size_t(axis)];
            if (axis == 0) {
                journal->addMemento(new CPlotSetUserXAxisLabelMemento(id, before, text));
                notifyRecorded("CPlotSetUserXAxisLabelMemento", before, text);
            } else if (axis == 1) {
                journal->addMemento(new CPlotSetUserY1AxisLabelMemento(id, before, text));
                notifyRecorded("CPlotSetUserY1AxisLabelMemento", before, text);
            } else {
                journal->addMemento(new CPlotSetUserY2AxisLabelMemento(id, before, text));
                notifyRecorded("CPlotSetUserY2AxisLabelMemento", before, text);
            }
        }
    }
    userAxisLabels[size_t(axis)] = text;
}

void Plot::setFooter(int side, const QString& text)
{
    if (side < 0 || side >= int(footers.size()))
        return;
    if (CJournal* journal = recordingJournal()) {
        const unsigned id = PlotRegistry::idOf(this);
        // Refers to the stored footer, so the recording has to come before the assignment below.
        const QString& before = footers[size_t(side)];
        if (side == 0) {
            journal->addMemento(new CPlotSetLeftFooterMemento(id, before, text));
            notifyRecorded("CPlotSetLeftFooterMemento", before, text);
        } else {
            journal->addMemento(new CPlotSetRightFooterMemento(id, before, text));
            notifyRecorded("CPlotSetRightFooterMemento", before, text);
        }
    }
    footers[size_t(side)] = text;
}

// The common path of setZoom() and resetZoom(). It records the change, keeps the present zoom as
// the previous one and then stores the new zoom with each factor capped.
void Plot::applyZoom(XYPair offset, XYPair factors)
{
    if (CJournal* journal = recordingJournal()) {
        journal->addMemento(
            new CPlotSetZoomMemento(PlotRegistry::idOf(this), zoomOffset, offset, zoomFactor, factors));
        notifyRecorded("CPlotSetZoomMemento", zoomText(zoomOffset, zoomFactor), zoomText(offset, factors));
    }
    // These two lines must precede the assignments below, or the previous zoom would equal the new
    // one.
    previousZoomOffset = zoomOffset;
    previousZoomFactor = zoomFactor;
    zoomOffset = offset;
    zoomFactor = {capped(factors.x), capped(factors.y)};
}

void Plot::setZoom(XYPair offset, XYPair factors)
{
    applyZoom(offset, factors);
}

void Plot::resetZoom()
{
    applyZoom({0.0, 0.0}, {1.0, 1.0});
}

void Plot::zoomIn(QPoint device)
{
    zoomStep(device, true);
}

void Plot::zoomOut(QPoint device)
{
    zoomStep(device, false);
}

// One wheel step. With unequal axis scales the offset moves so that the
// world point under the cursor stays where it was.
void Plot::zoomStep(QPoint device, bool in)
{
    // Both axes work on these copies. The second axis thus starts from the first one's result, and
    // the last call stores them together.
    XYPair o = zoomOffset;
    XYPair f = zoomFactor;
    const int ratio = Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().value();

    // Changes one axis by kZoomStep and, if needed, corrects its offset. A disabled axis keeps
    // both its factor and its offset.
    auto step = [&](bool enabled, int axis) {
        if (!enabled)
            return;
        double& factor = axis == 0 ? f.x : f.y;
        double& offset = axis == 0 ? o.x : o.y;
        if (in) {
            factor += kZoomStep;
        } else {
            // Zooming out stops once the factor is 1 or less; the negated test stops for NaN too.
            if (!(factor > 1.0))
                return;
            factor -= kZoomStep;
        }
        // With a ratio of 1, or without a cursor position, the new factor stands and the offset is
        // not corrected.
        if (ratio == 1 || !isPoint(device))
            return;
        QPointF w1;
        grf_deviceToWorld(device, &w1, *this, 2, -1, false);
        // The trial zoom has to be set on the plot between the two conversions, because
        // grf_deviceToWorld() is given the plot and not the copies. The difference between w1 and
        // w2 is how far the world point under the cursor moved.
        setZoom(o, f);
        QPointF w2;
        grf_deviceToWorld(device, &w2, *this, 2, -1, false);
        WorldPoint minimum;
        WorldPoint maximum;
        worldLimits(&minimum, &maximum, nullptr, 2, -1, false);
        const double span = axis == 0 ? std::fabs(maximum.x - minimum.x) : std::fabs(maximum.y - minimum.y);
        // An empty or non-finite range cannot be divided by. The factor change is kept and only
        // the correction is dropped.
        if (!(span > 0.0) || !std::isfinite(span))
            return;
        const double moved = axis == 0 ? std::fabs(w1.x() - w2.x()) : std::fabs(w1.y() - w2.y());
        // The offset is a fraction of the world range: a point that moved 0.5 in a range of 10
        // changes it by 0.05. The distance has lost its sign, so the zoom direction supplies it,
        // plus for in and minus for out.
        offset += in ? moved / span : -moved / span;
    };

    step(Zp5d::Settings::CModelView::instance().scaleXEnabled().value(), 0);
    step(Zp5d::Settings::CModelView::instance().scaleYEnabled().value(), 1);
    // Stores the corrected offsets, which the trial calls did not yet contain. With both axes
    // disabled it sets the present zoom once more.
    setZoom(o, f);
}

void Plot::setFlagBits(int word, int mask, bool on)
{
    if (word < 0 || word > 1)
        return;
    int& bits = flags[size_t(word)];
    if (CJournal* journal = recordingJournal()) {
        // True only when every bit of the mask is set: a word of 0x1 under mask 0x3 counts as off.
        const bool before = (bits & mask) == mask;
        journal->addMemento(new CPlotSetAFlagMemento(PlotRegistry::idOf(this), word, mask, before, on));
        notifyRecorded("CPlotSetAFlagMemento",
                       QStringLiteral("%1 0x%2 %3").arg(word).arg(unsigned(mask), 0, 16).arg(before),
                       QStringLiteral("%1 0x%2 %3").arg(word).arg(unsigned(mask), 0, 16).arg(on));
    }
    if (on)
        bits |= mask;
    else
        bits &= ~mask;
}

// Replaces the whole word, where setFlagBits() touches just the bits of its mask. A word other
// than 0 or 1 is ignored.
void Plot::setFlagWord(int word, int value)
{
    if (word < 0 || word > 1)
        return;
    int& bits = flags[size_t(word)];
    // bits is a reference to the plot's word, so the memento must take its value before the
    // assignment below.
    if (CJournal* journal = recordingJournal()) {
        const unsigned id = PlotRegistry::idOf(this);
        if (word == 0) {
            journal->addMemento(new CPlotSetGenFlagsMemento(id, bits, value));
            notifyRecorded("CPlotSetGenFlagsMemento", QString::number(bits), QString::number(value));
        } else {
            journal->addMemento(new CPlotSetSpcFlagsMemento(id, bits, value));
            notifyRecorded("CPlotSetSpcFlagsMemento", QString::number(bits), QString::number(value));
        }
    }
    bits = value;
}

// ---- legends

void Plot::resetLegendPlacements()
{
    Zp5d::Settings::CLegend& prefs = Zp5d::Settings::CLegend::instance();
    // Listed in the order of the legend indexes. Indexes 6 and 8 have fixed codes; the others come
    // from the preferences, with 0 for a value out of range.
    const int codes[kLegendCount] = {legendPreference(prefs.contours1Position().value()),
                                     legendPreference(prefs.contours2Position().value()),
                                     legendPreference(prefs.contours3Position().value()),
                                     legendPreference(prefs.graphsPosition().value()),
                                     legendPreference(prefs.vectorsPosition().value()),
                                     legendPreference(prefs.levelsPosition().value()),
                                     5,
                                     legendPreference(prefs.regionsPosition().value()),
                                     6};
    for (int i = 0; i < kLegendCount; ++i) {
        legends[size_t(i)].code = codes[i];
        legends[size_t(i)].userX = 10.0;
        legends[size_t(i)].userY = 10.0;
    }
}

// Replaces the code and the user position together and records no memento. An index out of range
// is ignored.
void Plot::setLegendPlacement(int index, const LegendPlacement& placement)
{
    if (index < 0 || index >= kLegendCount)
        return;
    legends[size_t(index)] = placement;
}

// ---- labels

ZPLabel* Plot::labelAt(int n)
{
    // The pointer returned below leads into the labels vector, so it must not be kept across
    // setAllLabels(), which replaces the contents.
    if (n < 0 || n >= labelCount || size_t(n) >= labels.size())
        return nullptr;
    return &labels[size_t(n)];
}

const ZPLabel* Plot::labelAt(int n) const
{
    // The cast is sound because the other overload changes nothing, and the result becomes const
    // again on return.
    return const_cast<Plot*>(this)->labelAt(n);
}

// ---- display: the groups of each type are applied in plotdisplay.cpp

void Plot::setDisplay(const PlotDisplaySet& set, unsigned mask)
{
    CJournal* journal = recordingJournal();
    if (!journal) {
        applyDisplay(set, mask);
        return;
    }
    // Recorded once applied: a memento taken into an earlier one of the
    // same action reads the display the call left.
    auto* memento = new CPlotSetDispAttrMemento(PlotRegistry::idOf(this), display, set, mask);
    // The memento has copied the old display in its constructor, so it must be created before this
    // call and handed over after it.
    applyDisplay(set, mask);
    journal->addMemento(memento);
    // Uses the plot's type and the mask, not the memento, which the journal may already have
    // merged into an earlier one.
    notifyRecorded("CPlotSetDispAttrMemento", QStringLiteral("type %1").arg(type),
                   QStringLiteral("mask 0x%1").arg(mask, 0, 16));
}

void Plot::setUserLimits(int axis, bool enabled, double minimum, double maximum, double step, int ticks)
{
    // Axis 0 is x, 1 is y1 and 2 is y2, the order that kKinds below depends on.
    if (axis < 0 || axis > 2)
        return;
    const size_t a = size_t(axis);
    if (CJournal* journal = recordingJournal()) {
        UserLimits before;
        before.enabled = limitsOn[a];
        if (before.enabled) {
            before.minimum = limitMin[a];
            before.maximum = limitMax[a];
            before.step = limitStep[a];
            before.ticks = limitTicks[a];
        }
        const UserLimits after{enabled, minimum, maximum, step, ticks};
        const unsigned id = PlotRegistry::idOf(this);
        static const char* const kKinds[3] = {"CPlotSetXUserLimitsMemento", "CPlotSetY1UserLimitsMemento",
                                              "CPlotSetY2UserLimitsMemento"};
        if (axis == 0)
            journal->addMemento(new CPlotSetXUserLimitsMemento(id, before, after));
        else if (axis == 1)
            journal->addMemento(new CPlotSetY1UserLimitsMemento(id, before, after));
        else
            journal->addMemento(new CPlotSetY2UserLimitsMemento(id, before, after));
        notifyRecorded(kKinds[a], limitsText(before), limitsText(after));
    }
    limitsOn[a] = enabled;
    // Switching the limits off keeps the stored range, step and ticks.
    if (!enabled)
        return;
    limitMin[a] = minimum;
    limitMax[a] = maximum;
    // A step or tick count of 0 means "keep the present one": a call with 0, 5, step 0 and ticks 0
    // changes just the range.
    if (step != 0.0) // NaN counts as not 0
        limitStep[a] = step;
    if (ticks != 0)
        limitTicks[a] = ticks;
}

void Plot::setAllLabels(const std::vector<ZPLabel>& previous, const std::vector<ZPLabel>& next)
{
    // previous serves the record alone and is not compared with the current labels. The caller
    // must pass the list as it was before the change, because undo restores exactly that.
    if (CJournal* journal = recordingJournal()) {
        journal->addMemento(new CPlotSetAllLabelsMemento(PlotRegistry::idOf(this), previous, next));
        notifyRecorded("CPlotSetAllLabelsMemento", QString::number(previous.size()), QString::number(next.size()));
    }
    labels = next;
    // Kept equal to the vector's size, as labelAt() checks an index against both.
    labelCount = int(labels.size());
}

} // namespace Zp2d
