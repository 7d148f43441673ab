#pragma once
// Reading preference exchange files (".spf", the settings class's INI syntax)
// from outside. The settings class's own INI reader decodes "@Variant(" values
// with a data stream that trusts the counts and type numbers in the file: a
// list count reserves that many entries at once and nested lists recurse
// without bound, so a crafted file can exhaust memory or the stack. This
// reader takes the same syntax but decodes only the value types that
// preference items have and checks every count against the bytes present.

#include <QByteArray>
#include <QSettings>

class QIODevice;

namespace Zp5d {
namespace Exchange {

// A full export (every section, the 134 factory materials, all shortcuts) is
// some forty kilobytes; a file a hundred times that size is not one of ours,
// and the limit bounds what reading any file can cost.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Parses INI text as the settings class writes it into key/value pairs
// (keys "Group/Name", values typed as the settings class reads them). False
// for text that is no such file or holds a value of another type.
bool parseIni(const QByteArray& data, QSettings::SettingsMap& map);

// The same, reading the device (refused beyond kMaxFileBytes).
bool readDevice(QIODevice& device, QSettings::SettingsMap& map);

// Why the last parseIni or readDevice (GUI thread) refused a file that
// was cut short ("The file ends inside the entry that begins on line 12."),
// or empty.
QString lastProblem();

// A settings-class format that reads with readDevice and never writes.
QSettings::Format settingsFormat();

} // namespace Exchange
} // namespace Zp5d
