/*
 * Turns a display level into a position in the box or line levels of the refinement data, and
 * leaves range checks on the level to the box data's own lookup.
 */
#include <structuredb/kdb_multilevelbox.h>

int32_t multilevelLevelCount(const KDBMultilevelLines& data)
{
    const int32_t boxLevels = data.levelCount();
    const int32_t lineLevels = data.lineLevelCount();
    // Three box levels and two line levels give 4.
    return boxLevels > 0 && boxLevels + 1 > lineLevels ? boxLevels + 1 : lineLevels;
}

int32_t multilevelBoxCount(const KDBMultilevelLines& data, int32_t level)
{
    const KDBMultilevelLevel* boxes = data.level(level - 1);
    return boxes ? static_cast<int32_t>(boxes->boxes.size()) : 0;
}

KDBSegment multilevelBox(const KDBMultilevelLines& data, int32_t level, int32_t index)
{
    const KDBMultilevelLevel* boxes = data.level(level - 1);
    if (!boxes || index < 0 || size_t(index) >= boxes->boxes.size())
        return {0, 0, 0, 0, 0, 0};
    const KDBMultilevelBox& b = boxes->boxes[size_t(index)];
    return {b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax};
}
