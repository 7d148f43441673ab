/*
 * Measures a segment dragged on a plot, reports its values as text and can keep the result drawn
 * on the view. A press starts a band in device pixels, moves go through followDrag(), and
 * measure() turns both ends into world units, from which rulerTexts() makes the read-outs. A
 * release in permanent mode copies the geometry into m_shown under its view, where paintOverlay()
 * finds it at a repaint. The running drag lives in m_taken and ends with the release, while stored
 * rulers are kept by view, so different views can show their own at once.
 */
#include <zp2d/view/tools/rulerdlg.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace Zp2d {

namespace {

constexpr int kDialogWidth = 355;
constexpr int kDialogHeight = 394;
// A release within this many pixels of the press (both ways) is a click.
constexpr int kClickPixels = 10;
// Overlay text kind of grf_drawText.
constexpr int kRulerTextKind = 8;
constexpr double kPi = 3.141592653589793;

// Uses the scale of quantity 0, the same one drawRulerOverlay() uses for the way back, so a stored
// ruler lands on the pixels it was measured from.
QPointF toWorld(const Plot& plot, QPoint device)
{
    QPointF world;
    grf_deviceToWorld(device, &world, plot, plot.quantityScale(0), -1, false);
    return world;
}

// What the read-outs show before the first measurement.
RulerTexts placeholderTexts()
{
    // The same text the constructor gives the value labels, so a detached dialog looks like a new
    // one.
    const QString none = QCoreApplication::translate("RulerDlgBase", "000.00");
    return RulerTexts{none, none, none, none, none, none, none, none, none, none, none, none};
}

} // namespace

// Large and small values switch to an exponent: 0.012345 gives 0.0123 and 1234.5 gives 1.23e+03.
QString rulerNumber(double v)
{
    return QStringLiteral("%1").arg(v, 0, 'g', 3);
}

// The flags must be those compute() returned for this same geometry: they tell which intercepts
// and whether the slope exist, and replace the number by a word where there is none.
RulerTexts rulerTexts(const LineGeometry& g, int flags)
{
    RulerTexts t;
    t.startX = rulerNumber(g.x0);
    t.startY = rulerNumber(g.y0);
    t.endX = rulerNumber(g.x1);
    t.endY = rulerNumber(g.y1);
    t.deltaX = rulerNumber(g.dx);
    t.deltaY = rulerNumber(g.dy);
    const QString none = QStringLiteral(" none ");
    const QString inf = QStringLiteral("Inf");
    t.interceptX = (flags & LineGeometry::NoXIntercept) ? none : rulerNumber(g.xIntercept);
    t.interceptY = (flags & LineGeometry::NoYIntercept) ? none : rulerNumber(g.yIntercept);
    t.length = rulerNumber(g.length);
    // Cut toward zero, not rounded: 0.8 rad is 45.84 degrees and shows 45, and -0.8 rad shows -45.
    t.angle = QStringLiteral("%1 Degrees").arg(int(std::trunc(g.angle * 180.0 / kPi)));
    const bool vertical = flags & LineGeometry::NoSlope;
    t.slope = vertical ? inf : rulerNumber(g.slope);
    // The two special cases mirror each other and keep the division away from zero: a vertical
    // line has slope Inf and inverse 0, a level one slope 0 and inverse Inf. Otherwise a slope of
    // 0.25 gives an inverse of 4.
    if (vertical)
        t.inverseSlope = rulerNumber(0.0);
    else if (g.slope == 0.0)
        t.inverseSlope = inf;
    else
        t.inverseSlope = rulerNumber(1.0 / g.slope);
    return t;
}

// The axis-parallel cases are taken first, so the last two returns see nonzero dx and dy. A
// segment going right and up on screen, say (30, -20), passes all three tests and gives 5; a
// zero-length one gives 7.
int anchorFromDirection(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return 7;
    if (dx == 0)
        return dy < 0 ? 8 : 6;
    if (dy == 0)
        return dx < 0 ? 1 : 4;
    if (dx < 0)
        return dy < 0 ? 2 : 0;
    return dy < 0 ? 5 : 3;
}

