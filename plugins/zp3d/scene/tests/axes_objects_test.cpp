// The coordinate axes: automatic division, tick values, layout around the
// scene box with its margin, undoable settings, copies and the container's
// hidden rule.
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/axis_ticks.h>
#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/overlay_objects.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zp3d;

namespace {

// A TickValue pairs a position (first) with a flag (second) that is true for a major tick.
std::vector<double> majorsOf(const std::vector<TickValue>& ticks)
{
    std::vector<double> out;
    for (const TickValue& t : ticks)
        if (t.second)
            out.push_back(t.first);
    return out;
}

std::vector<double> valuesOf(const std::vector<TickValue>& ticks)
{
    std::vector<double> out;
    for (const TickValue& t : ticks)
        out.push_back(t.first);
    return out;
}

// The sizes are asserted before the two lists are indexed together; a failed ASSERT leaves only
// this helper, and the calling test goes on.
void expectNear(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << "at " << i;
}

// Every range starts at 5, so the division must follow from maximum minus minimum alone. A zero
// range still gets a usable step, 1.
TEST(AxisAutoDivision, Table)
{
    const struct {
        double range, division;
    } cases[] = {{10, 2.0}, {3, 0.4}, {1, 0.2}, {100, 20.0}, {7, 1.0}, {0.37, 0.05}, {0, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(axisAutoDivision(5.0, 5.0 + c.range), c.division) << "range " << c.range;
    EXPECT_DOUBLE_EQ(axisAutoDivision(-2.0, -2.0), 1.0);
}

TEST(AxisTickValues, Tables)
{
    // Four ticks per division of 2 make a step of 0.5, so 0 to 10 holds 10 / 0.5 + 1 = 21 ticks.
    const std::vector<TickValue> a = axisTickValues(0, 10, 2, 4);
    ASSERT_EQ(a.size(), 21u);
    expectNear(majorsOf(a), {0, 2, 4, 6, 8, 10});
    EXPECT_DOUBLE_EQ(a[1].first, 0.5);
    EXPECT_DOUBLE_EQ(a.back().first, 10.0) << "10.5 is left out: the bound is strict";

    // Majors sit on multiples of the division and are not counted from the minimum: -3 itself is a
    // minor tick.
    const std::vector<TickValue> b = axisTickValues(-3, 3, 2, 4);
    ASSERT_EQ(b.size(), 13u);
    EXPECT_DOUBLE_EQ(b.front().first, -3.0);
    EXPECT_DOUBLE_EQ(b.back().first, 3.0);
    expectNear(majorsOf(b), {-2, 0, 2});

    // A division longer than the axis leaves one major, at 0, so another is added at the maximum.
    // The value 10 then appears twice: c[2] is the minor tick of the step 5, c[3] the added major.
    const std::vector<TickValue> c = axisTickValues(0, 10, 20, 4);
    expectNear(valuesOf(c), {0, 5, 10, 10});
    expectNear(majorsOf(c), {0, 10});
    EXPECT_FALSE(c[2].second);

    // An axis of no length gets the same closing major, hence 2 twice.
    const std::vector<TickValue> d = axisTickValues(2, 2, axisAutoDivision(2, 2), 4);
    expectNear(valuesOf(d), {2, 2});
    expectNear(majorsOf(d), {2, 2});

    const std::vector<TickValue> e = axisTickValues(0, 10, 2, 1);
    EXPECT_EQ(e.size(), majorsOf(e).size()) << "one tick per division: majors only";
}

TEST(AxisTickValues, UnusableDivisionsGiveNoTicks)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 1e-9 is positive and finite but would need 10 / 1e-9 x 4 = 4e10 ticks, so the count is
    // limited as well; 1e-3 below asks for about 40000 and passes.
    for (double s : {std::nan(""), 0.0, -1.0, inf, 1e-9})
        EXPECT_TRUE(axisTickValues(0, 10, s, 4).empty()) << "division " << s;
    EXPECT_TRUE(axisTickValues(0, 10, 2, 0).empty());
    EXPECT_TRUE(axisTickValues(0, 10, 2, 1000000000).empty()) << "a tick count from a set file is bounded too";
    EXPECT_FALSE(axisTickValues(0, 10, 1e-3, 4).empty()) << "a fine but bounded division still draws";
}

struct AxesFixture : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // The order matters: settings, then overlay objects, then the Scene, whose axes() must
        // already be a CAxisContainerObject when it is read below.
        installOverlayObjects();
        scene = std::make_unique<Scene>(&host);
        axes = dynamic_cast<CAxisContainerObject*>(scene->axes());
        ASSERT_NE(axes, nullptr);
        // Recording starts last, so building the scene leaves no undo step and canUndo() speaks
        // only for the test's own changes.
        host.mJournal.startRecording();
    }
    void TearDown() override { scene.reset(); }

    BoundingBox box() const { return BoundingBox::fromCorners({0, 0, 0}, {1, 1, 2}); }

    Fakes::FakeSceneHost host;
    std::unique_ptr<Scene> scene;
    CAxisContainerObject* axes = nullptr;
};

