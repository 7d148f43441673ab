#pragma once
// The texts and outputs of the 2D view's information keys, apart from the
// key handler so that they can be checked on their own.

#include <QPointF>
#include <QString>

#include <cstdio>

namespace Zp2d {

class Plot;

// R: the region under the world point in the slot's mesh, with its material
// and parameters; empty when no triangle (or no region record) is there.
QString regionInfoText(int slot, QPointF world);
// T: one line "Tag on level N = tag" per level of the plot.
void writeLevelTags(const Plot& plot, std::FILE* out);

} // namespace Zp2d
