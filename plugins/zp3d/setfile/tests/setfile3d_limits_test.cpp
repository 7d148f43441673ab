// Every element name of the 3D set file is held to the set-file limits
// before any element is applied: one past its kind's limit is refused whole,
// a file at the limit is read and the view drawn, and either keeps within
// what the file's bytes allow (Zp5dTest::kKeptPerByte; a marker it places is
// drawn within Zp5dTest::kKeptPerMarker more), as does one element holding
// its attributes many times over, and one whose text (a title, a label, a
// name) is longer than a picture can show, the view then drawn. The names
// come from the reader's own keyword map, each a case, standing where the
// writer puts it in a saved view that has a marker, an isosurface, a vector
// set and rays (under the root when the writer puts it nowhere), so that a
// new name is covered without a new row.
#include <zp3d/setfile/tests/setfile3d_fixture.h>

#include <zp3d/objects/object_legend.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>

#include <framework/journal/journal.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/tests/keptbytes.h>
#include <framework/xmlsetfile/tests/repeateddocument.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/views/shaderlibrary.h>

#include <QElapsedTimer>
#include <QImage>

#include <cstdint>
#include <map>
#include <memory>

namespace Zp3d {
namespace Testing {
namespace {

using Zp5d::SetFileFormat;

// Far above what a file at its limit takes on a busy machine: it bounds a
// cost that grows with the square of the count.
constexpr qint64 kHangBoundMs = 120000;
// A text far longer than a picture of the view can show, and the picture.
constexpr int kLongText = 1 << 16;
const QSize kPicture(320, 240);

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

// Applies the document to the scene, measuring what the read keeps; the
// message (null for none) in *message.
Zp5dTest::KeptBytes keptByApplying(const QString& document, Scene& scene, QString* message)
{
    return Zp5dTest::keptBy(document.toUtf8().size(), [&] { *message = ApplySetFile3DText(document, scene); });
}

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
    // A region's label shown and a title of the user's, so that their
    // texts are saved and drawn.
    s->materials()[0]->regions()[0]->setShowLabel(true);
    scene.title()->setUserTitle(QStringLiteral("title"));
    if (auto* title = dynamic_cast<CTitleObject*>(scene.title()))
        title->setUserSubtitle(QStringLiteral("subtitle"));
    return v;
}

// The view a shard's names are walked on, made once for the shard's
// names: a saved view's places of every name, the view that draws them and
// what a picture of it keeps. A name leaves the view with the markers it
// had, so that the names of a shard share it.
struct ElementWalk {
    struct Fixture : SetFile3DTest {
        void TestBody() override {}
    };
    Fixture f;
    View* v = nullptr;
    CMarkerContainerObject* markers = nullptr;
    std::map<QString, Place> places;
    Zp5dTest::KeptBytes drawnBaseline;
    bool made = false;

    // Makes the view; a step that fails is a fatal failure of the caller.
    void make()
    {
        f.SetUp();
        // The view draws its pictures in a context of its own.
        ASSERT_TRUE(f.manager.createContext("setfile3d_limits_test"));
        ASSERT_NE(Zp5d::ShaderLibrary::build(&f.manager), nullptr);
        v = fullView(f);
        std::unique_ptr<Zp5d::CXmlInNode> root(
            Zp5d::parseXmlDocument(f.written(v), SetFile3DKeywords(), QStringLiteral("SetFile-3D")));
        ASSERT_TRUE(root);
        Zp5dTest::forEachElement(
            *root, [](const Zp5d::CXmlInNode& e) { return nameOf(e.id()); },
            [&](const Zp5d::CXmlInNode& e, const QStringList& path, const QString& name) {
                places.emplace(name, Place{path, elementText(e)});
            });
        // The saved view holds what the rows are about.
        for (const char* name : {"marker", "point", "isosurface", "vector", "region", "label", "title"})
            ASSERT_TRUE(places.count(QLatin1String(name))) << name;
        markers = dynamic_cast<CMarkerContainerObject*>(f.scene(v).markers());
        ASSERT_NE(markers, nullptr);
        // What a picture of the view keeps, with the texts it has: the base
        // of a read whose text is then drawn.
        drawnBaseline = Zp5dTest::keptBy(0, [&] { EXPECT_FALSE(drawn().isNull()); });
        made = true;
    }
    ~ElementWalk()
    {
        Zp5d::ShaderLibrary::destroy();
        f.TearDown();
    }