TEST_F(AxesFixture, LayoutKeepsTheMarginAndFitsTheTicks)
{
    axes->layoutAxes(box());
    // The margin is 0.025 of the box diagonal, sqrt(1 + 1 + 4) = 2.449, so m is about 0.061 and
    // the x axis runs from -0.061 to 1.061.
    const double m = 0.025 * std::sqrt(6.0);
    const CAxisObject* x = axes->axis(0);
    const CAxisObject* z = axes->axis(2);
    EXPECT_NEAR(x->minimum(), -m, 1e-6);
    EXPECT_NEAR(x->maximum(), 1 + m, 1e-6);
    EXPECT_NEAR(x->origin().y, -m, 1e-6);
    EXPECT_NEAR(x->tickSize(), 0.25 * m, 1e-6);
    EXPECT_NEAR(x->labelSize(), 2 * m, 1e-6);
    EXPECT_DOUBLE_EQ(x->division(), 0.2);
    EXPECT_DOUBLE_EQ(z->division(), 0.4);
    std::vector<double> majors;
    for (const AxisTick& t : z->ticks())
        if (t.major) {
            majors.push_back(t.value);
            EXPECT_FALSE(t.label.isEmpty());
        }
    expectNear(majors, {0, 0.4, 0.8, 1.2, 1.6, 2.0});
    // Labels stand off the edge by d = -1.061 m across the axis.
    EXPECT_NEAR(x->ticks().front().position.y, -m - 1.061 * m, 1e-6);
    EXPECT_TRUE(axes->isShownInBrowser());
    EXPECT_FALSE(axes->boundingBox().empty);
    EXPECT_NEAR(axes->boundingBox().maxX, 1 + m + 1.3 * 2 * m, 1e-6) << "the name's room past the maximum";
}

TEST_F(AxesFixture, SettersRecordAndTheNextLayoutRestoresTheUserMinimum)
{
    axes->layoutAxes(box());
    // Cleared so that the flag checked below can only have been raised by setMinimum.
    axes->setModified(false);
    CAxisObject* x = axes->axis(0);
    const double automatic = x->minimum();
    EXPECT_TRUE(x->setMinimum(0.5));
    EXPECT_TRUE(axes->isModified());
    EXPECT_FALSE(x->setMinimum(0.5)) << "an equal value records nothing";
    host.mJournal.commitTransaction("Minimum");
    axes->layoutAxes(box());
    EXPECT_DOUBLE_EQ(x->minimum(), automatic) << "every layout puts the automatic minimum back";
    EXPECT_TRUE(host.mJournal.canUndo());

    EXPECT_TRUE(x->setAxisColor(Qt::black));
    EXPECT_TRUE(x->setDivision(0.5));
    host.mJournal.commitTransaction("Style");
    host.mJournal.undo();
    EXPECT_EQ(x->axisColor(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(x->division(), 0.2);
    host.mJournal.redo();
    EXPECT_DOUBLE_EQ(x->division(), 0.5);
    axes->layoutAxes(box());
    EXPECT_DOUBLE_EQ(x->division(), 0.5) << "later layouts keep the division";
    EXPECT_TRUE(axes->restoreDefaults());
    EXPECT_DOUBLE_EQ(x->division(), 0.2);
    EXPECT_EQ(x->axisColor(), QColor(255, 0, 0));
    EXPECT_FALSE(axes->restoreDefaults());
}

TEST_F(AxesFixture, CopiedAxisKeepsItsDivision)
{
    axes->layoutAxes(box());
    axes->axis(1)->setDivision(0.25);
    // The user's division travels with the clone and survives its layout, while the automatic 0.2
    // is kept beside it for restoreDefaults.
    std::unique_ptr<CObjectAxisContainer> copy(axes->clone(scene.get(), &host.mJournal));
    auto* c = static_cast<CAxisContainerObject*>(copy.get());
    EXPECT_TRUE(c->isModified());
    c->layoutAxes(box());
    EXPECT_DOUBLE_EQ(c->axis(1)->division(), 0.25);
    EXPECT_DOUBLE_EQ(c->axis(1)->automaticDivision(), 0.2);
    c->axis(1)->restoreDefaults();
    EXPECT_DOUBLE_EQ(c->axis(1)->division(), 0.2);
}

TEST_F(AxesFixture, HiddenBeforeLayoutAndDestroyedAxis)
{
    // Without a layout the container counts as hidden whatever its axes say, and setHidden is
    // ignored, so nothing is recorded.
    EXPECT_TRUE(axes->isHidden());
    axes->setHidden(true);
    EXPECT_FALSE(axes->axis(0)->isHidden()) << "hiding before the first layout does nothing";
    EXPECT_FALSE(host.mJournal.canUndo());
    EXPECT_TRUE(axes->isHidden());

    axes->layoutAxes(box());
    EXPECT_FALSE(axes->isHidden());
    axes->setHidden(true);
    EXPECT_TRUE(axes->isHidden());
    host.mJournal.commitTransaction("Hide");
    host.mJournal.undo();
    EXPECT_FALSE(axes->isHidden());

    scene->setSceneChanged(false);
    scene->setRegionsChanged(false);
    // Deleting an axis directly must take it off the container's list, or axes() would keep a
    // dangling pointer. With two axes left the container leaves the browser, and both scene flags
    // cleared above are raised.
    delete axes->axis(2);
    EXPECT_FALSE(axes->isShownInBrowser());
    EXPECT_TRUE(scene->sceneChanged());
    EXPECT_TRUE(scene->regionsChanged());
    EXPECT_EQ(axes->axes().size(), 2u);
}

TEST_F(AxesFixture, SceneLoadLaysTheAxesOut)
{
    auto structure = Fixtures::cube2();
    // The test never calls layoutAxes: loading has to do it.
    ASSERT_TRUE(scene->loadStructure("/tmp/cube2.str", structure.get(), nullptr));
    EXPECT_TRUE(axes->isShownInBrowser());
    EXPECT_DOUBLE_EQ(axes->axis(0)->division(), 0.2);
    EXPECT_NE(scene->title(), nullptr);
    EXPECT_NE(scene->markers(), nullptr);
    EXPECT_NE(scene->rulers(), nullptr);
}

} // namespace