void drawRulerOverlay(QPainter* painter, const Plot& plot, const QColor& colour, const LineGeometry& g)
{
    // Corners run round the box from the start: 0 is the start, 2 the end, so 0 to 2 is the
    // diagonal. The labels below rely on this order.
    const QPointF world[4] = {{g.x0, g.y0}, {g.x1, g.y0}, {g.x1, g.y1}, {g.x0, g.y1}};
    QPolygon p;
    grf_worldToDeviceArray(world, p, 4, plot, plot.quantityScale(0), -1);
    const Plot::Area a = plot.plotArea();
    // Replaces the clip the painter came with and does not put it back; the same goes for the pen
    // and composition mode, so a caller that needs its own state must save it.
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), Qt::ReplaceClip);
    painter->setPen(QPen(colour, 1, Qt::SolidLine));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawPolyline(p);
    // The polyline joins four points with three sides and stays open; this line closes the box.
    painter->drawLine(p[0], p[3]);
    painter->drawLine(p[0], p[2]);
    // Taken from the mapped device points, not from world dx and dy, because the anchor codes
    // expect y growing downward.
    const int anchor = anchorFromDirection(p[2].x() - p[0].x(), p[2].y() - p[0].y());
    auto text = [&](const QString& s, int x, int y, int code) {
        grf_drawText(painter, s, x, y, plot.width, plot.height, code, 0, kRulerTextKind);
    };
    text(QStringLiteral("(%1, %2)").arg(rulerNumber(g.x0), rulerNumber(g.y0)), p[0].x(), p[0].y(), anchor);
    text(QStringLiteral("(%1, %2)").arg(rulerNumber(g.x1), rulerNumber(g.y1)), p[2].x(), p[2].y(), anchor);
    text(QStringLiteral("~dy = %1").arg(rulerNumber(g.dy)), p[0].x(), (p[0].y() + p[2].y()) / 2, 1);
    text(QStringLiteral("~dx = %1").arg(rulerNumber(g.dx)), (p[0].x() + p[2].x()) / 2, p[0].y(), 6);
    // The flags of compute() are not passed in here, so a vertical line is recognised by dx
    // itself, giving the same Inf as the slope read-out.
    text(QStringLiteral("gr = %1").arg(g.dx == 0.0 ? QStringLiteral("Inf") : rulerNumber(g.slope)),
         (p[0].x() + p[2].x()) / 2, (p[0].y() + p[2].y()) / 2, 7);
}

