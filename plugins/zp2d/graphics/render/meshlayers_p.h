#pragma once
// Helpers the record layers of the mesh plot share: the clip, the level's
// slot and device points with their safe lengths, the colour lists and the
// layer trace.

#include <zp2d/graphics/render/meshlayers.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>

#include <QColor>
#include <QPoint>

#include <vector>

class QPainter;

namespace Zp2d {

class PlotMonitor;

namespace layers {

void clipToPlotArea(QPainter* painter, const Plot& plot);

// The level's slot and its device points, with the number of points that
// are safe to index.
struct LevelData {
    int slot = -1;
    KTFStructure* data = nullptr;
    const QPoint* points = nullptr;
    int pointCount = 0;
    int triangleCount = 0; // safe length of data->triangles
};
LevelData levelData(const Plot& plot, int level);
// The three device corners of a triangle; false when a node is out of range.
bool corners(const KTFTriangle& t, const LevelData& d, QPoint out[3]);

// The colours of a scheme for a palette row (count -1: the preference);
// never more than the list holds.
int schemeColours(std::vector<QColor>& out, int scheme, int row, int count);
QColor sequenceColour(int n);
QColor foregroundColour();

const MeshLayerTrace& trace();

// A pixel width of the monitor (edgeWidth, vectorWidth ...), or 1 without one.
int monitorWidth(const MeshRenderer* renderer, int PlotMonitor::*width);

} // namespace layers

} // namespace Zp2d
