// Mouse and wheel input of the 2D view: status texts, the zoom box and the
// tools through the tool manager, legend moves with the middle button,
// turns of a 3D projection, the context menu, double clicks and the wheel.

#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <zp2d/graphics/render/grf3d.h>
#include <zp2d/graphics/render/legend.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/transform.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/actionid.h>
#include <framework/journal/journal.h>
#include <framework/plotutils/scaledfonts.h>
#include <framework/plotutils/showntext.h>
#include <framework/settings/settings.h>
#include <framework/views/viewrun.h>

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace Zp2d {

namespace {

// Double clicks this close to the plot area open the display dialog.
constexpr int kAxisBand = 30;
// One projection turn: cosine and sine of 5 degrees.
constexpr double kTurnCos = 0.996194698;
// Belongs to kTurnCos: the squares of the two add up to 1, so a turn keeps the length of the view
// vector. Change both together.
constexpr double kTurnSin = 0.087155744;
// One projection scale step up and down.
constexpr double kScaleUp = 0.9;
// The two steps are not exact inverses: 0.9 * 1.1 = 0.99.
constexpr double kScaleDown = 1.1;

// The pen colour that shows as the zoom colour when drawn in exclusive-or over the background.
// With the fallbacks, red ff0000 and white ffffff give 00ffff, and 00ffff over white gives ff0000
// again. Over other colours the stroke looks different but still erases itself.
QRgb xorColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    const QRgb zoom = p ? p->zoomColor().value().rgb() : qRgb(255, 0, 0);
    const QRgb background = p ? p->backgroundColor().value().rgb() : qRgb(255, 255, 255);
    return (zoom ^ background) & 0xffffff;
}

// Mouse positions may be fractional, while the hit tests and rectangles here are in whole pixels.
QPoint rounded(const QPointF& p)
{
    return QPoint(qRound(p.x()), qRound(p.y()));
}

// The edges count as inside. A rectangle whose right lies left of its left, such as 0 to -1,
// contains no point.
bool inside(QPoint p, int left, int top, int right, int bottom)
{
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
}

// The projection record of a plot that shows a 3D projection.
GRF3DTransform* projectionOf(Plot& plot)
{
    // Call it after hasProjection has said yes: a type that is neither mesh nor Rsm is taken for
    // Hrx without a check.
    if (plot.type == PlotTypeMesh)
        return &plot.display.mesh.threeD.transform;
    if (plot.type == PlotTypeRsm)
        return &plot.display.rsm.transform;
    return &plot.display.hrx.transform;
}

// While a projection is dragged the image keeps the picture of the press
// and gets the rotation preview in exclusive-or: drawing it again with the
// same values erases it.
void drawProjectionPreview(QImage& image, Plot& plot)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, Zp5d::Settings::C1D2DPlot::instance().antiAliasGraphics().value());
    const Plot::Area a = plot.plotArea();
    // A QRect made from two corner points includes both, so right and bottom are the last pixels
    // of the area.
    const QRect area(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
    // Keeps the cube off titles and axes, which the image also holds.
    painter.setClipRect(area);
    grf3d_list list;
    grf3d_drawPreviewCube(&list, &painter, plot, area, *projectionOf(plot));
}

} // namespace

// A mesh plot says so with a flag bit, the other two types with their display mode. The answer
// decides whether a left drag turns the picture or goes to the tools.
bool View::hasProjection() const
{
    const Plot* p = plot();
    if (!p)
        return false;
    if (p->type == PlotTypeMesh)
        return (p->flags[1] & 0x1000) != 0;
    if (p->type == PlotTypeRsm)
        return p->display.rsm.mode == 2;
    if (p->type == PlotTypeHrx)
        return p->display.hrx.mode == 2;
    return false;
}

