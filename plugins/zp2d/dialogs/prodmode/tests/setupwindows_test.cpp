// The setup windows (input ranges, SPC limits): their rows, Update, Apply
// with its checks, the close question; and the 2D view's production
// commands opening the real production window and its setup windows.

#include <zp2d/dialogs/prodmode/tests/prodfixture.h>
#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/dialogs/prodmode/asasetupdlg.h>
#include <zp2d/dialogs/prodmode/experresultsdlg.h>
#include <zp2d/dialogs/prodmode/inputdistribdlg.h>
#include <zp2d/dialogs/prodmode/inputrangedlg.h>
#include <zp2d/dialogs/prodmode/optimsetupdlg.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/dialogs/prodmode/spclimitsdlg.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>

#include <framework/views/actionid.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;

// Members are built top down, so the fixture's view exists before the dialog that takes f.viewA,
// and the dialog is destroyed first. The recorder in boxes keeps the text of message boxes in
// lines and replies to questions from answers.
struct SetupTest : ::testing::Test {
    ProdTest::TechnologyFixture f;
    Zp2dTest::MessageRecorder boxes;
    ProdModeDialog dialog{nullptr, f.viewA};
    KTFTechnology& t() { return f.technology(); }
};

// An edit passes through three places: the text fields, the row's text after Update, and the
// technology after Apply. The test checks after each step that the next place is still untouched.
TEST_F(SetupTest, InputRangesListEditAndApply)
{
    InputRangeDlg& d = *dialog.inputRangeDlg();
    d.show();
    ASSERT_EQ(d.mpList->count(), 3);
    // The row text is itself the data: Apply reads the numbers back from it, so the column format
    // matters for more than looks.
    EXPECT_EQ(d.mpList->item(0)->text(), QString::asprintf("%-27s%17g%17g%17g", "\"A\"", 0.0, 10.0, 5.0));
    EXPECT_EQ(d.mpName->text(), QStringLiteral("A"));
    EXPECT_EQ(d.mpNominal->text(), QStringLiteral("5"));

    // Update writes the row only; the technology waits for Apply.
    d.mpList->setCurrentRow(1);
    EXPECT_EQ(d.mpName->text(), QStringLiteral("B"));
    d.mpMin->setText(QStringLiteral("0.2"));
    d.mpNominal->setText(QStringLiteral("0.2"));
    d.mpUpdate->click();
    EXPECT_TRUE(d.isModified());
    // The maximum field was not touched, so the row keeps its 1 between the two new values.
    EXPECT_EQ(d.mpList->item(1)->text(), InputRangeDlg::rowText("B", 0.2, 1, 0.2));
    EXPECT_EQ(t().inputs[1].rangeLow, 0.0);

    // Two invalid rows: one box each in list order, the valid rows stored.
    d.mpList->item(0)->setText(InputRangeDlg::rowText("A", 3, 3, 3));
    // C breaks nom<=max, with 5 above 4. A above breaks only min<max, since 3<=3<=3 holds but 3<3
    // does not.
    d.mpList->item(2)->setText(InputRangeDlg::rowText("C", 0, 4, 5));
    dialog.setMode(ProdModeDlg::Interactive);
    // Cleared here so that the needsRerender() check further down can only be met by the Apply.
    f.clearRedraws();
    // A count set before Apply; it must outlive the change of range that Apply passes on to the
    // controller.
    dialog.controllerAt(1)->setCalibrationCount(4);
    d.mpApply->click();
    EXPECT_EQ(boxes.lines,
              QStringList({"BOX information: Zephrane Information | Invalid values were given for\nA\nCheck that "
                           "min<=nom, nom<=max and min<max",
                           "BOX information: Zephrane Information | Invalid values were given for\nC\nCheck that "
                           "min<=nom, nom<=max and min<max"}));
    EXPECT_EQ(t().inputs[1].rangeLow, 0.2);
    EXPECT_EQ(t().inputs[1].nominal, 0.2);
    // A's rejected row has not reached the technology: the old maximum of 10 stands, not the row's
    // 3.
    EXPECT_EQ(t().inputs[0].rangeHigh, 10.0);
    // The flag is cleared although two rows were refused, so a refused row alone does not leave
    // the window modified.
    EXPECT_FALSE(d.isModified());
    EXPECT_TRUE(f.viewA->needsRerender());
    // The controllers took the new range.
    EXPECT_EQ(dialog.controllerAt(1)->minimum(), 0.2);
    EXPECT_EQ(dialog.controllerAt(1)->calibrationCount(), 4);

    // A nominal at either end is stored.
    d.mpList->item(2)->setText(InputRangeDlg::rowText("C", 0, 4, 4));
    // The row text was set directly, without Update, and apply() still stores it, as it goes by
    // the rows and not by the fields.
    d.apply();
    EXPECT_EQ(t().inputs[2].nominal, 4.0);
}

