// The table of set-file elements, records and statements, and the count
// that holds a file to it.
#include <framework/xmlsetfile/setfilelimits.h>

#include <framework/xmlsetfile/xmlreader.h>

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace Zp5d {

namespace {

// Every name without a row of its own. A view saves one of most elements
// and one per level, region or material of a few; each costs at most a
// pass over the plot's or the structure's data (a zoom transforms every
// level) or a display's settings kept for undo (some 7 KB a mesh2d element):
// 1024 of one name take well under a second on a device-sized structure.
// Those saved once per region, material or level take as many as the
// reader's target has (SetFileElementCount::allow), each a look-up.
constexpr int kDefaultCount = 1024;
// Kinds that cost a few hundred bytes and no work over the data: a label
// placed on a plot. Saved views of 367,000 labels load in seconds; twice
// that is allowed.
constexpr int kLabels = 1 << 19;
// An isosurface is extracted over every element of the structure once per
// material group: 100,000 took minutes and gigabytes on a cube of twelve
// tetrahedra. A view saves one element per group of each surface, so the
// elements are held to this many per group of the structure (the reader's
// allowance) and the surfaces they name to this many.
constexpr int kIsosurfaces = 512;
// Each "iso_surf" record extracts the preview surface over the whole
// structure again, replacing the one before: a view saves one.
constexpr int kIsosurfacePreviews = 64;
// A contour set of a mesh plot takes its automatic range from the data,
// two passes over it per material named (some 30 ms on a mesh of 21,000
// triangles): a view saves one of each set.
constexpr int kContourSets = 16;
// Each copy of the plot opens a view of its own.
constexpr int kPlotCopies = 16;
// A line of an older 2D file that is no statement is parsed, passed over and
// warned about: a hand-written file holds a few (a statement of another
// version, a typing error); a file of thousands is no set file.
constexpr int kLinesPassedOver = 1024;

const char kCutCost[] = "a cut through every triangle of the mesh and a cross-section plot in a view of its own";
const char kLabelCost[] = "a text placed on the plot";
const char kIsosurfaceCost[] = "a surface extracted over every element of the structure, per material group";
const char kContourCost[] = "the contour set's range taken from the plot's data, two passes over it per material";
const char kFunctionCost[] = "a function evaluated over every level of the plot, a new quantity on each node";
const char kDefaultCost[] = "at most a pass over the plot's or the structure's data, or a display's settings "
                            "kept for undo";

const std::vector<SetFileElementKind> kKinds = {
    {SetFileFormat::Xml2D, "mesh2d", "cutline", "cutlines", "a mesh plot keeps", kMeshPlotCutlines, kCutCost},
    {SetFileFormat::Xml2D, "plot", "label", "labels", "a plot keeps", kLabels, kLabelCost},
    // The records of the functions element, one per user function of each kind.
    {SetFileFormat::Xml2D, "functions", kSetFileImpurityFunctionRecord, "impurity functions",
     "the function store keeps", kUserFunctionsPerKind, kFunctionCost},
    {SetFileFormat::Xml2D, "functions", kSetFileGraphFunctionRecord, "graph functions", "the function store keeps",
     kUserFunctionsPerKind, kFunctionCost},
    {SetFileFormat::Xml2D, "mesh2d", "contours_1", "\"contours_1\" elements", "a mesh plot takes", kContourSets,
     kContourCost},
    {SetFileFormat::Xml2D, "mesh2d", "contours_2", "\"contours_2\" elements", "a mesh plot takes", kContourSets,
     kContourCost},
    {SetFileFormat::Xml2D, "mesh2d", "contours_3", "\"contours_3\" elements", "a mesh plot takes", kContourSets,
     kContourCost},
    {SetFileFormat::Xml2D, nullptr, nullptr, "elements", nullptr, kDefaultCount, kDefaultCost},
    {SetFileFormat::Lines2D, nullptr, "cutline", "cutlines", "a mesh plot keeps", kMeshPlotCutlines, kCutCost},
    {SetFileFormat::Lines2D, nullptr, "label", "labels", "a plot keeps", kLabels, kLabelCost},
    {SetFileFormat::Lines2D, nullptr, "duplicate", "copies of the plot", "a set file may make", kPlotCopies,
     "a copy of the plot in a view of its own"},
    {SetFileFormat::Lines2D, nullptr, kSetFileNoStatementLine, "lines that are no statement",
     "the reader passes over", kLinesPassedOver, "a line parsed, passed over and warned about"},
    {SetFileFormat::Lines2D, nullptr, nullptr, "statements", nullptr, kDefaultCount, kDefaultCost},
    {SetFileFormat::Xml3D, "markers", "marker", "markers", "a 3D view keeps", kSceneMarkers,
     "a scene object with a browser row, a pin and a label drawn"},
    // A marker's position.
    {SetFileFormat::Xml3D, "marker", "point", "marker points", "a 3D view keeps", kSceneMarkers,
     "a marker's position, read into the marker"},
    {SetFileFormat::Xml3D, "isosurfaces", "isosurface", "elements", nullptr, kIsosurfaces,
     "a look-up of its quantity, value and draw mode: the first element of each is a surface, counted apart"},
    {SetFileFormat::Xml3D, "isosurfaces", kSetFileIsosurfaceRecord, "isosurfaces", "a 3D view keeps", kIsosurfaces,
     kIsosurfaceCost},
    {SetFileFormat::Xml3D, nullptr, nullptr, "elements", nullptr, kDefaultCount, kDefaultCost},
    {SetFileFormat::Keyword3D, nullptr, "iso_surf", "\"iso_surf\" records", "a 3D view keeps", kIsosurfacePreviews,
     "the preview surface extracted over every element of the structure"},
    {SetFileFormat::Keyword3D, nullptr, nullptr, "records", nullptr, kDefaultCount, kDefaultCost},
};

bool isDefault(const SetFileElementKind& kind) { return kind.name == nullptr; }

} // namespace

const std::vector<SetFileElementKind>& setFileElementKinds() { return kKinds; }

const SetFileElementKind& setFileElementKind(SetFileFormat format, const QString& name, const QString& parent)
{
    const SetFileElementKind* fallback = nullptr;
    for (const SetFileElementKind& kind : kKinds) {
        if (kind.format != format)
            continue;
        if (isDefault(kind))
            fallback = &kind;
        else if (name == QLatin1String(kind.name) && (!kind.parent || parent == QLatin1String(kind.parent)))
            return kind;
    }
    return *fallback;
}

QString setFileElementRefusal(const SetFileElementKind& kind, const QString& name)
{
    return setFileElementRefusal(kind, name, kind.limit);
}

QString setFileElementRefusal(const SetFileElementKind& kind, const QString& name, long long limit)
{
    if (!kind.holder)
        return QCoreApplication::translate("Zephrane", "The set file holds more than %1 \"%2\" %3")
            .arg(limit)
            .arg(name, QCoreApplication::translate("Zephrane", kind.plural));
    return QCoreApplication::translate("Zephrane", "The set file holds more %1 than %2 (%3)")
        .arg(QCoreApplication::translate("Zephrane", kind.plural), QCoreApplication::translate("Zephrane", kind.holder))
        .arg(limit);
}

SetFileElementCount::SetFileElementCount(SetFileFormat format) : mFormat(format) {}

std::pair<QString, QString> SetFileElementCount::keyOf(const SetFileElementKind& kind, const QString& name,
                                                       const QString& parent) const
{
    // A row's elements under their own parent; the default's by name, wherever they stand.
    return {isDefault(kind) || !kind.parent ? QString() : parent, name};
}

SetFileElementCount::Counted& SetFileElementCount::counted(const QString& name, const QString& parent)
{
    const SetFileElementKind& kind = setFileElementKind(mFormat, name, parent);
    std::pair<QString, QString> key = keyOf(kind, name, parent);
    auto it = mCounted.find(key);
    if (it == mCounted.end())
        it = mCounted.emplace(std::move(key), Counted{&kind, name, kind.limit, 0}).first;
    return it->second;
}

void SetFileElementCount::setHeld(const QString& name, long long held, const QString& parent)
{
    counted(name, parent).seen = held;
}

void SetFileElementCount::allow(const QString& name, long long written, const QString& parent)
{
    Counted& c = counted(name, parent);
    c.limit = std::max(c.limit, written);
}

void SetFileElementCount::add(const QString& name, const QString& parent, long long n)
{
    Counted& c = counted(name, parent);
    c.seen += n;
    if (c.seen > c.limit)
        throw setFileElementRefusal(*c.kind, c.name, c.limit);
}

void SetFileElementCount::add(const std::string& name)
{
    add(QString::fromStdString(name));
}

void SetFileElementCount::addTree(const CXmlInNode& root, const std::function<QString(int)>& tagName)
{
    // Each pair of ids is looked up once: a file holds many of few kinds.
    std::map<std::pair<int, int>, Counted*> known;
    add(tagName(root.id()));
    // Depth first without recursion: the tree's depth is bounded, its width not.
    std::vector<const CXmlInNode*> pending{&root};
    while (!pending.empty()) {
        const CXmlInNode* node = pending.back();
        pending.pop_back();
        for (const CXmlInNode* child : node->children()) {
            const std::pair<int, int> ids(node->id(), child->id());
            auto it = known.find(ids);
            if (it == known.end())
                it = known.emplace(ids, &counted(tagName(child->id()), tagName(node->id()))).first;
            Counted& c = *it->second;
            if (++c.seen > c.limit)
                throw setFileElementRefusal(*c.kind, c.name, c.limit);
            if (!child->children().empty())
                pending.push_back(child);
        }
    }
}

long long SetFileElementCount::count(const QString& name, const QString& parent) const
{
    long long n = 0;
    for (const auto& [key, c] : mCounted)
        if (c.name == name && (parent.isNull() || key.first == parent))
            n += c.seen;
    return n;
}

long long SetFileElementCount::limit(const QString& name, const QString& parent) const
{
    const SetFileElementKind& kind = setFileElementKind(mFormat, name, parent);
    const auto it = mCounted.find(keyOf(kind, name, parent));
    return it == mCounted.end() ? kind.limit : it->second.limit;
}

} // namespace Zp5d
