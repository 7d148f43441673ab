// Plot Difference of two selected 2D mesh views: the refusals in their
// order, a new view with the difference of the common quantities, its
// titles, the operand order and the selection afterwards.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <framework/settings/settings.h>
#include <zp2d/view/view2d.h>

#include <framework/views/actionid.h>
#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// Runs the Plot Difference action on views that the fixture opens, most of them from one sample
// mesh. A test sets the selection with selectOnly, triggers the action through runAndTakeBox, and
// then reads two records kept by the fixture: the message lines and the manager's view list, where
// a newly made view is the last entry. Views of the same file hold equal structures, so the tests
// edit one operand in place through ktf_slot to get a known mismatch or a known difference.
const QString kMesh = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"));

struct DifferenceTest : ::testing::Test {
    ViewFixture f;

    // Clears the whole manager list first, so a view left selected by an earlier step cannot count
    // as an extra operand. The order of the arguments does not choose the operands; the order of
    // the manager's list does.
    void selectOnly(std::initializer_list<View*> views)
    {
        for (Zp5d::CView* v : f.manager.list)
            v->setSelected(false);
        for (View* v : views)
            v->setSelected(true);
    }
    // Empties the recorder before the trigger, so the text returned belongs to this run. An empty
    // result means that no box appeared; of several boxes only the last is returned.
    QString runAndTakeBox(View* from)
    {
        f.boxes.lines.clear();
        from->triggerAction(Zp5d::ActionIds::EditPlotDifference, false);
        return f.boxes.lines.isEmpty() ? QString() : f.boxes.lines.back();
    }
};

TEST_F(DifferenceTest, RefusalsComeInTheirOrderAndMakeNothing)
{
    View* a = f.open(kMesh);
    View* b = f.open(kMesh);
    View* xy = f.open(f.ivFile("a.dat"));
    View* overlaid = f.open(kMesh);
    ASSERT_TRUE(a && b && xy && overlaid);
    ASSERT_TRUE(overlaid->overlayFiles({kMesh}));
    const size_t views = f.manager.list.size();
    struct Case {
        std::vector<View*> selection;
        const char* text;
    };
    // The row with three views includes the overlaid one and still expects the text about two
    // plots, so the count is judged before the number of structures in a plot.
    const Case cases[] = {
        {{a}, "There must be two 2D Mesh plots selected."},
        {{a, b, overlaid}, "There must be two 2D Mesh plots selected."},
        {{a, xy}, "There must be two 2D Mesh plots selected."},
        {{a, overlaid}, "Each plot must contain one structure only."},
    };
    for (const Case& c : cases) {
        for (Zp5d::CView* v : f.manager.list)
            v->setSelected(false);
        for (View* v : c.selection)
            v->setSelected(true);
        const QString box = runAndTakeBox(a);
        EXPECT_TRUE(box.contains("Unable to plot structure differences.")) << box.toStdString();
        EXPECT_TRUE(box.contains(c.text)) << box.toStdString();
        EXPECT_EQ(f.manager.list.size(), views);
    }
    // Different numbers of points, then of regions.
    selectOnly({a, b});
    KTFStructure* second = ktf_slot(b->plot()->levels[0].slot);
    // The pointer leads to the structure the view itself uses, so the action sees the change. Each
    // change is undone before the next, so that only one mismatch exists at a time.
    second->pointCount += 1;
    EXPECT_TRUE(runAndTakeBox(a).contains("due to different number of points."));
    second->pointCount -= 1;
    second->regions.emplace_back();
    EXPECT_TRUE(runAndTakeBox(a).contains("due to different number of regions."));
    second->regions.pop_back();
    EXPECT_EQ(f.manager.list.size(), views);
}

