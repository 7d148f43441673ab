// The failure and yield analyses of the production window: the statistics
// result files they write, the histograms they show in new views, the
// samples file, the refusals of their start buttons and their stop buttons.

#include <zp2d/dialogs/prodmode/tests/prodfixture.h>

#include <zp2d/dialogs/prodmode/analysisfiles.h>
#include <zp2d/dialogs/prodmode/failureanalysis.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/dialogs/prodmode/yieldanalysis.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/main/qtzpapp.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace Zp2d;

// Tests compare this list before and after a run to prove that no result file stays behind. Files
// with the same prefix from another process would disturb the comparison.
QStringList resultFilesInTemp()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("zp2dresult_*")}, QDir::Files);
}

// Cells are given as text, exactly as they are to appear in the file.
std::vector<QByteArray> repeated(const char* value, int n)
{
    return std::vector<QByteArray>(size_t(n), QByteArray(value));
}

// The values of a loaded statistics column, by name.
std::vector<double> columnValues(const Plot* plot, const QString& name)
{
    std::vector<double> out;
    // The plot needs at least one level with a loaded data set. A name that matches no column
    // gives an empty vector, so the caller's comparison fails.
    const KTFStructure* data = ktf_slot(plot->levels.front().slot);
    for (const KTFStatColumn& column : data->statColumns)
        if (column.name == name)
            for (int i = 0; i < column.cellCount; ++i)
                out.push_back(column.cells[size_t(i)].value);
    return out;
}

TEST(AnalysisResultFileTest, TextLinesSplitsAndNumbers)
{
    // A limit of 0 values per line turns splitting off. Every value keeps its blank, the last one
    // too, just before the line end.
    EXPECT_EQ(statsResultText({{QStringLiteral("A"), repeated("3", 3)}}, 0),
              QByteArray("STATFILE 0 0\nC 0 4 R A\n3 3 3 \n"));

    // Continued after every 20th value; the backslash takes that value's
    // blank.
    const QByteArray forty = statsResultText({{QStringLiteral("y"), repeated("1", 40)}}, kYieldValuesPerLine);
    // Nineteen values with blanks and a twentieth with the backslash. The backslash follows every
    // full twenty, even the final one, so 40 values end in an empty line while 45 leave five on a
    // third line.
    const QByteArray twenty = QByteArray("1 ").repeated(19) + "1\\\n";
    EXPECT_EQ(forty, "STATFILE 0 0\nC 0 4 R y\n" + twenty + twenty + "\n");
    const QByteArray fortyFive = statsResultText({{QStringLiteral("y"), repeated("1", 45)}}, kYieldValuesPerLine);
    EXPECT_EQ(fortyFive, "STATFILE 0 0\nC 0 4 R y\n" + twenty + twenty + QByteArray("1 ").repeated(5) + "\n");

    // Two columns: both column lines come before the data lines; names are
    // Latin-1 with '?' for what it cannot hold.
    EXPECT_EQ(statsResultText({{QString::fromUtf8("\xc2\xb5m"), repeated("0", 2)},
                               {QString::fromUtf8("x\xe2\x82\xac"), repeated("1", 1)}},
                              0),
              QByteArray("STATFILE 0 0\nC 0 4 R \xb5m\nC 0 4 R x?\n0 0 \n1 \n"));

    // Numbers carry six significant digits without trailing zeros, so the seven digits of 1234567
    // are rounded into exponent form.
    EXPECT_EQ(analysisNumber(1.5), "1.5");
    EXPECT_EQ(analysisNumber(0.0001), "0.0001");
    EXPECT_EQ(analysisNumber(1234567.0), "1.23457e+06");
}

