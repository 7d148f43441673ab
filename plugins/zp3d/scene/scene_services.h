#pragma once
// What the scene and its objects read of the preferences at every use, with
// the factory value while the preference sections do not exist (drivers,
// tests), and the impurity menu order that the preferences choose. The
// preferences the geometry reads too (gas, air, net doping, LogZero) are the
// geometry's services.

#include <zp3d/geometry/gdb_services.h>

#include <QColor>

#include <vector>

namespace Zp3d {

class GDBImpurity;
class GDBStructure;

// "/Miscellaneous/SortQuantity": impurity menus sorted by name, else file order.
bool preferenceSortQuantity();
// "/Properties/ForegroundColor": default colour of labels.
QColor preferenceForegroundColor();
// "/Properties/VectorColor": the fixed colour of new vector sets.
QColor preferenceVectorColor();
// "/Camera/Fovy" in degrees.
double preferenceFovy();
// "/Cutplane/ProjectVectorQuantities".
bool preferenceProjectVectors();
// "/Camera/Projection": 0 perspective, any other value orthographic.
int preferenceProjection();
// "/ModelView/ScaleXEnabled", "/ModelView/ScaleYEnabled", "/ModelView/ScaleZEnabled" by axis 0, 1, 2.
bool preferenceScaleEnabled(int axis);

// The impurities in the order of the impurity menus (sorted by name or in
// file order, by "/Miscellaneous/SortQuantity").
const std::vector<GDBImpurity*>& impurityMenu(const GDBStructure& geometry);

// The base-10 logarithm of a magnitude that keeps the sign of negative
// values (-log10|x|), and "/Miscellaneous/LogZero" for 0.
double signedLog10(double x);

} // namespace Zp3d
