#pragma once
// A stand-in for the data layer's file opener, for the tests and the
// developer tool while that opener is not built: it recognises a file's kind
// from its first line, reads the file into a new slot with the loader of
// that kind (the monitor's), and makes a plot of the type that shows the
// data, one level per table of XY data. The slot is watched by the monitor,
// as the real opener does. No decompression, CSV rule or overlay check.

#include <QString>

namespace Zp2dTest {

// The kind of a data file from its first line: 2 structure ("v " or the
// record-file header word), 4 statistics ("STATFILE"), 6 response surface
// ("RSM"), 11 HRX table (a comma-separated first line whose first cell is
// not a number), 7 anything else. 0 when the file cannot be read.
int standInFileKind(const QString& fileName);

// Installs the stand-in as PluginServices::openFile.
void installStandInOpener();

} // namespace Zp2dTest
