// The tool manager: tool dialogs, the current tool, the routing of mouse
// events to it and the zoom box.

#include <zp2d/view/toolmgr.h>

#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Zp2d {

namespace {

// The destructor clears this pointer only while it still names that same manager, so a newer
// manager survives the end of an older one.
ToolMgr* g_instance = nullptr;

// A release this many pixels or less from the press, in both directions, is
// a click rather than a zoom box.
constexpr int kClickSlack = 10;

// The dialog of a tool whose own dialog is not installed: it takes no mouse
// input, but opens, hides and ends like every tool dialog.
class StandInToolDialog : public ToolBase, public QDialog {
public:
    StandInToolDialog(QWidget* parent, int kind) : QDialog(parent), m_kind(kind) {}
    void mousePress(QMouseEvent*, CView*) override {}
    void mouseMove(QMouseEvent*) override {}
    void mouseRelease(QMouseEvent*) override {}
    void setView(CView*) override {}

protected:
    // toolHidden acts only while m_kind is still the current tool, so a hide started by closeTool
    // does not end the tool twice. The dialog belongs to the parent widget and can outlive the
    // manager, hence the null check.
    void hideEvent(QHideEvent* event) override
    {
        QDialog::hideEvent(event);
        if (ToolMgr* manager = ToolMgr::instance())
            manager->toolHidden(m_kind);
    }

private:
    int m_kind;
};


// m_dialogs is indexed directly by kind, so this check has to come before such an access.
bool validKind(int kind)
{
    return kind >= kFirstToolKind && kind <= kLastToolKind;
}

bool xyPlotRatioLocked()
{
    return Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().value() == 1;
}

QString toolText(const char* text)
{
    return QCoreApplication::translate("ToolMgr", text);
}

void refusal(const char* text)
{
    messageBox(BoxInformation, QCoreApplication::translate("ToolMgr", "Zephrane Information"), toolText(text));
}

} // namespace

// Assigning none runs m_drop before the base pointer changes, so the callback still finds the old
// value.
AttachedView& AttachedView::operator=(CView* view)
{
    if (!view)
        m_drop();
    TViewPointer::operator=(view);
    return *this;
}

// A dialog that exists is not replaced: makeDialog asks for a maker only while the slot is empty.
// The makers of the cutline and labels dialogs must therefore be in place before a ToolMgr is
// constructed. A kind out of range changes nothing and returns an empty maker.
ToolDialogMaker setToolDialogMaker(int kind, ToolDialogMaker maker)
{
    if (!validKind(kind))
        return ToolDialogMaker();
    ToolDialogMaker old = Zp5d::registry().current<ToolDialogMakerKind>(kind);
    Zp5d::registry().provide<ToolDialogMakerKind>(std::move(maker), kind);
    return old;
}

std::vector<Zp5d::RegistrySlot> toolDialogSlots()
{
    std::vector<Zp5d::RegistrySlot> slots;
    for (int kind = kFirstToolKind; kind <= kLastToolKind; ++kind)
        slots.push_back(Zp5d::slotOf<ToolDialogMakerKind>(kind));
    return slots;
}

ToolShell& toolShell()
{
    static ToolShell shell;
    return shell;
}

// Example: area x 100 to 299 and y 50 to 149, dragged from (150, 60) to (200, 80) at factors 1 and
// offsets 0. The area is 200 by 100 and the box 50 by 20, so the factors become 4 and 5 and the
// offsets 50/200 = 0.25 and 10/100 = 0.1. Dragging the same box again gives x factor 16 and x
// offset 0.25/4 + 0.25 = 0.3125.
BoxZoom boxZoom(QPoint start, QPoint current, int left, int top, int right, int bottom, bool xReversed,
                bool yReversed, double offsetX, double offsetY, double factorX, double factorY)
{
    BoxZoom zoom;
    const int x0 = std::min(start.x(), current.x());
    const int x1 = std::max(start.x(), current.x());
    const int y0 = std::min(start.y(), current.y());
    const int y1 = std::max(start.y(), current.y());
    const int w = x1 - x0;
    const int h = y1 - y0;
    // Right and bottom are the last pixels inside the area, hence the added 1.
    const double areaW = right - left + 1;
    const double areaH = bottom - top + 1;
    // A box without extent in one direction has no factor there.
    if (w == 0 || h == 0 || areaW <= 0 || areaH <= 0)
        return zoom;
    zoom.factorX = std::fabs(areaW / w) * factorX;
    zoom.factorY = std::fabs(areaH / h) * factorY;
    // A reversed axis counts from the far edge: with right 299 and x1 200 the distance is 299 -
    // 199 = 100 pixels.
    const double dx = xReversed ? right - (x1 - 1) : x0 - left;
    const double dy = yReversed ? bottom - (y1 - 1) : y0 - top;
    // Dividing by the current factor turns a share of the visible area into a share of the
    // unzoomed range, which is what the offset counts.
    zoom.offsetX = dx / areaW / factorX + offsetX;
    zoom.offsetY = dy / areaH / factorY + offsetY;
    zoom.ok = true;
    return zoom;
}

