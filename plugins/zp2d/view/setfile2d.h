#pragma once
// How a 2D view meets the set-file layer: the context the readers and the
// writer get, the name rule that picks the XML reader, and the readers
// themselves, installed by the layer that owns the formats (tests install
// their own). A load is one undoable step "Load Set File"; a failed one is
// rolled back.

#include <errorstatus/status.h>
#include <framework/registry/registry.h>

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace Zp2d {

class QtZpApp;
class View;

// Built on the stack for each call; carries nothing between calls.
struct SetFileContext {
    QString text;
    QtZpApp* application = nullptr; // with its drawing defaults
};

struct SetFileIo {
    // The XML document ("setx"); the reader refreshes the view.
    std::function<QKor::Error::Status(SetFileContext& context, const QString& fileName, View& view)> readXml;
    std::function<QKor::Error::Status(SetFileContext& context, const QString& fileName, View& view)> writeXml;
    // The legacy command file, replayed onto the view.
    std::function<QKor::Error::Status(View& view, const QString& fileName)> readLegacy;
};
// The entries are registry kinds the set-file layer's install provides; the
// table is what the registry holds at the call. An empty entry of the table
// set takes the kind away.
struct SetFileReadXmlKind {
    using Provider = decltype(SetFileIo::readXml);
    static constexpr const char* name = "zp2d.set-file.read-xml";
};
struct SetFileWriteXmlKind {
    using Provider = decltype(SetFileIo::writeXml);
    static constexpr const char* name = "zp2d.set-file.write-xml";
};
struct SetFileReadLegacyKind {
    using Provider = decltype(SetFileIo::readLegacy);
    static constexpr const char* name = "zp2d.set-file.read-legacy";
};
SetFileIo setFileIo();
// Returns the table in force before.
SetFileIo setSetFileIo(const SetFileIo& io);
// The three slots, as the plug-in asks for them.
std::vector<Zp5d::RegistrySlot> setFileSlots();

// True when the name's suffix, lower-cased, is "setx".
bool isXmlSetFileName(const QString& fileName);

} // namespace Zp2d