// Draws in exclusive-or straight into the view's image: a second call with the same box takes the
// shape away again, so the box must not change between the two.
void View::drawDragShape(const DragBox& box)
{
    if (m_image.isNull())
        return;
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setClipping(false);
    painter.setPen(QPen(QColor(xorColour()), 1));
    const QPoint a = box.startPoint;
    const QPoint b = box.current;
    // The other two corners: from (10,20) and (50,60) they are (10,60) and (50,20).
    const QPoint c1(a.x(), b.y());
    const QPoint c2(b.x(), a.y());
    switch (box.shape) {
    case DragBox::Line:
        painter.drawLine(a, b);
        break;
    case DragBox::Box:
    case DragBox::AspectBox:
    case DragBox::CrossedBox:
    case DragBox::DiagonalBox: {
        // The corners once each, so that XOR drawing never cancels itself.
        const QPoint ring[4] = {a, c1, b, c2};
        painter.drawPolygon(ring, 4);
        // Both shapes have the diagonal from start to current point; the crossed box gets the
        // second one as well.
        if (box.shape == DragBox::CrossedBox || box.shape == DragBox::DiagonalBox)
            painter.drawLine(a, b);
        if (box.shape == DragBox::CrossedBox)
            painter.drawLine(c1, c2);
        break;
    }
    default:
        break;
    }
}

// Like drawDragShape this toggles: the first call shows m_legendRect, the next one with the same
// rectangle removes it. Change m_legendRect between an erasing and a drawing call, or a frame
// stays behind in the image.
void View::drawLegendRect()
{
    if (m_image.isNull() || !plot())
        return;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, Zp5d::Settings::C1D2DPlot::instance().antiAliasGraphics().value());
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen = painter.pen();
    pen.setColor(QColor(xorColour()));
    painter.setPen(pen);
    const Plot::Area a = plot()->plotArea();
    m_legendClip = QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
    painter.setClipRect(m_legendClip);
    painter.drawRects(&m_legendRect, 1);
}

// The middle button grabs a legend. The left button first brings an open tool over to this view,
// then either starts a projection turn or is passed to the tool manager. Other buttons just have
// their press noted.
void View::mousePressEvent(QMouseEvent* event)
{
    Plot* p = plot();
    if (!p)
        return;
    m_buttonDown = true;
    m_pressPoint = rounded(event->localPos());
    if (event->button() == Qt::MiddleButton) {
        // The legends' own hit test on the rectangles of the last paint: a
        // legend that is off, or that the plot's type and flags do not show,
        // is not grabbed even where its old rectangle lies.
        legendDragIndex = legend_at(m_pressPoint, *p);
        if (legendDragIndex >= 0) {
            const LegendPlacement& box = p->legends[size_t(legendDragIndex)];
            // Keeps the grabbed spot under the cursor: a legend at (100,50) pressed at (110,58)
            // gives (10,8), and a move to (210,158) puts its corner at (200,150).
            m_legendOffset = m_pressPoint - QPoint(box.left, box.top);
            m_legendRect = QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom));
            drawLegendRect();
            refresh();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    ToolMgr* tools = ToolMgr::instance();
    if (tools && tools->isOpen && tools->view != this) {
        // The manager is pointed at the new view before the former one is refreshed, so that the
        // former view is no longer the tool's view when it repaints.
        CView* former = tools->view;
        tools->view = this;
        if (former)
            former->refresh();
        switch (tools->kind) {
        case ToolRuler:
        case ToolProbe:
        case ToolHp4145:
        case ToolIntegrate:
        case ToolTracers:
        case ToolPoisson:
            // The kinds listed have a tool object that is told its view as well; for the others
            // the manager's view is all that changes here.
            if (ToolBase* tool = tools->toolOf(tools->kind))
                tool->setView(this);
            break;
        default:
            break;
        }
    }
    if (hasProjection()) {
        // Puts the first preview into the image. turnProjection begins by erasing one, so it
        // relies on this call.
        drawProjectionPreview(m_image, *p);
        return; // turned on moves
    }
    if (tools)
        tools->mouseEvent(this, event, ToolMgr::Press);
}