TEST(AnalysisResultFileTest, LoadsIndependentDataSetsAndLeavesNoFile)
{
    ProdTest::TechnologyFixture f;
    const QStringList before = resultFilesInTemp();
    QString name;
    std::vector<std::unique_ptr<Plot>> plots;
    {
        // The inner scope ends the life of the file object while the plots live on. That shows the
        // file is removed with its object and that the loaded data do not depend on it.
        AnalysisResultFile file;
        ASSERT_TRUE(file.isOpen());
        name = file.fileName();
        file.writeAndClose(statsResultText(
            {{QStringLiteral("A"), repeated("3", 3)}, {QStringLiteral("L"), repeated("7", 45)}}, kYieldValuesPerLine));
        // Loading the same file three times must give three separate data sets.
        for (int i = 0; i < 3; ++i)
            plots.emplace_back(file.load());
        // Loading must not remove the file, since a later load still needs it.
        EXPECT_TRUE(QFile::exists(name));
    }
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_EQ(resultFilesInTemp(), before);
    ASSERT_TRUE(plots[0] && plots[1] && plots[2]);
    std::vector<int> slots;
    for (const auto& plot : plots) {
        EXPECT_EQ(plot->type, PlotTypeStats);
        EXPECT_EQ(columnValues(plot.get(), QStringLiteral("A")), std::vector<double>({3, 3, 3}));
        // Written with 20 values per line, the 45 sevens come back as one column, so continued
        // lines are joined again. The other column keeps its own length of 3.
        EXPECT_EQ(columnValues(plot.get(), QStringLiteral("L")), std::vector<double>(45, 7.0));
        slots.push_back(plot->levels.front().slot);
    }
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(slots[1], slots[2]);
    // The first and third slots need their own check, because two unequal neighbouring pairs do
    // not rule out that these two are equal.
    EXPECT_NE(slots[0], slots[2]);
}

// Base of the analysis tests: a technology with views, a recorder for message boxes and a dialog
// on the first view. Member order matters, because the dialog is built from f.viewA and must be
// destroyed before the fixture that owns the technology. The list of result files is taken before
// a test body can start a run.
struct AnalysisTest : ::testing::Test {
    ProdTest::TechnologyFixture f;
    Zp2dTest::MessageRecorder boxes;
    ProdModeDialog dialog{nullptr, f.viewA};
    QStringList tempBefore = resultFilesInTemp();

    // Selecting the view does not yet give the dialog its plot; that takes a call of setMode, as
    // the refusal test relies on.
    AnalysisTest() { f.viewA->setSelected(true); }

    KTFTechnology& t() { return f.technology(); }
    ProdControllerWidget* c(int i) { return dialog.controllerAt(i); }
    // Clicks the controller's own arrow button, as a user would. In these tests index 0 is input A
    // and index 1 is B.
    void toSlider(int i) { c(i)->findChild<QPushButton*>(QStringLiteral("mpArrow"))->click(); }
    size_t viewCount() const { return f.plugin.manager.list.size(); }
    CView* lastView() const { return dynamic_cast<CView*>(f.plugin.manager.list.back()); }
    // y1 at A and B, as the model gives it.
    double y1(double a, double b)
    {
        // Computed from the loaded model, so expected values follow the fixture's coefficients and
        // the current shift instead of fixed numbers.
        const KTFRsm& m = *ktf_slot(f.viewA->plot()->levels.front().slot)->rsm;
        const double values[2] = {a, b};
        return ktfrsm_evaluate(m, values) + m.measuredShift;
    }
};