// Storing a nominal value resets the input's distribution mean and spread
// (a tenth of the nominal): OK without an edit reset every spread the
// technology file had set. Only the inputs whose rows were changed are
// stored; the others keep their values, beyond the row's six digits too.
TEST_F(SetupTest, InputRangesStoreOnlyTheChangedRows)
{
    InputRangeDlg& d = *dialog.inputRangeDlg();
    const struct {
        const char* name;
        double low, high, nominal;
    } edits[] = {
        {nullptr, 0, 0, 0},    // OK without an edit
        {"A", 1, 10, 5},       // a new range
        {"B", 0, 1, 0.25},     // a new nominal value
    };
    // The rounds share one technology, so a range stored for A in the second round is still there
    // in the third. That is why the expected values are taken anew in each round.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name ? e.name : "none");
        for (int i = 0; i < t().inputCount; ++i) {
            const QString name = t().inputs[i].name;
            // The extra 1e-9 is lost in a row's six digits: 5.000000001 prints as 5. An input
            // stored from its row without need would therefore show up as a changed nominal value.
            t().setInputNominal(name, t().getInputNominal(name) + 1e-9);
            // This has to follow setInputNominal(), which resets mean and spread. For A, with
            // nominal 5, the reset leaves 5 and 0.5, so the 0.5 and 0.08 set here can be told from
            // it.
            t().setInputDistribution(name, KTFDistributionGaussian, 0.5, 0.08);
        }
        // A full copy, taken after the preparation and before the window opens, so the untouched
        // inputs can be compared exactly, the 1e-9 included.
        const std::vector<KTFInput> before(t().inputs, t().inputs + t().inputCount);
        d.show();
        if (e.name) {
            // The index of an input in the technology is also its row in the list.
            const int row = t().findInput(QLatin1String(e.name));
            d.mpList->item(row)->setText(InputRangeDlg::rowText(QLatin1String(e.name), e.low, e.high, e.nominal));
        }
        d.mpOk->click();
        EXPECT_TRUE(boxes.lines.isEmpty()) << boxes.lines.join('\n').toStdString();
        for (int i = 0; i < t().inputCount; ++i) {
            const KTFInput& now = t().inputs[i];
            SCOPED_TRACE(now.name.toStdString());
            if (e.name && now.name == QLatin1String(e.name)) {
                EXPECT_EQ(now.rangeLow, e.low);
                EXPECT_EQ(now.rangeHigh, e.high);
                EXPECT_EQ(now.nominal, e.nominal);
                EXPECT_EQ(now.mean, e.nominal);
                // Holds for A too, where only the range was meant to change: the whole row is
                // stored, and storing nominal 5 sets the mean to 5 and the spread to 0.5. For B
                // the spread becomes 0.025.
                EXPECT_DOUBLE_EQ(now.sdev, e.nominal / 10);
            } else {
                EXPECT_EQ(now.rangeLow, before[size_t(i)].rangeLow);
                EXPECT_EQ(now.rangeHigh, before[size_t(i)].rangeHigh);
                EXPECT_EQ(now.nominal, before[size_t(i)].nominal);
                EXPECT_EQ(now.mean, 0.5);
                EXPECT_EQ(now.sdev, 0.08);
            }
        }
    }
}