    QImage drawn() { return v->renderImage(kPicture.width(), kPicture.height()); }

    // The markers past the first keep taken away, unrecorded.
    void keepMarkers(size_t keep)
    {
        Zp5d::Journal::CRecordingPause pause(f.scene(v).journal());
        while (markers->markers().size() > keep)
            delete markers->markers().back();
    }
};

// The names of the reader's own keyword map.
std::vector<QString> elementNames()
{
    std::vector<QString> names;
    for (const auto& [name, id] : SetFile3DKeywords())
        names.push_back(name);
    return names;
}

class EveryElementName : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite()
    {
        walk = std::make_unique<ElementWalk>();
        walk->make();
    }
    static void TearDownTestSuite() { walk.reset(); }
    static std::unique_ptr<ElementWalk> walk;
};
std::unique_ptr<ElementWalk> EveryElementName::walk;

TEST_P(EveryElementName, IsHeldToItsLimit)
{
    ASSERT_TRUE(walk && walk->made);
    ElementWalk& w = *walk;
    View* v = w.v;
    Scene& scene = w.f.scene(v);
    const QString& name = GetParam();
    const auto found = w.places.find(name);
    const Place place = found != w.places.end() ? found->second : Place{{}, QStringLiteral("<%1 />\n").arg(name)};
    const QString parent = place.path.isEmpty() ? QStringLiteral("setfile") : place.path.last();
    const QStringList around = QStringList(QStringLiteral("setfile")) + place.path;
    const Zp5d::SetFileElementKind& kind = Zp5d::setFileElementKind(SetFileFormat::Xml3D, name, parent);
    SCOPED_TRACE(name.toStdString() + " in " + around.join('/').toStdString());
    // The kind's limit on this view: its row's, or what the structure
    // allows of a kind saved per thing of it. The markers the scene holds
    // count with the file's; so do the elements around it of its name,
    // under the default.
    const long long limit = setFile3DElementCount(scene).limit(name, parent);
    const size_t markersAtStart = w.markers->markers().size();
    long long n = limit;
    if (kind.name && name == QLatin1String("marker"))
        n -= (long long)markersAtStart;
    if (!kind.name)
        n -= around.count(name);

    QString message;
    // What a read of the place without the element keeps, and with the view
    // then drawn: the bases of the others (the elements around it may
    // change the view).
    const QString empty = documentOf(place.path, QString(), 0);
    const Zp5dTest::KeptBytes baseline = keptByApplying(empty, scene, &message);
    const Zp5dTest::KeptBytes drawnBaseline = Zp5dTest::keptBy(empty.toUtf8().size(), [&] {
        message = ApplySetFile3DText(empty, scene);
        EXPECT_FALSE(w.drawn().isNull());
    });
    // The place itself may hold a marker.
    const size_t markersBefore = w.markers->markers().size();
    const QString before = w.f.written(v);
    const Zp5dTest::KeptBytes refused = keptByApplying(documentOf(place.path, place.element, n + 1), scene, &message);
    EXPECT_EQ(message.toStdString(), Zp5d::setFileElementRefusal(kind, name, limit).toStdString());
    EXPECT_EQ(w.f.written(v), before) << "a refused file changed the view";
    EXPECT_EQ(w.markers->markers().size(), markersBefore);
    EXPECT_EQ(Zp5dTest::beyondItsBytes(refused, baseline), "") << "one past the limit";
    // The file at the limit, read and the view drawn: what it keeps is held
    // to its bytes, and each marker it places to what a marker's drawing
    // takes.
    QElapsedTimer timer;
    timer.start();
    const QString atTheLimit = documentOf(place.path, place.element, n);
    Zp5dTest::KeptBytes taken = Zp5dTest::keptBy(atTheLimit.toUtf8().size(), [&] {
        message = ApplySetFile3DText(atTheLimit, scene);
        EXPECT_FALSE(w.drawn().isNull());
    });
    EXPECT_TRUE(message.isNull()) << message.toStdString();
    EXPECT_LT(timer.elapsed(), kHangBoundMs);
    taken.markers = (long long)w.markers->markers().size() - (long long)markersBefore;
    EXPECT_EQ(Zp5dTest::beyondItsBytes(taken, drawnBaseline), "") << "at the limit";
    w.keepMarkers(markersAtStart);
    // One element with its attributes over and over: read, or refused
    // for a count of its own, within its bytes.
    const QString repeated = Zp5dTest::withAttributesRepeated(place.element, name);
    if (!repeated.isNull()) {
        const Zp5dTest::KeptBytes many = keptByApplying(documentOf(place.path, repeated, 1), scene, &message);
        EXPECT_EQ(Zp5dTest::beyondItsBytes(many, baseline), "") << "its attributes repeated: " << message.toStdString();
    }
    // Each text the element may give the picture (a title, a label, a
    // name), longer than a picture can show: refused, or read and the
    // view drawn, within its bytes.
    for (const auto& [attribute, value] : Zp5dTest::attributesOf(place.element)) {
        if (!Zp5dTest::mayBeText(value))
            continue;
        SCOPED_TRACE("a long " + attribute.toStdString());
        const QString document = documentOf(
            place.path, Zp5dTest::withAttributeValue(place.element, attribute, Zp5dTest::longText(kLongText)), 1);
        QImage picture;
        const Zp5dTest::KeptBytes drawn = Zp5dTest::keptBy(document.toUtf8().size(), [&] {
            message = ApplySetFile3DText(document, scene);
            if (message.isNull())
                picture = w.drawn();
        });
        EXPECT_EQ(Zp5dTest::beyondItsBytes(drawn, w.drawnBaseline), "") << message.toStdString();
        if (message.isNull()) {
            EXPECT_EQ(picture.size(), kPicture);
        }
    }
    w.keepMarkers(markersAtStart);
}

INSTANTIATE_TEST_SUITE_P(Vocabulary, EveryElementName, ::testing::ValuesIn(elementNames()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return Zp5dTest::kindCaseName(info.param);
                         });

// The ends of what a number's text says: an integer or a count refuses the
// reals, a real takes them all (and refuses what a float cannot hold).
const QStringList kNumbers = {QStringLiteral("2147483647"), QStringLiteral("-2147483648"), QStringLiteral("1e300"),
                              QStringLiteral("1e-300")};
// The picture each number is drawn into, and what a number may add to the
// drawing of this small scene beyond its file's bytes: what the largest
// choice of the dialogs costs here (a vector set of 100 samples along one
// axis, some 2,000 glyphs, half a megabyte), far below the gigabytes a count
// that nothing bounds asks for.
const QSize kNumbersPicture(160, 120);
constexpr std::int64_t kDrawingBytes = std::int64_t(4) << 20;

// Every number the saved view writes, at the ends of what its text says, on
// a view that draws what such a number may size (contours on a cut plane,
// an isosurface, a vector set, the axes, the legends, the title and a
// marker): refused, or applied and the view drawn in bounded time within
// what the file's bytes allow and a few megabytes more. Each element is put
// back as saved after its numbers, so that each number meets the view as
// saved.
TEST_F(SetFile3DTest, EveryNumberIsHeldToThePicture)
{
    ASSERT_TRUE(manager.createContext("setfile3d_numbers_test"));
    ASSERT_NE(Zp5d::ShaderLibrary::build(&manager), nullptr);
    View* v = fullView(*this);
    ASSERT_TRUE(ApplySetFile3DText(document(
        "<display><flags regions=\"true\" contours=\"true\" rays=\"true\" isosurfaces=\"true\" vectors=\"true\" "
        "cutplanes=\"true\" /></display>"
        "<contours quantity=\"DopingConcentration\" />"
        "<axes><x_axis hidden=\"false\" /><y_axis hidden=\"false\" /><z_axis hidden=\"false\" /></axes>"
        "<structure><cutplanes><cutplane hidden=\"false\"><xy_plane position=\"0.5\" /></cutplane></cutplanes>"
        "</structure>"), scene(v)).isNull());
    struct Numbered {
        QStringList path;
        QString element;
    };
    std::vector<Numbered> places;
    {
        std::unique_ptr<Zp5d::CXmlInNode> root(
            Zp5d::parseXmlDocument(written(v), SetFile3DKeywords(), QStringLiteral("SetFile-3D")));
        ASSERT_TRUE(root);
        Zp5dTest::forEachElement(
            *root, [](const Zp5d::CXmlInNode& e) { return nameOf(e.id()); },
            [&](const Zp5d::CXmlInNode& e, const QStringList& path, const QString&) {
                places.push_back({path, elementText(e)});
            });
    }
    const auto drawnAfter = [&](const QString& document, QString* message, qint64* ms) {
        QElapsedTimer timer;
        timer.start();
        const Zp5dTest::KeptBytes kept = Zp5dTest::keptBy(document.toUtf8().size(), [&] {
            *message = ApplySetFile3DText(document, scene(v));
            if (message->isNull()) {
                EXPECT_EQ(v->renderImage(kNumbersPicture.width(), kNumbersPicture.height()).size(), kNumbersPicture);
            }
        });
        *ms = timer.elapsed();
        return kept;
    };
    int numbers = 0;
    for (const Numbered& place : places) {
        const QString asSaved = documentOf(place.path, place.element, 1);
        QString message;
        qint64 ms = 0;
        const Zp5dTest::KeptBytes baseline = drawnAfter(asSaved, &message, &ms);
        ASSERT_TRUE(message.isNull()) << place.element.toStdString() << ": " << message.toStdString();
        for (const auto& [attribute, value] : Zp5dTest::attributesOf(place.element)) {
            bool number = false;
            value.toDouble(&number);
            if (!number)
                continue;
            ++numbers;
            for (const QString& n : kNumbers) {
                SCOPED_TRACE(place.path.join('/').toStdString() + " " + place.element.trimmed().toStdString() + ": " +
                             attribute.toStdString() + "=" + n.toStdString());
                Zp5dTest::KeptBytes drawn = drawnAfter(
                    documentOf(place.path, Zp5dTest::withAttributeValue(place.element, attribute, n), 1), &message,
                    &ms);
                EXPECT_LT(ms, kHangBoundMs);
                drawn.peak -= kDrawingBytes;
                EXPECT_EQ(Zp5dTest::beyondItsBytes(drawn, baseline), "") << message.toStdString();
                if (message.isNull()) {
                    EXPECT_TRUE(ApplySetFile3DText(asSaved, scene(v)).isNull());
                }
            }
        }
    }
    EXPECT_GT(numbers, 0);
    Zp5d::ShaderLibrary::destroy();
}

// An offset a file gives is taken as it says, past what the object browser
// offers: a box stands where the file puts it. Only an offset far past any
// picture's side, where the placements' sums would leave what they count
// in, is held.
TEST_F(SetFile3DTest, OffsetsAreTakenAsGiven)
{
    View* v = makeView();
    auto* legend = dynamic_cast<CLegendCore*>(scene(v).regionLegend());
    auto* title = dynamic_cast<CTitleObject*>(scene(v).title());
    ASSERT_TRUE(legend && title);
    const struct {
        const char* given;
        int taken;
    } rows[] = {
        {"3000", 3000},
        {"-3000", -3000},
        {"16777216", kMostOverlayOffset},
        {"2147483647", kMostOverlayOffset},
        {"-2147483648", -kMostOverlayOffset},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        const QString given = QLatin1String(row.given);
        ASSERT_TRUE(ApplySetFile3DText(
                        document(QStringLiteral("<region_legend horizontal_offset=\"%1\" vertical_offset=\"%1\" />"
                                                "<title horizontal_offset=\"%1\" vertical_offset=\"%1\" />")
                                     .arg(given)),
                        scene(v))
                        .isNull());
        EXPECT_EQ(legend->horizontalOffset(), row.taken);
        EXPECT_EQ(legend->verticalOffset(), row.taken);
        EXPECT_EQ(title->horizontalOffset(), row.taken);
        EXPECT_EQ(title->verticalOffset(), row.taken);
    }
}

} // namespace
} // namespace Testing
} // namespace Zp3d
