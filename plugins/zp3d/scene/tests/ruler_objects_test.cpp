// Rulers: major step and tick values, the label displacement, quantities in
// natural order, undoable styling, creation and deletion in journal order,
// copies, defaults and the container's deleteAll.
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/overlay_objects.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;

namespace {

// Covers rulers from their arithmetic up to their life in a scene. The RulerTicks tests need no
// scene: they call the static step and tick functions, or build loose rulers with a null container
// and journal and read the ticks back after computeTicks(). The RulersFixture tests use the real
// container of a scene and commit, undo and redo through the host's journal, so the order of the
// commits decides what each undo takes back. A ruler restored by the journal is fetched from the
// container again, not through the old pointer.
TEST(RulerTicks, MajorStepTable)
{
    // Lengths of zero or below have no step of their own and fall back to 1.
    const struct {
        double length, step;
    } cases[] = {{0.5, 0.1}, {1, 0.2}, {10, 2}, {30, 4}, {100, 20}, {0, 1}, {-3, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(CRulerObject::majorStep(c.length), c.step, 1e-12) << "length " << c.length;
}

TEST(RulerTicks, ValuesBelowTheLength)
{
    // The major step for length 10 is 2 and five ticks share it, so ticks lie 0.4 apart: 25 of
    // them from 0 to 9.6. The end at 10 itself gets no tick.
    const std::vector<TickValue> ticks = CRulerObject::tickValues(10, 5);
    ASSERT_EQ(ticks.size(), 25u);
    EXPECT_NEAR(ticks.back().first, 9.6, 1e-12);
    std::vector<double> majors;
    for (const TickValue& t : ticks)
        if (t.second)
            majors.push_back(t.first);
    EXPECT_EQ(majors, (std::vector<double>{0, 2, 4, 6, 8}));
    EXPECT_TRUE(CRulerObject::tickValues(10, 0).empty());
    EXPECT_TRUE(CRulerObject::tickValues(0, 5).empty());

    CRulerObject none("r", nullptr, {0, 0, 0}, {10, 0, 0}, 0.1, false, 0, Qt::red, false, Qt::yellow, false,
                      Qt::black, false, nullptr);
    none.computeTicks();
    EXPECT_TRUE(none.ticks().empty());
    EXPECT_TRUE(none.ticksOutOfDate()) << "without ticks the ruler stays changed";

    // Length 10 holds five major steps, so the capped count is used five times. Uncapped, this
    // ruler would ask for five billion ticks.
    CRulerObject big("r", nullptr, {0, 0, 0}, {10, 0, 0}, 0.1, false, 1000000000, Qt::red, false, Qt::yellow,
                     false, Qt::black, false, nullptr);
    EXPECT_EQ(big.tickCount(), CRulerObject::kMaxTickCount) << "a huge tick count from a set file is capped";
    big.computeTicks();
    EXPECT_EQ(big.ticks().size(), size_t(5 * CRulerObject::kMaxTickCount));
}

TEST(RulerTicks, LabelDisplacementTable)
{
    const double w = 0.1;
    // The rulers start at the origin and their first tick has value 0, so the position read back
    // is the displacement alone: 0.2 on two axes for w = 0.1. A ruler that runs along all three
    // axes gets none.
    const struct {
        Point3d end;
        Point3d offset;
    } cases[] = {{{10, 0, 0}, {2 * w, 0, 2 * w}},
                 {{0, 10, 0}, {0, 2 * w, 2 * w}},
                 {{0, 0, 10}, {0, 2 * w, 2 * w}},
                 {{6, 8, 0}, {2 * w, 2 * w, 0}},
                 {{1, 2, 2}, {0, 0, 0}}};
    for (const auto& c : cases) {
        CRulerObject r("r", nullptr, {0, 0, 0}, c.end, w, false, 5, Qt::red, false, Qt::yellow, false, Qt::black,
                       false, nullptr);
        r.computeTicks();
        ASSERT_FALSE(r.ticks().empty());
        const Vector& p = r.ticks().front().position;
        EXPECT_NEAR(p.x, c.offset.x, 1e-12);
        EXPECT_NEAR(p.y, c.offset.y, 1e-12);
        EXPECT_NEAR(p.z, c.offset.z, 1e-12);
        EXPECT_FALSE(r.ticks().front().label.isEmpty());
        EXPECT_FALSE(r.ticksOutOfDate());
    }
}

struct RulersFixture : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // Must run before the Scene is made, or scene->rulers() would not be the real container
        // that the cast below needs.
        installOverlayObjects();
        scene = std::make_unique<Scene>(&host);
        rulers = dynamic_cast<CRulerContainerObject*>(scene->rulers());
        ASSERT_NE(rulers, nullptr);
        // Recording starts after the scene is built, so a test's first commit holds the test's own
        // steps.
        host.mJournal.startRecording();
    }
    void TearDown() override
    {
        // The scene goes while its host and journal still exist.
        scene.reset();
        Zp5d::Settings::resetAll();
    }

    // An anchored ruler joins the container, which then holds it. With anchored false the
    // container does not take it and the caller must delete it.
    CRulerObject* add(bool anchored = true)
    {
        return new CRulerObject("r", rulers, {0, 0, 0}, {0, 0, 10}, 0.2, anchored, 5, QColor(163, 81, 204), false,
                                QColor(255, 255, 0), false, Qt::black, false, &host.mJournal);
    }
    static QStringList names(const CRulerObject& r)
    {
        QStringList list;
        r.quantityNames(list);
        return list;
    }

    Fakes::FakeSceneHost host;
    std::unique_ptr<Scene> scene;
    CRulerContainerObject* rulers = nullptr;
};

TEST_F(RulersFixture, QuantitiesInNaturalOrder)
{
    CRulerObject* r = add();
    r->addQuantity({"Acceptor10", 1, 2});
    r->addQuantity({"Acceptor9", 3, 5});
    EXPECT_EQ(names(*r), (QStringList{"Acceptor9", "Acceptor10"}));
    // Indices follow the displayed order, not the order of adding: 0 is Acceptor9 here, and
    // becomes Acceptor10 once sorting is off. An index out of range reads as 0.
    EXPECT_DOUBLE_EQ(r->startValue(0), 3);
    EXPECT_DOUBLE_EQ(r->endValue(1), 2);
    EXPECT_DOUBLE_EQ(r->delta(0), 2);
    EXPECT_DOUBLE_EQ(r->delta(7), 0);
    EXPECT_DOUBLE_EQ(r->startValue(-1), 0);
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    EXPECT_EQ(names(*r), (QStringList{"Acceptor10", "Acceptor9"}));
    EXPECT_DOUBLE_EQ(r->startValue(0), 1);

    r->computeTicks();
    EXPECT_FALSE(r->ticksOutOfDate());
    r->removeQuantity({"Acceptor9", std::nextafter(3.0, 4.0), 5});
    EXPECT_EQ(r->quantities().size(), 2u) << "a value one bit off removes nothing";
    EXPECT_TRUE(r->ticksOutOfDate()) << "but marks the ruler changed";
}

TEST_F(RulersFixture, DeleteAndCreateRestoreQuantitiesInJournalOrder)
{
    CRulerObject* r = add();
    for (const char* q : {"q1", "q2", "q3"})
        r->addQuantity({q, 1, 2});
    host.mJournal.commitTransaction("Create Ruler");
    // Taken before the deletion, since r dangles afterwards. The restored ruler must carry the
    // same id for older journal steps to find it.
    const unsigned id = CRulerObject::id(r);
    // With sorting off, names() shows the stored order, which is what this test is about.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    EXPECT_TRUE(rulers->deleteOne(r));
    host.mJournal.commitTransaction("Delete Ruler");
    EXPECT_TRUE(rulers->rulers().empty());
    host.mJournal.undo();
    ASSERT_EQ(rulers->rulers().size(), 1u);
    auto* back = static_cast<CRulerObject*>(rulers->rulers()[0]);
    EXPECT_EQ(CRulerObject::id(back), id);
    // Undo runs the recorded removals backwards, so the quantities come back reversed. The redo of
    // the creation below replays the additions forwards and gives q1, q2, q3.
    EXPECT_EQ(names(*back), (QStringList{"q3", "q2", "q1"}));
    host.mJournal.undo();
    EXPECT_TRUE(rulers->rulers().empty());
    host.mJournal.redo();
    ASSERT_EQ(rulers->rulers().size(), 1u);
    EXPECT_EQ(names(*static_cast<CRulerObject*>(rulers->rulers()[0])), (QStringList{"q1", "q2", "q3"}));
}

TEST_F(RulersFixture, StylingDefaultsAndUnanchoredRulers)
{
    CRulerObject* r = add();
    host.mJournal.commitTransaction("Create Ruler");
    EXPECT_FALSE(r->restoreDefaults()) << "defaults already";
    EXPECT_EQ(host.mJournal.undoLabel(), "Create Ruler");
    r->setTicksHidden(true);
    r->setLabelsHidden(true);
    r->setTickColor(Qt::blue);
    r->setTickCount(3);
    r->setRulerHidden(true);
    host.mJournal.commitTransaction("Style");
    // Hiding the single ruler makes the container count as hidden too.
    EXPECT_TRUE(rulers->isHidden());
    host.mJournal.undo();
    EXPECT_FALSE(r->areTicksHidden());
    EXPECT_EQ(r->tickCount(), 5);
    EXPECT_EQ(r->tickColor(), QColor(255, 255, 0));
    EXPECT_FALSE(r->isHidden());
    r->setTickCount(2);
    EXPECT_TRUE(r->restoreDefaults());
    EXPECT_EQ(r->tickCount(), 5);
    host.mJournal.commitTransaction("Reset");

    // Held by a unique_ptr because the container does not own it. Its changes leave the
    // transaction empty, and committing an empty one adds no undo step.
    std::unique_ptr<CRulerObject> loose(add(false));
    loose->setRulerColor(Qt::green);
    loose->addQuantity({"q", 1, 2});
    host.mJournal.commitTransaction("Loose");
    EXPECT_EQ(host.mJournal.undoLabel(), "Reset") << "a ruler that is not anchored records nothing";
    EXPECT_EQ(rulers->rulers().size(), 1u);
}

TEST_F(RulersFixture, DeleteAllMarksTheContainerAndCopiesHaveNoQuantities)
{
    add()->addQuantity({"q", 1, 2});
    add();
    host.mJournal.commitTransaction("Create Ruler");
    Fakes::FakeSceneHost other;
    Scene copy(&other, *scene);
    auto* c = dynamic_cast<CRulerContainerObject*>(copy.rulers());
    ASSERT_EQ(c->rulers().size(), 2u);
    EXPECT_TRUE(static_cast<CRulerObject*>(c->rulers()[0])->quantities().empty());
    EXPECT_FALSE(c->boundingBox().empty);
    // The rulers end at z 10 and were made with a width of 0.2, so the box passes the end by 0.1.
    EXPECT_NEAR(c->boundingBox().maxZ, 10.1, 1e-12);

    // Both flags are cleared first, so the check after the deletion sees a mark made by the
    // deletion itself.
    rulers->setModified(false);
    c->setModified(false);
    EXPECT_TRUE(c->deleteAllRulers());
    EXPECT_TRUE(c->isModified()) << "rulers without quantities must not stay drawn";
    EXPECT_TRUE(rulers->deleteAllRulers());
    host.mJournal.commitTransaction("Delete");
    host.mJournal.undo();
    EXPECT_EQ(rulers->rulers().size(), 2u);
}

TEST_F(RulersFixture, ToolRulerIsNamedAndCommitted)
{
    // An anchored tool ruler commits its own transaction, ruler and quantities together, so one
    // undo removes both and one redo brings both back. An unanchored one stays with the caller and
    // leaves the container as it was.
    CRulerObject* r = createToolRuler(scene.get(), {0, 0, 0}, {1, 0, 0}, true, {{"Boron", 1, 2}});
    EXPECT_TRUE(r->name().startsWith("Ruler #"));
    EXPECT_EQ(host.mJournal.undoLabel(), "Create Ruler");
    EXPECT_EQ(r->tickCount(), 5);
    EXPECT_EQ(r->rulerColor(), QColor(163, 81, 204));
    host.mJournal.undo();
    EXPECT_TRUE(rulers->rulers().empty());
    host.mJournal.redo();
    ASSERT_EQ(rulers->rulers().size(), 1u);
    EXPECT_EQ(static_cast<CRulerObject*>(rulers->rulers()[0])->quantities().size(), 1u);
    std::unique_ptr<CRulerObject> pending(createToolRuler(scene.get(), {0, 0, 0}, {1, 0, 0}, false, {}));
    EXPECT_FALSE(pending->isAnchored());
    EXPECT_EQ(rulers->rulers().size(), 1u);
}

} // namespace