TEST_F(SetupTest, InputRangesSelectionAndClosing)
{
    InputRangeDlg& d = *dialog.inputRangeDlg();
    // Both new names contain "tox", so the search by name below has two rows to choose from.
    t().addInput(QStringLiteral("tox2"), 1, 2);
    t().addInput(QStringLiteral("tox"), 3, 4);
    d.show();
    d.showInput(QStringLiteral("tox"));
    // The first row that contains the name.
    ASSERT_EQ(d.mpList->selectedItems().size(), 1);
    EXPECT_EQ(d.mpList->selectedItems()[0], d.mpList->item(3));
    // The 3 was given with "tox", while "tox2" got 1 and 2. So the selected row is the one of
    // "tox", although "tox2" was added before it, and the fields follow the selection.
    EXPECT_EQ(d.mpMin->text(), QStringLiteral("3"));

    // Without a current row Update does nothing.
    d.mpList->setCurrentRow(-1);
    d.mpUpdate->click();
    EXPECT_FALSE(d.isModified());

    d.mpList->setCurrentRow(0);
    // Update marks the window as modified even when the fields still hold the row's own values,
    // which is enough to bring up the question on closing.
    d.mpUpdate->click();
    // One refusal is queued. The first close asks and is refused, so the window stays; the second
    // close goes through without a further box, which the unchanged line count proves.
    boxes.answers = {false};
    d.close();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(boxes.lines.size(), 1);
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(boxes.lines.size(), 1);

    // Showing again drops updated rows.
    d.show();
    d.mpList->setCurrentRow(0);
    d.mpMax->setText(QStringLiteral("99"));
    d.mpUpdate->click();
    // hide() sends no close event, so the question is not asked and the updated row is still
    // pending when the window is shown again.
    d.hide();
    d.show();
    EXPECT_EQ(d.mpList->item(0)->text(), InputRangeDlg::rowText("A", 0, 10, 5));
}

