#pragma once
// The unit-square test mesh of the view tools: 5 x 5 nodes 0.25 apart, 32
// triangles numbered 1..32 in order, an oxide region (index 0) above
// y = 0.5 and a silicon region (index 1) below; the interface nodes carry a
// record per side. Quantities: a linear one (2x + 3y on both sides), a
// logarithmic doping with different values per side, the current vector
// "Je- X"/"Je- Y" = (0, 1 + y) and a plain vector (1 + x, 0).

#include <QString>

namespace ToolsTest {

constexpr int kOxide = 9001;
constexpr int kSilicon = 9002;
constexpr int kLinear = 7001;
constexpr int kDoping = 7002;
constexpr int kJeX = 220;
constexpr int kJeY = 221;
constexpr int kFieldX = 7010;
constexpr int kFieldY = 7011;

// Registers the materials and quantities (once per process).
void registerVocabulary();
// A new slot holding the mesh; file name as given.
int makeSquare2(const QString& fileName = QStringLiteral("square2.str"));
// Doping on the oxide and silicon sides of node column i (0..4).
double oxideDoping(int i);
double siliconDoping(int i);

} // namespace ToolsTest