ToolMgr::ToolMgr(QWidget* parent) : parentWidget(parent)
{
    g_instance = this;
    makeDialog(ToolCutline);
    makeDialog(ToolLabels);
}

ToolMgr::~ToolMgr()
{
    delete zoomDrag;
    if (g_instance == this)
        g_instance = nullptr;
}

ToolMgr* ToolMgr::instance()
{
    return g_instance;
}

QDialog* ToolMgr::dialog(int kind) const
{
    return validKind(kind) ? m_dialogs[size_t(kind)] : nullptr;
}

QDialog* ToolMgr::makeDialog(int kind)
{
    if (!validKind(kind))
        return nullptr;
    // The reference stores the new dialog in m_dialogs, so later calls return the same one. A
    // maker that returns none leaves the slot empty and is asked again next time.
    QDialog*& slot = m_dialogs[size_t(kind)];
    if (!slot) {
        const ToolDialogMaker* maker = Zp5d::registry().find<ToolDialogMakerKind>(kind);
        slot = maker ? (*maker)(parentWidget) : new StandInToolDialog(parentWidget, kind);
    }
    return slot;
}

ToolBase* ToolMgr::toolOf(int kind) const
{
    return dynamic_cast<ToolBase*>(dialog(kind));
}

// Clears the current tool whichever kind is given and leaves view as it was. toolHidden then
// returns early and updates no actions; openTool does that itself.
void ToolMgr::closeTool(int closing)
{
    // The reset comes first: the hide handler then finds no current tool.
    kind = ToolNone;
    tool = nullptr;
    isOpen = false;
    if (QDialog* d = dialog(closing))
        d->hide();
}

void ToolMgr::closeAllTools()
{
    kind = ToolNone;
    tool = nullptr;
    isOpen = false;
    for (QDialog* d : m_dialogs) {
        if (d)
            d->hide();
    }
}

// The order matters when the open kind is opened again: hiding its dialog can make it drop its
// view, as CutlineDlg does, so setView has to follow closeTool. An invalid kind leaves the open
// tool alone.
void ToolMgr::openTool(CView* target, int opening)
{
    if (!validKind(opening))
        return;
    closeTool(kind);
    view = target;
    kind = opening;
    QDialog* d = makeDialog(opening);
    tool = dynamic_cast<ToolBase*>(d);
    if (tool)
        tool->setView(target);
    if (d) {
        d->show();
        d->raise();
    }
    if (toolShell().updateActions)
        toolShell().updateActions();
    isOpen = true;
}

void ToolMgr::toolHidden(int hidden)
{
    // When openTool switches tools, closeTool has already set kind to ToolNone, so the old
    // dialog's hide matches nothing and stops here. A dialog closed by the user is still current
    // and goes on.
    if (hidden != kind || kind == ToolNone)
        return;
    kind = ToolNone;
    tool = nullptr;
    isOpen = false;
    if (view)
        view->refresh();
    if (toolShell().updateActions)
        toolShell().updateActions();
}

void ToolMgr::watchView(CView* watched)
{
    if (!watched || !watched->viewManager())
        return;
    // The watch is built in its list node and started there, so it is not moved afterwards. One
    // that took no view is removed again, because viewGone dereferences the views of the watches
    // left.
    m_views.emplace_back([this] { viewGone(); });
    m_views.back().watch(watched);
    if (!m_views.back().view())
        m_views.pop_back();
}

void ToolMgr::viewGone()
{
    // The going view is still whole and listed by its manager; its watch has
    // let go of it, as the watches of every view closed before it have.
    m_views.remove_if([](const Zp5d::CViewWatch& w) { return !w.view(); });
    // With views A and B, closing A leaves B's watch, B is still listed and the tools stay open.
    // Closing B then leaves no watch, and the loop falls through to closeAllTools.
    for (const Zp5d::CViewWatch& w : m_views) {
        std::vector<Zp5d::CView*> listed;
        w.view()->viewManager()->views(listed, Zp5d::ViewType2D);
        if (std::find(listed.begin(), listed.end(), w.view()) != listed.end())
            return;
    }
    // It was the last 2D view. When it is not, a tool on it lets go of it
    // through its own watch and the manager's (view).
    closeAllTools();
}

bool ToolMgr::acceptsPlot(const Plot* plot, int toolKind) const
{
    if (!plot)
        return false;
    // ToolProbe falls to the default, so a drag with it is a zoom box and mouseEvent hands it just
    // the release of a click.
    switch (toolKind) {
    case ToolLabels:
    case ToolRuler:
        return true;
    case ToolCutline: {
        const ToolBase* cutline = toolOf(ToolCutline);
        return plot->type == PlotTypeMesh && (!cutline || cutline->takesMouse());
    }
    case ToolIntegrate:
        return plot->type == PlotTypeXSection || plot->type == PlotTypeXY;
    case ToolTracers:
        return plot->type == PlotTypeMesh;
    case ToolPoisson:
        return plot->type == PlotTypeXSection;
    default:
        return false;
    }
}

bool ToolMgr::toolTakesMouse(const CView* target) const
{
    return tool && target && acceptsPlot(target->plot(), kind);
}