TEST_F(DifferenceTest, NewViewHoldsFirstMinusSecond)
{
    View* a = f.open(kMesh);
    View* b = f.open(kMesh);
    ASSERT_TRUE(a && b);
    KTFStructure* first = ktf_slot(a->plot()->levels[0].slot);
    KTFStructure* second = ktf_slot(b->plot()->levels[0].slot);
    ASSERT_FALSE(first->quantityIds.empty());
    // The second's first quantity doubled: first - second = -value there.
    for (auto& point : second->nodeValues)
        for (KTFNodeValues& node : point)
            if (!node.values.empty())
                node.values[0] *= 2.0;
    // The settings object is shared by the whole process, so the value is set here and not taken
    // from whatever ran before.
    Zp5d::Settings::C1D2DPlot::instance().dupDisplay().setValue(false);
    selectOnly({a, b});
    EXPECT_TRUE(a->isActionEnabled(Zp5d::ActionIds::EditPlotDifference));
    EXPECT_TRUE(runAndTakeBox(a).isEmpty());
    ASSERT_EQ(f.manager.list.size(), 3u);
    auto* made = dynamic_cast<View*>(f.manager.list.back());
    ASSERT_NE(made, nullptr);
    const Plot& d = *made->plot();
    EXPECT_EQ(d.type, PlotTypeMesh);
    EXPECT_EQ(d.levelCount, 1);
    EXPECT_EQ(d.title, "DIFFERENCE PLOT");
    EXPECT_EQ(d.subTitle, "Between diode2d.str and diode2d.str");
    const KTFStructure* diff = ktf_slot(d.levels[0].slot);
    ASSERT_NE(diff, nullptr);
    ASSERT_EQ(diff->nodeValues.size(), first->nodeValues.size());
    bool sawNonZero = false;
    for (size_t p = 0; p < diff->nodeValues.size(); ++p) {
        for (size_t r = 0; r < diff->nodeValues[p].size(); ++r) {
            const std::vector<double>& v = diff->nodeValues[p][r].values;
            const std::vector<double>& f0 = first->nodeValues[p][r].values;
            ASSERT_FALSE(v.empty());
            // With x in the first operand and 2x in the second, x - 2x = -x: a value of 3 gives
            // -3.
            EXPECT_DOUBLE_EQ(v[0], -f0[0]);
            // If the quantity were zero at every node, the comparison above would hold even for a
            // result that was never computed. The flag rules that out.
            sawNonZero = sawNonZero || f0[0] != 0.0;
            // The other quantities are equal in both operands, so their difference is exactly zero
            // and needs no tolerance.
            for (size_t q = 1; q < v.size(); ++q)
                EXPECT_EQ(v[q], 0.0);
        }
    }
    EXPECT_TRUE(sawNonZero);
    // The operands stay selected, the new view does not; recording is on.
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(made->isSelected());
    EXPECT_TRUE(made->journal()->isRecording());

    // The other order negates the result.
    std::swap(f.manager.list[0], f.manager.list[1]);
    // The arguments are the same as before; the swap in the manager's list is what makes b the
    // first operand. Now 2x - x = x, the first structure's own value.
    selectOnly({a, b});
    EXPECT_TRUE(runAndTakeBox(a).isEmpty());
    ASSERT_EQ(f.manager.list.size(), 4u);
    const KTFStructure* back = ktf_slot(dynamic_cast<View*>(f.manager.list.back())->plot()->levels[0].slot);
    for (size_t p = 0; p < back->nodeValues.size(); ++p)
        for (size_t r = 0; r < back->nodeValues[p].size(); ++r)
            EXPECT_DOUBLE_EQ(back->nodeValues[p][r].values[0], first->nodeValues[p][r].values[0]);
}

TEST_F(DifferenceTest, DuplicateDisplayTakesTheFirstPlotsLayers)
{
    View* a = f.open(kMesh);
    View* b = f.open(kMesh);
    ASSERT_TRUE(a && b);
    // Flipping the bit makes these flags differ from those of a freshly opened mesh view,
    // whichever way the default is set. Without that, a copied value and a default one would look
    // alike.
    a->plot()->flags[1] ^= 0x1; // mesh lines switched
    const int flags = a->plot()->flags[1];
    auto& dup = Zp5d::Settings::C1D2DPlot::instance().dupDisplay();
    dup.setValue(true);
    selectOnly({a, b});
    runAndTakeBox(a);
    ASSERT_EQ(f.manager.list.size(), 3u);
    EXPECT_EQ(dynamic_cast<View*>(f.manager.list.back())->plot()->flags[1], flags);
    // The same pair with the setting off: the new view must not take over the switched bit.
    dup.setValue(false);
    selectOnly({a, b});
    runAndTakeBox(a);
    ASSERT_EQ(f.manager.list.size(), 4u);
    EXPECT_NE(dynamic_cast<View*>(f.manager.list.back())->plot()->flags[1], flags);
}

} // namespace
