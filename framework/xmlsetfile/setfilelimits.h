#pragma once
// The element kinds that a set file may repeat, in every set-file format, with
// the most of each that one file may hold and what one costs its reader. Each
// set-file reader counts its file's elements against this one table before it
// applies any of them, so that a limit holds for every kind and every reader,
// and a refused file changes nothing.

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace Zp5d {

class CXmlInNode;

enum class SetFileFormat {
    Xml2D,     // "SetFile-2D" XML documents
    Lines2D,   // the older line-oriented 2D files: one statement per line
    Xml3D,     // "SetFile-3D" XML documents
    Keyword3D, // the older 3D keyword files: one keyword record per line
};

// The cutlines a 2D mesh plot keeps: the set-file limit is the plot's own.
constexpr int kMeshPlotCutlines = 25;

struct SetFileElementKind {
    SetFileFormat format;
    // XML: the tag of the enclosing element (the kind's own tag may stand
    // elsewhere for something else); null for records and statements.
    const char* parent;
    // The tag, the keyword, or the word a statement begins with.
    const char* name;
    // How a refusal names many of them, and what keeps them.
    const char* plural;
    const char* holder;
    int limit;
    // What one element costs the reader: why its limit is what it is.
    const char* cost;
};

// The table: one row per element kind of each format.
const std::vector<SetFileElementKind>& setFileElementKinds();

// "The set file holds more cutlines than a mesh plot keeps (25)".
QString setFileElementRefusal(const SetFileElementKind& kind);

// One file's elements of the table's kinds, counted as the reader meets
// them; the first one past its kind's limit throws the refusal (a translated
// QString, as the set-file readers throw their other errors).
class SetFileElementCount {
public:
    explicit SetFileElementCount(SetFileFormat format);

    // The target keeps this many of the named kind already; they count too.
    void setHeld(const char* name, int held);
    // One element, record or statement, by its name and (XML) its parent's tag.
    void add(const QString& name, const QString& parent = QString());
    void add(const std::string& name);
    // Every element of a parsed document, tagName naming a node's id.
    void addTree(const CXmlInNode& root, const std::function<QString(int)>& tagName);

    int count(const char* name) const;

private:
    struct Counted {
        const SetFileElementKind* kind;
        long long seen;
    };
    void take(Counted& counted);

    std::vector<Counted> mCounted;
};

} // namespace Zp5d
