#pragma once
// What the zp2d-setfiletool commands share: printing, the usage text,
// opening a view of the data file, and writing and parsing set-file elements.

#include <QString>
#include <QStringList>

#include <functional>

struct ViewSession;

namespace Zp2d {
class View;
}

namespace Zp5d {
class CXmlInNode;
class CXmlOutNode;
}

namespace SetFileTool {

// Prefix of the tool's own messages on standard error.
extern const char* const kToolName;

void out(const QString& text);

// Prints the usage text; the exit status for a wrong command line.
int usage();

// A view of the file, recording undo steps; null when it cannot be loaded.
// With the cutline tool, the view is also listed by the view manager, is its
// only selected view and has the cutline tool open on it, as cutting needs.
Zp2d::View* openView(ViewSession& session, const QString& file, int width, int height, bool withCutlineTool);

using ElementWriter = std::function<void(Zp5d::CXmlOutNode&)>;
using ElementReader = std::function<void(const Zp5d::CXmlInNode&)>;

// A set-file document holding one element of the tag; with a version, the
// root carries it.
QString elementDocument(const QString& tag, const ElementWriter& writer, int version);

// Parses the document and hands every top-level element to the reader; the
// error text raised by either, or empty.
QString readElements(const QString& text, const ElementReader& reader);

int runMeshCommand(ViewSession& session, const QStringList& args);
int runXSectionCommand(ViewSession& session, const QStringList& args);
int runReadCommand(ViewSession& session, const QStringList& args);
// element, roundtrip and legacy: args are the command, FILE and the rest.
int runElementCommand(ViewSession& session, QStringList args);

} // namespace SetFileTool