// Limits travel as a pair of arrays, a value and a flag for each position. A position whose flag
// is 0 shows as "None", whatever its value is.
TEST_F(SetupTest, SpcLimitRowsRoundTrip)
{
    SpcLimitsDlg& d = *dialog.spcLimitsDlg();
    const double limits[kSpcLimitCount] = {1.5, 0, 1, 0, 0.5};
    const int set[kSpcLimitCount] = {1, 0, 1, 0, 1};
    t().setSpcLimits(QStringLiteral("y1"), limits, set);
    d.show();
    EXPECT_EQ(d.mpList->item(0)->text(),
              QString::asprintf("%-17s%9g%9s%9g%9s%9g", "\"y1\"", 1.5, "None", 1.0, "None", 0.5));
    EXPECT_EQ(d.limitFields[1]->text(), QStringLiteral("None"));
    EXPECT_EQ(d.limitFields[4]->text(), QStringLiteral("0.5"));

    // Values that fill their field still round-trip through Apply.
    d.mpList->setCurrentRow(1);
    EXPECT_EQ(d.mpModelName->text(), QStringLiteral("y2"));
    // "-0.123457" has nine characters and so fills a nine-wide column completely; "1234567" needs
    // eleven once it is printed with six digits. The last three are the ways to leave a limit
    // unset: empty, "None" and text that is no number.
    const char* const typed[] = {"-0.123457", "1234567", "", "None", "junk"};
    for (int i = 0; i < kSpcLimitCount; ++i)
        d.limitFields[i]->setText(QLatin1String(typed[i]));
    d.mpUpdate->click();
    // The first two fields are set off by a blank of their own, for without it a value that fills
    // its column would run into its neighbour and the row could not be split again.
    EXPECT_EQ(d.mpList->item(1)->text(), QString::asprintf("%-17s %s %s%9s%9s%9s", "\"y2\"", "-0.123457", "1.23457e+06", "None", "None", "None"));
    // Back on the row: the stored limits, not the updated row.
    d.mpList->setCurrentRow(0);
    d.mpList->setCurrentRow(1);
    EXPECT_EQ(d.limitFields[0]->text(), QStringLiteral("None"));
    // The fields show "None" at this point while the row holds the updated values; the results
    // below prove that apply() reads the rows.
    d.apply();
    double got[kSpcLimitCount];
    int gotSet[kSpcLimitCount];
    ASSERT_TRUE(t().getSpcLimits(QStringLiteral("y2"), got, gotSet));
    EXPECT_EQ(got[0], -0.123457);
    // The row holds 1.23457e+06, so 1234570 is stored and not the 1234567 that was typed: the six
    // digits of the row limit what is kept.
    EXPECT_EQ(got[1], 1234570.0);
    EXPECT_EQ(std::vector<int>(gotSet, gotSet + 5), (std::vector<int>{1, 1, 0, 0, 0}));
    // y1 was not edited, and its unset positions come back with flag 0 instead of turning into
    // real limits of zero.
    ASSERT_TRUE(t().getSpcLimits(QStringLiteral("y1"), got, gotSet));
    EXPECT_EQ(got[0], 1.5);
    EXPECT_EQ(got[4], 0.5);
    EXPECT_EQ(std::vector<int>(gotSet, gotSet + 5), (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST_F(SetupTest, ExperimentalResultsStoreResultsAndModelOffsets)
{
    ExperResultsDlg& d = *dialog.experResultsDlg();
    // The modelled value is the model evaluated at the nominal inputs, checked below against a
    // direct evaluation; a name without a model gives 0.
    const double m1 = ExperResultsDlg::modelledValue(QStringLiteral("y1"));
    const double m2 = ExperResultsDlg::modelledValue(QStringLiteral("y2"));
    EXPECT_EQ(m1, ktfrsm_evalnominal(*ktf_slot(ktf_findrsm(QStringLiteral("y1")))->rsm));
    EXPECT_EQ(ExperResultsDlg::modelledValue(QStringLiteral("nothing")), 0.0);
    t().setExperimentalResult(QStringLiteral("y1"), 0.123456789);
    d.show();
    ASSERT_EQ(d.mpList->count(), 2);
    // The number columns are the result, the modelled value, their difference, and the prediction.
    // The prediction is the model plus the difference, which is the result again.
    EXPECT_EQ(d.mpList->item(0)->text(), QString::asprintf("%-30s%16g%16g%16g%16g", "\"y1\"", 0.123456789, m1,
                                                           0.123456789 - m1, 0.123456789));
    // Without a result the difference counts as 0, so the prediction is the bare modelled value.
    EXPECT_EQ(d.mpList->item(1)->text(), QString::asprintf("%-30s%16s%16g%16g%16g", "\"y2\"", "None", m2, 0.0, m2));
    EXPECT_EQ(d.mpExperResult->text(), QStringLiteral("0.123457"));

    // The second line: no result yet; Update with 0.6 rewrites only the line.
    d.mpList->setCurrentRow(1);
    // A QListWidget keeps its current row and its selection apart, so both are put on the second
    // line before the field is checked.
    d.mpList->clearSelection();
    d.mpList->item(1)->setSelected(true);
    EXPECT_EQ(d.mpExperResult->text(), QStringLiteral("?"));
    d.mpExperResult->setText(QStringLiteral("0.6"));
    d.mpUpdate->click();
    // Update takes the modelled value back from the line's text, hence m2 rounded to six digits
    // here instead of m2 itself.
    EXPECT_EQ(d.mpList->item(1)->text(), ExperResultsDlg::formatLine("y2", true, 0.6, QString::asprintf("%g", m2).toDouble(), 0.6));
    EXPECT_FALSE(t().hasExperimentalResult(QStringLiteral("y2"), nullptr));

    d.mpApply->click();
    double r = 0.0;
    ASSERT_TRUE(t().hasExperimentalResult(QStringLiteral("y2"), &r));
    EXPECT_EQ(r, 0.6);
    ASSERT_TRUE(t().hasExperimentalResult(QStringLiteral("y1"), &r));
    EXPECT_EQ(r, 0.123457); // read back from the line's text
    const KTFRsm& model = *ktf_slot(ktf_findrsm(QStringLiteral("y1")))->rsm;
    // The shift is read from the difference column, which was rounded on its own. It need not
    // equal the stored 0.123457 less the modelled value to the last digit.
    EXPECT_EQ(model.measuredShift, QString::asprintf("%g", 0.123456789 - m1).toDouble());
    // The selected line stays selected after the refill.
    ASSERT_EQ(d.mpList->selectedItems().size(), 1);
    EXPECT_EQ(d.mpList->selectedItems()[0], d.mpList->item(1));

    // Text that is not a number: Update does nothing.
    const QString before = d.mpList->item(1)->text();
    d.mpExperResult->setText(QStringLiteral("x"));
    d.mpUpdate->click();
    EXPECT_EQ(d.mpList->item(1)->text(), before);
}

// The horizontal extents [left, right) of the ink in a band of the image:
// columns holding a pixel far from the background, runs closer than a gap
// joined into one.
std::vector<std::pair<int, int>> inkRuns(const QImage& image, const QRect& band, const QColor& background, int gap)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = band.left(); x <= band.right(); ++x) {
        bool ink = false;
        // One pixel whose grey value is more than 80 of 255 steps from the background is enough,
        // and the scan of the column stops there. Fainter pixels, such as smoothed letter edges,
        // do not count.
        for (int y = band.top(); y <= band.bottom() && !ink; ++y)
            ink = std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 80;
        if (!ink)
            continue;
        // The difference is the number of blank columns in between. With a gap of 8, a run ending
        // at column 20 is stored with 21: ink at 29 extends it, ink at 30 starts a new one.
        if (!runs.empty() && x - runs.back().second <= gap)
            runs.back().second = x + 1;
        else
            runs.push_back({x, x + 1});
    }
    return runs;
}

// The width shared by two half-open spans, or 0 when they are apart or only touch: [2,6) and [5,9)
// share 1, [2,5) and [5,9) share 0.
int overlap(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return std::max(0, std::min(a.second, b.second) - std::max(a.first, b.first));
}

// Each column heading of a setup window stands over its own values: with
// spacers that only stretched, the experimental result stood under
// "Modeled Result:" and the columns after it further off.
TEST_F(SetupTest, ColumnHeadingsStandOverTheirValues)
{
    t().setExperimentalResult(QStringLiteral("y2"), -0.25);
    // All five limits of the second model are set, since the second line of each list is the one
    // that is measured.
    const double limits[kSpcLimitCount] = {2.5, 2, 0.5, -2, -2.5};
    const int set[kSpcLimitCount] = {1, 1, 1, 1, 1};
    t().setSpcLimits(QStringLiteral("y2"), limits, set);
    const struct {
        QDialog* dialog;
        QListWidget* list;
        // Object names of the heading labels, from left to right in the order of the list's
        // columns; entry k is compared with value k.
        std::vector<const char*> headings;
    } cases[] = {
        {dialog.experResultsDlg(),
         dialog.experResultsDlg()->mpList,
         {"mpModelNameLbl", "mpExperResultLbl", "mpModeledResultLbl", "mpErrorDeltaLbl", "mpPredictValLbl"}},
        {dialog.inputRangeDlg(), dialog.inputRangeDlg()->mpList, {"mpNameLbl1", "mpMinLbl1", "mpMaxLbl1", "mpNominalLbl1"}},
        {dialog.spcLimitsDlg(),
         dialog.spcLimitsDlg()->mpList,
         {"mpModelNameLbl1", "mpUSLLbl1", "mpUCLLbl1", "mpCSLbl1", "mpLCLLbl1", "mpLSLLbl1"}},
        {dialog.inputDistribDlg(),
         dialog.inputDistribDlg()->mpList,
         {"mpNameLbl1", "mpTypeLbl1", "mpMeanLbl1", "mpStdDevLbl1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        c.dialog->show();
        // Wide enough for whole lines, so that every value is in view.
        c.dialog->resize(1200, c.dialog->height());
        // Lets the new size and the layout take effect before the window is drawn into an image.
        QCoreApplication::processEvents();
        ASSERT_GE(c.list->count(), 2);
        c.list->clearSelection(); // drawn on the plain background
        const QImage image = c.dialog->grab().toImage();
        // Blank stretches up to the width of one digit count as part of a value, so the characters
        // of one field join into a single run while the wider space between columns parts them.
        const int pitch = QFontMetrics(c.list->font()).horizontalAdvance(QLatin1Char('0'));

        // The fields of the second line, in the dialog's pixels.
        const QPoint viewport = c.list->viewport()->mapTo(c.dialog, QPoint(0, 0));
        // visualItemRect() answers in the viewport's coordinates. The rectangle is clipped there
        // first and moved to the dialog's afterwards, as the image covers the whole dialog.
        const QRect line = c.list->visualItemRect(c.list->item(1))
                               .intersected(c.list->viewport()->rect())
                               .translated(viewport);
        const auto values = inkRuns(image, line, c.list->palette().color(QPalette::Base), pitch);
        // Pairing by index makes sense only with one run for each heading. Two values that ran
        // together, or a value split in two, end the test here.
        ASSERT_EQ(values.size(), c.headings.size()) << c.list->item(1)->text().toStdString();

        std::vector<std::pair<int, int>> inks;
        for (const char* name : c.headings) {
            const QLabel* heading = c.dialog->findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(heading, nullptr) << name;
            const QRect at(heading->mapTo(c.dialog, QPoint(0, 0)), heading->size());
            const auto runs = inkRuns(image, at, c.dialog->palette().color(QPalette::Window), pitch);
            ASSERT_FALSE(runs.empty()) << name;
            // A heading of several words gives several runs; its extent goes from the start of the
            // first to the end of the last.
            inks.push_back({runs.front().first, runs.back().second});
        }
        for (size_t k = 0; k < values.size(); ++k) {
            SCOPED_TRACE(c.headings[k]);
            // One shared column of pixels with its own heading is enough, but the value may share
            // none with any other heading.
            EXPECT_GT(overlap(values[k], inks[k]), 0);
            for (size_t other = 0; other < inks.size(); ++other) {
                if (other != k) {
                    EXPECT_EQ(overlap(values[k], inks[other]), 0) << "under " << c.headings[other];
                }
            }
        }
        c.dialog->hide();
    }
}

TEST_F(SetupTest, OptimiserSettingsReachTheProblemOnlyAfterOk)
{
    OptimSetupDlg& d = *dialog.optimSetupDlg();
    QStringList shown;
    for (QLineEdit* e : d.requested)
        shown << e->text();
    EXPECT_EQ(shown, QStringList({"100", "0.0001", "1e-11", "0.1", "2", "1000", "0.1", "100", "0.01", "0.01", "0.01",
                                  "50", "1e-18", "0.01", "100"}));
    for (QLineEdit* e : d.current)
        EXPECT_TRUE(e->text().isEmpty());
    // Ties the named field to its position: entry 12 is the one that starts as 1e-18.
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("mpNoiseLvlDef")), d.requested[12]);

    d.show();
    d.requested[0]->setText(QStringLiteral("7"));
    d.requested[12]->clear();
    EXPECT_EQ(d.setting(0), 100.0); // not before OK
    d.mpOk->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.setting(0), 7.0);
    // An emptied field is taken as 0 and does not fall back to its default of 1e-18.
    EXPECT_EQ(d.setting(12), 0.0);

    const OptimInput inputs[2] = {{"A", 0, 10, 5}, {"B", 0, 1, 0.5}};
    const OptimOutput outputs[1] = {{"y1", 3}};
    LmoptProblem problem;
    d.buildProblem(problem, inputs, 2, outputs, 1);
    // The problem's arrays count from 1: setting i goes to entry i + 1, so setting 0 (7) is in
    // entry 1 and setting 14 (100) in entry 15. Entries 0 and 16 stay 0.
    EXPECT_EQ(problem.settings[0], 0.0);
    EXPECT_EQ(problem.settings[1], 7.0);
    EXPECT_EQ(problem.settings[15], 100.0);
    EXPECT_EQ(problem.settings[16], 0.0);
    // The result array starts out with the settings in it, before any optimiser has run.
    EXPECT_EQ(problem.result[1], 7.0);
    EXPECT_EQ(problem.start[1], 0.5);
    EXPECT_EQ(problem.upper[0], 10.0);
    EXPECT_EQ(problem.measured[0], 3.0);
    EXPECT_EQ(problem.dims[0], 2);
    EXPECT_EQ(problem.dims[1], 1);
    // Gives back what buildProblem() set up; the problem must not be used after this.
    lmopt_releaseproblem(problem);

    // The same shift by one applies on the way back: entry 1 shows in current[0], entry 4 in
    // current[3] and entry 15 in current[14].
    double result[17] = {};
    result[1] = 42;
    result[4] = 0.025;
    d.showResults(result);
    EXPECT_EQ(d.current[0]->text(), QStringLiteral("42"));
    EXPECT_EQ(d.current[3]->text(), QStringLiteral("0.025"));
    EXPECT_EQ(d.current[14]->text(), QStringLiteral("0"));
}

