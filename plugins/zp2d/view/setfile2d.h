#pragma once
// How a 2D view meets the set-file layer: the context the readers and the
// writer get, the name rule that picks the XML reader, and the readers
// themselves, installed by the layer that owns the formats (tests install
// their own). A load is one undoable step "Load Set File"; a failed one is
// rolled back.

#include <errorstatus/status.h>

#include <QPointer>
#include <QString>

#include <functional>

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
const SetFileIo& setFileIo();
// Returns the table in force before.
SetFileIo setSetFileIo(const SetFileIo& io);

// True when the name's suffix, lower-cased, is "setx".
bool isXmlSetFileName(const QString& fileName);

} // namespace Zp2d