TEST_F(AnalysisTest, FailureRunShowsSortedIndexesWithLabels)
{
    dialog.setMode(ProdModeDlg::FailureAnalysis);
    toSlider(0); // A
    toSlider(1); // B
    // The sweep of A meets the failed value exactly at A = 3 (B nominal);
    // B's sweep with A at 5 stays farthest away.
    t().setOutputFailed(QStringLiteral("y1"), y1(3.0, 0.5));
    // Counted just before the start, so the check below sees only views made by this run.
    const size_t views = viewCount();
    dialog.mpFAStart->click();

    ASSERT_EQ(viewCount(), views + 1);
    CView* result = lastView();
    Plot* plot = result->plot();
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->view, result);
    EXPECT_EQ(plot->type, PlotTypeStats);
    // The new plot must be linked to its view and also entered in the plugin's monitor; either
    // could be missing without the other.
    const std::vector<Plot*>& registry = f.plugin.plugin->monitor()->plots;
    EXPECT_NE(std::find(registry.begin(), registry.end(), plot), registry.end());

    // Largest index first: A (index 1, a hundred copies of 0), then B
    // (index 0, one copy of 1).
    EXPECT_EQ(columnValues(plot, QStringLiteral("A")), std::vector<double>(100, 0.0));
    // The number of cells carries the index in percent: index 1 gives 100 cells, and index 0 still
    // leaves one. The cell value is the input's place in the sorted order.
    EXPECT_EQ(columnValues(plot, QStringLiteral("B")), std::vector<double>({1.0}));
    const StatsDisplay& stats = plot->display.stats;
    EXPECT_EQ(stats.chart, 0);
    ASSERT_EQ(stats.columnCount, 2);
    EXPECT_EQ(stats.columns[0], QStringLiteral("A"));
    EXPECT_EQ(stats.columns[1], QStringLiteral("B"));
    // The first edge 0 and the last edge 2 enclose both column values, 0 for A and 1 for B.
    ASSERT_EQ(stats.binCount, 3);
    EXPECT_EQ(stats.bins[0].edge, 0.0);
    EXPECT_EQ(stats.bins[2].edge, 2.0);
    EXPECT_EQ(stats.sortBins, 2);
    EXPECT_EQ(plot->flags[0] & 0x400, 0);
    EXPECT_EQ(plot->userAxisLabels[1], QStringLiteral("Comparative Failure Index (%)"));
    EXPECT_EQ(plot->subTitle, QStringLiteral("Results from Failure Analysis"));

    // One label per input naming the value found, sorted by text.
    ASSERT_EQ(plot->labelCount, 2);
    // The text joins the input's name with the value where its sweep came nearest to the failed
    // output: A meets it at 3, while B comes closest at 0.
    EXPECT_EQ(plot->labels[0].text, QStringLiteral("A: 3"));
    EXPECT_EQ(plot->labels[1].text, QStringLiteral("B: 0"));
    EXPECT_EQ(plot->labels[0].index, 0);
    EXPECT_EQ(plot->labels[0].scale, 2);
    EXPECT_EQ(plot->labels[0].link, 0u);
    EXPECT_EQ(plot->labels[0].fromX, plot->labels[0].toX);

    // The dialog's view is repainted; the last swept input stays at the top
    // of its sweep, the other at its nominal value.
    EXPECT_TRUE(f.viewA->needsRerender());
    EXPECT_NEAR(t().getInputRValue(QStringLiteral("A")), 5.0, 1e-3);
    EXPECT_NEAR(t().getInputRValue(QStringLiteral("B")), 0.99, 1e-3);
    EXPECT_EQ(dialog.mpFAStatLbl->text(), QStringLiteral("Failure Analysis Ready"));
    // An input count of 0 shows that the run's data were given up after the result was drawn.
    EXPECT_EQ(dialog.failureAnalysis()->info.inputCount, 0);
    EXPECT_EQ(resultFilesInTemp(), tempBefore);
    EXPECT_TRUE(boxes.lines.isEmpty());
}

