#pragma once
// Stepping a stored cutline across its mesh as a series of movie frames, and
// moving it by a small distance, re-cutting its child cross-section in place.

#include <zp2d/graphics/plot.h>

#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

namespace Zp2d {

class FunctionsStore;

// General and special flag words of every movie frame.
constexpr int kMovieFrameGeneralFlags = 3101;
constexpr int kMovieFrameSpecialFlags = 50;

// Why a movie cannot be made, checked in the order of the dialog (step, plot,
// cutlines, row, interface); an empty text when it can.
QString cutlineMovieRefusal(double step, int steps, const Plot* plot, int row);

// Builds one frame per step: frame k is the cutline moved by k x step (in x
// when horizontal, else in y); a step that misses every mesh gives no frame
// but still advances. Each frame is handed to the sink while it lives (the
// movie window keeps a copy) and is deleted afterwards. The number of frames.
int buildCutlineMovieFrames(Plot& mesh, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends,
                            int steps, double step, bool horizontal, const std::function<void(Plot& frame)>& sink);

// The world move of one shift button: 0 up (-dY), 1 down (+dY), 2 left (-dX),
// 3 right (+dX), each negated on a reversed axis.
QPointF shiftDelta(int direction, double deltaX, double deltaY, bool xReversed, bool yReversed);

// The child cross-section of cutline row: the first plot of the list that is
// a cross-section with that parent and row; none when it is gone.
Plot* cutlineChild(const std::vector<Plot*>& plots, const Plot& mesh, int row);

// Moves cutline row of the mesh by (dx, dy) and re-cuts its child in place:
// each child level is paired with the mesh level whose data set it was cut
// from, and re-cut when the moved path crosses that mesh; the child's user
// impurity functions (ids -300 .. -100) are evaluated again over the new
// data. Nothing changes when the moved path misses every mesh. False when
// the child is gone (a line on the error stream) or there is no such cutline.
bool moveCutline(const std::vector<Plot*>& plots, Plot& mesh, int row, double dx, double dy, FunctionsStore* functions);

} // namespace Zp2d
