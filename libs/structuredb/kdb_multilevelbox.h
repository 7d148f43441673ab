#pragma once
// The refinement data of a structure by display level, as both plug-ins number
// it: display level L shows the boxes, grid lines and resolution ticks of box
// level L (position L - 1 of the box data) and the line segments of line level
// L (position L of the line data). The line data carries segments only, so a
// level's boxes are the box data's own.

#include <structuredb/kdb_multilevel.h>

#include <cstdint>

// The number of display levels: the line level count, raised to the box
// level count + 1 when there are box levels; 0 without refinement data.
int32_t multilevelLevelCount(const KDBMultilevelLines& data);
int32_t multilevelBoxCount(const KDBMultilevelLines& data, int32_t level);
// Two opposite corners of the index-th box of a display level (x1, y1, z1,
// x2, y2, z2); six zeros outside the level's boxes.
KDBSegment multilevelBox(const KDBMultilevelLines& data, int32_t level, int32_t index);