// Makes one fixed step per move event, whatever the distance; just the direction from the last
// point counts. Needs a plot with a projection and a preview already in the image.
void View::turnProjection(QMouseEvent* event)
{
    Plot* p = plot();
    GRF3DTransform* t = projectionOf(*p);
    // Must come before the record changes: with the old values it erases the preview, with new
    // ones it would add a second.
    drawProjectionPreview(m_image, *p);
    const QPoint at = rounded(event->localPos());
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift with an upward move gives 0.9, downward 1.1; a purely horizontal move leaves the
        // scale alone.
        const double factor = at.y() < m_pressPoint.y() ? kScaleUp : at.y() > m_pressPoint.y() ? kScaleDown : 1.0;
        t->factors.x *= factor;
        t->factors.y *= factor;
        t->factors.z *= factor;
    } else {
        // Works on copies, so that a diagonal move applies both turns in sequence, the horizontal
        // one on the result of the vertical one.
        double d1 = t->view.x;
        double d2 = t->view.y;
        double d3 = t->view.z;
        if (m_pressPoint.y() < at.y()) {
            // Both new values come from the old pair and are stored afterwards; writing d2 at once
            // would spoil d3. A view of (0,0,1) dragged down becomes about (0,-0.087,0.996).
            const double n2 = d2 * kTurnCos - d3 * kTurnSin;
            const double n3 = d3 * kTurnCos + d2 * kTurnSin;
            d2 = n2;
            d3 = n3;
        } else if (m_pressPoint.y() > at.y()) {
            const double n2 = d2 * kTurnCos + d3 * kTurnSin;
            const double n3 = d3 * kTurnCos - d2 * kTurnSin;
            d2 = n2;
            d3 = n3;
        }
        if (at.x() < m_pressPoint.x()) {
            // The same turn in the plane of x and z. d3 may already hold the vertical turn's
            // result.
            const double n1 = d1 * kTurnCos + d3 * kTurnSin;
            const double n3 = d3 * kTurnCos - d1 * kTurnSin;
            d1 = n1;
            d3 = n3;
        } else if (at.x() > m_pressPoint.x()) {
            const double n1 = d1 * kTurnCos - d3 * kTurnSin;
            const double n3 = d3 * kTurnCos + d1 * kTurnSin;
            d1 = n1;
            d3 = n3;
        }
        t->view.x = d1;
        t->view.y = d2;
        t->view.z = d3;
    }
    drawProjectionPreview(m_image, *p);
    // The next event is compared with this point, not with the original press.
    m_pressPoint = at;
}

// Updates the position shown in the status, then hands the move to the first taker: a legend being
// dragged, a projection being turned, or the tools.
void View::mouseMoveEvent(QMouseEvent* event)
{
    Plot* p = plot();
    if (!p)
        return;
    const QPoint at = rounded(event->localPos());
    const Plot::Area area = p->plotArea();
    const int precision = Zp5d::Settings::CTools::instance().mousePrecision().value();
    if (inside(at, area.left, area.top, area.right, area.bottom)) {
        QPointF world;
        grf_deviceToWorld(at, &world, *p, 2, -1, false);
        updateXStatus(world.x(), precision);
        updateYStatus(world.y(), precision);
    } else {
        // Outside the plot area there is no position to tell, and both readouts go to zero.
        updateXStatus(0.0, precision);
        updateYStatus(0.0, precision);
    }
    Zp5d::CAbstractViewManager* manager = viewManager();
    if (legendDragIndex >= 0) {
        // Beyond the picture's edge the frame stays at its last place until the cursor comes back.
        if (at.x() >= 0 && at.x() <= p->width && at.y() >= 0 && at.y() <= p->height) {
            if (manager)
                manager->suppressSelectionOnRelease(true);
            // The order matters: erase at the old place, move, draw at the new one.
            drawLegendRect();
            m_legendRect.moveTopLeft(at - m_legendOffset);
            drawLegendRect();
            refresh();
        }
        return;
    }
    if (hasProjection() && m_buttonDown) {
        if (manager)
            manager->suppressSelectionOnRelease(true);
        turnProjection(event);
        refresh();
        return;
    }
    if (ToolMgr* tools = ToolMgr::instance())
        tools->mouseEvent(this, event, ToolMgr::Move);
}