TEST_F(AnalysisTest, StartsAreRefusedWithTheirMessages)
{
    // No plot: the window has not been given a mode yet.
    dialog.mpFAStart->click();
    // Both starts come before any setMode, so each page reports its own missing plot, the first
    // two messages expected below.
    dialog.mpYAStart->click();
    dialog.setMode(ProdModeDlg::FailureAnalysis);
    toSlider(0);
    // Only A is a slider at this point, one short of the two inputs a failure analysis needs.
    dialog.mpFAStart->click();
    // Takes away the last slider, so the yield page, which accepts a single input, has none left
    // either.
    c(0)->setMode(int(ProdControllerMode::Fixed)); // no slider at all
    dialog.setMode(ProdModeDlg::YieldAnalysis);
    dialog.mpYAStart->click();

    const QString box = QStringLiteral("BOX information: Zephrane Information | ");
    // The whole list is compared, so the order counts and an extra box would fail the test: four
    // clicks, four messages.
    EXPECT_EQ(boxes.lines,
              QStringList({box + "Unable to perform Failure Analysis test:\nThere is no RSM plot selected.\nPlease "
                                 "select a plot and try again.",
                           box + "Unable to perform Yield Analysis:\nThere are no RSM plots selected.\nPlease select "
                                 "at least one plot and try again.",
                           box + "Unable to perform Failure Analysis:\nThere must be at least two inputs chosen for "
                                 "probability testing.\nPlease select more input controller and try again.",
                           box + "Unable to perform Yield Analysis:\nThere are no input controllers selected.\nPlease "
                                 "select one or more inputs and try again."}));
    // Still the three views from before the clicks; no refused start opened another.
    EXPECT_EQ(viewCount(), 3u);
}

// Each analysis is stopped in two ways, by its button and by the notice that the plot changed.
// Neither may leave a new view, sample buffers or a result file.
TEST_F(AnalysisTest, StopsEndRunsWithoutResults)
{
    struct Case {
        const char* what;
        int mode;
        bool viaPlot; // the plot losing its levels asks the stop
    };
    // The four cases share one dialog, so each begins with the state the one before left behind.
    for (const Case& k : {Case{"failure stop button", ProdModeDlg::FailureAnalysis, false},
                          Case{"failure plot closed", ProdModeDlg::FailureAnalysis, true},
                          Case{"yield stop button", ProdModeDlg::YieldAnalysis, false},
                          Case{"yield plot closed", ProdModeDlg::YieldAnalysis, true}}) {
        SCOPED_TRACE(k.what);
        dialog.setMode(k.mode);
        // After the first case the controllers can already be sliders, so the arrow is clicked
        // only where the mode still has to change.
        if (c(0)->mode() != ProdControllerMode::Slider)
            toSlider(0);
        if (c(1)->mode() != ProdControllerMode::Slider)
            toSlider(1);
        const bool failure = k.mode == ProdModeDlg::FailureAnalysis;
        QPushButton* stop = failure ? dialog.mpFAStop : dialog.mpYAStop;
        // A timer of 0 ms fires when events are next processed. The start click below returns only
        // after the run, so the stop arrives from inside it. The lambda captures by reference and
        // therefore has to fire before this pass of the loop ends.
        QTimer::singleShot(0, &dialog, [&] {
            if (k.viaPlot)
                dialog.markAnalysesPending();
            else
                stop->click();
        });
        const size_t views = viewCount();
        (failure ? dialog.mpFAStart : dialog.mpYAStart)->click();
        // A stopped run must not draw a partial result.
        EXPECT_EQ(viewCount(), views);
        if (failure) {
            EXPECT_EQ(dialog.failureAnalysis()->info.inputCount, 0);
            // Only the button writes its own status text. A stop through the plot leaves the text
            // from the start of the run.
            EXPECT_EQ(dialog.mpFAStatLbl->text(),
                      k.viaPlot ? QStringLiteral("Working...") : QStringLiteral("Failure Analysis Stopped"));
        } else {
            const YaInfo& info = dialog.yieldAnalysis()->info;
            // Null pointers and a zero count show that the sample arrays were released on the
            // stopped path as well.
            EXPECT_EQ(info.inputSamples, nullptr);
            EXPECT_EQ(info.outputSamples, nullptr);
            EXPECT_EQ(info.sampleCount, 0);
            // Checks only that the run does not claim to have finished, which holds for both ways
            // of stopping.
            EXPECT_NE(dialog.mpYAStatLbl->text(), QStringLiteral("Yield Analysis Ready"));
        }
    }
    EXPECT_EQ(resultFilesInTemp(), tempBefore);
}

