#pragma once
// Stand-ins, for the tests and the developer tool, of the data layer's
// services that the plot model reaches through its service table until the
// data layer installs its own: the default x and y quantities of a bias data
// set, chosen from its first bias set by the column names, and the style
// of a curve.

#include <QColor>

namespace Zp2d {
class Plot;
}

namespace Zp2dTest {

int standInDefaultXElectrical(int slot);
int standInDefaultYElectrical(int slot);
// Colour: with one level sequence colour (curve mod 30), with more sequence
// colour (level mod 30); marker: sequence mark (curve mod 6); pen: sequence
// line (curve mod 5). A plot without levels gives the invalid colour,
// marker 0 and no pen.
void standInSequenceStyle(const Zp2d::Plot& plot, int level, int curve, QColor* colour, int* marker,
                          Qt::PenStyle* pen);

// Installs the stand-ins in the plot model's service table.
void installDataLayerStandIns();
// Clears them again.
void removeDataLayerStandIns();

} // namespace Zp2dTest
