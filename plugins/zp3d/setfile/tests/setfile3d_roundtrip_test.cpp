// A set file the program writes for a view it holds is never refused by the
// set-file limits: the writer saves some kinds once per region, material,
// electrode, material group or ray trace of the structure, and a structure
// may hold more of them than the default limit of a kind. The views here are
// of structures past that default, dressed so that the writer saves every
// kind it saves per thing; the file is read back onto a fresh view of the
// same structure and must give the same scene. A file on a small structure,
// or past what a large one allows, is still refused.
#include <zp3d/setfile/tests/setfile3d_fixture.h>

#include <zp3d/fixtures/cube_str.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>

#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/tests/repeateddocument.h>
#include <framework/xmlsetfile/xmlreader.h>

#include <map>
#include <memory>

namespace Zp3d {
namespace Testing {
namespace {

using Zp5d::SetFileFormat;

// Past the default limit of a kind (1,024).
constexpr int kManyRegions = 1100;

QString nameOf(int id)
{
    return setFile3DKeywordName(static_cast<SetFile3DKeyword>(id));
}

// What the writer saves of each element name in the document.
std::map<QString, long long> elementCounts(const QString& document)
{
    std::map<QString, long long> counts;
    std::unique_ptr<Zp5d::CXmlInNode> root(
        Zp5d::parseXmlDocument(document, SetFile3DKeywords(), QStringLiteral("SetFile-3D")));
    if (!root)
        return counts;
    std::vector<const Zp5d::CXmlInNode*> pending{root.get()};
    while (!pending.empty()) {
        const Zp5d::CXmlInNode* node = pending.back();
        pending.pop_back();
        for (const Zp5d::CXmlInNode* child : node->children()) {
            ++counts[nameOf(child->id())];
            pending.push_back(child);
        }
    }
    return counts;
}

std::vector<CObjectRegion*> allRegions(Scene& scene)
{
    std::vector<CObjectRegion*> regions;
    for (CObjectMaterial* material : scene.structureObject()->materials())
        for (CObjectRegion* region : material->regions())
            regions.push_back(region);
    return regions;
}

// Every kind the writer saves per thing: the vector set over every region
// and electrode, an isosurface (an element per material group), a marker;
// and settings of a region that a read must apply.
void dress(Scene& scene)
{
    new CMarkerObject(QStringLiteral("m"), dynamic_cast<CMarkerContainerObject*>(scene.markers()), Point3d{1, 0.5, 0.5},
                      Qt::red, Qt::black, false, nullptr);
    QKor::Error::Status status;
    scene.addIsosurface(status, 0, 1.5e15, 0, false);
    ASSERT_FALSE(status.isError());
    const std::vector<CObjectRegion*> regions = allRegions(scene);
    scene.structureObject()->setVectorSet(status, 0, 3, 2, 2, regions, 10, 25);
    ASSERT_FALSE(status.isError());
    scene.displayMode()->setVectorDisplayOn(true);
    regions.back()->setHidden(true);
    regions.back()->setLabelText(QStringLiteral("the last"));
}

QString documentOf(const QStringList& path, const QString& element, long long n)
{
    return Zp5dTest::repeatedDocument(QStringLiteral("SetFile-3D"), path, element, n);
}

TEST_F(SetFile3DTest, ASavedViewOfALargeStructureReadsBack)
{
    const struct {
        const char* name;
        Fixtures::RegionStripOptions options;
    } rows[] = {
        {"regions, each of a material of its own, and ray traces", {kManyRegions, false, kManyRegions}},
        {"electrodes, each of a contact of its own", {kManyRegions, true, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        View* saved = makeViewOf(Fixtures::regionStrip(row.options));
        dress(scene(saved));
        const QString file = path(QStringLiteral("large.setx"));
        ASSERT_FALSE(WriteSetFile3D(file, scene(saved)).isError());
        const QString text = readText(file);

        // The file holds more of some kinds than the default takes: else the
        // row proves nothing.
        const long long fallback = Zp5d::setFileElementKind(SetFileFormat::Xml3D, QStringLiteral("no such name")).limit;
        QStringList past;
        for (const auto& [name, n] : elementCounts(text))
            if (n > fallback)
                past << name;
        EXPECT_FALSE(past.isEmpty());
        SCOPED_TRACE("past the default: " + past.join(' ').toStdString());

        View* read = makeViewOf(Fixtures::regionStrip(row.options));
        const QKor::Error::Status status = read->loadSetFile(file);
        EXPECT_FALSE(status.isError()) << status.text();
        EXPECT_EQ(written(read).toStdString(), text.toStdString());
        views.clear();
    }
}

// What a large structure allows is what its saved view holds, and no more;
// a small structure is held to the table. The surfaces a file names are
// held to their own row on a structure of many material groups too: each
// is an extraction over all of them.
TEST_F(SetFile3DTest, AStructureAllowsWhatItsSavedViewHoldsAndNoMore)
{
    View* small = makeView();
    View* large = makeViewOf(Fixtures::regionStrip({kManyRegions, false, 0}));
    const QStringList regionPath = {QStringLiteral("structure"), QStringLiteral("materials"),
                                    QStringLiteral("material"), QStringLiteral("regions")};
    const QString region = QStringLiteral("<region name=\"substrate\" hidden=\"true\" />\n");
    const QStringList isosurfacePath = {QStringLiteral("structure"), QStringLiteral("isosurfaces")};
    const auto surfaces = [](int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("<isosurface impurity=\"DopingConcentration\" value=\"%1\" />\n").arg(1e15 + i * 1e12);
        return text;
    };
    // A region element in each material's list and in the vector set's.
    const long long largeRegions = 2LL * kManyRegions;
    const struct {
        const char* name;
        View* view;
        QString document;
        std::string refusal; // empty: read
    } rows[] = {
        {"1025 regions on three", small, documentOf(regionPath, region, 1025),
         "The set file holds more than 1024 \"region\" elements"},
        {"1024 regions on three", small, documentOf(regionPath, region, 1024), ""},
        {"one past the large structure's regions", large, documentOf(regionPath, region, largeRegions + 1),
         "The set file holds more than 2200 \"region\" elements"},
        {"the large structure's regions", large, documentOf(regionPath, region, largeRegions), ""},
        {"513 surfaces on many groups", large, documentOf(isosurfacePath, surfaces(513), 1),
         "The set file holds more isosurfaces than a 3D view keeps (512)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString before = written(row.view);
        const QString message = ApplySetFile3DText(row.document, scene(row.view));
        if (row.refusal.empty()) {
            EXPECT_TRUE(message.isNull()) << message.toStdString();
            continue;
        }
        EXPECT_EQ(message.toStdString(), row.refusal);
        EXPECT_EQ(written(row.view), before) << "a refused file changed the view";
    }
}

} // namespace
} // namespace Testing
} // namespace Zp3d