// Runs every yield test in a temporary current directory, because the numbered samples files are
// written to the current directory. Each test thus begins numbering at 0 and leaves nothing
// behind.
struct YieldTest : AnalysisTest {
    // A measured shift that is not 0, so that a sample made from the model
    // minus the shift (or without it) cannot pass for model + shift.
    static constexpr double kShift = 2.5;
    QTemporaryDir work;
    // Initialised before the constructor body changes the directory, so it holds the one to go
    // back to.
    QString previous = QDir::currentPath();
    YieldTest()
    {
        QDir::setCurrent(work.path());
        ktf_slot(f.viewA->plot()->levels.front().slot)->rsm->measuredShift = kShift;
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // temporary directory by the time QTemporaryDir removes it.
    ~YieldTest() override { QDir::setCurrent(previous); }

    // The text ends with a line break, so splitting adds one empty entry: n samples give n + 2
    // entries with the header.
    QStringList samplesLines(const QString& name)
    {
        QFile file(work.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.endsWith('\n'));
        return QString::fromLatin1(text).split(QLatin1Char('\n'));
    }
};

TEST_F(YieldTest, HistogramPerOutputAndNumberedSamplesFiles)
{
    f.viewC->setSelected(true); // y2 joins as the second output
    dialog.setMode(ProdModeDlg::YieldAnalysis);
    toSlider(0); // A, no distribution: its nominal 5 in every sample
    toSlider(1); // B, Gaussian
    t().setInputDistribution(QStringLiteral("A"), KTFDistributionFlat, 5.0, 0.5);
    t().setInputDistribution(QStringLiteral("B"), KTFDistributionGaussian, 0.5, 0.1);
    // With 20 values per line, 45 samples fill two lines and part of a third in the result file.
    dialog.mpYANumSamples->setText(QStringLiteral("45"));
    dialog.mpYAMethod->setCurrentIndex(2); // samples file, controllers stay
    const size_t views = viewCount();
    dialog.mpYAStart->click();

    // One view for each output, in the order y1, y2, which the loop below relies on.
    ASSERT_EQ(viewCount(), views + 2);
    const std::vector<Zp5d::CView*>& list = f.plugin.manager.list;
    const QString outputs[2] = {QStringLiteral("y1"), QStringLiteral("y2")};
    for (int k = 0; k < 2; ++k) {
        Plot* plot = dynamic_cast<CView*>(list[views + size_t(k)])->plot();
        ASSERT_TRUE(plot);
        EXPECT_EQ(plot->type, PlotTypeStats);
        EXPECT_EQ(plot->display.stats.columnCount, 1);
        EXPECT_EQ(plot->display.stats.columns[0], outputs[k]);
        EXPECT_EQ(plot->display.stats.sortBins, 0);
        EXPECT_NE(plot->flags[1] & 0x4, 0);
        EXPECT_EQ(plot->subTitle, QStringLiteral("Results from Yield Analysis"));
        // Every data set holds every column of the file.
        EXPECT_EQ(columnValues(plot, QStringLiteral("A")), std::vector<double>(45, 5.0));
        EXPECT_EQ(columnValues(plot, QStringLiteral("B")).size(), 45u);
        EXPECT_EQ(columnValues(plot, outputs[k]).size(), 45u);
    }
    // y2 depends on C only, which is not chosen: one value for the batch.
    const std::vector<double> y2 =
        columnValues(dynamic_cast<CView*>(list[views + 1])->plot(), QStringLiteral("y2"));
    // Counts the samples equal to the first one; all 45 must match.
    EXPECT_EQ(std::count(y2.begin(), y2.end(), y2.front()), 45);

    const QStringList lines = samplesLines(QStringLiteral("yield.nn.0"));
    ASSERT_EQ(lines.size(), 47); // header, 45 samples, the empty rest
    EXPECT_EQ(lines[0], QStringLiteral("\"A\" \"B\" *\"y1\" *\"y2\" "));
    const std::vector<double> b = columnValues(dynamic_cast<CView*>(list[views])->plot(), QStringLiteral("B"));
    const std::vector<double> y1s = columnValues(dynamic_cast<CView*>(list[views])->plot(), QStringLiteral("y1"));
    for (int s = 0; s < 45; ++s) {
        const QStringList fields = lines[s + 1].split(QLatin1Char(' '));
        // Four values, each followed by a blank, split into five fields with the last one empty.
        ASSERT_EQ(fields.size(), 5);
        EXPECT_EQ(fields[0], QStringLiteral("5"));
        // The data set keeps single precision.
        EXPECT_EQ(double(float(fields[1].toDouble())), b[size_t(s)]);
        // The limits lie three deviations either side of the mean: 0.5 - 3 * 0.1 = 0.2 and 0.5 + 3
        // * 0.1 = 0.8.
        EXPECT_GE(b[size_t(s)], 0.2 - 1e-12);
        EXPECT_LE(b[size_t(s)], 0.8 + 1e-12);
        const KTFRsm& m = *ktf_slot(f.viewA->plot()->levels.front().slot)->rsm;
        const double inputs[2] = {5.0, b[size_t(s)]};
        // The tolerance is relative but never below 1e-4: a response of 250 may be off by 0.025,
        // one of 0.3 by 0.0001. It absorbs the single precision of the stored columns.
        EXPECT_NEAR(y1s[size_t(s)], ktfrsm_evaluate(m, inputs) + kShift,
                    1e-4 * std::max(1.0, std::fabs(y1s[size_t(s)])));
    }
    EXPECT_EQ(dialog.mpYAStatLbl->text(), QStringLiteral("Yield Analysis Ready"));
    // With this method the controllers stay put, so B still has its nominal value after 45 drawn
    // samples.
    EXPECT_DOUBLE_EQ(t().getInputRValue(QStringLiteral("B")), 0.5);

    // A second run numbers its file on; the first is never overwritten.
    dialog.mpYANumSamples->setText(QStringLiteral("3"));
    dialog.mpYAMethod->setCurrentIndex(2);
    dialog.mpYAStart->click();
    // Three samples plus the header and the empty rest make 5 entries, while the first file must
    // keep its 47.
    EXPECT_EQ(samplesLines(QStringLiteral("yield.nn.1")).size(), 5);
    EXPECT_EQ(samplesLines(QStringLiteral("yield.nn.0")).size(), 47);
    EXPECT_EQ(resultFilesInTemp(), tempBefore);
}

TEST_F(YieldTest, ReportsProgressAndMovesSlidersWhenAsked)
{
    dialog.setMode(ProdModeDlg::YieldAnalysis);
    toSlider(1); // B
    t().setInputDistribution(QStringLiteral("B"), KTFDistributionGaussian, 0.5, 0.1);
    // Records the status text at every event processing of the run.
    QStringList seen;
    // An interval of 0 makes the timer fire whenever the run processes events. Only changes of the
    // text are kept, so the list does not depend on how often it fires.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.back() != dialog.mpYAStatLbl->text())
            seen.append(dialog.mpYAStatLbl->text());
    });
    watch.start(0);

    // Fast: a report every hundred samples, then the collation.
    dialog.mpYANumSamples->setText(QStringLiteral("300"));
    dialog.mpYAMethod->setCurrentIndex(0);
    dialog.mpYAStart->click();
    watch.stop();
    // 300 samples give exactly three reports. The final text is in the list too, so the run
    // processes events once more after setting it.
    EXPECT_EQ(seen, QStringList({"Working...", "100 Points Sampled", "200 Points Sampled", "300 Points Sampled",
                                 "Collating Data...", "Yield Analysis Ready"}));
    // Method 0 writes no samples file, and the next line shows that it leaves the controller
    // alone.
    EXPECT_TRUE(QDir(work.path()).entryList({QStringLiteral("yield.nn*")}, QDir::Files).isEmpty());
    EXPECT_DOUBLE_EQ(t().getInputRValue(QStringLiteral("B")), 0.5);
    EXPECT_EQ(dialog.mpYAStatLbl->text(), QStringLiteral("Yield Analysis Ready"));

    // Slider update with the samples file: the controller ends at the last
    // sample (to the slider's step).
    dialog.mpYANumSamples->setText(QStringLiteral("7"));
    dialog.mpYAMethod->setCurrentIndex(3);
    dialog.mpYAStart->click();
    // Number 0 is still free because the fast run before wrote no file.
    const QStringList lines = samplesLines(QStringLiteral("yield.nn.0"));
    ASSERT_EQ(lines.size(), 9);
    // The header is entry 0 and the samples are entries 1 to 7, so entry 7 is the last. B is the
    // only chosen input and comes first on the line.
    const double lastSample = lines[7].split(QLatin1Char(' '))[0].toDouble();
    EXPECT_NEAR(t().getInputRValue(QStringLiteral("B")), lastSample, 0.011);
}

