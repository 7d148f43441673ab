// The statistics display dialog: a page that shows more than the plot's
// stored state, a flag word that keeps bits the chart does not own, an
// Apply that skips the undo step or changes a plot of another type, or a
// column list that repeats names is what fails here.

#include <zp2d/dialogs/display/displaystatsdlg.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>

#include <framework/journal/journal.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Gives each test plots over made-up statistics columns. show() makes one selected view per data
// set. A test then opens the dialog on one view and reads the stored display state and the
// journals of the others, so the views must exist before fill() gathers the columns of the
// selected ones.
struct StatsDialogTest : ::testing::Test {
    PluginFixture fixture;

    // Returns the slot of a data set with one statistics column per name, in the order given. Only
    // the names are set.
    static int statsSlot(std::initializer_list<const char*> names)
    {
        SlotBuilder b;
        for (const char* name : names) {
            KTFStatColumn c;
            c.name = QString::fromLatin1(name);
            b.data()->statColumns.push_back(c);
        }
        return b.slot();
    }
    // Recording starts last, after the plot is built and shown, so canUndo() tells only what the
    // dialog did.
    FakeView* show(int type, std::initializer_list<const char*> columns)
    {
        auto* plot = new Plot();
        plot->setType(type);
        plot->addLevel(statsSlot(columns), QString());
        FakeView* view = fixture.show(plot);
        view->setSelected(true);
        view->journal()->startRecording();
        return view;
    }
    // Walks the rows instead of asking selectedItems(), whose order Qt leaves open, so a plain
    // list comparison works.
    static QStringList selected(const QListWidget* list)
    {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected())
                out << list->item(row)->text();
        return out;
    }
};

TEST_F(StatsDialogTest, FillShowsTheStoredChartAndOnlyItsStoredStyles)
{
    FakeView* a = show(PlotTypeStats, {"Vt", "Id"});
    // Shares "Id" with the first view: joining both without comparing names would give four rows
    // instead of three.
    show(PlotTypeStats, {"Id", "Ioff"});
    Plot& p = *a->plot();
    p.display.stats.chart = 0;
    p.display.stats.columns[0] = QStringLiteral("Id");
    // Neither data set has this column. It counts in columnCount, yet fill() has no row to select
    // for it, so only "Id" ends up selected.
    p.display.stats.columns[1] = QStringLiteral("Gone");
    p.display.stats.columnCount = 2;
    p.display.stats.types.bar.fit = 2;
    p.flags[1] = 1 << 5; // bar lines only

    DisplayStatsDlg dlg(nullptr, a);
    dlg.fill(&p);
    EXPECT_EQ(dlg.mpType->currentIndex(), 0);
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 0);
    ASSERT_EQ(dlg.mpXAxisList->count(), 3); // Vt, Id, Ioff once each
    EXPECT_EQ(selected(dlg.mpXAxisList), QStringList({"Id"}));
    EXPECT_EQ(dlg.mpFit->currentIndex(), 2);
    EXPECT_TRUE(dlg.mpBarLine->isChecked());
    EXPECT_FALSE(dlg.mpBarBox->isChecked()); // the default style is undone by the second fill
    EXPECT_FALSE(dlg.mpEditFit->isEnabled());

    // A user's switch turns the chart's default style on.
    dlg.mpType->setCurrentIndex(4);
    // setCurrentIndex() does not emit activated(), so the handler of a user's choice is called by
    // hand.
    dlg.chartTypeActivated(4);
    EXPECT_EQ(dlg.mpWidgetStack->currentIndex(), 4);
    EXPECT_TRUE(dlg.mpRayFill->isChecked());
    dlg.chartTypeActivated(0);
    EXPECT_TRUE(dlg.mpBarBox->isChecked());

    // Scatter: "None" and each column once, however often it is filled; a
    // missing Y column selects the first row.
    p.display.stats.chart = 2;
    // In a scatter chart columns[0] is the X column, while the Y columns have a list and a count
    // of their own.
    p.display.stats.columns[0] = QStringLiteral("Ioff");
    p.display.stats.columnCount = 1;
    p.display.stats.yColumns[0] = QStringLiteral("Missing");
    p.display.stats.yColumnCount = 1;
    dlg.fill(&p);
    dlg.fill(&p);
    ASSERT_EQ(dlg.mpXAxis->count(), 4);
    EXPECT_EQ(dlg.mpXAxis->itemText(0), "None");
    EXPECT_EQ(dlg.mpXAxis->currentText(), "Ioff");
    EXPECT_EQ(selected(dlg.mpYAxisList), QStringList({"Vt"}));
    EXPECT_FALSE(dlg.mpResiduals->isEnabled());
    EXPECT_FALSE(dlg.mpSctPoints->isEnabled());
}

