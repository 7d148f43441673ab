#pragma once
// The choice words of the 3D set file: what the writer writes for each value
// (with the word it writes for a value outside the table) and the words the
// reader accepts, ignoring letter case.

#include <QString>

#include <initializer_list>

namespace Zp3d {
namespace SetFile3DWords {

struct Table {
    std::initializer_list<const char*> words; // value = position
    int other;                                // the value written for one outside the table
};

// Writer and reader tables.
extern const Table kProjection;
extern const Table kConstraint;
extern const Table kLegendPosition;
extern const Table kHorizontalAlignment;
extern const Table kVerticalAlignment;
extern const Table kRegionColor;
extern const Table kDrawMode;        // 0 solid .. 4 points, 5 default
extern const Table kIsosurfaceDrawMode;
extern const Table kLimitSource;
extern const Table kContourType;
extern const Table kContourPalette;
extern const Table kVectorPalette;
extern const Table kMapping;
extern const Table kVectorDrawMode;
extern const Table kRayDrawMode;

// The word of a value; the table's fallback word outside it.
QString word(const Table& table, int value);
// The value of a word (letter case ignored) among the first `count` words
// (all when negative); -1 when none matches.
int valueOf(const Table& table, const QString& text, int count = -1);

// "default" on the scene's default draw mode is not allowed: five words only.
constexpr int kSceneDrawModeWords = 5;

} // namespace SetFile3DWords
} // namespace Zp3d
