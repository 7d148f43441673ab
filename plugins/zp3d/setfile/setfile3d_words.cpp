/*
 * Maps the small integers the scene uses for its choices to the set file's words and back. A value
 * is its word's position, so one list serves both ways: word() indexes it and valueOf() searches
 * it. Moving a word changes the value it stands for in both directions.
 */
#include <zp3d/setfile/setfile3d_words.h>

namespace Zp3d {
namespace SetFile3DWords {

const Table kProjection{{"perspective", "orthographic"}, 0};
const Table kConstraint{{"constrained", "floating"}, 0};
const Table kLegendPosition{
    {"off", "top_left", "middle_left", "bottom_left", "bottom_right", "middle_right", "top_right"}, 3};
const Table kHorizontalAlignment{{"left", "center", "right"}, 0};
const Table kVerticalAlignment{{"bottom", "middle", "top"}, 0};
const Table kRegionColor{{"material", "region"}, 0};
const Table kDrawMode{{"solid", "meshed", "edges", "solid_and_meshed", "points", "default"}, 5};
const Table kIsosurfaceDrawMode{{"solid", "meshed", "solid_and_meshed"}, 0};
const Table kLimitSource{{"all_materials", "outlined_materials", "selected_objects"}, 0};
const Table kContourType{{"continuous", "stepped"}, 0};
const Table kContourPalette{{"blue_to_red", "red_to_blue", "rainbow", "grays", "reds", "greens", "blues"}, 0};
// Position 7, "fixed", is the value writeVector compares against before it writes a colour.
const Table kVectorPalette{{"blue_to_red", "red_to_blue", "rainbow", "grays", "reds", "greens", "blues", "fixed"}, 2};
const Table kMapping{{"linear", "logarithmic", "auto"}, 2};
const Table kVectorDrawMode{{"line", "cylinder"}, 1};
const Table kRayDrawMode{{"line", "cylinder"}, 0};

QString word(const Table& table, int value)
{
    const int size = static_cast<int>(table.words.size());
    // The fallback is used as an index without a check, so it must be a position in the list: draw
    // mode 9 gives index 5, "default".
    const int index = (value >= 0 && value < size) ? value : table.other;
    return QLatin1String(table.words.begin()[index]);
}

int valueOf(const Table& table, const QString& text, int count)
{
    const int size = static_cast<int>(table.words.size());
    // With count 5, kDrawMode is searched up to "points", so "default" gives -1.
    const int limit = (count >= 0 && count < size) ? count : size;
    for (int i = 0; i < limit; ++i) {
        if (text.compare(QLatin1String(table.words.begin()[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace SetFile3DWords
} // namespace Zp3d
