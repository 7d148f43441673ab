#pragma once
// Stand-ins, for the tests and the developer tool, of the data layer's
// services that the plot model reaches through its service table until the
// data layer installs its own: the default x and y quantities of a bias data
// set, chosen from its first bias set by the column names.

class QColor;
class QString;
struct KTFRegion;

namespace Zp2dTest {

int standInDefaultXElectrical(int slot);
int standInDefaultYElectrical(int slot);

// The legend text and colour of a region: "Region N" for selector -102, a
// material parameter's text for a parameter id, else (-101, -103, -104) the
// material's name with its materials-preference colour (added when new).
void standInDescribeRegion(KTFRegion* region, int selector, QString* text, QColor* colour);

// Installs the stand-ins in the plot model's service table.
void installDataLayerStandIns();
// Clears them again.
void removeDataLayerStandIns();

} // namespace Zp2dTest
