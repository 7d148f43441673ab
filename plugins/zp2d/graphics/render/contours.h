#pragma once
// The contour layers of a 2D mesh level: the level values of a contour set
// (signed logarithmic levels symmetric about 0 for net doping), the material
// restriction of a set, and the two callbacks that paint band pieces and
// level lines straight onto the painter.

#include <zp2d/graphics/render/bands.h>

#include <vector>

class KTFStructure;
struct KTFTriangle;

namespace Zp2d {

class ContourSet;

// Fewest steps that give a band: n = steps - 1 levels over steps - 2 intervals.
constexpr int kMinContourSteps = 3;

// Net-doping quantities whose logarithmic values carry the sign of the doping.
bool isSignedLogQuantity(int id);

// n level values from the set's minValue, maxValue and step.
void contourLevels(const ContourSet& set, double step, int n, bool logarithmic, std::vector<double>& levels);
// Whether the material of the triangle's region is among the set's materials.
bool contourMaterialMatch(const KTFStructure* slot, const ContourSet& set, const KTFTriangle& triangle);

void mesh_fillBandPiece(QPainter* painter, const Plot* plot, const GRF3DCoord* polygon, int n, const QColor& colour);
void mesh_drawBandBoundary(QPainter* painter, const Plot* plot, const GRF3DCoord* polygon, const QColor& colour,
                           double level);

// The band colours of a set for a level (palette row); their number.
int contourColours(const ContourSet& set, int row, std::vector<QColor>& colours);

} // namespace Zp2d
