// Markers: their label text, undoable changes, and creation and deletion
// steps that bring a marker back under its old id.
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/scene/overlay_preferences.h>

#include <framework/settings/settings.h>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// The overlay objects are installed before the scene is made, because the cast in SetUp needs the
// real marker container. Recording starts last, so nothing done while the scene is built can
// become an undo step.
struct MarkersFixture : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installOverlayObjects();
        scene = std::make_unique<Scene>(&host);
        markers = dynamic_cast<CMarkerContainerObject*>(scene->markers());
        ASSERT_NE(markers, nullptr);
        host.mJournal.startRecording();
    }
    void TearDown() override { scene.reset(); }

    // The constructor enters the marker in the container, so the caller has nothing to register.
    // The pointer is stale once the marker's creation is undone; use at() after that.
    CMarkerObject* add(const QString& name, const Point3d& p)
    {
        return new CMarkerObject(name, markers, p, defaultMarkerColor, Qt::black, false, &host.mJournal);
    }
    CMarkerObject* at(size_t i) const { return static_cast<CMarkerObject*>(markers->markers().at(i)); }

    // Declared before scene so that it is destroyed after it; the scene is built with its address.
    Fakes::FakeSceneHost host;
    std::unique_ptr<Scene> scene;
    CMarkerContainerObject* markers = nullptr;
};

TEST(MarkerText, Table)
{
    // Numbers are rounded to eight significant digits: 0.123456789 becomes 0.12345679. An empty
    // name drops the "name: " part as well.
    const struct {
        const char* name;
        Point3d p;
        const char* text;
    } cases[] = {{"A", {1, 2.5, -3}, "A: (1, 2.5, -3)"}, {"", {0.123456789, 0, 1e-10}, "(0.12345679, 0, 1e-10)"}};
    for (const auto& c : cases) {
        CMarkerObject m(c.name, nullptr, c.p, defaultMarkerColor, Qt::black, false, nullptr);
        EXPECT_EQ(m.text(), QString(c.text));
    }
    EXPECT_EQ(defaultMarkerColor, QColor(0x80, 0x80, 0x00, 0xff));
}

TEST_F(MarkersFixture, CreateUndoRedoKeepsTheId)
{
    add("first", {0, 0, 0});
    host.mJournal.commitTransaction("Add");
    CMarkerObject* m = add("second", {1, 2, 3});
    const unsigned id = CMarkerObject::id(m);
    // Part of the same transaction as the creation, so the single redo below has to bring back
    // both the marker and its blue.
    m->setColor(Qt::blue);
    host.mJournal.commitTransaction("Add");
    EXPECT_TRUE(markers->isModified());
    host.mJournal.undo();
    ASSERT_EQ(markers->markers().size(), 1u);
    EXPECT_EQ(CMarkerObject::find(id), nullptr);
    // Cleared so that the check after the redo sees a flag set by the redo itself.
    markers->setModified(false);
    host.mJournal.redo();
    ASSERT_EQ(markers->markers().size(), 2u);
    EXPECT_TRUE(markers->isModified());
    CMarkerObject* back = at(1);
    EXPECT_EQ(CMarkerObject::id(back), id);
    EXPECT_EQ(back->name(), "second");
    EXPECT_EQ(back->position(), (Point3d{1, 2, 3}));
    EXPECT_EQ(back->color(), QColor(Qt::blue));
}

TEST_F(MarkersFixture, UndoOfAnOlderStepFindsTheRecreatedMarker)
{
    CMarkerObject* m = add("m", {0, 0, 0});
    host.mJournal.commitTransaction("Add");
    m->setColor(Qt::green);
    host.mJournal.commitTransaction("Colour");
    delete m;
    host.mJournal.commitTransaction("Delete");
    EXPECT_TRUE(markers->markers().empty());
    host.mJournal.undo();
    ASSERT_EQ(markers->markers().size(), 1u);
    EXPECT_EQ(at(0)->color(), QColor(Qt::green));
    // This undoes the colour step, which was recorded on the object deleted since. It has to reach
    // the recreated marker through its id, taking it from green back to the default.
    host.mJournal.undo();
    EXPECT_EQ(at(0)->color(), defaultMarkerColor);
}

TEST_F(MarkersFixture, DeleteAllIsOneStepPerMarkerAndMarksTheContainer)
{
    for (int i = 0; i < 3; ++i)
        add(QString("P%1").arg(i), {double(i), 0, 0});
    host.mJournal.commitTransaction("Add");
    markers->setModified(false);
    EXPECT_TRUE(markers->deleteAllMarkers());
    EXPECT_TRUE(markers->isModified()) << "the deleted markers must not stay drawn";
    EXPECT_TRUE(markers->markers().empty());
    host.mJournal.commitTransaction("Delete");
    // P0, P1 and P2 were deleted in that order, so the undo brings P2 back first and it lands at
    // index 0.
    host.mJournal.undo();
    ASSERT_EQ(markers->markers().size(), 3u);
    EXPECT_EQ(at(0)->name(), "P2") << "undo replays the deletions last first";
    markers->setModified(false);
    // A container without markers has nothing to delete and returns false.
    EXPECT_FALSE(CMarkerContainerObject(scene.get(), nullptr).deleteAllMarkers());
}

TEST_F(MarkersFixture, EmptyContainerAndUnchangedPosition)
{
    EXPECT_FALSE(markers->isShownInBrowser());
    // A container without markers counts as hidden and stays out of the browser.
    EXPECT_TRUE(markers->isHidden());
    CMarkerObject* m = add("m", {1, 1, 1});
    host.mJournal.commitTransaction("Add");
    // Setting an equal position returns false; the next line differs in z alone, 1 to 2, and
    // returns true.
    EXPECT_FALSE(m->setPosition({1, 1, 1}));
    EXPECT_TRUE(m->setPosition({1, 1, 2}));
    m->setName("n");
    m->setTextColor(Qt::red);
    m->setMarkerHidden(true);
    // The container's only marker is hidden, so the container counts as hidden too.
    EXPECT_TRUE(markers->isHidden());
    host.mJournal.commitTransaction("Edit");
    // The four edits since the last commit form one transaction, so one undo reverts them
    // together.
    host.mJournal.undo();
    EXPECT_EQ(m->position(), (Point3d{1, 1, 1}));
    EXPECT_EQ(m->name(), "m");
    EXPECT_FALSE(m->isHidden());
    m->setColor(Qt::red);
    EXPECT_TRUE(markers->restoreDefaults());
    EXPECT_EQ(m->color(), defaultMarkerColor);
}

TEST_F(MarkersFixture, CopiedSceneCopiesMarkersWithoutSteps)
{
    add("m", {1, 2, 3});
    host.mJournal.commitTransaction("Add");
    Fakes::FakeSceneHost other;
    // Declared after its host so that it is destroyed before it.
    Scene copy(&other, *scene);
    auto* c = dynamic_cast<CMarkerContainerObject*>(copy.markers());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->markers().size(), 1u);
    EXPECT_EQ(static_cast<CMarkerObject*>(c->markers()[0])->text(), "m: (1, 2, 3)");
    EXPECT_FALSE(other.mJournal.canUndo());
}

} // namespace
