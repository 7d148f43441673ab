#pragma once
// Stand-ins, for the tests and the developer tool, of the data layer's
// services that the plot model reaches through its service table until the
// data layer installs its own: the default x and y quantities of a bias data
// set, chosen from its first bias set by the column names.

namespace Zp2dTest {

int standInDefaultXElectrical(int slot);
int standInDefaultYElectrical(int slot);

// Installs the stand-ins in the plot model's service table.
void installDataLayerStandIns();
// Clears them again.
void removeDataLayerStandIns();

} // namespace Zp2dTest