// Ends what the press began: a tool action, a projection turn or a legend move; the right button
// opens the context menu here.
void View::mouseReleaseEvent(QMouseEvent* event)
{
    if (viewShell().updateActions)
        viewShell().updateActions();
    m_buttonDown = false;
    Plot* p = plot();
    if (!p)
        return;
    const QPoint at = rounded(event->localPos());
    Zp5d::CAbstractViewManager* manager = viewManager();
    if (event->button() == Qt::LeftButton) {
        if (hasProjection()) {
            // The image still holds the preview cube; the refresh asks for the plot anew with the
            // turned projection.
            refresh();
            return;
        }
        if (ToolMgr* tools = ToolMgr::instance())
            tools->mouseEvent(this, event, ToolMgr::Release);
    } else if (event->button() == Qt::MiddleButton && legendDragIndex >= 0) {
        if (at.x() >= 0 && at.x() <= p->width && at.y() >= 0 && at.y() <= p->height) {
            // Takes the last frame out of the image before the legend gets its new place.
            drawLegendRect();
            const Plot::Area a = p->plotArea();
            LegendPlacement& box = p->legends[size_t(legendDragIndex)];
            box.code = 7;
            // The place is kept as a fraction of the plot area, so it holds when the view is
            // resized. With an area from 100 to 499 and the frame at 200 it is 100 / 400 = 0.25.
            box.userX = double(m_legendRect.left() - a.left) / double(a.right - a.left + 1);
            box.userY = double(m_legendRect.top() - a.top) / double(a.bottom - a.top + 1);
            // From 0 to -1 is an empty rectangle; the old one no longer tells where the legend
            // will be.
            box.left = 0;
            box.top = 0;
            box.right = -1;
            box.bottom = -1;
        }
        // Outside the test above, so that a release beyond the picture also ends the drag; the
        // legend then keeps its former placement.
        legendDragIndex = -1;
        refresh();
        return;
    } else if (event->button() == Qt::RightButton) {
        const std::vector<QAction*> actions = contextMenuActions();
        QMenu menu;
        for (QAction* action : actions) {
            // A null entry in the list stands for a separator.
            if (action)
                menu.addAction(action);
            else
                menu.addSeparator();
        }
        // The menu's loop may serve a close of the view: the close ends the
        // menu, and the view waits until this handler has returned.
        const bool kept = Zp5d::runMenuOverView(this, &menu, event->globalPos());
        // Deletes the actions made for this menu, known by having this view as parent; the shell's
        // own actions must survive. Done before the test of kept, so it also happens when the view
        // is closing.
        for (QAction* action : actions) {
            if (action && action->parent() == this)
                delete action;
        }
        if (!kept)
            return;
    }
    if (manager)
        manager->suppressSelectionOnRelease(false);
}

// The caller owns the entries whose parent is this view and has to delete them; the rest belong to
// the shell.
std::vector<QAction*> View::contextMenuActions()
{
    std::vector<QAction*> actions;
    const ViewShell& shell = viewShell();
    auto add = [&](int id) {
        // An action the shell does not have is left out, since a null entry would turn into a
        // separator.
        if (QAction* action = shell.action ? shell.action(id) : nullptr)
            actions.push_back(action);
    };
    using namespace Zp5d::ActionIds;
    for (int id : {int(ViewDisplay), int(ViewAnnotation), int(ToolsLabels), int(ViewLevelNames)})
        add(id);
    actions.push_back(nullptr);
    for (int id : {int(ViewZoomFull), int(WindowDuplicate), int(WindowClose)})
        add(id);
    if (maxPotentialEnabled) {
        actions.push_back(nullptr);
        auto* extract = new QAction(QCoreApplication::translate("View", "Maximum Potential..."), this);
        extract->setShortcut(QKeySequence());
        // With the view as context object the connection ends when the view is destroyed.
        QObject::connect(extract, &QAction::triggered, this, [this] { extractMaximumPotential(); });
        actions.push_back(extract);
    }
    return actions;
}

// The two tests are independent: a point that lies on a text and in an axis band triggers both
// actions.
void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !plot())
        return;
    const QPoint at = rounded(event->localPos());
    if (isOverPlotText(*plot(), at))
        triggerAction(Zp5d::ActionIds::ViewAnnotation, false);
    if (isOverAxisBand(*plot(), at))
        triggerAction(Zp5d::ActionIds::ViewDisplay, false);
}