TEST_F(StatsDialogTest, ApplyReplacesTheWordAndRecordsOneStepPerStatisticsView)
{
    FakeView* a = show(PlotTypeStats, {"Vt", "Id"});
    FakeView* b = show(PlotTypeStats, {"Id"});
    FakeView* xy = show(PlotTypeXY, {"Vt"});
    // Bits 0 to 14 are all on. The words expected below are compared whole, so a bit that an apply
    // fails to clear shows up.
    a->plot()->flags[1] = 0x7fff;
    b->plot()->flags[1] = 0x7fff;
    const int xyWord = xy->plot()->flags[1];
    DisplayStatsDlg dlg(nullptr, a);
    dlg.fill(a->plot());

    // Each chart's widgets get values apart from each other and from their
    // defaults, and the whole stored record of that chart is compared.
    const struct {
        int chart;
        std::function<void()> choose;
        int word;
        std::function<void(const StatsDisplay&)> check;
    } cases[] = {
        {0,
         [&] {
             // Box and jitter make the word, 0x4 + 0x2000 = 0x2004. The cumulative box, the
             // stacking and the fit go into types.bar instead.
             dlg.mpBarLine->setChecked(false);
             dlg.mpBarBox->setChecked(true);
             dlg.mpJitter->setChecked(true);
             dlg.mpBarCum->setChecked(true);
             dlg.mpBarSpc->setChecked(false);
             dlg.mpStack->setCurrentIndex(2);
             dlg.mpFit->setCurrentIndex(1);
             dlg.mpXAxisList->item(1)->setSelected(true);
         },
         (1 << 2) | (1 << 13),
         [](const StatsDisplay& s) {
             EXPECT_TRUE(s.types.bar.cumulative);
             EXPECT_EQ(s.types.bar.orientation, 2);
             EXPECT_EQ(s.types.bar.fit, 1);
             ASSERT_EQ(s.columnCount, 1);
             EXPECT_EQ(s.columns[0], QStringLiteral("Id"));
         }},
        {1, [&] { dlg.mpRemoveSlice->setText("abc"); }, 1 << 2,
         [](const StatsDisplay& s) { EXPECT_EQ(s.types.pie.slice, 0); }},
        {2,
         [&] {
             dlg.mpSctPoints->setChecked(false);
             dlg.mpSctFit->setChecked(true);
             dlg.mpSctMeans->setChecked(false);
             dlg.mpSctSticks->setChecked(true);
             dlg.mpResiduals->setCurrentIndex(2);
             dlg.mpEllipses->setCurrentIndex(1);
             dlg.mpControlLimits->setCurrentIndex(0);
             dlg.mpXAxis->setCurrentIndex(dlg.mpXAxis->findText(QStringLiteral("Vt")));
             // Sets the rows both ways, so a row selected before cannot add a second Y column.
             for (int row = 0; row < dlg.mpYAxisList->count(); ++row)
                 dlg.mpYAxisList->item(row)->setSelected(dlg.mpYAxisList->item(row)->text() == "Id");
         },
         (1 << 6) | (1 << 1),
         [](const StatsDisplay& s) {
             EXPECT_EQ(s.types.scatter.compare, 2);
             EXPECT_EQ(s.types.scatter.lineMode, 1);
             EXPECT_EQ(s.types.scatter.limitMode, 0);
             ASSERT_EQ(s.columnCount, 1);
             EXPECT_EQ(s.columns[0], QStringLiteral("Vt"));
             ASSERT_EQ(s.yColumnCount, 1);
             EXPECT_EQ(s.yColumns[0], QStringLiteral("Id"));
         }},
        {3, [&] { dlg.mpJitter2->setChecked(true); }, 1 << 13,
         [](const StatsDisplay& s) { EXPECT_EQ(s.types.box.orientation, 0); }},
        {4,
         [&] {
             // Fill is the style that the switch to this chart turns on. With it off, the spikes
             // and the circle leave 0x10 + 0x2 = 0x12.
             dlg.mpRayFill->setChecked(false);
             dlg.mpRaySpikes->setChecked(true);
             dlg.mpRayCircle->setChecked(true);
         },
         (1 << 4) | (1 << 1), [](const StatsDisplay&) {}},
    };
    // One dialog runs through all charts, so a round starts with the word of the round before: the
    // scatter apply must drop the pie's bit 2 to end at 0x42.
    for (const auto& c : cases) {
        dlg.mpType->setCurrentIndex(c.chart);
        // Has to come before choose(): the switch turns on the chart's default style, which
        // choose() then changes.
        dlg.chartTypeActivated(c.chart);
        c.choose();
        dlg.mpApply->click();
        for (FakeView* v : {a, b}) {
            EXPECT_EQ(v->plot()->display.stats.chart, c.chart);
            EXPECT_EQ(v->plot()->flags[1], c.word) << c.chart;
        }
        {
            // Adds the chart number to failures inside check(), and the braces end the trace
            // before the journal checks.
            SCOPED_TRACE(c.chart);
            c.check(a->plot()->display.stats);
        }
        EXPECT_EQ(a->journal()->undoLabel(), "Statistics Display Properties");
        EXPECT_EQ(b->journal()->undoLabel(), "Statistics Display Properties");
        EXPECT_FALSE(xy->journal()->canUndo());
        EXPECT_EQ(xy->plot()->flags[1], xyWord);
    }
    // Apply without a change is still a step of its own: two undos are
    // needed to get back the word from before the sunray apply.
    a->journal()->undo();
    EXPECT_EQ(a->plot()->flags[1], 1 << 13); // the box apply's word
    a->journal()->redo();
    // Writes 0x12 over an equal 0x12. The first undo then lands on 0x12 again and only the second
    // on 0x2000, which shows the extra step.
    dlg.mpApply->click();
    a->journal()->undo();
    EXPECT_EQ(a->plot()->flags[1], (1 << 4) | (1 << 1));
    a->journal()->undo();
    EXPECT_EQ(a->plot()->flags[1], 1 << 13);
}

TEST_F(StatsDialogTest, BoxJitterFollowsTheStoredDirectionOnly)
{
    FakeView* a = show(PlotTypeStats, {"Vt"});
    a->plot()->display.stats.chart = 3;
    DisplayStatsDlg dlg(nullptr, a);
    dlg.fill(a->plot());
    EXPECT_FALSE(dlg.mpJitter2->isEnabled());
    // Changes the combo only. The jitter box is enabled by fill() from the plot's stored
    // orientation, which stays 0 until OK writes 1, so it takes a second fill() to enable it.
    dlg.mpDirection->setCurrentIndex(1);
    EXPECT_FALSE(dlg.mpJitter2->isEnabled());
    dlg.mpOk->click();
    EXPECT_EQ(a->plot()->display.stats.types.box.orientation, 1);
    dlg.fill(a->plot());
    EXPECT_TRUE(dlg.mpJitter2->isEnabled());
}

} // namespace
