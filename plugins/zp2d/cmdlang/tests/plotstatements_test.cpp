// The display statements of cross-sections, xy graphs, response surfaces and
// HRX tables apply one field group at a time. Adding a curve or an input must
// add to what the plot shows (never to stale scratch values), never twice, and
// a name written with "bias" must find the voltage the data holds.

#include <zp2d/cmdlang/tests/recordingview.h>

#include <zp2d/qtzpktf/quantityinfo.h>

#include <gtest/gtest.h>

namespace {

using ZpcsTest::RecordingHost;
using ZpcsTest::RecordingView;
using ZpcsTest::runOn;
using Strings = std::vector<std::string>;

// Runs display statements for xy graphs, cross-sections, response surfaces and HRX tables against
// a recording view whose ids, scales, sides or inputs stand for what the plot already shows. Each
// test sets the plot type first, because it decides whether a statement reaches the plot or stays
// in zpcs_display. Unlike the mesh groups, these statements need no apply: each one sends its own
// mask, and the line closes with one repaint. Calls for mixed-axis plots go to the recording host
// instead.
struct PlotStatements : ::testing::Test {
    RecordingView view;
    RecordingHost host;
    Zp2d::CommandHost* previous = nullptr;

    void SetUp() override
    {
        // The host is a member of the fixture, so the one it replaces is kept and put back in
        // TearDown, before the member is destroyed; otherwise the installed pointer would outlive
        // its object.
        previous = Zp2d::CommandHost::install(&host);
        ElectricalInfo::add(7101, QStringLiteral("Gate Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(7102, QStringLiteral("Drain Current"), QStringLiteral("A"));
        ElectricalInfo::add(7103, QStringLiteral("Source bias"), QStringLiteral("V"));
    }
    void TearDown() override { Zp2d::CommandHost::install(previous); }
};

TEST_F(PlotStatements, CurvesAreAddedToWhatTheGraphShowsAndOnlyOnce)
{
    view.type = Zp2d::XYGraphPlot;
    view.ids = {7102};
    view.scales = {0};
    // No quantity is called "Gate bias", so the name must resolve to "Gate Voltage", 7101. The
    // curve goes behind the existing 7102, and ids and scales grow together: a scale of 1 is log,
    // 0 linear. With no side given, ySide is -1.
    runOn(&view, "xygraph yaxis \"Gate bias\" log\n");
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x2", "repaint"}));
    EXPECT_EQ(view.ids, (std::vector<int>{7102, 7101}));
    EXPECT_EQ(view.scales, (std::vector<int>{0, 1}));
    EXPECT_EQ(view.last().xy.cart.ySide[1], -1);
    runOn(&view, "xygraph yaxis \"Gate bias\" log\n");
    EXPECT_EQ(view.ids.size(), 2u);
    // Linear is another curve; a bias name registered itself, with no voltage to stand for.
    runOn(&view, "xygraph yaxis \"Gate Voltage\" linear; xygraph yaxis \"Source bias\" linear\n");
    // 7101 appears twice because its log and linear curves differ in scale. "Source bias" finds
    // 7103 by its own name.
    EXPECT_EQ(view.ids, (std::vector<int>{7102, 7101, 7101, 7103}));
    // Sides: the duplicate test compares them, and the mixed-axis list is settled after the apply.
    runOn(&view, "xygraph yaxis \"Drain Current\" linear \"left\"; xygraph yaxis \"Drain Current\" linear \"right\"\n");
    EXPECT_EQ(view.ids.size(), 6u);
    EXPECT_EQ(view.last().xy.cart.ySide[4], 0);
    EXPECT_EQ(view.last().xy.cart.ySide[5], 1);
    // Only the two curves with a named side involve the host, with one note and one settle each;
    // the earlier curves add no entry to this list.
    EXPECT_EQ(host.calls, (Strings{"noteMixedAxesPlot", "settleMixedAxesPlots", "noteMixedAxesPlot",
                                   "settleMixedAxesPlots"}));
    runOn(&view, "xygraph yaxis none\n");
    EXPECT_TRUE(view.ids.empty());
}

TEST_F(PlotStatements, AxesChartsAndOptionsOfAnXYGraph)
{
    view.type = Zp2d::XYGraphPlot;
    runOn(&view, "xygraph xaxis \"Gate Voltage\" log; xygraph type 1 convert 2; xygraph yaxis scale all;"
                 "xygraph polar 2 \"Gate Voltage\", \"Drain Current\"; xygraph polar 4 \"x\", \"y\";"
                 "xygraph polar show 3 angle 45; xygraph smith 0 \"Drain Current\", \"nothing\";"
                 "xygraph smith show 1 angle 2.5, 0.25; xygraph group \"Drain Current\"; xygraph cie on\n");
    // Ten statements make nine changes, since polar 4 is out of range and is dropped. Each chart
    // index has its own bit: polar 2 gives 0x100 and polar show 0x400, smith 0 gives 0x1000 and
    // smith show 0x10000. The CIE background has its own call and no mask.
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x1", "setDisplay 0x4", "setDisplay 0x10", "setDisplay 0x100",
                                   "setDisplay 0x400", "setDisplay 0x1000", "setDisplay 0x10000", "setDisplay 0x8",
                                   "setCieBackground on", "repaint"}));
    // One record can be checked for the whole line because these fields stay in the scratch record
    // from statement to statement.
    const Zp2d::Scratch::XYGraphDisplay& xy = view.last().xy;
    EXPECT_EQ(xy.cart.xQuantity, 7101);
    EXPECT_EQ(xy.cart.xLog, 1);
    EXPECT_EQ(xy.coordinates, 1);
    EXPECT_TRUE(xy.convert);
    EXPECT_EQ(xy.cart.yScale, 2);
    EXPECT_EQ(xy.polar.radius[2], 7101);
    EXPECT_EQ(xy.polar.angle[2], 7102);
    EXPECT_EQ(xy.polar.show, 3);
    EXPECT_EQ(xy.polar.angleStep, 45);
    EXPECT_EQ(xy.smith.resistance[0], 7102);
    // An unknown name gives -1 for its own half of the pair only; the resistance beside it is
    // still stored.
    EXPECT_EQ(xy.smith.reactance[0], -1);
    EXPECT_EQ(xy.smith.angle, 2.5);
    EXPECT_EQ(xy.smith.decrement, 0.25);
    EXPECT_EQ(xy.cart.group, 7102);
}

