// Plot, view, label and preference statements of legacy set files: each must
// reach the plot of the view being loaded (or the one a select statement
// chose) through the plot's own operation, on the plot types it is meant for
// only, and an evaluation started by one of them (a zoom recomputing the
// plot's coordinate shifts) must hand the line back unharmed.

#include <zp2d/cmdlang/tests/recordingview.h>

#include <framework/settings/drawing.h>
#include <framework/settings/general.h>
#include <misc/misc.h>

#include <gtest/gtest.h>

namespace {

using ZpcsTest::RecordingHost;
using ZpcsTest::RecordingView;
using ZpcsTest::runOn;
using Strings = std::vector<std::string>;

// The framework builds a new fixture for each test, so the logs and the view's state start fresh.
// The installed host is global, however, and points into the fixture; it must be taken out before
// the fixture is destroyed.
struct ViewStatements : ::testing::Test {
    RecordingView view;
    RecordingHost host;
    Zp2d::CommandHost* previous = nullptr;

    // install() hands back the host it replaces, and TearDown puts that one back.
    void SetUp() override { previous = Zp2d::CommandHost::install(&host); }
    void TearDown() override { Zp2d::CommandHost::install(previous); }
};

struct ShowCase {
    const char* statement;
    int type;
    const char* expected; // empty: the statement does nothing on this plot type
};

// Bits in word 1 depend on the plot type: 0x2 is the edges on a cross section but the range on a
// response surface, and 0x80 is the vectors on a mesh but the probe on a response surface. Axes,
// grid and axis labels use word 0.
TEST_F(ViewStatements, ShowStatementsByPlotType)
{
    const ShowCase cases[] = {
        {"show mesh on", Zp2d::MeshPlot, "setFlagBits 1 0x1 on"},
        {"show mesh on", Zp2d::XYGraphPlot, ""},
        {"show mesh off", Zp2d::ResponseSurfacePlot, "setFlagBits 1 0x1 off"},
        {"show edges on", Zp2d::CrossSectionPlot, "setFlagBits 1 0x2 on"},
        {"show materials on", Zp2d::HrxTablePlot, ""},
        {"show contours on", Zp2d::ResponseSurfacePlot, "setFlagBits 1 0x8 on"},
        {"show vectors on", Zp2d::MeshPlot, "setFlagBits 1 0x80 on"},
        {"show light on", Zp2d::MeshPlot, "setFlagBits 1 0x100 on"},
        {"show junctions on", Zp2d::CrossSectionPlot, ""},
        {"show electrodes on", Zp2d::MeshPlot, "setFlagBits 1 0x400 on"},
        {"show threed on", Zp2d::MeshPlot, "setFlagBits 1 0x1000 on"},
        {"show points on", Zp2d::XYGraphPlot, "setFlagBits 1 0x10 on"},
        {"show lines off", Zp2d::StatisticsPlot, "setFlagBits 1 0x20 off"},
        {"show xaxis on", Zp2d::HrxTablePlot, "setFlagBits 0 0x400 on"},
        {"show yaxis on", Zp2d::MeshPlot, "setFlagBits 0 0x800 on"},
        {"show grid on", Zp2d::XYGraphPlot, "setFlagBits 0 0x2 on"},
        {"show label xaxis on", Zp2d::XYGraphPlot, "setFlagBits 0 0x4 on"},
        {"show label yaxis off", Zp2d::XYGraphPlot, "setFlagBits 0 0x8 off"},
        {"show spc on", Zp2d::ResponseSurfacePlot, "setFlagBits 1 0x4000 on"},
        {"show spc on", Zp2d::MeshPlot, ""},
        {"show range on", Zp2d::ResponseSurfacePlot, "setFlagBits 1 0x2 on"},
        {"show measured on", Zp2d::ResponseSurfacePlot, "setFlagBits 1 0x8000 on"},
        {"show probe on", Zp2d::ResponseSurfacePlot, "setFlagBits 1 0x80 on"},
        {"show normal on", Zp2d::ResponseSurfacePlot, "setDisplay 0x8"},
        {"show normal on", Zp2d::MeshPlot, ""},
    };
    for (const ShowCase& c : cases) {
        // All rows share one view, so the log and the type are set anew for each.
        view.calls.clear();
        view.type = c.type;
        runOn(&view, std::string(c.statement) + "\n");
        Strings expected;
        if (*c.expected)
            expected.push_back(c.expected);
        // runOn asks for a repaint after every evaluation, so even a statement that does nothing
        // on this type leaves this line.
        expected.push_back("repaint");
        EXPECT_EQ(view.calls, expected) << c.statement << " on type " << c.type;
    }
    view.calls.clear();
    // One statement sets both axis bits in separate calls, yet only one repaint follows.
    runOn(&view, "show axes off\n");
    EXPECT_EQ(view.calls, (Strings{"setFlagBits 0 0x400 off", "setFlagBits 0 0x800 off", "repaint"}));
}

// Axis 0 is x and 1 is y; footer side 0 is left and 1 is right. The words auto and none send an
// empty text, so those lines end in a blank. A zoom is three calls in fixed order: set, transform,
// then status. The y range passes 4 as its ticks, while the 9 does not reach the log. Zoom out and
// zoom previous together leave a single resetZoom.
TEST_F(ViewStatements, TitlesFootersRangesAndZoom)
{
    runOn(&view, "title main \"Doping\"; title sub auto; footer right \"r\"; footer left none;"
                 "range xaxis 0 , 10 incr 2; range yaxis -1 , 1 incr 0.5 , 4 , 9; range xaxis auto;"
                 "label xaxis \"x (um)\"; label yaxis \"y\"; zoom from 0.5 , 1 scale 2 , 4; zoom out; zoom previous\n");
    EXPECT_EQ(view.calls,
              (Strings{"setTitle Doping", "setSubTitle ", "setFooter 1 r", "setFooter 0 ",
                       "setUserLimits 0 on 0 10 2 0", "setUserLimits 1 on -1 1 0.5 4", "setUserLimits 0 off 0 0 0 0",
                       "setUserAxisLabel 0 x (um)", "setUserAxisLabel 1 y", "setZoom 0.5 1 2 4", "transformData",
                       "updateZoomStatus", "resetZoom", "repaint"}));
}

TEST_F(ViewStatements, TextsAreLatin1)
{
    // The lone byte 0xb5 is not valid UTF-8, but in Latin-1 it is the micro sign. The log holds
    // UTF-8, so the expected text is built from the character rather than the byte.
    runOn(&view, "title main \"\xb5m\"\n");
    EXPECT_EQ(view.calls.front(), "setTitle " + QString(QChar(0xb5)).toStdString() + "m");
}

TEST_F(ViewStatements, LabelsAndLegends)
{
    runOn(&view, "label \"a\" from 1 , 2 colour 5 scale 1; label \"b\" from 1 , 2 colour 81 scale 0 to 3 , 4;"
                 "label \"c\" auto scale 2; label \"d\" from 0,0 colour 82 scale 0; label 5 angle 3; label 1 at 7 9;"
                 "label overlay 0 \"first\"; label overlay 1 \"none\"\n");
    // Without "to" a label ends where it starts, and "auto" takes the view's default position and
    // colour -1. Scales 0, 1 and 2 arrive as kinds 7, 0 and 1. Colour 81 is accepted, but 82
    // leaves no line, so only three labels exist when label 5 is changed. Overlay 1, past the
    // view's single level, also leaves no line.
    EXPECT_EQ(view.calls,
              (Strings{"addLabel a colour 5 scale 1 from 1,2 to 1,2 kind 0 visible align 0",
                       "addLabel b colour 81 scale 0 from 1,2 to 3,4 kind 7 visible align 0",
                       "addLabel c colour -1 scale 2 from 0.25,0.75 to 0.25,0.75 kind 1 visible align 0",
                       "setLabel 5 0x10 kind 0 align 3 (index mis-match)", "setLabel 1 0x200 kind 7 align 0",
                       "setLevelOwnName 0 first", "repaint"}));
    view.calls.clear();
    runOn(&view, "key electrical at 2; key electrical at user 0.5, 0.25; key contours 3 at 6; key contours 4 at 2;"
                 "key regions at user 1, 1; key vectors at 0; key overlay at 4; key apply\n");
    // Numbered places pass their number with 0, 0 as coordinates; "user" passes code 7 and the
    // given point. Contours 3 moves the legend but contours 4 does nothing, and "key apply" adds
    // no call.
    EXPECT_EQ(view.calls,
              (Strings{"setLegendPosition 3 2 0 0", "setLegendPosition 3 7 0.5 0.25", "setLegendPosition 2 6 0 0",
                       "setLegendPosition 7 7 1 1", "setLegendPosition 4 0 0 0", "setLegendPosition 5 4 0 0",
                       "repaint"}));
}

TEST_F(ViewStatements, SelectDuplicateCutlineAndShift)
{
    RecordingView second;
    // Two levels share a name, so that a shift given by name has to reach both.
    second.levels = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    host.plots = {&view, &second};
    // With two plots, 0 and 3 are out of range and leave the target alone, so the duplicate still
    // lands on the first view. After select 2 the cutline and shifts go to the second. The shift
    // for "a" is logged twice, once per matching level, and "A" matches none because case counts.
    runOn(&view, "select 0; select 3; duplicate; select 2; cutline from 0 , 1 to 2 , 3;"
                 "shift \"a\" \"x+1\" \"y*2\"; shift \"A\" \"x\" \"y\"\n");
    EXPECT_EQ(view.calls, (Strings{"duplicatePlot", "repaint"}));
    EXPECT_EQ(second.calls, (Strings{"cutTargetSegment 0,1 2,3", "addCoordShift a | x+1 | y*2",
                                     "addCoordShift a | x+1 | y*2", "repaint"}));
    second.calls.clear();
    // On a cross section the same shift does nothing, although a level named "a" exists.
    second.type = Zp2d::CrossSectionPlot;
    runOn(&second, "shift \"a\" \"x\" \"y\"\n");
    EXPECT_EQ(second.calls, Strings{"repaint"});
    // A view whose painting is held gets no repaint.
    view.calls.clear();
    view.suspended = true;
    runOn(&second, "select 1\n");
    EXPECT_TRUE(view.calls.empty());
}

// An evaluator exists but no view is made the target, so each plot statement must be skipped
// without an error status.
TEST_F(ViewStatements, WithoutATargetNothingHappens)
{
    Zp2d::QtZpCs evaluator;
    EXPECT_EQ(Zp2d::zpcs_eval(Zp2d::kZpcsTagText,
                              "title main \"t\"; show mesh on; label \"a\" auto scale 0; key regions at 1; zoom out\n",
                              0, nullptr, 0, 0),
              0);
}

TEST_F(ViewStatements, GlobalDrawingValues)
{
    // Line index 4 is passed on but 6 is dropped, so the host's list below has one width entry.
    // The label, mark and legend values go to the shared settings objects, which outlive this
    // fixture.
    runOn(&view, "log label 2; mark frequency 3; graph width 4 2; graph width 6 1; sequence size 5;"
                 "sequence width 2; log zero -12.5; key opaque 0\n");
    EXPECT_EQ(Zp5d::Settings::C1D2DDraw::instance().logAxisNbrs().value(), 2);
    EXPECT_EQ(Zp5d::Settings::C1D2DDraw::instance().markFreq().value(), 3);
    EXPECT_EQ(Zp5d::Settings::CLegend::instance().backgroundType().value(), Zp5d::Settings::CLegend::Transparent);
    EXPECT_EQ(host.calls, (Strings{"setLineWidth 4 2", "setSequenceMarkSize 5", "setSequenceLineWidth 2",
                                   "setLogZero -12.5"}));
    double v = 0.0;
    // The logarithm of zero yields the host's stored value with status 0, which shows that
    // formulas read what the statement set.
    EXPECT_EQ(Zp2d::zpcs_evalFormula(QStringLiteral("log10(0)"), &v), 0);
    EXPECT_EQ(v, -12.5);
    // The numbers do not follow an obvious scale: 0 is transparent, 1 opaque and 2 clear.
    runOn(&view, "key opaque 2\n");
    EXPECT_EQ(Zp5d::Settings::CLegend::instance().backgroundType().value(), Zp5d::Settings::CLegend::Clear);
    runOn(&view, "key opaque 1\n");
    EXPECT_EQ(Zp5d::Settings::CLegend::instance().backgroundType().value(), Zp5d::Settings::CLegend::Opaque);
}

TEST_F(ViewStatements, PlainHostKeepsTheLogZeroInTheSafeLogarithm)
{
    // Takes the recording host out again. TearDown still restores the right one, since it uses the
    // pointer saved in SetUp and not this call's result.
    Zp2d::CommandHost::install(nullptr);
    runOn(&view, "log zero -7\n");
    // With no host of its own, the value goes to the floor of the shared logarithm helper, and
    // log(-1) then returns it.
    EXPECT_EQ(misc_logFloor(), -7.0);
    double v = 0.0;
    EXPECT_EQ(Zp2d::zpcs_evalFormula(QStringLiteral("log(-1)"), &v), 0);
    EXPECT_EQ(v, -7.0);
}

TEST_F(ViewStatements, QuitLetsTheRestOfTheLineRun)
{
    // Quit shows only in the status: -1099 comes back, but the title after it is still applied.
    EXPECT_EQ(runOn(&view, "quit; title main \"after\"\n"), -1099);
    EXPECT_EQ(view.calls.front(), "setTitle after");
    // For these statements only the status is checked. app_exit, unlike quit, leaves it at 0.
    EXPECT_EQ(runOn(&view, "app_exit; print \"p\"; save 1 \"f\" 2; draw all; load \"f\" overlay; select none;"
                           "delete; colour dark border 3; mark overlay 2; sequence mark 1 2\n"),
              0);
}

// A zoom recomputes the plot's coordinate shifts, which runs evaluations of
// their own; the line that zoomed goes on with its own state and target.
TEST_F(ViewStatements, EvaluationInsideAStatementHandsTheLineBack)
{
    double inner = 0.0;
    // Starts at a value neither check below expects, so a hook that never ran would be noticed.
    int innerStatus = 1;
    // Captures locals by reference, so it may run only while this test body is active.
    view.onTransform = [&] { innerStatus = Zp2d::zpcs_evalFormula(QStringLiteral("2*x"), &inner); };
    Zp2d::QtZpCs evaluator;
    Zp2d::zpcs_targetView = &view;
    double outer = 0.0;
    // The step count is set before the zoom and applied after it, with the hook's evaluation in
    // between. If the inner run shared the outer one's state, the 7, the target or the final 5
    // would be lost.
    const int status = Zp2d::zpcs_eval(Zp2d::kZpcsTagText,
                                       "contours 1 nsteps 7; zoom from 0 , 0 scale 2 , 2; contours 1 apply; eval 5\n",
                                       Zp2d::kZpcsTagResult, &outer, 0, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(outer, 5.0);
    EXPECT_EQ(innerStatus, -1002); // 2*x is no number
    EXPECT_EQ(Zp2d::zpcs_targetView, &view);
    // Stops the test here if nothing was applied, because last() must not be called on an empty
    // list.
    ASSERT_FALSE(view.displays.empty());
    // Contour 1 in the statement is index 0 in the set.
    EXPECT_EQ(view.last().mesh.contours[0].steps, 7);

    // Repeats the check with a different failure inside, a division by zero. Its status -1008
    // stays with the inner call, while the outer line ends with 0 and its own result 6.
    view.onTransform = [&] { innerStatus = Zp2d::zpcs_evalFormula(QStringLiteral("1/0"), &inner); };
    EXPECT_EQ(Zp2d::zpcs_eval(Zp2d::kZpcsTagText, "zoom out; zoom from 0, 0 scale 1, 1; eval 6\n",
                              Zp2d::kZpcsTagResult, &outer, 0, 0),
              0);
    EXPECT_EQ(innerStatus, -1008);
    EXPECT_EQ(outer, 6.0);
}

} // namespace
