// Calibration of inputs against the measured points of a response-surface
// plot and synthesis of inputs that meet the output targets, both run from
// the production-mode window's pages: what they recover, how the controllers
// and the technology follow, stops, and the refusals with their messages.

#include <zp2d/dialogs/prodmode/tests/prodfixture.h>

#include <zp2d/dialogs/prodmode/asasetupdlg.h>
#include <zp2d/dialogs/prodmode/calibration.h>
#include <zp2d/dialogs/prodmode/optimsetupdlg.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/dialogs/prodmode/synthesis.h>

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace Zp2d;

// y1 = 2 A + B and y2 = 0.75 C in the fixture's models.
struct CalSynthTest : ::testing::Test {
    ProdTest::TechnologyFixture f;
    Zp2dTest::MessageRecorder boxes;
    ProdModeDialog dialog{nullptr, f.viewA};

    KTFTechnology& t() { return f.technology(); }
    ProdControllerWidget* c(int i) { return dialog.controllerAt(i); }
    void toSlider(int i) { c(i)->findChild<QPushButton*>(QStringLiteral("mpArrow"))->click(); }
    void measured(const std::string& text)
    {
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        t().readMeasuredData(&buffer);
    }
    double value(const char* input) { return t().getInputRValue(QLatin1String(input)); }
    // Clicks the stop button from inside the run's event processing.
    void stopSoon(QPushButton* stop)
    {
        QTimer::singleShot(0, stop, [stop] { stop->click(); });
    }
};

TEST_F(CalSynthTest, MatrixCalibrationRecoversTheInputAndMovesTheControllers)
{
    // Points on y1 = 2 A + 0.8: B is what the calibration must find.
    measured("A y1\n1 2.8\n3 6.8\n5 10.8\n");
    dialog.setMode(ProdModeDlg::Calibration);
    toSlider(1);
    c(1)->setCalibrationCount(11);
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        c(1)->setValue(0.2);
        t().setInputRValue(QStringLiteral("B"), 0.2);
        f.clearRedraws();
        dialog.mpCalMethod->setCurrentIndex(method);
        testing::internal::CaptureStdout();
        dialog.mpCalStart->click();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "11 iterations, 1 RSMs, 3 measured = 0 seconds\n");
        EXPECT_NEAR(value("B"), 0.8, 1e-12);
        EXPECT_NEAR(c(1)->value(), 0.8, 1e-9);
        EXPECT_TRUE(f.viewA->needsRerender());
        EXPECT_EQ(dialog.mpCalStatLbl->text(), QStringLiteral("Succeeded"));
        // Nothing of the run stays behind.
        EXPECT_TRUE(dialog.calibration()->inputs().empty());
        EXPECT_EQ(dialog.calibration()->pointCount(), 0);
    }
    EXPECT_TRUE(boxes.lines.isEmpty());
}

TEST_F(CalSynthTest, OptimizerCalibrationMovesTheInputTowardThePoints)
{
    // Points on y1 = 2 A + 0.3, B starting from its nominal 0.5: the
    // optimiser compares the curve with the points themselves and ends
    // within its error bound of them.
    measured("A y1\n1 2.3\n3 6.3\n5 10.3\n");
    dialog.setMode(ProdModeDlg::Calibration);
    toSlider(1);
    dialog.mpCalMethod->setCurrentIndex(0);
    dialog.mpCalStart->click();
    const int status = dialog.calibration()->lastStatus();
    EXPECT_TRUE(status == 1 || status == 2 || status == 3 || (status >= 7 && status <= 9)) << status;
    EXPECT_EQ(dialog.mpCalStatLbl->text(), ProdModeDialog::optimizerStatusText(status));
    EXPECT_NEAR(value("B"), 0.3, 0.01);
    // The controller shows the applied value (to its slider's step).
    EXPECT_NEAR(c(1)->value(), value("B"), 0.01);
    EXPECT_TRUE(boxes.lines.isEmpty());
}

