#pragma once
// What the geometry reads of the rest of the program at every use: the gas,
// air and net-doping preferences, the material colours, and the two outlets
// that tests replace (the error reporter and the structure-file writer).

#include <errorstatus/status.h>
#include <framework/registry/registry.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

class KDBStructure;

namespace Zp3d {

// Current values of "/Properties/ShowGas", "/Properties/ShowAir" and
// "/Miscellaneous/NetDopingOption"; factory defaults (false, false, 1)
// before the preferences exist.
bool preferenceShowGas();
bool preferenceShowAir();
int preferenceNetDopingOption();
// "/Miscellaneous/LogZero": the logarithm taken for a value of 0.
double preferenceLogZero();
// Regions of material codes 0 and 68 (gas) count only while gas is shown,
// those of code 79 (air) only while air is shown; all others always.
bool materialCounts(int32_t materialCode);
// The colour of the first materials-preference entry with exactly each name,
// in one visit to the GUI thread whichever thread asks; an unknown name is
// added to the preferences (which notifies) first, in the order given. Off
// the GUI thread this waits for the GUI thread's event loop: never call it
// (or reportGeometryError) from a thread that the GUI thread is itself
// waiting for without turning its loop.
std::vector<QColor> materialColours(const std::vector<QString>& names);

// Where a status the build shows goes: a registry kind the plug-in's install
// provides with the program's reporter, which is also used while none is.
using GeometryErrorSink = void (*)(const QKor::Error::Status& status);
struct GeometryErrorSinkKind {
    using Provider = GeometryErrorSink;
    static constexpr const char* name = "zp3d.geometry.error-sink";
};
// The program's reporter, as a sink.
void reportToProgram(const QKor::Error::Status& status);
// Provides the sink; returns the previous one (null while none was). Null
// takes it away: the program's reporter.
GeometryErrorSink setGeometryErrorSink(GeometryErrorSink sink);
// Reported on the GUI thread whichever thread reports.
void reportGeometryError(const QKor::Error::Status& status);

// Replaces the structure file at path (a temporary beside it, renamed over
// it when complete); on failure the target is left as it was and the status
// names the cause. A read-only file or a non-file is refused.
QKor::Error::Status writeStructureFileReplacing(KDBStructure& structure, const QString& path);

} // namespace Zp3d