// Lays out the rectangles of the texts again from the plot's size and fonts, and stops at the
// first one that holds the point. These sums have to follow the code that draws the texts, or
// clicks miss them.
bool View::isOverPlotText(const Plot& plot, QPoint p)
{
    const int W = plot.width;
    const int H = plot.height;
    const Plot::Area A = plot.plotArea();
    const QFont titleFont = Zp5d::scaledFont0020(W, H);
    const QFont smallFont = Zp5d::scaledFont0012(W, H);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(smallFont);
    const int th = tm.height();
    const int ta = tm.ascent();
    const int sh = sm.height();
    const int sa = sm.ascent();
    // Measured as far as it is drawn.
    const auto shown = [&](const QString& text) { return Zp5d::textAPictureCanShow(text, QSize(W, H)); };
    auto hit = [&](const QString& text, int left, int top, int right, int bottom) {
        return !text.isEmpty() && inside(p, left, top, right, bottom);
    };
    // The default title counts when none was set.
    const QString title = shown(plot.title.isEmpty() ? plot.defaultTitle() : plot.title);
    if (!title.isEmpty()) {
        const int w = tm.horizontalAdvance(title);
        // Centred on the width with a small margin: for W = 800 and a text 200 wide the box runs
        // from 295 to 499.
        const int left = W / 2 - w / 2 - 5;
        // One ninth of the space above the plot area, plus the font's descent and 3: with A.top =
        // 90, height 20 and ascent 16 that is 10 + 4 + 3 = 17.
        const int top = int(A.top / 9) + th - ta + 3;
        if (hit(title, left, top, left + w + 4, top + th + 9))
            return true;
    }
    const QString sub = shown(plot.subTitle.isEmpty() ? plot.defaultSubTitle() : plot.subTitle);
    if (!sub.isEmpty()) {
        const int w = tm.horizontalAdvance(sub);
        const int left = W / 2 - w / 2 - 5;
        // The subtitle starts from six ninths of that space: with the same numbers 10 + 60 - 16 +
        // 3 = 57.
        const int top = th / 2 + int(6 * A.top / 9) - ta + 3;
        if (hit(sub, left, top, left + w + 4, top + th + 9))
            return true;
    }
    const QString footers[2] = {shown(plot.footers[0]), shown(plot.footers[1])};
    if (!footers[0].isEmpty()) {
        const int w = sm.horizontalAdvance(footers[0]);
        if (hit(footers[0], 1, H - sa - 10, w + 5, H + sh - sa - 1))
            return true;
    }
    if (!footers[1].isEmpty()) {
        const int w = sm.horizontalAdvance(footers[1]);
        // Measured back from the right edge: a footer 100 wide at W = 800 spans 689 to 793.
        if (hit(footers[1], W - w - 11, H - sa - 10, W - 7, H + sh - sa - 1))
            return true;
    }
    const QString x = shown(plot.axisTitle(0));
    if (!x.isEmpty()) {
        const int w = sm.horizontalAdvance(x);
        // Centred on the plot area, not on the whole width as the title is.
        const int left = A.left + (A.right - A.left + 1) / 2 - w / 2 - 5;
        const int top = H - sa - 12;
        if (hit(x, left, top, left + w + 4, top + sh + 9))
            return true;
    }
    const QString y1 = shown(plot.axisTitle(1));
    if (!y1.isEmpty()) {
        const int w = sm.horizontalAdvance(y1);
        const int top = (A.bottom - A.top + 1) / 2 + w / 2;
        // For the vertical axis titles the text's width counts along the height, and the font's
        // height across.
        if (hit(y1, 0, top, sh + 4, top + w + 9))
            return true;
    }
    const QString y2 = shown(plot.axisTitle(2));
    if (!y2.isEmpty()) {
        const int w = sm.horizontalAdvance(y2);
        const int left = A.right - A.left - sh - 4;
        const int top = (A.bottom - A.top + 1) / 2 + w / 2;
        if (hit(y2, left, top, left + sh + 4, top + w + 9))
            return true;
    }
    return false;
}

// The bands lie left, right and below the plot area; there is none above. With the left edge at
// 100 the left band covers 70 to 100, the edge included. The corners outside both edges belong to
// no band.
bool View::isOverAxisBand(const Plot& plot, QPoint p)
{
    const Plot::Area A = plot.plotArea();
    return inside(p, A.left - kAxisBand, A.top, A.left, A.bottom) || inside(p, A.right, A.top, A.right + kAxisBand, A.bottom)
           || inside(p, A.left, A.bottom, A.right, A.bottom + kAxisBand);
}

void View::wheelEvent(QWheelEvent* event)
{
    Plot* p = plot();
    if (!p)
        return;
    {
        // Wheel steps are kept out of the journal; the inner block ends the pause before the
        // status and the repaint.
        const Zp5d::Journal::CRecordingPause pause(journal());
        const QPoint at = rounded(event->position());
        const int delta = event->angleDelta().y();
        // Turning the wheel towards the user (a negative angle) zooms in, away zooms out, both
        // about the cursor. A purely sideways turn has angle 0 and leaves the zoom as it is.
        if (delta < 0)
            p->zoomIn(at);
        else if (delta > 0)
            p->zoomOut(at);
    }
    updateZoomStatus();
    refreshMoved();
}

} // namespace Zp2d