TEST_F(SetupTest, AnnealingSettingsTakeTheFieldsOnOk)
{
    AsaSetupDlg& d = *dialog.asaSetupDlg();
    QStringList shown;
    for (QLineEdit* e : d.fields)
        shown << e->text();
    EXPECT_EQ(shown, QStringList({"10000", "99999", "5", "1", "5", "1", "100", "5"}));
    d.show();
    d.mpOk->click();
    for (int i = 0; i < kAsaSettingCount; ++i)
        EXPECT_EQ(d.value(i), d.defaultValue(i)) << i;
    EXPECT_FALSE(d.isVisible());

    d.show();
    // The two named fields are entries 7 and 3 of the value list, as the checks after OK show.
    d.findChild<QLineEdit*>(QStringLiteral("mpTestFreq"))->clear();
    d.findChild<QLineEdit*>(QStringLiteral("mpMaxCost"))->setText(QStringLiteral("2.7"));
    EXPECT_EQ(d.value(3), 1.0);
    // Closing another way keeps the values and the typed text.
    d.reject();
    EXPECT_EQ(d.value(3), 1.0);
    EXPECT_EQ(d.fields[3]->text(), QStringLiteral("2.7"));
    // The window is hidden by now, but click() works on a hidden button as well. OK takes the text
    // left from before reject(): 2.7, and 0 for the emptied field.
    d.mpOk->click();
    EXPECT_EQ(d.value(3), 2.7);
    EXPECT_EQ(d.value(7), 0.0);
}

