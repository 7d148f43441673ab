// The rubber band shared by the zoom box and the dragging tools.

#include <zp2d/view/toolbase.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/settings/settings.h>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Zp2d {

namespace {

int snapMode()
{
    return Zp5d::Settings::C1D2DPlot::instance().snapMode().value();
}

} // namespace

// Snapping comes before clamping, so a mesh point outside the plot area cannot carry the start out
// of it. The upper limits reach one pixel past the area, and std::max keeps them from falling
// below the lower ones, which std::clamp requires.
void DragBox::start(Plot* target, int x, int y, int newShape, int newConstraint)
{
    plot = target;
    if (plot) {
        snapToMesh(*plot, x, y, snapMode());
        const Plot::Area area = plot->plotArea();
        plotArea = QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom));
        imageBounds = QRect(0, 0, plot->width, plot->height);
        x = std::clamp(x, area.left, std::max(area.left, area.right + 1));
        y = std::clamp(y, area.top, std::max(area.top, area.bottom + 1));
    }
    startPoint = QPoint(x, y);
    current = startPoint;
    shape = newShape;
    constraint = newConstraint;
    active = true;
}

void DragBox::moveTo(CView* view, QPoint point, bool centred)
{
    int x = point.x();
    int y = point.y();
    if (plot)
        snapToMesh(*plot, x, y, snapMode());
    const int width = imageBounds.width();
    const int height = imageBounds.height();
    // Border pixels count as outside: in an image 100 wide, x must be 1 to 98. Leaving the image
    // ends the drag below, whereas leaving only the plot area clamps the point.
    if (0 < x && x < width - 1 && 0 < y && y < height - 1) {
        x = std::clamp(x, plotArea.left(), std::max(plotArea.left(), plotArea.right() + 1));
        y = std::clamp(y, plotArea.top(), std::max(plotArea.top(), plotArea.bottom() + 1));
        if (view)
            view->drawDragShape(*this);
        // The start moves opposite to the pointer: going from (50, 50) to (53, 52) shifts it by
        // (-3, -2). This needs the old current, so it comes before the update.
        if (centred)
            startPoint += current - QPoint(x, y);
        constrain(x, y);
        current = QPoint(x, y);
        if (view)
            view->drawDragShape(*this);
        return;
    }
    if (view)
        view->drawDragShape(*this);
    active = false;
}

void DragBox::constrain(int& x, int& y) const
{
    int dx = x - startPoint.x();
    int dy = y - startPoint.y();
    if (shape == AspectBox) {
        const int areaW = plotArea.right() - plotArea.left() + 1;
        const int areaH = plotArea.bottom() - plotArea.top() + 1;
        // With an area of 200 by 100 the ratio is 0.5, so dx = 31 gives a rise of 15.
        const double ratio = areaW != 0 ? std::fabs(double(areaH) / double(areaW)) : 0.0;
        const bool sameSign = (dx < 0 && dy < 0) || (dx > 0 && dy > 0);
        const int rise = int(dx * ratio); // truncated towards zero
        y = sameSign ? startPoint.y() + rise : startPoint.y() - rise;
    }
    switch (constraint) {
    case Vertical:
        x = startPoint.x();
        break;
    case Horizontal:
        y = startPoint.y();
        break;
    case Diagonal45: {
        if (dx == 0 && dy == 0)
            break;
        // Adding 180 makes the angle run from 0 to 360, and the 23 centres the sectors on
        // multiples of 45 degrees. For (10, 3) the angle is 196, sector 4, so dy becomes 0; for
        // (10, 7) it is 214, sector 5, so both become 10.
        const double angle = qRadiansToDegrees(std::atan2(double(dy), double(dx))) + 180.0;
        const int sector = (23 + int(angle)) / 45;
        if (sector == 0 || sector == 4 || sector == 8) {
            dy = 0;
        } else if (sector == 2 || sector == 6) {
            dx = 0;
        } else {
            const int larger = std::max(std::abs(dx), std::abs(dy));
            dx = dx < 0 ? -larger : larger;
            dy = dy < 0 ? -larger : larger;
        }
        x = startPoint.x() + dx;
        y = startPoint.y() + dy;
        break;
    }
    default:
        break;
    }
}

} // namespace Zp2d