// Whatever the method, a calibration never leaves the curve farther from the
// measured points than it was before the run, and never reports a fit it
// did not make: a result that fits worse is not kept and the label says so.
TEST_F(CalSynthTest, NoResultFitsWorseThanTheStart)
{
    const QString noBetter = QStringLiteral("No better fit found: inputs left as they were");
    const struct Case {
        const char* what;
        const char* points; // on y1 = 2 A + B
        int method;         // 0 Optimizer, 1 Matrix
        int count;          // B's values in the matrix grid
        double b;           // B after the run
        double tolerance;
        int kept;           // 1 the result was kept, 0 not (B stays 0.5), -1 either
    } cases[] = {
        {"optimizer, points on B = 0.3", "A y1\n1 2.3\n3 6.3\n5 10.3\n", 0, 0, 0.3, 0.01, 1},
        // The start fits best already: the two points lie either side.
        {"optimizer, points either side of the start", "A y1\n3 6.2\n3 6.8\n", 0, 0, 0.5, 0.0, -1},
        {"optimizer, one point just above the start", "A y1\n3 6.52\n", 0, 0, 0.52, 0.005, 1},
        {"matrix, points on B = 0.8", "A y1\n1 2.8\n3 6.8\n", 1, 11, 0.8, 1e-9, 1},
        // B = 0.5 fits exactly; the grid holds only 0 and 1.
        {"matrix, a grid without the start", "A y1\n1 2.5\n3 6.5\n", 1, 2, 0.5, 0.0, 0},
    };
    dialog.setMode(ProdModeDlg::Calibration);
    toSlider(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        t().measured.clear();
        measured(k.points);
        c(1)->setValue(0.5);
        t().setInputRValue(QStringLiteral("B"), 0.5);
        c(1)->setCalibrationCount(k.count);
        dialog.plot = f.viewA->plot();
        const std::vector<RsmExperimentPoint> points = dialog.plot->allExperimentPoints();
        ASSERT_FALSE(points.empty());
        auto error = [&](double b) {
            double sum = 0.0;
            for (const RsmExperimentPoint& p : points)
                sum += (2 * p.x + b - p.y) * (2 * p.x + b - p.y);
            return sum;
        };
        const double before = error(0.5);
        dialog.mpCalMethod->setCurrentIndex(k.method);
        testing::internal::CaptureStdout();
        dialog.mpCalStart->click();
        testing::internal::GetCapturedStdout();
        EXPECT_LE(error(value("B")), before + 1e-12) << value("B");
        EXPECT_NEAR(value("B"), k.b, k.tolerance);
        if (k.kept == 1) {
            EXPECT_NE(dialog.mpCalStatLbl->text(), noBetter);
        } else if (k.kept == 0) {
            EXPECT_EQ(value("B"), 0.5);
            EXPECT_EQ(dialog.calibration()->lastStatus(), ProdCal::NoBetterFit);
            EXPECT_EQ(dialog.mpCalStatLbl->text(), noBetter);
        }
    }
    EXPECT_TRUE(boxes.lines.isEmpty());
}

TEST_F(CalSynthTest, MatrixGridStepsTheFirstInputFastest)
{
    dialog.setMode(ProdModeDlg::Calibration);
    toSlider(0);
    toSlider(1);
    c(0)->setCalibrationCount(2);
    c(1)->setCalibrationCount(3);
    ProdControllerWidget* controllers[] = {c(0), c(1)};
    ProdCal& cal = *dialog.calibration();
    ASSERT_TRUE(cal.setInputs(controllers, 2));
    const struct {
        int j;
        double a;
        double b;
    } cases[] = {{0, 0, 0}, {1, 10, 0}, {2, 0, 0.5}, {3, 10, 0.5}, {5, 10, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.j);
        ASSERT_TRUE(cal.applyParameters(k.j));
        EXPECT_DOUBLE_EQ(value("A"), k.a);
        EXPECT_DOUBLE_EQ(value("B"), k.b);
    }
    cal.release();
}