RulerDlg::RulerDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RulerDlgBase"));
    setWindowTitle(QCoreApplication::translate("RulerDlgBase", "Ruler"));
    setProperty("caption", QStringLiteral("Zephrane: Ruler"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* grid = new QGridLayout();
    grid->setSpacing(6);
    // Returns the new label so that value cells can be kept in members, while captions are just
    // placed. The dialog is the parent and owns them all.
    auto label = [&](const char* name, const char* text, int row, int column) {
        auto* l = new QLabel(QCoreApplication::translate("RulerDlgBase", text), this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, column);
        return l;
    };
    label("mpXLbl", "X", 0, 1);
    label("mpYLbl", "Y", 0, 2);
    label("mpStartLbl", "Start:", 1, 0);
    mpStartX = label("mpStartX", "000.00", 1, 1);
    mpStartY = label("mpStartY", "000.00", 1, 2);
    label("mpEndLbl", "End:", 2, 0);
    mpEndX = label("mpEndX", "000.00", 2, 1);
    mpEndY = label("mpEndY", "000.00", 2, 2);
    label("mpDeltaLbl", "Delta:", 3, 0);
    mpDeltaX = label("mpDeltaX", "000.00", 3, 1);
    mpDeltaY = label("mpDeltaY", "000.00", 3, 2);
    label("mpInterceptLbl", "Intercept:", 4, 0);
    mpInterceptX = label("mpInterceptX", "000.00", 4, 1);
    mpInterceptY = label("mpInterceptY", "000.00", 4, 2);
    label("mpLengthLbl", "Length:", 6, 0);
    mpLength = label("mpLength", "000.00", 6, 1);
    label("mpAngleLbl", "Angle:", 7, 0);
    mpAngle = label("mpAngle", "000.00", 7, 1);
    label("mpSlopeLbl", "Slope:", 9, 0);
    mpSlope = label("mpSlope", "000.00", 9, 1);
    label("mpInvSlopeLbl", "Inv. Slope:", 10, 0);
    mpInvSlope = label("mpInvSlope", "000.00", 10, 1);
    outer->addLayout(grid);
    auto* typeRow = new QHBoxLayout();
    auto* type = new QGroupBox(QCoreApplication::translate("RulerDlgBase", "Type"), this);
    type->setObjectName(QStringLiteral("mpTypeGrp"));
    auto* typeLayout = new QHBoxLayout(type);
    // Both radio buttons have the group box as parent, which makes Qt treat them as exclusive:
    // checking one unchecks the other.
    mpTemporary = new QRadioButton(QCoreApplication::translate("RulerDlgBase", "Temporary"), type);
    mpTemporary->setObjectName(QStringLiteral("mpTemporary"));
    mpPermanent = new QRadioButton(QCoreApplication::translate("RulerDlgBase", "Permanent"), type);
    mpPermanent->setObjectName(QStringLiteral("mpPermanent"));
    typeLayout->addWidget(mpTemporary);
    typeLayout->addWidget(mpPermanent);
    typeRow->addWidget(type);
    typeRow->addStretch();
    outer->addLayout(typeRow);
    auto* okRow = new QHBoxLayout();
    okRow->addStretch();
    mpOk = new QPushButton(QCoreApplication::translate("RulerDlgBase", "OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    mpOk->setDefault(true);
    okRow->addWidget(mpOk);
    outer->addLayout(okRow);
    // Accepting hides the dialog, so OK also runs hideEvent(), which removes the current view's
    // permanent ruler.
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    mpTemporary->setChecked(true);
}

const LineGeometry* RulerDlg::permanentRuler(const CView* view) const
{
    for (const PermanentRuler& shown : m_shown) {
        // The test for a null view matters: a watch whose view has gone also returns null and
        // would otherwise match.
        if (view && shown.watch.view() == view)
            return &shown.geometry;
    }
    return nullptr;
}

void RulerDlg::forgetPermanentRuler(const CView* view)
{
    m_shown.remove_if([view](const PermanentRuler& shown) { return shown.watch.view() == view; });
}

void RulerDlg::mousePress(QMouseEvent* event, CView* view)
{
    // The view is set before m_taken is filled, because a detach drops the contents of m_taken.
    m_view = view;
    m_taken.plot = view ? view->plot() : nullptr;
    m_taken.drag.reset(new DragBox());
    m_taken.drag->start(m_taken.plot, qRound(event->localPos().x()), qRound(event->localPos().y()),
                        DragBox::DiagonalBox, DragBox::Free);
}

// Needs a plot and a running drag; the callers check both. Fills m_taken.geometry from the band's
// current ends and returns the flags rulerTexts() needs.
int RulerDlg::measure()
{
    const QPointF a = toWorld(*m_taken.plot, m_taken.drag->startPoint);
    const QPointF b = toWorld(*m_taken.plot, m_taken.drag->current);
    m_taken.geometry.x0 = a.x();
    m_taken.geometry.y0 = a.y();
    m_taken.geometry.x1 = b.x();
    m_taken.geometry.y1 = b.y();
    return m_taken.geometry.compute();
}

bool followDrag(DragBox& drag, const Plot& plot, CView* view, QPoint mouse, bool centred)
{
    int x = mouse.x();
    int y = mouse.y();
    snapToMesh(plot, x, y, Zp5d::Settings::C1D2DPlot::instance().snapMode().value());
    const auto redraw = [&] {
        if (view) {
            view->drawDragShape(drag);
            view->refresh();
        }
    };
    const QRect bounds = drag.imageBounds;
    // The border pixels count as outside: with a width of 200, x may run from 1 to 199. Ending the
    // drag here makes later moves and the release do nothing to the rulers, so an earlier
    // permanent ruler stays.
    if (!(x > 0 && x <= bounds.width() - 1 && y > 0 && y <= bounds.height() - 1)) {
        redraw();
        drag.active = false;
        return false;
    }
    const QRect area = drag.plotArea;
    // QRect::right() is left + width - 1, so the added 1 allows the far edge: left 50 and width
    // 100 clamp x to 50..150.
    x = std::clamp(x, area.left(), area.right() + 1);
    y = std::clamp(y, area.top(), area.bottom() + 1);
    // Must come before the ends change, since the old band is erased by drawing it at its old
    // place.
    redraw();
    if (centred)
        drag.startPoint += drag.current - QPoint(x, y);
    drag.constrain(x, y);
    drag.current = QPoint(x, y);
    redraw();
    return true;
}

void RulerDlg::mouseMove(QMouseEvent* event)
{
    if (!m_taken.drag || !m_taken.drag->active || !m_taken.plot)
        return;
    const QPoint mouse(qRound(event->localPos().x()), qRound(event->localPos().y()));
    if (!followDrag(*m_taken.drag, *m_taken.plot, m_view, mouse, event->modifiers() & Qt::ShiftModifier))
        return;
    // The geometry is passed by reference, so rulerTexts() reads the values measure() has just
    // stored, whichever argument is evaluated first.
    showReadouts(rulerTexts(m_taken.geometry, measure()));
}

void RulerDlg::showReadouts(const RulerTexts& t)
{
    mpStartX->setText(t.startX);
    mpStartY->setText(t.startY);
    mpEndX->setText(t.endX);
    mpEndY->setText(t.endY);
    mpDeltaX->setText(t.deltaX);
    mpDeltaY->setText(t.deltaY);
    mpInterceptX->setText(t.interceptX);
    mpInterceptY->setText(t.interceptY);
    mpLength->setText(t.length);
    mpAngle->setText(t.angle);
    mpSlope->setText(t.slope);
    mpInvSlope->setText(t.inverseSlope);
}

void RulerDlg::mouseRelease(QMouseEvent* event)
{
    if (m_taken.drag && m_taken.drag->active && m_taken.plot) {
        const QPoint d = m_taken.drag->current - m_taken.drag->startPoint;
        // One axis beyond the limit is enough: (11, 0) is a drag, while (10, 10) is still a click.
        const bool dragged = std::abs(d.y()) > kClickPixels || std::abs(d.x()) > kClickPixels;
        if (mpPermanent->isChecked() && dragged && m_view) {
            m_taken.drag->active = false;
            measure();
            // Drops the view's earlier ruler first, so m_shown holds at most one entry per view
            // and the lookup cannot return an old one.
            forgetPermanentRuler(m_view);
            // A closed view's ruler goes with it: no later view at the same
            // address shows it.
            PermanentRuler& shown = m_shown.emplace_back(
                [this] { m_shown.remove_if([](const PermanentRuler& r) { return !r.watch.view(); }); });
            shown.watch.watch(m_view);
            shown.geometry = m_taken.geometry;
            // An entry that watches no view could not be found by permanentRuler(), so it is taken
            // out again.
            if (!shown.watch.view())
                m_shown.pop_back();
        } else if (mpPermanent->isChecked()) {
            // A click in permanent mode clears the view's ruler without storing a new one.
            forgetPermanentRuler(m_view);
            m_taken.drag->active = false;
            if (m_view)
                m_view->drawDragShape(*m_taken.drag);
        } else if (m_view) {
            m_view->drawDragShape(*m_taken.drag);
        }
        if (m_view)
            m_view->refresh();
    }
    m_taken.drag.reset();
    event->accept();
}

void RulerDlg::setView(CView* view)
{
    m_view = view;
    m_taken.plot = view ? view->plot() : nullptr;
    // Detached, the read-outs show no measurement of a view that may be gone.
    if (!view)
        showReadouts(placeholderTexts());
}

// Draws stored rulers only; the band of a running drag is drawn by followDrag() through the view.
void RulerDlg::paintOverlay(QPainter* painter, CView* view)
{
    const LineGeometry* g = permanentRuler(view);
    if (painter && g && view && view->plot())
        drawRulerOverlay(painter, *view->plot(), plotForegroundColour(), *g);
}

void RulerDlg::showEvent(QShowEvent* event)
{
    (void)event; // not re-centred over the parent
}

void RulerDlg::hideEvent(QHideEvent* event)
{
    (void)event;
    if (ToolMgr* manager = ToolMgr::instance())
        manager->toolHidden(ToolRuler);
    if (m_view) {
        // The view is the key to the stored ruler, so this has to happen before m_view is cleared.
        // Rulers on other views stay in m_shown.
        forgetPermanentRuler(m_view);
        m_view->refresh();
    }
    m_view = nullptr;
}

void installRulerTool()
{
    setToolDialogMaker(ToolRuler, [](QWidget* parent) -> QDialog* { return new RulerDlg(parent); });
}

} // namespace Zp2d