void ToolMgr::mouseEvent(CView* target, QMouseEvent* event, int phase)
{
    if (!target || !event)
        return;
    Zp5d::CAbstractViewManager* manager = target->viewManager();
    const bool toolTakes = toolTakesMouse(target);
    switch (phase) {
    case Press:
        if (toolTakes) {
            tool->mousePress(event, target);
            return;
        }
        delete zoomDrag;
        zoomDrag = nullptr;
        if (!target->plot())
            return;
        zoomDrag = new DragBox();
        zoomDrag->start(target->plot(), qRound(event->localPos().x()), qRound(event->localPos().y()),
                        xyPlotRatioLocked() ? DragBox::AspectBox : DragBox::Box, DragBox::Free);
        return;
    case Move:
        if (toolTakes) {
            if (manager)
                manager->suppressSelectionOnRelease(true);
            tool->mouseMove(event);
            return;
        }
        if (zoomDrag && zoomDrag->active) {
            if (manager)
                manager->suppressSelectionOnRelease(true);
            const bool centred = (event->modifiers() & Qt::ShiftModifier) && !xyPlotRatioLocked();
            zoomDrag->moveTo(target, QPoint(qRound(event->localPos().x()), qRound(event->localPos().y())),
                             centred);
            target->refresh();
        }
        return;
    case Release:
        break;
    default:
        return;
    }

    if (toolTakes) {
        tool->mouseRelease(event);
    } else if (zoomDrag && zoomDrag->active) {
        DragBox& box = *zoomDrag;
        // A press at (100, 100) released at (110, 105) is a click; at (111, 105) it zooms. One
        // direction is enough, so a flat box can get through, and zoomToBox then drops it.
        if (std::abs(box.current.y() - box.startPoint.y()) > kClickSlack
            || std::abs(box.current.x() - box.startPoint.x()) > kClickSlack) {
            zoomToBox(target, box);
        } else if (kind == ToolProbe && tool) {
            tool->mouseRelease(event);
        } else if (kind == ToolTracers && tool) {
            tool->mouseRelease(event);
        } else {
            box.active = false;
            target->refresh();
        }
    }
    delete zoomDrag;
    zoomDrag = nullptr;
}

void ToolMgr::zoomToBox(CView* target, DragBox& box)
{
    box.active = false;
    Plot* plot = box.plot;
    // The plot may have been replaced during the drag; a box measured on another plot's area would
    // give a wrong zoom.
    if (!plot || plot != target->plot()) {
        target->refresh();
        return;
    }
    const Plot::Area area = plot->plotArea();
    const XYPair offset = plot->zoomOffset;
    const XYPair factor = plot->zoomFactor;
    const BoxZoom zoom = boxZoom(box.startPoint, box.current, area.left, area.top, area.right, area.bottom,
                                 plot->isAxisReversed(0), plot->isAxisReversed(1), offset.x, offset.y, factor.x,
                                 factor.y);
    if (!zoom.ok) {
        target->refresh();
        return;
    }
    // Offsets are shares of the full range. A box starting 20 pixels left of a 200 pixel area
    // gives -0.1 at factor 1 and offset 0 and is refused, but 0.225 at factor 4 and offset 0.25,
    // which is accepted.
    if (zoom.offsetX < 0.0 || zoom.offsetX > 1.0 || zoom.offsetY < 0.0 || zoom.offsetY > 1.0) {
        refusal(QT_TRANSLATE_NOOP("ToolMgr", "The requested zoom cannot be performed:\nThe specified area is "
                                             "outside the data limits.\nPlease select a new area and try again."));
        target->refresh();
        return;
    }
    std::vector<Zp5d::CView*> selected;
    if (Zp5d::CAbstractViewManager* manager = target->viewManager())
        manager->selectedViews(selected, Zp5d::ViewType2D);
    if (selected.empty())
        selected.push_back(target);
    // The zoom was computed once, from the target's plot, and goes unchanged to each view here.
    // Every view has its own journal and so its own undo step.
    for (Zp5d::CView* each : selected) {
        auto* view2d = dynamic_cast<CView*>(each);
        Plot* p = view2d ? view2d->plot() : nullptr;
        if (!p)
            continue;
        Zp5d::Journal::CJournal* journal = view2d->journal();
        Zp5d::Journal::CTransactionScope scope(journal);
        const XYPair oldOffset = p->zoomOffset;
        const XYPair oldFactor = p->zoomFactor;
        p->setZoom(XYPair{zoom.offsetX, zoom.offsetY}, XYPair{zoom.factorX, zoom.factorY});
        // A return of 0 is taken as overflow, and the values saved before setZoom are put back.
        // The loop then goes on with the next view.
        if (p->transformData() == 0) {
            refusal(QT_TRANSLATE_NOOP("ToolMgr", "The requested zoom cannot be performed:\nAn overflow would "
                                                 "result.\nPlease try a larger zoom region."));
            p->setZoom(oldOffset, oldFactor);
        }
        view2d->refresh();
        if (journal && journal->isRecording())
            journal->commitTransaction(QCoreApplication::translate("Undo", "Change Zoom"));
    }
    target->updateZoomStatus();
}

} // namespace Zp2d
