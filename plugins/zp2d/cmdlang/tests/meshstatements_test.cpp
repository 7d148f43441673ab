// Legacy set files restore a mesh plot's contours, 3D projection, rays,
// junctions and vectors one setting at a time: what reaches the plot must be
// exactly the group's settings on top of the scratch defaults, applied in one
// step, and nothing may reach a plot of another type.

#include <zp2d/cmdlang/tests/recordingview.h>

#include <zp2d/qtzpktf/quantityinfo.h>

#include <gtest/gtest.h>

namespace {

using ZpcsTest::RecordingView;
using ZpcsTest::runOn;
using Strings = std::vector<std::string>;

// Replays set-file lines through runOn against a recording view, then compares the logged calls
// and the last display record with expected values. Settings collect in the global zpcs_display
// first; a group's apply hands them over through setDisplay with a mask of what changed, while
// region param does so by itself. A line ends in one repaint however many statements it held. What
// an apply leaves in the scratch record carries into the next runOn, and several tests depend on
// that.
struct MeshStatements : ::testing::Test {
    RecordingView view;
};

TEST_F(MeshStatements, ContourGroupReachesThePlotOnApplyOnTopOfTheDefaults)
{
    EXPECT_EQ(runOn(&view, "contours 1 max 5"), -1002); // a set-file line comes without its line end
    EXPECT_TRUE(view.calls.empty() || view.calls == Strings{"repaint"});
    view.calls.clear();
    runOn(&view, "contours 1 max 5;contours 1 apply\n");
    // The mask joins 0x2 with a bit for the set, 0x100 << (number - 1): set 1 gives 0x102, set 3
    // gives 0x402 in the next test. Files count sets from 1, the array from 0.
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x102", "repaint"}));
    const Zp2d::Scratch::ContourSet& c = view.last().mesh.contours[0];
    EXPECT_EQ(c.maxValue, 5.0);
    EXPECT_FALSE(c.autoMax);
    EXPECT_TRUE(c.autoMin);
    EXPECT_EQ(c.quantity, -1);
    EXPECT_EQ(c.steps, 30);
    EXPECT_EQ(c.fill, 1);
    // Applying starts the scratch record afresh.
    EXPECT_TRUE(Zp2d::zpcs_display.mesh.contours[0].autoMax);
}

TEST_F(MeshStatements, ContourSettingsOneByOne)
{
    ImpurityInfo::add(-7001, QStringLiteral("Test Doping"), QStringLiteral("cm^-3"), false, -1);
    MaterialInfo::add(-7002, QStringLiteral("Testium"), 2);
    // The count must come before the names: materials 2 makes two places, "Testium" goes to place
    // 2 (index 1), and index 0 keeps 0. The unknown name for place 3 changes nothing.
    runOn(&view, "contours 3 impurity \"Test Doping\" \"log\"; contours 3 type lines; contours 3 outline on;"
                 "contours 3 colour 6; contours 3 min -1.5; contours 3 nsteps 12; contours 3 increment 4;"
                 "contours 3 materials 2; contours 3 materials \"Testium\" 2; contours 3 materials \"Nothing\" 3;"
                 "contours 3 apply\n");
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x402", "repaint"}));
    const Zp2d::Scratch::ContourSet& c = view.last().mesh.contours[2];
    EXPECT_EQ(c.quantity, -7001);
    EXPECT_EQ(c.fill, 0);
    EXPECT_TRUE(c.outline);
    EXPECT_EQ(c.colours, 3);
    EXPECT_EQ(c.minValue, -1.5);
    EXPECT_FALSE(c.autoMin);
    EXPECT_EQ(c.steps, 12);
    EXPECT_EQ(c.materialCount, 2);
    EXPECT_EQ(c.materials, (std::vector<int>{0, -7002}));
    // The logarithmic flag lives in the registered quantity, not in the contour set, so it is read
    // back by id, and the second run below changes it without any apply.
    ImpurityInfo log;
    log.id = -7001;
    log.resolve(ById);
    EXPECT_TRUE(log.logarithmic);
    runOn(&view, "contours 3 impurity \"Test Doping\" \"Log\"\n");
    log.resolve(ById);
    EXPECT_FALSE(log.logarithmic); // only "log" itself sets the flag
    // Unknown names, other set numbers and hostile counts change nothing.
    view.calls.clear();
    runOn(&view, "contours 4 max 5; contours 0 apply; contours 1 materials 2147483647; contours 1 impurity \"x\";"
                 "contours 1 apply\n");
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x102", "repaint"}));
    EXPECT_EQ(view.last().mesh.contours[0].quantity, -1);
    EXPECT_EQ(view.last().mesh.contours[0].materialCount, 0);
}

TEST_F(MeshStatements, ColourNumbersMapToSchemes)
{
    // Indexed by the number in the file. 0 and 10 lie outside 1 to 9 and get scheme 2, the same as
    // number 1; 6 becomes 3, as the contour test expects.
    const int expected[] = {2, 2, 1, 4, 5, 6, 3, 7, 8, 9, 2};
    for (int k = 0; k <= 10; ++k) {
        runOn(&view, "vectors colour " + std::to_string(k) + "; vectors apply\n");
        EXPECT_EQ(view.last().mesh.vectors.colours, expected[k]) << k;
    }
}

TEST_F(MeshStatements, ApplyOnAnotherPlotTypeOnlyResetsTheScratchSet)
{
    view.type = Zp2d::XYGraphPlot;
    // The second statement resets set 2 although the plot takes nothing, so the pending maximum is
    // gone. The region selector has no such reset and keeps its 3.
    runOn(&view, "contours 2 max 5; contours 2 apply; threed apply; light apply; junctions apply; vectors apply;"
                 "region param 3\n");
    EXPECT_EQ(view.calls, Strings{"repaint"});
    EXPECT_TRUE(Zp2d::zpcs_display.mesh.contours[1].autoMax);
    EXPECT_EQ(Zp2d::zpcs_display.mesh.regions.selector, 3);
}

TEST_F(MeshStatements, LightBeamsThreeDAndJunctions)
{
    // Bit n of the mask stands for beam n: 3 goes on and off again, 5 stays, and 37 adds no
    // further bit, which leaves 1 << 5.
    runOn(&view, "light beam 3 on; light beam 5 on; light beam 3 off; light beam 37 on; light style 1;"
                 "light function 2; light max 4; light colour 3; light apply\n");
    const Zp2d::Scratch::LightSet& l = view.last().mesh.light;
    EXPECT_EQ(l.beams, (1 << 5));
    EXPECT_EQ(l.style, 1);
    EXPECT_EQ(l.function, 2);
    EXPECT_EQ(l.max, 4);
    EXPECT_EQ(l.colours, 4);
    EXPECT_EQ(view.calls.front(), "setDisplay 0xa");

    runOn(&view, "threed impurity \"x\"; threed show mesh on; threed apply\n");
    EXPECT_EQ(view.last().mesh.threeD.boxFlags, 8);
    runOn(&view, "threed show edges on; threed show grid on; threed show edges off; threed draw light;"
                 "threed apply\n");
    // The earlier mesh flag 8 is joined by grid and light; edges went on and off again, so no bit
    // of theirs remains.
    EXPECT_EQ(view.last().mesh.threeD.boxFlags, 8 | 16 | 32); // the reset leaves the mesh flag
    EXPECT_EQ(view.last().mesh.threeD.transform.view.x, 1.0);

    // Since junction settings outlive an apply, show none comes first to clear whatever the
    // scratch record still holds; depletion alone then gives 2.
    runOn(&view, "junctions show none; junctions show depletion; junctions contours 0.25; junctions apply\n");
    EXPECT_EQ(view.last().mesh.junctions.show, 2);
    EXPECT_EQ(view.last().mesh.junctions.contourValue, 0.25);
    // Junction settings survive the reset and carry over to the next group.
    runOn(&view, "junctions show junctions; junctions apply\n");
    // 3 is the carried-over 2 with the junctions added to it.
    EXPECT_EQ(view.last().mesh.junctions.show, 3);
}

TEST_F(MeshStatements, VectorsByComponentNames)
{
    ImpurityInfo::add(-7010, QStringLiteral("E Field X"), QStringLiteral("V/cm"), false, -7011);
    ImpurityInfo::add(-7011, QStringLiteral("E Field Y"), QStringLiteral("V/cm"), false, -1);
    // "E Field" names neither component; the lookup must find the X and Y pair. Grid numbers lose
    // their fraction towards zero: 7.9 gives 7, and -2.5 gives -2 where rounding down would give
    // -3.
    runOn(&view, "vectors impurity \"E Field\"; vectors grid x 7.9; vectors grid y -2.5; vectors max 40;"
                 "vectors min auto; vectors scale 1e-3, 5; vectors linear interpolation on; vectors apply\n");
    const Zp2d::Scratch::VectorSet& v = view.last().mesh.vectors;
    EXPECT_EQ(v.mode, 0);
    EXPECT_EQ(v.quantityX, -7010);
    EXPECT_EQ(v.quantityY, -7011);
    EXPECT_EQ(v.gridX, 7);
    EXPECT_EQ(v.gridY, -2);
    EXPECT_EQ(v.maxLength, 40.0);
    EXPECT_EQ(v.minMagnitude, 1e-3);
    EXPECT_EQ(v.maxMagnitude, 5.0);
    EXPECT_TRUE(v.linearInterpolation);
    EXPECT_EQ(view.calls.front(), "setDisplay 0x4");

    runOn(&view, "vectors impurity \"Nothing\"; vectors apply\n");
    EXPECT_EQ(view.last().mesh.vectors.quantityX, -1);
    EXPECT_EQ(view.last().mesh.vectors.quantityY, -1);
    // Grid, scale and interpolation survive the reset; lengths do not.
    EXPECT_EQ(view.last().mesh.vectors.gridX, 7);
    EXPECT_TRUE(view.last().mesh.vectors.linearInterpolation);
    EXPECT_EQ(view.last().mesh.vectors.maxLength, 30.0);

    // Naming each axis switches mode to 1 and takes the full names as written, so the swapped
    // names must arrive swapped.
    runOn(&view, "vectors impurity xaxis \"E Field Y\" yaxis \"E Field X\"; vectors apply\n");
    EXPECT_EQ(view.last().mesh.vectors.mode, 1);
    EXPECT_EQ(view.last().mesh.vectors.quantityX, -7011);
    EXPECT_EQ(view.last().mesh.vectors.quantityY, -7010);
}

TEST_F(MeshStatements, RegionParameterAppliesAtOnce)
{
    // No apply follows, and the fraction is cut towards zero, so -102.7 selects -102.
    runOn(&view, "region param -102.7\n");
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x20", "repaint"}));
    EXPECT_EQ(view.last().mesh.regions.selector, -102);
}

TEST_F(MeshStatements, WithoutATargetOnlyTheScratchSetChanges)
{
    Zp2d::QtZpCs evaluator;
    // The null view leaves no plot to change, yet the line still succeeds with 0 and its values
    // wait in the scratch record.
    EXPECT_EQ(Zp2d::zpcs_eval(Zp2d::kZpcsTagText, "contours 1 nsteps 9; region param 4\n", 0, nullptr, 0, 0), 0);
    EXPECT_EQ(Zp2d::zpcs_display.mesh.contours[0].steps, 9);
    EXPECT_EQ(Zp2d::zpcs_display.mesh.regions.selector, 4);
}

} // namespace
