/*
 * Runs the form that integrates curves between a red and a blue line, and paints lines and area
 * over the view. setView attaches to a plot, saves its flag word and calls scan, which rebuilds
 * the analysis and the whole form. Mouse, spin boxes and list menu all end in setLine of the core,
 * after which the read-outs and the picture are brought up to date. A drag changes only
 * m_taken.dragX until the release moves the line. Hiding the dialog restores the flag word and
 * detaches, so m_taken is meaningful only while a view is attached.
 */
#include <zp2d/view/tools/integratedlg.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/xygraph.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>
#include <framework/views/viewrun.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>

namespace Zp2d {

namespace {

constexpr int kDialogWidth = 570;
constexpr int kDialogHeight = 354;
// While the tool is attached the plot's special flag word is this.
constexpr int kAttachedSpecialFlags = 32;
// Arrow sizes are multiples of 1/70 of the plot area.
constexpr int kArrowDivisor = 70;
// Outline in arrow units, closed on its first point: the tip is at 0,0 on the line, the head is 2
// units long and the shaft ends 5 units away.
constexpr int kArrowX[8] = {0, 2, 2, 5, 5, 2, 2, 0};
constexpr int kArrowY[8] = {0, 2, 1, 1, -1, -1, -2, 0};

// The world x at which the curves draw an x value: its logarithm on a
// logarithmic x axis of an xy graph.
double worldX(const Plot& plot, double x)
{
    return plot.type == PlotTypeXY ? xyg_curveWorldPoint(plot, 0, x, 0.0, false).x() : x;
}

// Only the x of the converted point is used; the 0.0 merely fills the y argument.
int deviceX(const Plot& plot, double x)
{
    QPoint d;
    grf_worldToDevicePoint(QPointF(worldX(plot, x), 0.0), &d, plot, 2);
    return d.x();
}

std::vector<QPointF> curve(const Plot& plot, int quantity, int lo, int hi)
{
    return plot.type == PlotTypeXSection ? plot.crossSectionPoints(quantity, lo, hi) : plot.curvePoints(quantity, lo, hi);
}

} // namespace

// The arrow lies on the side with more room: a line in the left half gets its shaft to the right,
// one in the right half the mirror image. In an area 700 pixels wide a unit is 10 pixels and the
// arrow 50 long. Below 70 pixels the integer division gives 0 and the arrow shrinks to nothing in
// that direction.
QPolygon integrateArrow(const Plot& plot, int lx)
{
    const Plot::Area a = plot.plotArea();
    const int ty = 3 * (a.bottom + 1) / 4;
    const int sx = (a.right - a.left + 1) / kArrowDivisor;
    const int sy = (a.bottom - a.top + 1) / kArrowDivisor;
    const bool right = lx <= a.left + (a.right - a.left + 1) / 2;
    QPolygon arrow(8);
    for (int k = 0; k < 8; ++k)
        arrow[k] = QPoint(lx + sx * (right ? kArrowX[k] : -kArrowX[k]), ty + sy * kArrowY[k]);
    return arrow;
}

// Replaces the painter's clip and changes its drawing state without restoring them; the caller has
// to save and restore around it.
void drawIntegrateLine(QPainter* painter, const Plot& plot, const IntegrateCore& core, int line)
{
    const int lx = deviceX(plot, core.xOf(core.linePoint(line)));
    grf_setXorBrush(painter, line == 0 ? QColor(Qt::red) : QColor(Qt::blue), Qt::SolidPattern);
    const Plot::Area a = plot.plotArea();
    painter->setClipRect(plotAreaRect(plot), Qt::ReplaceClip);
    painter->drawLine(lx, a.top, lx, a.bottom + 1);
    painter->drawPolygon(integrateArrow(plot, lx), Qt::OddEvenFill);
}

// The outline runs along the first curve from left index to right and comes back along the second
// curve or, with one curve, along the bottom edge of the plot area. The shaded region therefore
// reaches down to the frame, not to y = 0. The result is empty when both points are the same or
// the number of curves is not 1 or 2, the case in which area() gives no value either.
QPolygon integrateAreaPolygon(const Plot& plot, const IntegrateCore& core, int a, int b)
{
    const int curves = core.plottedQuantityCount();
    if (a == b || curves < 1 || curves > 2)
        return {};
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const bool xy = plot.type == PlotTypeXY;
    // Each curve through the mapping and in the world coordinates it is
    // drawn with, so that the area's edge lies on it on every kind of axis.
    auto mapping = [&](int k) { return GrfMapping(plot, plot.quantityScale(k), xy ? xyg_curveSide(plot, k) : -1); };
    auto edge = [&](int k) {
        const GrfMapping m = mapping(k);
        QPolygon out;
        for (QPointF p : curve(plot, core.plottedQuantity(k), lo, hi)) {
            if (xy)
                p = xyg_curveWorldPoint(plot, k, p.x(), p.y(), false);
            out << m.polygonPoint(p.x(), p.y());
        }
        return out;
    };
    QPolygon polygon = edge(0);
    QPolygon lower;
    if (curves == 1) {
        const GrfMapping m = mapping(0);
        const int bottom = plot.plotArea().bottom + 1;
        // One bottom point for each curve point, with its x sent through the same mapping as the
        // curve so that the sides stand upright. For points 3 to 5 this adds three points.
        for (int k = lo; k <= hi; ++k)
            lower << QPoint(m.polygonPoint(worldX(plot, core.xOf(k)), 0.0).x(), bottom);
    } else {
        lower = edge(1);
    }
    // The return edge is added backwards. In forward order the outline would jump from the right
    // end to the left and cross itself.
    for (int k = lower.size() - 1; k >= 0; --k)
        polygon << lower[k];
    return polygon;
}

void drawIntegrateArea(QPainter* painter, const Plot& plot, const IntegrateCore& core, int a, int b)
{
    const QPolygon polygon = integrateAreaPolygon(plot, core, a, b);
    if (polygon.isEmpty())
        return;
    painter->setClipRect(plotAreaRect(plot), Qt::ReplaceClip);
    const QRgb colour = grf_setXorPen(painter, plotForegroundColour());
    painter->setBrush(QBrush(QColor(colour), Qt::HorPattern));
    painter->setPen(Qt::NoPen);
    // Odd-even filling also shades both parts when two curves cross between the lines and the
    // outline forms a figure of eight.
    painter->drawPolygon(polygon, Qt::OddEvenFill);
}

// Builds the form in code and connects it last, so that no handler runs while widgets are still
// being created. The read-outs stay at 0 and the spin boxes keep their default range until scan
// fills them.
IntegrateDlg::IntegrateDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IntegrateDlgBase"));
    setWindowTitle(QCoreApplication::translate("IntegrateDlgBase", "Integrate"));
    setProperty("caption", QStringLiteral("Zephrane: Integrate"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* title = new QHBoxLayout();
    title->addStretch();
    title->addWidget(new QLabel(QCoreApplication::translate("IntegrateDlgBase", "Features"), this));
    title->addStretch();
    outer->addLayout(title);
    mpFeatures = new QListWidget(this);
    mpFeatures->setObjectName(QStringLiteral("mpFeatures"));
    // The rows are padded to fixed widths with printf formats, so the columns line up only in a
    // fixed-pitch font; the style hint asks for one where Courier is missing.
    QFont courier(QStringLiteral("Courier"), font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    mpFeatures->setFont(courier);
    outer->addWidget(mpFeatures);
    auto* options = new QHBoxLayout();
    auto checkable = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QCoreApplication::translate("IntegrateDlgBase", text), this);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        options->addWidget(b);
        return b;
    };
    mpDrawArea = checkable("mpDrawArea", "&Draw Area");
    mpAbsoluteVal = checkable("mpAbsoluteVal", "&Absolute Value");
    mpLogY = checkable("mpLogY", "&Use Log of Y");
    mpConvert = checkable("mpConvert", "&Convert X um to cm");
    outer->addLayout(options);
    auto* lines = new QHBoxLayout();
    lines->addWidget(new QLabel(QCoreApplication::translate("IntegrateDlgBase", "Red Line:"), this));
    mpRedLine = new QSpinBox(this);
    mpRedLine->setObjectName(QStringLiteral("mpRedLine"));
    lines->addWidget(mpRedLine);
    lines->addWidget(new QLabel(QCoreApplication::translate("IntegrateDlgBase", "Blue Line:"), this));
    mpBlueLine = new QSpinBox(this);
    mpBlueLine->setObjectName(QStringLiteral("mpBlueLine"));
    lines->addWidget(mpBlueLine);
    lines->addStretch();
    auto* readouts = new QVBoxLayout();
    auto* areaRow = new QHBoxLayout();
    areaRow->addWidget(new QLabel(QCoreApplication::translate("IntegrateDlgBase", "Area:"), this));
    mpArea = new QLabel(QStringLiteral("0"), this);
    mpArea->setObjectName(QStringLiteral("mpArea"));
    areaRow->addWidget(mpArea);
    auto* intervalRow = new QHBoxLayout();
    intervalRow->addWidget(new QLabel(QCoreApplication::translate("IntegrateDlgBase", "Interval:"), this));
    mpInterval = new QLabel(QStringLiteral("0"), this);
    mpInterval->setObjectName(QStringLiteral("mpInterval"));
    intervalRow->addWidget(mpInterval);
    readouts->addLayout(areaRow);
    readouts->addLayout(intervalRow);
    lines->addLayout(readouts);
    outer->addLayout(lines);
    auto* bottom = new QHBoxLayout();
    mpAddLabel = new QPushButton(QCoreApplication::translate("IntegrateDlgBase", "Add &Label"), this);
    mpAddLabel->setObjectName(QStringLiteral("mpAddLabel"));
    bottom->addWidget(mpAddLabel);
    bottom->addStretch();
    mpOk = new QPushButton(QCoreApplication::translate("IntegrateDlgBase", "OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    mpOk->setDefault(true);
    bottom->addWidget(mpOk);
    outer->addLayout(bottom);

    // accept hides the dialog, and hideEvent then does the detaching, so OK needs no clean-up of
    // its own.
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(mpAddLabel, &QPushButton::clicked, this, [this] { addLabel(); });
    // The four option handlers flip a bit of the core's options and do not read the button's
    // checked state. The two agree because scan sets the buttons from the options.
    connect(mpDrawArea, &QPushButton::clicked, this, [this] { toggleDrawArea(); });
    connect(mpAbsoluteVal, &QPushButton::pressed, this, [this] { toggleAbsoluteValue(); });
    connect(mpLogY, &QPushButton::pressed, this, [this] { toggleLogY(); });
    connect(mpConvert, &QPushButton::pressed, this, [this] { toggleConvertX(); });
    connect(mpRedLine, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { redSpinChanged(v); });
    connect(mpBlueLine, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { blueSpinChanged(v); });

    m_menu = new QMenu(tr("Integrate Context Menu"), mpFeatures);
    connect(m_menu->addAction(tr("Move RED line to selected")), &QAction::triggered, this, [this] { moveLineToSelected(0); });
    connect(m_menu->addAction(tr("Move BLUE line to selected")), &QAction::triggered, this, [this] { moveLineToSelected(1); });
    connect(m_menu->addAction(tr("Toggle list format")), &QAction::triggered, this, [this] { toggleListFormat(); });
}

void IntegrateDlg::refresh()
{
    if (m_view)
        m_view->refresh();
}

// Gives the origin when no plot is attached; the mouse handlers check for a plot before they call
// it.
QPointF IntegrateDlg::toWorld(QPoint device) const
{
    QPointF world;
    if (m_taken.plot)
        grf_deviceToWorld(device, &world, *m_taken.plot, 2, -1, false);
    return world;
}

// Writes the flag word at index 1, the one setView saves. A null view or a view without a plot is
// ignored, and the check has to come before the view's journal is used.
void IntegrateDlg::setSpecialFlags(CView* view, int value)
{
    if (!view || !view->plot())
        return;
    // The tool's own flag change leaves no undo step.
    Zp5d::Journal::CRecordingPause pause(view->journal());
    view->plot()->setFlagWord(1, value);
}

// Attaches to the view's plot, or detaches for null. Calling it again with the same view and plot
// keeps the saved word but scans anew, which puts lines and options back to their defaults.
void IntegrateDlg::setView(CView* view)
{
    // A plot the tool leaves gets its own word back while it is still there
    // (a replaced plot was deleted before the view attached its new one).
    if (m_view && m_taken.flagsChanged && m_view != view && m_view->plot() == m_taken.plot) {
        setSpecialFlags(m_view, m_taken.savedFlags);
        m_view->refresh();
    }
    // Features, lines and the saved word belong to the plot they came from.
    if (!view || view != m_view || view->plot() != m_taken.plot)
        m_view = nullptr;
    if (!view) {
        scan();
        return;
    }
    m_view = view;
    m_taken.plot = view->plot();
    // Other plot types are attached too, but their flag word stays untouched. The scan still runs
    // for them and leaves an empty list with the spin boxes disabled.
    const bool integrates =
        m_taken.plot && (m_taken.plot->type == PlotTypeXSection || m_taken.plot->type == PlotTypeXY);
    if (integrates && m_taken.plot->levelCount > 1) {
        std::printf("Integrate: Operating on top level of overlay\n");
        std::fflush(stdout);
    }
    scan();
    if (!integrates)
        return;
    // Saves the word only the first time. If the plot's word was 5 and the tool has written 32, a
    // second attachment to the same plot would otherwise save 32 and the 5 would be lost.
    if (!m_taken.flagsChanged)
        m_taken.savedFlags = m_taken.plot->flags[1];
    m_taken.flagsChanged = true;
    setSpecialFlags(view, kAttachedSpecialFlags);
    refresh();
}

// The order matters: the core needs the plot before it scans, and buttons, list, spin boxes and
// read-outs all show what the scan produced. It also ends a drag in progress, since the dragged
// line's old index means nothing in a new list.
void IntegrateDlg::scan()
{
    m_taken.core.setPlot(m_taken.plot);
    const int count = m_taken.core.scanFeatures();
    m_taken.spin[0] = 1;
    m_taken.spin[1] = 2;
    m_taken.dragLine = -1;
    const std::pair<QPushButton*, int> buttons[] = {{mpDrawArea, IntegrateCore::DrawArea},
                                                    {mpAbsoluteVal, IntegrateCore::Absolute},
                                                    {mpLogY, IntegrateCore::LogY},
                                                    {mpConvert, IntegrateCore::Centimetres}};
    for (const auto& b : buttons) {
        const bool blocked = b.first->blockSignals(true);
        b.first->setChecked(m_taken.core.options & b.second);
        b.first->blockSignals(blocked);
    }
    fillFeatureList();
    // Without features the lines cannot move.
    mpRedLine->setEnabled(count > 0);
    mpBlueLine->setEnabled(count > 0);
    showLines();
    showArea();
}

// Rebuilds all rows because a feature put in the middle renumbers those behind it. Clearing the
// list also drops the selection.
void IntegrateDlg::fillFeatureList()
{
    mpFeatures->clear();
    mpFeatures->addItems(m_taken.core.listRows());
}

// Shows the lines as numbers from 1, the same numbers as in the list: feature 0 reads 1.
void IntegrateDlg::showLines()
{
    // Both setRange and setValue can emit valueChanged. The flag makes spinChanged ignore those
    // signals; without it a range cut down for a shorter list could move a line while the boxes
    // are being filled.
    m_updating = true;
    const int count = int(m_taken.core.features().size());
    for (int line = 0; line < 2; ++line) {
        QSpinBox* spin = line == 0 ? mpRedLine : mpBlueLine;
        // An empty list still gets the range 1 to 1, as a maximum of 0 would lie below the
        // minimum.
        spin->setRange(1, std::max(count, 1));
        spin->setValue(m_taken.core.lineFeature(line) + 1);
        m_taken.spin[line] = m_taken.core.lineFeature(line) + 1;
    }
    m_updating = false;
}

// Asks the core for the area afresh at each call, so with three or more curves each call brings up
// the core's information box.
void IntegrateDlg::showArea()
{
    const double area = m_taken.core.area();
    mpArea->setText(m_taken.core.areaText(area));
    mpInterval->setText(m_taken.core.intervalText());
}

void IntegrateDlg::mousePress(QMouseEvent* event, CView* view)
{
    // A press on another view (or on one after a detach) attaches the tool
    // there first: its lines stand on that plot's features.
    if (view != m_view || (view && view->plot() != m_taken.plot))
        setView(view);
    // A second button pressed during a drag is ignored, so the first drag keeps its line.
    if (m_taken.dragLine >= 0 || !m_taken.plot)
        return;
    const QPoint p(qRound(event->localPos().x()), qRound(event->localPos().y()));
    m_taken.dragLine = m_taken.core.nearestLine(toWorld(p).x());
    // The preview starts at the pointer itself; it jumps to a feature or point with the first
    // move.
    m_taken.dragX = p.x();
    refresh();
}

// Moves only the preview, by snapping to the nearest feature or, with Shift, to the nearest point
// of the curve. The line in the core and the area stay as they were until the release.
void IntegrateDlg::mouseMove(QMouseEvent* event)
{
    if (m_taken.dragLine < 0 || !m_taken.plot)
        return;
    const QPointF world = toWorld(QPoint(qRound(event->localPos().x()), qRound(event->localPos().y())));
    const int point = (event->modifiers() & Qt::ShiftModifier)
                          ? m_taken.core.nearestPoint(world.x())
                          : (m_taken.core.nearestFeature(world.x()) >= 0
                                 ? m_taken.core.features()[size_t(m_taken.core.nearestFeature(world.x()))].point
                                 : -1);
    if (point >= 0)
        m_taken.dragX = deviceX(*m_taken.plot, m_taken.core.xOf(point));
    refresh();
}

// Repeats the search at the release position, so what counts is whether Shift is held at that
// moment, not during the move.
void IntegrateDlg::mouseRelease(QMouseEvent* event)
{
    if (m_taken.dragLine < 0 || !m_taken.plot)
        return;
    const QPointF world = toWorld(QPoint(qRound(event->localPos().x()), qRound(event->localPos().y())));
    if (event->modifiers() & Qt::ShiftModifier) {
        // A point that is already a feature keeps its type and is simply reused. With a full list
        // f is -1 and the line stays where it was.
        const int f = m_taken.core.addFeature(m_taken.core.nearestPoint(world.x()), 6);
        fillFeatureList();
        if (f >= 0)
            m_taken.core.setLine(m_taken.dragLine, f);
    } else {
        m_taken.core.setLine(m_taken.dragLine, m_taken.core.nearestFeature(world.x()));
    }
    // Ends the drag before the refresh, because paintOverlay draws the preview as long as dragLine
    // is 0 or more.
    m_taken.dragLine = -1;
    // Updates both boxes, not just the dragged line's: a feature added in front of the other line
    // has raised its number by one.
    showLines();
    showArea();
    refresh();
}

void IntegrateDlg::spinChanged(int line, int v)
{
    const int count = int(m_taken.core.features().size());
    if (m_updating || count == 0 || v < 1 || v > count)
        return;
    // The box names the feature the line stands on: a typed number puts the
    // line there, as an arrow step puts it on the next or previous one.
    m_taken.core.setLine(line, v - 1);
    m_taken.spin[line] = v;
    showArea();
    refresh();
}

void IntegrateDlg::redSpinChanged(int v)
{
    spinChanged(0, v);
}

void IntegrateDlg::blueSpinChanged(int v)
{
    spinChanged(1, v);
}

// Affects only the picture, so the view is refreshed and the read-outs are left alone.
void IntegrateDlg::toggleDrawArea()
{
    if (!m_view)
        return;
    m_taken.core.options ^= IntegrateCore::DrawArea;
    refresh();
}

// The shaded polygon does not depend on this option, nor on the log and centimetre ones, so these
// three handlers recompute the read-outs without refreshing the view.
void IntegrateDlg::toggleAbsoluteValue()
{
    if (!m_view)
        return;
    m_taken.core.options ^= IntegrateCore::Absolute;
    showArea();
}

void IntegrateDlg::toggleLogY()
{
    if (!m_view)
        return;
    m_taken.core.options ^= IntegrateCore::LogY;
    showArea();
}

void IntegrateDlg::toggleConvertX()
{
    if (!m_view)
        return;
    m_taken.core.options ^= IntegrateCore::Centimetres;
    showArea();
}

void IntegrateDlg::moveLineToSelected(int line)
{
    // Row 0 is the header and -1 means no current row, so only rows from 1 up name a feature: row
    // 3 is feature 2.
    const int r = mpFeatures->currentRow();
    if (r > 0) {
        m_taken.core.setLine(line, r - 1);
        showLines();
        showArea();
        refresh();
    }
}

void IntegrateDlg::toggleListFormat()
{
    if (!m_view)
        return;
    m_taken.core.options ^= IntegrateCore::ListWithY;
    fillFeatureList();
}

// Writes interval and area into the plot's label with link 1. A label with that link is reused, so
// pressing the button repeatedly updates one label instead of piling up copies.
void IntegrateDlg::addLabel()
{
    if (!m_taken.plot)
        return;
    const QString text = m_taken.core.labelText();
    for (int i = 0; i < m_taken.plot->labelCount; ++i) {
        const ZPLabel* l = m_taken.plot->labelAt(i);
        if (l && l->link == 1) {
            // Works on a copy, since labelAt gives read-only access; position, colour and
            // everything else the user may have changed are carried over with the new text.
            ZPLabel changed = *l;
            changed.text = text;
            Zp5d::Journal::CRecordingPause pause(m_view ? m_view->journal() : nullptr);
            m_taken.plot->setLabel(i, changed, 0x1);
            refresh();
            return;
        }
    }
    ZPLabel l;
    l.link = 1;
    l.text = text;
    l.colour = plotForegroundColour();
    l.scale = 1;
    l.rotation = 0;
    l.flag = false;
    l.arrow = false;
    l.visible = true;
    QPointF a, b;
    m_taken.plot->defaultLabelPosition(&a, &b);
    // Both ends get the first default position, so the new label starts and ends at the same
    // place.
    l.fromX = l.toX = a.x();
    l.fromY = l.toY = a.y();
    l.align = 1;
    m_taken.plot->addLabel(l);
    refresh();
}

// Paints only on the attached view, and only while there are features for the lines to stand on.
// The save and restore pair keeps the clips, pens and brushes set by the drawing functions from
// leaking into later painting.
void IntegrateDlg::paintOverlay(QPainter* painter, CView* view)
{
    const Plot* plot = view ? view->plot() : nullptr;
    if (!painter || !plot || view != m_view || (plot->type != PlotTypeXSection && plot->type != PlotTypeXY) ||
        m_taken.core.features().empty())
        return;
    painter->save();
    drawIntegrateLine(painter, *plot, m_taken.core, 0);
    drawIntegrateLine(painter, *plot, m_taken.core, 1);
    if (m_taken.core.options & IntegrateCore::DrawArea)
        drawIntegrateArea(painter, *plot, m_taken.core, m_taken.core.linePoint(0), m_taken.core.linePoint(1));
    if (m_taken.dragLine >= 0) {
        // The line being dragged, at the feature it would land on.
        grf_setXorPen(painter, m_taken.dragLine == 0 ? QColor(Qt::red) : QColor(Qt::blue));
        const Plot::Area a = plot->plotArea();
        // The clip to the plot area set by the line drawing above is still in force here.
        painter->drawLine(m_taken.dragX, a.top, m_taken.dragX, a.bottom + 1);
    }
    painter->restore();
}

// The event reaches the dialog as a whole, so the global position is mapped into the list; a click
// elsewhere on the form opens no menu.
void IntegrateDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint local = mpFeatures->mapFromGlobal(event->globalPos());
    if (mpFeatures->rect().contains(local))
        Zp5d::runMenuOverView(m_view.get(), m_menu, event->globalPos());
}

void IntegrateDlg::showEvent(QShowEvent* event)
{
    (void)event; // not re-centred over the parent
}

// Puts back the plot's flag word and lets go of the view. m_view is cleared last, because
// restoring the word needs it and refresh does nothing without it.
void IntegrateDlg::hideEvent(QHideEvent* event)
{
    (void)event;
    if (ToolMgr* manager = ToolMgr::instance())
        manager->toolHidden(ToolIntegrate);
    // Only a word the tool changed is put back: a mesh plot it was attached
    // to keeps its own.
    if (m_view && m_view->plot() == m_taken.plot && m_taken.flagsChanged)
        setSpecialFlags(m_view, m_taken.savedFlags);
    refresh();
    m_view = nullptr;
}

// Registers a function that creates the dialog when it is asked for. The new dialog belongs to the
// given parent, which deletes it under Qt's ownership rules.
void installIntegrateTool()
{
    setToolDialogMaker(ToolIntegrate, [](QWidget* parent) -> QDialog* { return new IntegrateDlg(parent); });
}

} // namespace Zp2d
