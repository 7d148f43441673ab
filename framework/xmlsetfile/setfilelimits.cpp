// The table of repeatable set-file elements and the count that holds a file
// to it.
#include <framework/xmlsetfile/setfilelimits.h>

#include <framework/xmlsetfile/xmlreader.h>

#include <QCoreApplication>

#include <cstring>
#include <utility>

namespace Zp5d {

namespace {

// Kinds that cost a few hundred bytes and no work over the mesh: enough for
// files far beyond any saved view (367,000 labels load in seconds), and a
// bound on what a generated file can make the reader hold.
constexpr int kCheapElements = 1 << 20;
// A marker is a scene object with a browser row and a label image: 100,000
// take some 400 MB; a little above that is allowed.
constexpr int kMarkers = 1 << 17;
// An isosurface is extracted over every element of the structure once per
// material group, and a view saves one element per group: 512 is some dozens
// of surfaces on a structure of many groups; 100,000 took minutes and
// gigabytes on a cube of twelve tetrahedra.
constexpr int kIsosurfaces = 512;
// Each "iso_surf" record extracts the preview surface over the whole
// structure again, replacing the one before: a view saves one.
constexpr int kIsosurfacePreviews = 64;

const char kCutCost[] = "a cut through every triangle of the mesh and a cross-section plot in a view of its own";
const char kLabelCost[] = "a text placed on the plot";
const char kIsosurfaceCost[] = "a surface extracted over every element of the structure, per material group";

const std::vector<SetFileElementKind> kKinds = {
    {SetFileFormat::Xml2D, "mesh2d", "cutline", "cutlines", "a mesh plot", kMeshPlotCutlines, kCutCost},
    {SetFileFormat::Xml2D, "plot", "label", "labels", "a plot", kCheapElements, kLabelCost},
    {SetFileFormat::Lines2D, nullptr, "cutline", "cutlines", "a mesh plot", kMeshPlotCutlines, kCutCost},
    {SetFileFormat::Lines2D, nullptr, "label", "labels", "a plot", kCheapElements, kLabelCost},
    {SetFileFormat::Xml3D, "markers", "marker", "markers", "a 3D view", kMarkers,
     "a scene object with a browser row and a label image"},
    {SetFileFormat::Xml3D, "cutplanes", "cutplane", "cut planes", "a 3D view", kCheapElements,
     "the settings of the view's one cut plane, made again"},
    {SetFileFormat::Xml3D, "region", "label", "region labels", "a 3D view", kCheapElements,
     "the label of a region the structure has"},
    {SetFileFormat::Xml3D, "electrode", "label", "region labels", "a 3D view", kCheapElements,
     "the label of an electrode the structure has"},
    {SetFileFormat::Xml3D, "isosurfaces", "isosurface", "isosurfaces", "a 3D view", kIsosurfaces, kIsosurfaceCost},
    {SetFileFormat::Keyword3D, nullptr, "iso_surf", "\"iso_surf\" records", "a 3D view", kIsosurfacePreviews,
     "the preview surface extracted over every element of the structure"},
    {SetFileFormat::Keyword3D, nullptr, "region_label", "region labels", "a 3D view", kCheapElements,
     "the label of a region the structure has"},
    {SetFileFormat::Keyword3D, nullptr, "electrode_label", "region labels", "a 3D view", kCheapElements,
     "the label of an electrode the structure has"},
};

} // namespace

const std::vector<SetFileElementKind>& setFileElementKinds() { return kKinds; }

QString setFileElementRefusal(const SetFileElementKind& kind)
{
    return QCoreApplication::translate("Zephrane", "The set file holds more %1 than %2 keeps (%3)")
        .arg(QCoreApplication::translate("Zephrane", kind.plural), QCoreApplication::translate("Zephrane", kind.holder))
        .arg(kind.limit);
}

SetFileElementCount::SetFileElementCount(SetFileFormat format)
{
    for (const SetFileElementKind& kind : kKinds)
        if (kind.format == format)
            mCounted.push_back({&kind, 0});
}

void SetFileElementCount::setHeld(const char* name, int held)
{
    for (Counted& counted : mCounted)
        if (std::strcmp(counted.kind->name, name) == 0)
            counted.seen = held;
}

void SetFileElementCount::take(Counted& counted)
{
    if (++counted.seen > counted.kind->limit)
        throw setFileElementRefusal(*counted.kind);
}

void SetFileElementCount::add(const QString& name, const QString& parent)
{
    for (Counted& counted : mCounted)
        if (name == QLatin1String(counted.kind->name) &&
            (!counted.kind->parent || parent == QLatin1String(counted.kind->parent)))
            take(counted);
}

void SetFileElementCount::add(const std::string& name)
{
    for (Counted& counted : mCounted)
        if (name == counted.kind->name)
            take(counted);
}

void SetFileElementCount::addTree(const CXmlInNode& root, const std::function<QString(int)>& tagName)
{
    // Depth first without recursion: the tree's depth is bounded, its width not.
    std::vector<std::pair<const CXmlInNode*, QString>> pending{{&root, tagName(root.id())}};
    while (!pending.empty()) {
        const auto [node, tag] = std::move(pending.back());
        pending.pop_back();
        for (const CXmlInNode* child : node->children()) {
            QString childTag = tagName(child->id());
            add(childTag, tag);
            if (!child->children().empty())
                pending.emplace_back(child, std::move(childTag));
        }
    }
}

int SetFileElementCount::count(const char* name) const
{
    long long n = 0;
    for (const Counted& counted : mCounted)
        if (std::strcmp(counted.kind->name, name) == 0)
            n += counted.seen;
    return int(n);
}

} // namespace Zp5d
