#pragma once
// A stand-in, for the tests and the developer tool, of the data layer's
// cutline while that is not built: the nodes of a straight cut through a 2D
// mesh where it crosses triangle edges (and its two ends when inside), each
// with one value record per region it touches, values interpolated along the
// crossed edge. Distances along the cut are the nodes' x; y is 0.

#include <QPointF>

#include <vector>

namespace Zp2dTest {

// A new slot holding the cut of the slot's mesh along the first and last
// point of the line; -1 when the cut meets no triangle.
int standInCutline(int slot, const std::vector<QPointF>& line);

} // namespace Zp2dTest