TEST_F(CalSynthTest, CalibrationGroupsPointsByTheSpecifiedCurveValues)
{
    // y3 = 2 A + B + E drawn along A with one curve per value of B; the
    // points lie on the curves of E = 0.3 for B = 0 and B = 1.
    const int y3 = ProdTest::TechnologyFixture::load("RSMFILE m3\nOUTPUT y3 0 1\nINPUT A 0 10 5\n"
                                                     "INPUT B 0 1 0.5\nINPUT E 0 1 0.5\nMODEL POLY\n"
                                                     "CONSTANT 0\nLINEAR 20 1 1\n");
    Zp2dTest::FakeView* view = f.plugin.show(ProdTest::TechnologyFixture::rsmPlot(y3, "A", "y3"));
    Plot* plot = view->plot();
    plot->display.rsm.oneD.familyName = QStringLiteral("B");
    dialog.setMode(ProdModeDlg::Calibration);
    ProdControllerWidget* e = dialog.findController(QStringLiteral("E"));
    ProdControllerWidget* b = dialog.findController(QStringLiteral("B"));
    ASSERT_TRUE(e && b);
    e->setMode(int(ProdControllerMode::Slider));
    e->setCalibrationCount(11);
    RsmExperimentPoint points[3];
    points[0].x = 2, points[0].y = 4.3, points[0].familyValue = 0;
    points[1].x = 2, points[1].y = 5.3, points[1].familyValue = 1;
    points[2].x = 4, points[2].y = 9.3, points[2].familyValue = 1;
    ProdControllerWidget* controllers[] = {e};
    ProdCal& cal = *dialog.calibration();
    testing::internal::CaptureStdout();
    // Without grouping (B at its current 0.5) the best grid value is 0.5.
    cal.start(plot, controllers, 1, points, 3, ProdCal::Matrix, false);
    EXPECT_NEAR(value("E"), 0.5, 1e-12);
    // Grouped by the values specified on B's controller: each point meets
    // its own curve.
    b->setMode(int(ProdControllerMode::Specify));
    b->findChild<QLineEdit*>(QStringLiteral("mpSpecify"))->setText(QStringLiteral("0 1"));
    cal.start(plot, controllers, 1, points, 3, ProdCal::Matrix, false);
    EXPECT_NEAR(value("E"), 0.3, 1e-12);
    // No point of any group: every error is 0 and combination 0 stays.
    b->findChild<QLineEdit*>(QStringLiteral("mpSpecify"))->setText(QStringLiteral("0.25"));
    cal.start(plot, controllers, 1, points, 3, ProdCal::Matrix, false);
    EXPECT_NEAR(value("E"), 0.0, 1e-12);
    testing::internal::GetCapturedStdout();
}

TEST_F(CalSynthTest, StopDuringMatrixKeepsTheBestSoFarAndTheStopText)
{
    measured("A y1\n1 2.8\n3 6.8\n");
    dialog.setMode(ProdModeDlg::Calibration);
    toSlider(1);
    c(1)->setCalibrationCount(11);
    dialog.mpCalMethod->setCurrentIndex(1);
    stopSoon(dialog.mpCalStop);
    testing::internal::CaptureStdout();
    dialog.mpCalStart->click();
    testing::internal::GetCapturedStdout();
    // Only combination 0 (B = 0) was tried before the stop: farther from
    // the points than the start, so B stays where it was.
    EXPECT_DOUBLE_EQ(value("B"), 0.5);
    EXPECT_EQ(dialog.mpCalStatLbl->text(), QStringLiteral("Calibration Stopped"));
    // A later start runs again.
    testing::internal::CaptureStdout();
    dialog.mpCalStart->click();
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(value("B"), 0.8, 1e-12);
}

TEST_F(CalSynthTest, StoppedOptimizerRunIsNotShownAsASuccess)
{
    measured("A y1\n1 2.8\n3 6.8\n");
    dialog.setMode(ProdModeDlg::Calibration);
    toSlider(1);
    dialog.mpCalMethod->setCurrentIndex(0);
    stopSoon(dialog.mpCalStop);
    dialog.mpCalStart->click();
    EXPECT_EQ(dialog.calibration()->lastStatus(), 0);
    EXPECT_EQ(dialog.mpCalStatLbl->text(), QStringLiteral("Calibration Stopped"));
}

TEST_F(CalSynthTest, CalibrationRefusalsChangeNothing)
{
    dialog.setMode(ProdModeDlg::Calibration);
    const QString ready = QStringLiteral("Calibration Ready");
    const QString noInputs = QStringLiteral(
        "Unable to perform Calibration:\nThere are no inputs chosen to be calibrated.\nPlease select one or more "
        "input controller and try again.");
    const QString noPlot = QStringLiteral("Unable to perform Calibration:\nThere is no RSM plot selected for "
                                          "calibration.\nPlease select one RSM plot and try again.");
    const QString noPoints = QStringLiteral(
        "Unable to perform Calibration:\nThere are no measured points to which the RSMs can be calibrated.\nPlease "
        "select RSMs with measured points and try again.");
    // No inputs wins over no plot.
    dialog.plot = nullptr;
    dialog.mpCalStart->click();
    toSlider(1);
    dialog.mpCalStart->click();
    dialog.plot = f.viewA->plot();
    dialog.mpCalStart->click();
    ASSERT_EQ(boxes.lines.size(), 3);
    EXPECT_TRUE(boxes.lines[0].endsWith(noInputs)) << boxes.lines[0].toStdString();
    EXPECT_TRUE(boxes.lines[1].endsWith(noPlot)) << boxes.lines[1].toStdString();
    EXPECT_TRUE(boxes.lines[2].endsWith(noPoints)) << boxes.lines[2].toStdString();
    for (const QString& line : boxes.lines)
        EXPECT_TRUE(line.contains(QStringLiteral("Zephrane Information")));
    EXPECT_EQ(dialog.mpCalStatLbl->text(), ready);
    EXPECT_DOUBLE_EQ(value("B"), 0.5);
}