TEST_F(PlotStatements, CrossSectionQuantities)
{
    ImpurityInfo::add(-7101, QStringLiteral("Boron"), QStringLiteral("cm^-3"), true, -1);
    view.type = Zp2d::CrossSectionPlot;
    view.ids = {-7101};
    runOn(&view, "xsection impurity \"Boron\"\n");
    // The quantity is already shown, so the list does not grow, but the plot is still told.
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x1", "repaint"}));
    EXPECT_EQ(view.ids, std::vector<int>{-7101});
    EXPECT_EQ(Zp2d::zpcs_display.xsection.quantityCount, 0); // reset after the statement
    runOn(&view, "xsection impurity \"Nothingium\"; xsection impurity none\n");
    // Index 1 is the first display of this second line, index 0 being from the run above. The
    // unknown name is added as -1 behind the shown -7101, before none empties the list.
    EXPECT_EQ(view.displays[1].xsection.quantities, (std::vector<int>{-7101, -1}));
    EXPECT_TRUE(view.ids.empty());
}

TEST_F(PlotStatements, ResponseSurfaceInputsAndSettings)
{
    view.type = Zp2d::ResponseSurfacePlot;
    view.inputs = {QStringLiteral("L")};
    view.scales = {0};
    runOn(&view, "rsm yaxis log \"W\"\n");
    EXPECT_EQ(view.inputs, (std::vector<QString>{QStringLiteral("L"), QStringLiteral("W")}));
    EXPECT_EQ(view.scales, (std::vector<int>{0, 1}));
    view.calls.clear();
    // Inputs are matched by name alone: "L" is listed as linear, and asking for log neither adds
    // it again nor changes its scale. Curves of an xy graph differ here, as their scale counts.
    runOn(&view, "rsm yaxis log \"L\"\n"); // listed already: the plot does not change
    EXPECT_EQ(view.calls, Strings{"repaint"});
    // The two range statements set separate fields: range 0 stays in place when range log then
    // sets zLog.
    runOn(&view, "rsm xaxis log \"Vt\"; rsm incr 2; rsm contours type lines; rsm contours outline on;"
                 "rsm threed style 1; rsm range 0; rsm range log; rsm colour 9; show normal on\n");
    const Zp2d::Scratch::RsmDisplay& rsm = view.last().rsm;
    EXPECT_EQ(rsm.oneD.xName, QStringLiteral("Vt"));
    EXPECT_EQ(rsm.oneD.xLog, 1);
    EXPECT_EQ(rsm.increment, 2);
    EXPECT_EQ(rsm.contours.fill, 0);
    EXPECT_TRUE(rsm.contours.outline);
    EXPECT_EQ(rsm.transform.perspective, 1);
    EXPECT_EQ(rsm.range, 0);
    EXPECT_EQ(rsm.zLog, 1);
    EXPECT_EQ(rsm.contours.colours, 9);
    EXPECT_TRUE(rsm.showNormal);
    // The style must come first, since it decides where the axis names go: "Vt" went to oneD
    // above, while these two go to twoD.
    runOn(&view, "rsm style 1; rsm yaxis linear \"Tox\"; rsm xaxis linear \"Idsat\"\n");
    EXPECT_EQ(view.mode, 1);
    EXPECT_EQ(view.last().rsm.twoD.yName, QStringLiteral("Tox"));
    EXPECT_EQ(view.last().rsm.twoD.xName, QStringLiteral("Idsat"));
}

