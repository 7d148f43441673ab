#pragma once
// A stand-in for the data layer's file opener, for the tests and the
// developer tool while that opener is not built: it recognises a file's kind
// from its first line, fills a new slot with the file's name, load type and
// producer, reads the contents only through PluginServices::readFile when a
// reader is installed, and makes a plot of the matching type with one level.
// The slot is watched by the monitor, as the real opener does.

#include <QString>

namespace Zp2dTest {

// The kind of a data file from its first line: 2 structure ("v " or the
// record-file header word), 4 statistics ("STATFILE"), 6 response surface
// ("RSM"), 11 HRX table (a comma-separated first line whose first cell is
// not a number), 7 anything else. 0 when the file cannot be read.
int standInFileKind(const QString& fileName);

// Installs the stand-in as PluginServices::openFile (and fileKind when that
// is unset).
void installStandInOpener();

} // namespace Zp2dTest