struct SynthesisTest : CalSynthTest {
    // y2's model carries a measured shift, so y2 = 0.75 C + 0.3 meets its
    // target 1.5 at C = 1.6: a model value without the shift (or minus it)
    // lands elsewhere.
    static constexpr double kShiftY2 = 0.3;
    void SetUp() override
    {
        ktf_slot(f.viewC->plot()->levels.front().slot)->rsm->measuredShift = kShiftY2;
        f.viewA->setSelected(true);
        f.viewC->setSelected(true);
        t().setOutputTarget(QStringLiteral("y1"), 12.0);
        t().setOutputTarget(QStringLiteral("y2"), 1.5);
        dialog.setMode(ProdModeDlg::Synthesis);
        toSlider(0);
        toSlider(2);
    }
    void TearDown() override
    {
        const std::string log = dialog.synthesis()->lastLogPath();
        if (!log.empty())
            QFile::remove(QString::fromStdString(log));
    }
};

TEST_F(SynthesisTest, OptimizerReachesTheTargets)
{
    dialog.mpSynthMethod->setCurrentIndex(0);
    dialog.mpSynthStart->click();
    // y1 = 2 A + 0.5 = 12 and y2 = 0.75 C + 0.3 = 1.5.
    // The technology follows the controllers, to their slider's step.
    EXPECT_NEAR(value("A"), 5.75, 0.1);
    EXPECT_NEAR(value("C"), 1.6, 0.04 + 1e-9);
    const int status = dialog.synthesis()->lastStatus();
    EXPECT_GE(status, 1);
    EXPECT_LE(status, 10);
    EXPECT_EQ(dialog.mpSynthStatLbl->text(), ProdModeDialog::optimizerStatusText(status));
    // The current line is y1: its synthesised value, also after the run.
    EXPECT_NEAR(dialog.mpSynthCurVal->text().toDouble(), 12.0, 0.05);
    EXPECT_NEAR(dialog.synthesis()->outputValue(QStringLiteral("y2")), 1.5, 0.05);
    EXPECT_TRUE(dialog.synthesis()->inputs().empty());
    EXPECT_TRUE(f.viewC->needsRerender());
    // The setup window shows the run's figures.
    EXPECT_FALSE(dialog.optimSetupDlg()->current[0]->text().isEmpty());
    EXPECT_TRUE(boxes.lines.isEmpty());
}

TEST_F(SynthesisTest, AnnealingReachesTheTargets)
{
    // A tight cost precision (percent of the summed targets).
    AsaSetupDlg* asa = dialog.asaSetupDlg();
    asa->fields[2]->setText(QStringLiteral("0.01"));
    asa->fields[3]->setText(QStringLiteral("5"));
    asa->onOk();
    std::srand(7);
    // Once the run has collected its targets (y1 at 12), y1's target in the
    // technology moves to 14: the cost follows the current target, not the
    // value collected at the start.
    bool moved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!moved && !dialog.synthesis()->targets().empty()) {
            EXPECT_EQ(dialog.synthesis()->targets()[0].measured, 12.0);
            t().setOutputTarget(QStringLiteral("y1"), 14.0);
            moved = true;
        }
    });
    watch.start(0);
    dialog.mpSynthMethod->setCurrentIndex(1);
    dialog.mpSynthStart->click();
    watch.stop();
    ASSERT_TRUE(moved);
    const int status = dialog.synthesis()->lastStatus();
    EXPECT_TRUE(status == 0 || (status >= 11 && status <= 13)) << status;
    EXPECT_EQ(dialog.mpSynthStatLbl->text(), ProdModeDialog::optimizerStatusText(status));
    // The final cost is |y1 - 14| + |y2 - 1.5| at the best state.
    EXPECT_LT(dialog.synthesis()->finalCost(), 0.1);
    // 2 A + 0.5 = 14 and 0.75 C + 0.3 = 1.5.
    EXPECT_NEAR(value("A"), 6.75, 0.1);
    EXPECT_NEAR(value("C"), 1.6, 0.1);
    // "Current Value" of the current line (y1) is y1's response at the best
    // state, where the controllers stand (to their slider's step), not the
    // cost; the same for y2.
    const double y1 = dialog.synthesis()->outputValue(QStringLiteral("y1"));
    EXPECT_NEAR(y1, 14.0, 0.1);
    EXPECT_NEAR(y1, 2 * value("A") + value("B"), 2 * 0.1 + 1e-9);
    EXPECT_NEAR(dialog.mpSynthCurVal->text().toDouble(), y1, 1e-3);
    EXPECT_NEAR(dialog.synthesis()->outputValue(QStringLiteral("y2")), 1.5, 0.1);
    // The run's log stays on disk.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dialog.synthesis()->lastLogPath())));
}

