#pragma once
// How many of each element, record or statement one set file may hold, in
// every set-file format, with what one costs its reader. Each set-file reader
// counts every element (or record, or statement) of its file by name against
// this one table before it applies any of them: a name with a row of its own
// is held to that row's limit, every other name to its format's default, so
// that no kind is missed and a refused file changes nothing.

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Zp5d {

class CXmlInNode;

enum class SetFileFormat {
    Xml2D,     // "SetFile-2D" XML documents
    Lines2D,   // the older line-oriented 2D files: statements, ';' between two
    Xml3D,     // "SetFile-3D" XML documents
    Keyword3D, // the older 3D keyword files: one keyword record per line
};

// The cutlines a 2D mesh plot keeps: the set-file limit is the plot's own.
constexpr int kMeshPlotCutlines = 25;

// The markers a 3D view keeps, placed by the Markers window or read from a
// set file: the set-file limit is the view's own, so a view saved with all
// of them loads again. A marker is a scene object with a browser row, and a
// pin and a label the view draws: some 3 KB each, read and drawn (the GL
// driver's vertices of the pin and the label the most), so a file of bare
// markers keeps some 300 bytes a byte. A user places markers one by one;
// 16,384 of them keep some 50 MB, and take a second to read and draw.
constexpr int kSceneMarkers = 1 << 14;

// The user functions the 2D function store keeps of each kind, impurity and
// graph: its writer saves them all, and the set-file limit is the store's
// own. After a file is read each function of the plot's kind is evaluated
// over every level, a pass over the data and a new quantity on every node
// (64 take some 3 s on a device-sized mesh).
constexpr int kUserFunctionsPerKind = 64;
// What the 2D reader counts the records of a functions element by, each
// kind apart as the store keeps it.
constexpr char kSetFileImpurityFunctionRecord[] = "impurity function";
constexpr char kSetFileGraphFunctionRecord[] = "graph function";

// What the older 2D reader counts a line by whose text is, from its start or
// after its last statement, no statement of the language (or a line of no
// statement at all): the run passes it over with a warning. No statement's
// word holds a blank, so the name is none of theirs.
constexpr char kSetFileNoStatementLine[] = "line that is no statement";

// What the 3D reader counts once per isosurface of a file, a quantity at a
// value drawn one way, however many "isosurface" elements list it: the
// writer lists a surface once per material group of the structure.
constexpr char kSetFileIsosurfaceRecord[] = "isosurface surface";

struct SetFileElementKind {
    SetFileFormat format;
    // XML: the tag of the enclosing element (the kind's own tag may stand
    // elsewhere for something else); null for records and statements.
    const char* parent;
    // The tag, the keyword, or the word a statement begins with; null for
    // the format's default row, which holds every name without a row.
    const char* name;
    // How a refusal names many of them and what bounds them ("a plot
    // keeps"); a row without a holder (the default's among them) is refused
    // as "more than N" of its name, the plural naming what they are
    // ("elements", "statements").
    const char* plural;
    const char* holder;
    int limit;
    // What one element costs the reader: why its limit is what it is.
    const char* cost;
};

// The table: the rows of each format, its default row among them.
const std::vector<SetFileElementKind>& setFileElementKinds();

// The row that holds the named element under the parent (XML), or the
// format's default row.
const SetFileElementKind& setFileElementKind(SetFileFormat format, const QString& name,
                                             const QString& parent = QString());

// "The set file holds more cutlines than a mesh plot keeps (25)", or, for a
// name under the default, "The set file holds more than 1024 "mesh2d" elements";
// the limit the kind's own, or what the target allows of it.
QString setFileElementRefusal(const SetFileElementKind& kind, const QString& name);
QString setFileElementRefusal(const SetFileElementKind& kind, const QString& name, long long limit);

// One file's elements, counted by name as the reader meets them; the first
// one past its limit throws the refusal (a translated QString, as the
// set-file readers throw their other errors).
class SetFileElementCount {
public:
    explicit SetFileElementCount(SetFileFormat format);

    // The target keeps this many of the named kind already; they count too.
    void setHeld(const QString& name, long long held, const QString& parent = QString());
    // A file the program writes for the target holds up to this many of the
    // named kind (one per region of its structure, per level of its plot):
    // the kind takes that many, whatever its row's limit, so that a saved
    // view of a large structure loads while a file on a small one is held
    // to the row.
    void allow(const QString& name, long long written, const QString& parent = QString());
    // n elements, records or statements of the name under the parent (XML).
    void add(const QString& name, const QString& parent = QString(), long long n = 1);
    void add(const std::string& name);
    // Every element of a parsed document, tagName naming a node's id.
    void addTree(const CXmlInNode& root, const std::function<QString(int)>& tagName);

    // What was counted of the name: under the parent (a row's kind), or
    // wherever it stands when no parent is given.
    long long count(const QString& name, const QString& parent = QString()) const;
    // How many of the named kind the file may hold with what the target
    // keeps: its row's limit, or what the target allows.
    long long limit(const QString& name, const QString& parent = QString()) const;

private:
    struct Counted {
        const SetFileElementKind* kind;
        QString name;
        long long limit;
        long long seen = 0;
    };
    std::pair<QString, QString> keyOf(const SetFileElementKind& kind, const QString& name,
                                      const QString& parent) const;
    Counted& counted(const QString& name, const QString& parent);

    SetFileFormat mFormat;
    // By the row's parent and name; names under the default by name alone.
    std::map<std::pair<QString, QString>, Counted> mCounted;
};

} // namespace Zp5d
