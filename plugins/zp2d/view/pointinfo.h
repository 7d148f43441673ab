#pragma once
// The point-information overlays of XY graphs: the text a data file attaches
// to each data point (one per bias step), for the point nearest the cursor
// or for every point.

#include <QPoint>
#include <QString>

class QPainter;

namespace Zp2d {

class Plot;

struct PointInfo {
    int shown = 0;
    int point = -1;   // bias step of the point in its data set
    int dataSet = -1; // bias set of the level's slot
    int xQuantity = -1;
    int yQuantity = -1;
    QPoint textPosition;
    QPoint devicePoint;
    int anchor = 1;
    int slot = -1;
    QString text;
};

// The square and, in exclusive-or colours, the text of the point nearest
// to the cursor (device pixels); the first of equally near points wins.
// Nothing is drawn, and the info is kept, without a candidate.
void drawNearestPointInfo(QPainter* painter, const Plot& plot, PointInfo& info, QPoint cursor);
// Every point's square and text in the foreground colour, clipped to the
// plot area; the info ends holding the last point.
void drawAllPointsInfo(QPainter* painter, const Plot& plot, PointInfo& info);

} // namespace Zp2d