TEST_F(SynthesisTest, CollectsEachDataSetOnceFromTheSelectedViews)
{
    f.viewB->setSelected(true); // y1 again, the same data set as viewA
    QString names[] = {QStringLiteral("A")};
    double starts[] = {5.0};
    ProdSynth& s = *dialog.synthesis();
    ASSERT_TRUE(s.setInputs(names, starts, 1));
    ASSERT_TRUE(s.collectTargets());
    ASSERT_EQ(s.targets().size(), 2u);
    EXPECT_EQ(s.targets()[0].name, QStringLiteral("y1"));
    EXPECT_EQ(s.targets()[0].measured, 12.0);
    EXPECT_EQ(s.targets()[1].name, QStringLiteral("y2"));
    EXPECT_DOUBLE_EQ(s.targetCost(), 13.5);
    EXPECT_EQ(s.inputs()[0].lower, 0.0);
    EXPECT_EQ(s.inputs()[0].upper, 10.0);
    s.release();
}

TEST_F(SynthesisTest, StopsEndTheRun)
{
    dialog.mpSynthMethod->setCurrentIndex(1);
    stopSoon(dialog.mpSynthStop);
    dialog.mpSynthStart->click();
    EXPECT_EQ(dialog.synthesis()->lastStatus(), 14);
    EXPECT_EQ(dialog.mpSynthStatLbl->text(), QStringLiteral("Too many invalid states"));

    dialog.mpSynthMethod->setCurrentIndex(0);
    stopSoon(dialog.mpSynthStop);
    dialog.mpSynthStart->click();
    EXPECT_EQ(dialog.synthesis()->lastStatus(), 0);
    // Status 0 of a stopped run is not shown as "Succeeded".
    EXPECT_EQ(dialog.mpSynthStatLbl->text(), QStringLiteral("Optimizer Stopped"));
}

TEST_F(SynthesisTest, RefusalsAndUnknownOutputs)
{
    const QString ready = QStringLiteral("Synthesis Ready");
    dialog.plot = nullptr;
    dialog.mpSynthStart->click();
    dialog.plot = f.viewA->plot();
    dialog.plot->display.rsm.oneD.yCount = 0;
    dialog.mpSynthStart->click();
    dialog.plot->display.rsm.oneD.yCount = 1;
    c(0)->setMode(int(ProdControllerMode::Fixed));
    c(2)->setMode(int(ProdControllerMode::Fixed));
    dialog.mpSynthStart->click();
    ASSERT_EQ(boxes.lines.size(), 3);
    EXPECT_TRUE(boxes.lines[0].endsWith(QStringLiteral(
        "Unable to perform process Synthesis:\nThere is no RSM plot selected.\nPlease select a plot and try again.")));
    EXPECT_TRUE(boxes.lines[1].endsWith(
        QStringLiteral("Unable to perform process Synthesis:\nThere are no models chosen in the selected RSM "
                       "plot.\nPlease display one or more models and try again.")));
    EXPECT_TRUE(boxes.lines[2].endsWith(QStringLiteral(
        "Unable to perform Synthesis:\nThere are no input controllers selected.\nPlease select one or more inputs "
        "and try again.")));
    EXPECT_EQ(dialog.mpSynthStatLbl->text(), ready);

    // An output the technology no longer has refuses the run.
    toSlider(0);
    t().removeOutput(QStringLiteral("y2"));
    testing::internal::CaptureStderr();
    dialog.mpSynthStart->click();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("KTFTechnology::getOutputTarget: no such output: y2"), std::string::npos) << err;
    EXPECT_EQ(dialog.mpSynthStatLbl->text(), QStringLiteral("Input parameter error"));
    EXPECT_DOUBLE_EQ(value("A"), 5.0);
    EXPECT_TRUE(dialog.synthesis()->inputs().empty());
}

} // namespace
