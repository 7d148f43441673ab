// Every element name of the 3D set file is held to the set-file limits
// before any element is applied: one past its kind's limit is refused whole,
// a file at the limit is read. The names come from the reader's own keyword
// map, each standing where the writer puts it in a saved view that has a
// marker, an isosurface, a vector set and rays (under the root when the
// writer puts it nowhere), so that a new name is covered without a new row.
#include <zp3d/setfile/tests/setfile3d_fixture.h>

#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>

#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/tests/repeateddocument.h>
#include <framework/xmlsetfile/xmlreader.h>

#include <QElapsedTimer>

#include <map>
#include <memory>

namespace Zp3d {
namespace Testing {
namespace {

using Zp5d::SetFileFormat;

// A test file holds at most this many of one kind at its limit: a larger
// limit (the markers', each a scene object with a browser row and a label
// image) is refused one past it here and met on the optimised build.
constexpr long long kMostInAFile = 2048;
// Far above what a file at its limit takes on a busy machine: it bounds a
// cost that grows with the square of the count.
constexpr qint64 kHangBoundMs = 120000;

QString nameOf(int id)
{
    return setFile3DKeywordName(static_cast<SetFile3DKeyword>(id));
}

// An element as a file holds it: its tag and attributes, without children.
QString elementText(const Zp5d::CXmlInNode& node)
{
    QString text = QLatin1Char('<') + nameOf(node.id());
    for (const auto& [id, value] : node.attributes())
        text += QStringLiteral(" %1=\"%2\"").arg(nameOf(id), Zp5dTest::escapedValue(value));
    return text + QStringLiteral(" />\n");
}

struct Place {
    QStringList path;
    QString element;
};

QString documentOf(const QStringList& path, const QString& element, long long n)
{
    return Zp5dTest::repeatedDocument(QStringLiteral("SetFile-3D"), path, element, n);
}

// A view whose saved file holds every kind of element the writer makes.
View* fullView(SetFile3DTest& t)
{
    View* v = t.makeView();
    Scene& scene = t.scene(v);
    new CMarkerObject(QStringLiteral("m"), dynamic_cast<CMarkerContainerObject*>(scene.markers()), Point3d{1, 2, 3},
                      Qt::red, Qt::black, false, nullptr);
    QKor::Error::Status status;
    scene.addIsosurface(status, 0, 2e15, 0, false);
    CObjectStruct* s = scene.structureObject();
    s->setVectorSet(status, 0, 3, 4, 5, {s->materials()[0]->regions()[0]}, 10, 25);
    return v;
}

TEST_F(SetFile3DTest, EveryElementNameIsHeldToItsLimit)
{
    View* v = fullView(*this);
    std::map<QString, Place> places;
    {
        std::unique_ptr<Zp5d::CXmlInNode> root(
            Zp5d::parseXmlDocument(written(v), SetFile3DKeywords(), QStringLiteral("SetFile-3D")));
        ASSERT_TRUE(root);
        std::vector<std::pair<const Zp5d::CXmlInNode*, QStringList>> pending{{root.get(), {}}};
        while (!pending.empty()) {
            const auto [node, path] = pending.back();
            pending.pop_back();
            for (const Zp5d::CXmlInNode* child : node->children()) {
                places.emplace(nameOf(child->id()), Place{path, elementText(*child)});
                pending.emplace_back(child, QStringList(path) << nameOf(child->id()));
            }
        }
    }
    // The saved view holds what the rows are about.
    for (const char* name : {"marker", "point", "isosurface", "vector", "region", "label"})
        ASSERT_TRUE(places.count(QLatin1String(name))) << name;
    auto* markers = dynamic_cast<CMarkerContainerObject*>(scene(v).markers());
    ASSERT_NE(markers, nullptr);
    for (const auto& [name, id] : SetFile3DKeywords()) {
        const auto found = places.find(name);
        const Place place = found != places.end() ? found->second : Place{{}, QStringLiteral("<%1 />\n").arg(name)};
        const QString parent = place.path.isEmpty() ? QStringLiteral("setfile") : place.path.last();
        const QStringList around = QStringList(QStringLiteral("setfile")) + place.path;
        const Zp5d::SetFileElementKind& kind = Zp5d::setFileElementKind(SetFileFormat::Xml3D, name, parent);
        SCOPED_TRACE(name.toStdString() + " in " + around.join('/').toStdString());
        // The kind's limit on this view: its row's, or what the structure
        // allows of a kind saved per thing of it. The markers the scene holds
        // count with the file's; so do the elements around it of its name,
        // under the default.
        const long long limit = setFile3DElementCount(scene(v)).limit(name, parent);
        long long n = limit;
        if (kind.name && name == QLatin1String("marker"))
            n -= (long long)markers->markers().size();
        if (!kind.name)
            n -= around.count(name);

        const QString before = written(v);
        const size_t markersBefore = markers->markers().size();
        EXPECT_EQ(ApplySetFile3DText(documentOf(place.path, place.element, n + 1), scene(v)).toStdString(),
                  Zp5d::setFileElementRefusal(kind, name, limit).toStdString());
        EXPECT_EQ(written(v), before) << "a refused file changed the view";
        EXPECT_EQ(markers->markers().size(), markersBefore);
        if (n > kMostInAFile)
            continue;
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(ApplySetFile3DText(documentOf(place.path, place.element, n), scene(v)).isNull());
        EXPECT_LT(timer.elapsed(), kHangBoundMs);
    }
}

} // namespace
} // namespace Testing
} // namespace Zp3d