TEST_F(PlotStatements, HrxTable)
{
    view.type = Zp2d::HrxTablePlot;
    // The beam name is stored in another spelling, "Z, beam 2". In the view statement the minus is
    // a sign, not a subtraction, because a semicolon follows the 3; the values are 1, 2 and -3.
    runOn(&view, "hrx style 2; hrx zaxis log \"Z (Beam #2)\"; hrx sort points off; hrx hide y inputs off;"
                 "hrx hide x outputs off; hrx hide y outputs off; hrx hide z inputs off; hrx group \"lot\";"
                 "hrx colour 5; hrx threed view 1 2 -3; hrx threed scale 2 2 2\n");
    EXPECT_EQ(view.calls,
              (Strings{"setDisplay 0x1", "setFlagBits 1 0x8 on", "setDisplay 0x4000", "setDisplay 0x2000",
                       "setDisplay 0x20000", "setDisplay 0x40000", "setDisplay 0x80000", "setDisplay 0x100000",
                       "setDisplay 0x1000", "setDisplay 0x40", "setDisplay 0x8000", "setDisplay 0x10000", "repaint"}));
    const Zp2d::Scratch::HrxDisplay& hrx = view.last().hrx;
    EXPECT_EQ(hrx.threeD.zName, QStringLiteral("Z, beam 2"));
    EXPECT_EQ(hrx.threeD.zLog, 1);
    EXPECT_FALSE(hrx.sortPoints);
    EXPECT_FALSE(hrx.hideZInputs);
    EXPECT_EQ(hrx.oneD.familyName, QStringLiteral("lot"));
    // The file's number 5 stands for scheme 6, the same mapping as for mesh colours.
    EXPECT_EQ(hrx.contours.colours, 6);
    EXPECT_EQ(hrx.transform.view.z, -3.0);
    EXPECT_EQ(hrx.transform.factors.x, 2.0);
    view.calls.clear();
    runOn(&view, "hrx style 0\n"); // the contours flag only for two inputs and 3D
    EXPECT_EQ(view.calls, (Strings{"setDisplay 0x1", "repaint"}));
}

TEST_F(PlotStatements, OtherPlotTypesKeepOnlyTheScratchValue)
{
    view.type = Zp2d::MeshPlot;
    // A mesh plot takes none of these, so no setDisplay or setCieBackground is logged, only the
    // closing repaint. The values stay in the scratch record: scale log is 1, where all was 2.
    runOn(&view, "xygraph yaxis scale log; rsm style 2; hrx group \"g\"; xsection impurity none; xygraph cie on;"
                 "rsm xaxis log \"r\"; hrx zaxis log \"z\"; rsm yaxis log \"y\"\n");
    EXPECT_EQ(view.calls, Strings{"repaint"});
    EXPECT_EQ(Zp2d::zpcs_display.xy.cart.yScale, 1);
    EXPECT_EQ(Zp2d::zpcs_display.rsm.mode, 2);
    EXPECT_EQ(Zp2d::zpcs_display.hrx.oneD.familyName, QStringLiteral("g"));
}

} // namespace