TEST_F(SetupTest, InputDistributionRowsEditAndApply)
{
    InputDistribDlg& d = *dialog.inputDistribDlg();
    // The kinds used in this test are 0 for None, 1 for Gaussian and 2 for Exponential, followed
    // by mean and spread.
    const KTFDistribution gauss{1, 5, 0.5};
    const QString row = InputDistribDlg::formatRow(QStringLiteral("dose"), gauss);
    // The columns are 36, 17, 11 and 11 characters wide: "dose" with its quotes takes 6 and is
    // padded by 30, and the others are set to the right.
    EXPECT_EQ(row, QStringLiteral("\"dose\"") + QString(30, ' ') + QString(9, ' ') + "Gaussian" + QString(10, ' ') +
                       "5" + QString(8, ' ') + "0.5");
    const InputDistribDlg::Row parsed = InputDistribDlg::parseRow(row);
    EXPECT_EQ(parsed.name, QStringLiteral("dose"));
    EXPECT_EQ(parsed.type, QStringLiteral("Gaussian"));
    EXPECT_EQ(parsed.mean, 5.0);
    EXPECT_EQ(parsed.sdev, 0.5);

    // An exponential stored with mean 3 and sdev 5 shows (and keeps) mean 5.
    t().inputs[2].distribution = 2;
    t().inputs[2].mean = 3;
    t().inputs[2].sdev = 5;
    testing::internal::CaptureStderr();
    d.show();
    // Once (the platform may add lines of its own about the window).
    const QString shown = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(shown.count(QStringLiteral("ktfstat: mean!=sdev for exponential\n")), 1) << shown.toStdString();
    EXPECT_EQ(t().inputs[2].mean, 5.0);
    ASSERT_EQ(d.mpList->count(), 3);
    EXPECT_EQ(d.mpList->item(2)->text(), InputDistribDlg::formatRow("C", {2, 5, 5}));

    // Exponential from the menu: the sdev field becomes the mean too.
    d.mpList->setCurrentRow(0);
    EXPECT_EQ(d.mpName->text(), QStringLiteral("A"));
    d.mpStdDev->setText(QStringLiteral("2"));
    d.mpDistrib->setCurrentIndex(2);
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the signal is sent by hand.
    Q_EMIT d.mpDistrib->activated(2);
    EXPECT_EQ(d.mpList->item(0)->text(), InputDistribDlg::formatRow("A", {2, 2, 2}));
    EXPECT_TRUE(d.isChanged());
    // None: 0 and 1, fields disabled.
    d.mpList->setCurrentRow(1);
    d.mpDistrib->setCurrentIndex(0);
    Q_EMIT d.mpDistrib->activated(0);
    EXPECT_EQ(d.mpList->item(1)->text(), InputDistribDlg::formatRow("B", {0, 0, 1}));
    EXPECT_FALSE(d.mpMean->isEnabled());
    // Update of the mean of an exponential row carries it to the sdev.
    d.mpList->setCurrentRow(2);
    d.mpMean->setText(QStringLiteral("7"));
    d.mpUpdateMean->click();
    EXPECT_EQ(d.mpList->item(2)->text(), InputDistribDlg::formatRow("C", {2, 7, 7}));
    // Only the row has the 7 so far; the technology keeps the 5 it was given when the window was
    // shown.
    EXPECT_EQ(t().inputs[2].mean, 5.0);

    // Apply on the yield page rebuilds its list.
    dialog.setMode(ProdModeDlg::YieldAnalysis);
    d.mpApply->click();
    EXPECT_FALSE(d.isChanged());
    EXPECT_EQ(t().inputs[0].distribution, 2);
    EXPECT_EQ(t().inputs[0].sdev, 2.0);
    EXPECT_EQ(t().inputs[1].distribution, 0);
    EXPECT_EQ(t().inputs[2].mean, 7.0);
    EXPECT_TRUE(dialog.mpYAList->item(1)->text().endsWith(QStringLiteral("None")));
    EXPECT_TRUE(dialog.mpYAList->item(0)->text().endsWith(QStringLiteral("Exponential")));

    // Closing with unapplied rows asks once.
    d.mpList->setCurrentRow(0);
    // Updating the spread with its present value is enough to mark the rows as changed again after
    // the Apply.
    d.mpUpdateStdDev->click();
    boxes.answers = {false};
    d.close();
    EXPECT_TRUE(d.isVisible());
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(boxes.lines.size(), 1);

    // Unknown kinds are reported and read as None.
    testing::internal::CaptureStderr();
    EXPECT_EQ(InputDistribDlg::kindName(9), QStringLiteral("?"));
    EXPECT_EQ(InputDistribDlg::kindFromName(QStringLiteral("Weibull")), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The message has to stand at the very start of the captured text, not just somewhere in it.
    EXPECT_EQ(err.find("Write me! "), 0u) << err;
}

// The view's production commands with the real window installed.
struct CommandsTest : ::testing::Test {
    Zp2dTest::ViewFixture f;
    void SetUp() override { installProdModeDialog(); }
    // The maker is global and would outlast this test, so it is taken away again. TearDown() runs
    // before the fixture's members are destroyed.
    void TearDown() override { setProdModeDlgMaker(nullptr); }
};

TEST_F(CommandsTest, PagesShowTheWindowAndSetupCommandsOnlyTheirOwn)
{
    namespace A = Zp5d::ActionIds;
    View* view = f.open(f.ivFile("a.dat"));
    ASSERT_TRUE(view);
    // The inputs are added before the first command, because that command creates the window and
    // the window's lists are checked against them.
    KTFTechnology* t = CZP2DPlugin::instance()->technology();
    t->addInput(QStringLiteral("L"), 1, 3);
    t->addInput(QStringLiteral("W"), 2, 6);

    view->triggerAction(A::ProductionASASetup, false);
    // The cast proves that the installed maker built the real window and not some other
    // ProdModeDlg.
    auto* dialog = dynamic_cast<ProdModeDialog*>(view->prodModeDlg());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->asaSetupDlg()->isVisible());
    EXPECT_FALSE(dialog->inputRangeDlg()->isVisible());
    EXPECT_FALSE(dialog->experResultsDlg()->isVisible());
    EXPECT_FALSE(dialog->inputDistribDlg()->isVisible());
    dialog->asaSetupDlg()->hide();

    view->triggerAction(A::ProductionInputParameterRanges, false);
    // The same pointer as before: later commands use the existing window and do not build another.
    EXPECT_EQ(view->prodModeDlg(), dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->inputRangeDlg()->isVisible());
    EXPECT_FALSE(dialog->spcLimitsDlg()->isVisible());
    EXPECT_FALSE(dialog->optimSetupDlg()->isVisible());
    EXPECT_EQ(dialog->inputRangeDlg()->mpList->count(), 2);

    view->triggerAction(A::ProductionCalibration, false);
    EXPECT_EQ(view->prodModeDlg(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->mpWidgetStack->currentIndex(), 2);
    EXPECT_EQ(dialog->mpMode->currentIndex(), 2);
    ASSERT_EQ(dialog->mpCalList->count(), 2);
    EXPECT_TRUE(dialog->mpCalList->item(0)->text().startsWith(QStringLiteral("\"L\"")));
    EXPECT_EQ(dialog->controllerAt(1)->inputName(), QStringLiteral("W"));
    EXPECT_EQ(dialog->plot, view->plot());

    view->triggerAction(A::ProductionSPCLimits, false);
    EXPECT_TRUE(dialog->spcLimitsDlg()->isVisible());

    // Changed while the window is already open, so the new name can only appear if the command
    // refreshes the page it shows.
    t->title = QStringLiteral("cmos90");
    view->triggerAction(A::ProductionInteractive, false);
    EXPECT_EQ(dialog->mpProcessName->text(), QStringLiteral("cmos90"));
    EXPECT_EQ(dialog->mpWidgetStack->currentIndex(), 0);
}

} // namespace