TEST_F(YieldTest, SampleCountThatIsNotPositiveIsRefused)
{
    dialog.setMode(ProdModeDlg::YieldAnalysis);
    toSlider(1); // B
    t().setInputDistribution(QStringLiteral("B"), KTFDistributionGaussian, 0.5, 0.1);
    const QString refusal = QStringLiteral("BOX information: Zephrane Information | Unable to perform Yield "
                                           "Analysis:\nThe number of samples must be a whole number greater than "
                                           "0.\nPlease enter the number of samples and try again.");
    const QString tooMany = QStringLiteral("BOX information: Zephrane Information | Unable to perform Yield "
                                           "Analysis:\nThe number of samples must be at most 10000000.\nPlease "
                                           "enter fewer samples and try again.");
    const size_t views = viewCount();
    // Covers empty text, zero, a negative number, a word, a fraction and two counts above the
    // limit. The first five get one message and the last two the other.
    for (const char* count : {"", "0", "-5", "many", "2.5", "10000001", "2000000000"}) {
        SCOPED_TRACE(count);
        // The text's length picks the message: the two counts that are too large have 8 and 10
        // characters, the others at most 4.
        const QString expected = QByteArray(count).size() >= 8 ? tooMany : refusal;
        boxes.lines.clear();
        // A marker text, so that a refusal which touches the status label is noticed.
        dialog.mpYAStatLbl->setText(QStringLiteral("before"));
        dialog.mpYANumSamples->setText(QString::fromLatin1(count));
        dialog.mpYAMethod->setCurrentIndex(3); // would move sliders and write a samples file
        dialog.mpYAStart->click();
        EXPECT_EQ(boxes.lines, QStringList{expected});
        // Nothing drawn, nothing written, and no word of a finished run.
        EXPECT_EQ(viewCount(), views);
        EXPECT_TRUE(QDir(work.path()).entryList({QStringLiteral("yield.nn*")}, QDir::Files).isEmpty());
        EXPECT_EQ(dialog.mpYAStatLbl->text(), QStringLiteral("before"));
        // B at its nominal value shows that no sample was applied to the controllers before the
        // count was checked.
        EXPECT_DOUBLE_EQ(t().getInputRValue(QStringLiteral("B")), 0.5);
    }
    EXPECT_EQ(resultFilesInTemp(), tempBefore);

    // One sample is a run.
    boxes.lines.clear();
    // The smallest accepted count: no message, and one new view for the single output.
    dialog.mpYANumSamples->setText(QStringLiteral("1"));
    dialog.mpYAMethod->setCurrentIndex(0);
    dialog.mpYAStart->click();
    EXPECT_TRUE(boxes.lines.isEmpty());
    EXPECT_EQ(viewCount(), views + 1);
}

} // namespace
