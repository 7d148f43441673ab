// The 1D/2D pages map radio pairs, spin boxes and combo indices onto the
// drawing and plot sections: each apply must announce its section once and
// only when something changed, and stored values a widget cannot show must
// come back as values the plots can use.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/settings/drawing.h>
#include <framework/preferences/twodpanels.h>

using namespace Zp5d;
using namespace Zp5d::Test;
using Settings::C1D2DDraw;
using Settings::C1D2DPlot;

namespace {

using TwodPanelsTest = PrefsTest;

// Checks the bare drawing and plot forms first, then the pages built on them. A page fills its
// widgets from its section when constructed and again on reload or revert; apply writes the
// widgets back and announces the section only if a value differs. Both pages are often applied
// together, so that an announcement from the untouched one would show up in the log. Stored values
// must be set before a page is built or reloaded, since the widgets do not follow them on their
// own.
TEST_F(TwodPanelsTest, TheFormsStartEmptyAndUnchecked)
{
    QWidget drawing;
    // The form is set up on a plain widget without its page, so these are the values before any
    // setting is loaded.
    Ui::TwodDrawingPnlBase d;
    d.setupUi(&drawing);
    EXPECT_EQ(drawing.objectName(), QStringLiteral("TwodDrawingPnlBase"));
    EXPECT_EQ(drawing.windowTitle(), QStringLiteral("Drawing Options"));
    EXPECT_EQ(d.mpGraphs->count(), 0);
    EXPECT_EQ(d.mpMarkFrequency->maximum(), 99);
    EXPECT_FALSE(d.mpGridOverPlot->isChecked() || d.mpGridUnderPlot->isChecked());
    EXPECT_EQ(d.mpGraphsLbl->buddy(), d.mpGraphs);
    EXPECT_TRUE(d.mpLineWidthsGrp->isFlat());
    QWidget plot;
    Ui::TwodPlotPnlBase p;
    p.setupUi(&plot);
    EXPECT_EQ(p.mpMonitorTime->minimum(), 0);
    // This limit belongs to the bare form alone. The page has to widen it, because 120 is later
    // entered through the same spin box and must be stored uncut.
    EXPECT_EQ(p.mpMonitorTime->maximum(), 99);
    EXPECT_EQ(p.mpMonitorLbl->buddy(), p.mpMonitorTime);
    EXPECT_EQ(p.mpContNumColorsLbl->buddy(), p.mpContNumColors);
    EXPECT_FALSE(p.mpDisplaySettings->isChecked() || p.mpStructure->isChecked());
    // Radio pairs in different groups are independent.
    d.mpGridUnderPlot->setChecked(true);
    d.mpMeshOverPlot->setChecked(true);
    d.mpGridOverPlot->setChecked(true);
    EXPECT_FALSE(d.mpGridUnderPlot->isChecked());
    EXPECT_TRUE(d.mpMeshOverPlot->isChecked());
}

TEST_F(TwodPanelsTest, FactoryValuesShowAsTheDefaults)
{
    TwodDrawingPnl drawing(nullptr);
    auto& d = drawing.form();
    EXPECT_EQ(drawing.windowTitle(), QStringLiteral("1D/2D Draw"));
    EXPECT_TRUE(d.mpGridUnderPlot->isChecked());
    EXPECT_TRUE(d.mpMeshOverPlot->isChecked());
    EXPECT_TRUE(d.mpElectrodesNames->isChecked());
    EXPECT_TRUE(d.mpContourSolid->isChecked());
    EXPECT_EQ(d.mpMarkFrequency->value(), 0);
    // This is the entry at index 0, which is also where an index outside the list falls back to.
    EXPECT_EQ(d.mpLogAxisNbrs->currentText(), QStringLiteral("3.0"));
    EXPECT_EQ(d.mpLinAxisNbrs->currentText(), QStringLiteral("1e3"));
    for (QComboBox* box : {d.mpGraphs, d.mpVectors, d.mpCutlines, d.mpJunctions, d.mpMaskLines})
        EXPECT_EQ(box->currentText(), QStringLiteral("1")) << box->objectName().toStdString();
    // Edges are the exception among the six line widths; the other five start at "1", the entry at
    // index 0.
    EXPECT_EQ(d.mpEdges->currentText(), QStringLiteral("2"));

    TwodPlotPnl plot(nullptr);
    auto& p = plot.form();
    EXPECT_EQ(plot.windowTitle(), QStringLiteral("1D/2D Plot"));
    EXPECT_EQ(p.mpPlotRatio->currentText(), QStringLiteral("To Window"));
    EXPECT_EQ(p.mpSnapMode->currentText(), QStringLiteral("None"));
    EXPECT_EQ(p.mpOverlay->currentText(), QStringLiteral("Leaves Originals"));
    EXPECT_FALSE(p.mpMonitorPlots->isChecked());
    EXPECT_EQ(p.mpMonitorTime->value(), 10);
    EXPECT_FALSE(p.mpAntiAliasGraphics->isChecked());
    EXPECT_TRUE(p.mpDisplaySettings->isChecked());
    EXPECT_EQ(p.mpContColorSet->currentText(), QStringLiteral("Rainbow"));
    // Nine entries make 8 the last valid index, which is the one stored in the next test.
    EXPECT_EQ(p.mpContColorSet->count(), 9);
    EXPECT_EQ(p.mpContNumColors->value(), 30);
}

TEST_F(TwodPanelsTest, EveryWidgetReachesItsItemAndOneApplyAnnouncesOnce)
{
    TwodDrawingPnl drawing(nullptr);
    TwodPlotPnl plot(nullptr);
    auto& d = drawing.form();
    auto& p = plot.form();
    d.mpGridOverPlot->setChecked(true);
    d.mpMeshUnderPlot->setChecked(true);
    d.mpElectrodesColor->setChecked(true);
    d.mpContourTransparent->setChecked(true);
    d.mpMarkFrequency->setValue(7);
    d.mpLogAxisNbrs->setCurrentIndex(2);
    d.mpLinAxisNbrs->setCurrentIndex(0);
    const QList<QComboBox*> widths = {d.mpGraphs, d.mpEdges, d.mpVectors, d.mpCutlines, d.mpJunctions, d.mpMaskLines};
    // Gives the indices 2, 3, 0, 1, 2, 3 in list order, so two neighbouring boxes wired to each
    // other's items would be noticed.
    for (int i = 0; i < widths.size(); ++i)
        widths[i]->setCurrentIndex((i + 2) % 4);
    CNoticeRecorder notices;
    drawing.apply();
    plot.apply();
    // Both pages were applied but only drawing widgets were touched, so the plot section has to
    // stay silent.
    EXPECT_EQ(notices.log, std::vector<std::string>{"C1D2DDraw"});
    C1D2DDraw& s = C1D2DDraw::instance();
    // Each radio pair is stored as one value named after one of its buttons: choosing grid over
    // the plot clears the grid-under flag.
    EXPECT_FALSE(s.gridUnder().value());
    EXPECT_TRUE(s.meshUnder().value());
    EXPECT_FALSE(s.electrodeNames().value());
    EXPECT_EQ(s.minContour().value(), 1);
    EXPECT_EQ(s.markFreq().value(), 7);
    EXPECT_EQ(s.logAxisNbrs().value(), 2);
    EXPECT_EQ(s.linAxisNbrs().value(), 0);
    // Must keep the order of the widget list above, because the loop computes the expected index
    // again from the position.
    const QList<Settings::TItem<int>*> items = {&s.graphWidth(),   &s.edgeWidth(),     &s.vectorWidth(),
                                                &s.cutlineWidth(), &s.junctionWidth(), &s.masklineWidth()};
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->value(), (i + 2) % 4) << i;

    p.mpStructure->setChecked(true);
    p.mpPlotRatio->setCurrentIndex(1);
    p.mpSnapMode->setCurrentIndex(2);
    p.mpAntiAliasGraphics->setChecked(true);
    p.mpMonitorTime->setValue(120);  // stored although monitoring is off
    p.mpContColorSet->setCurrentIndex(8);
    p.mpContNumColors->setValue(64);
    p.mpOverlay->setCurrentIndex(1);
    // Emptied so that the second round shows only its own announcements. The drawing page is
    // applied again unchanged and must add nothing.
    notices.log.clear();
    drawing.apply();
    plot.apply();
    EXPECT_EQ(notices.log, std::vector<std::string>{"C1D2DPlot"});
    C1D2DPlot& t = C1D2DPlot::instance();
    EXPECT_FALSE(t.dupDisplay().value());
    EXPECT_EQ(t.xyPlotRatio().value(), 1);
    EXPECT_EQ(t.snapMode().value(), 2);
    EXPECT_TRUE(t.antiAliasGraphics().value());
    EXPECT_FALSE(t.monitorPlots().value());
    EXPECT_EQ(t.monitorTime().value(), 120);
    EXPECT_EQ(t.contColorSet().value(), 8);
    EXPECT_EQ(t.contNumColors().value(), 64);
    EXPECT_EQ(t.overlayMode().value(), 1);

    // An edit that is never applied. Revert brings back the stored index 1, after which widgets
    // and settings agree and neither page has anything to announce.
    p.mpOverlay->setCurrentIndex(0);
    plot.revert();
    EXPECT_EQ(p.mpOverlay->currentIndex(), 1);
    notices.log.clear();
    plot.apply();
    drawing.apply();
    EXPECT_TRUE(notices.log.empty());
}

TEST_F(TwodPanelsTest, ValuesOutsideTheWidgetsComeBackAsValuesThePlotsCanUse)
{
    C1D2DDraw& s = C1D2DDraw::instance();
    C1D2DPlot& t = C1D2DPlot::instance();
    // The items take values without checking them, so the bad ones get as far as the pages. This
    // one lies above the spin box maximum of 99.
    s.markFreq().setValue(150);
    s.minContour().setValue(7);
    s.graphWidth().setValue(9);
    s.logAxisNbrs().setValue(-3);
    t.monitorTime().setValue(5);
    t.contNumColors().setValue(0);
    t.contColorSet().setValue(42);
    t.snapMode().setValue(-1);
    // Built after the values are stored, because the constructors are what loads and corrects
    // them.
    TwodDrawingPnl drawing(nullptr);
    TwodPlotPnl plot(nullptr);
    // Numbers are pulled to the nearest limit, so 150 becomes 99. The contour style 7 counts as
    // transparent, and the width index 9 and the axis index -3 both fall back to entry 0.
    EXPECT_EQ(drawing.form().mpMarkFrequency->value(), 99);
    EXPECT_TRUE(drawing.form().mpContourTransparent->isChecked());
    EXPECT_EQ(drawing.form().mpGraphs->currentText(), QStringLiteral("1"));
    EXPECT_EQ(drawing.form().mpLogAxisNbrs->currentText(), QStringLiteral("3.0"));
    EXPECT_EQ(plot.form().mpMonitorTime->value(), 10);
    EXPECT_EQ(plot.form().mpContNumColors->value(), 2);
    // An unknown colour set falls back to Rainbow at index 2 and not to the first entry, so 42 is
    // written back as 2.
    EXPECT_EQ(plot.form().mpContColorSet->currentText(), QStringLiteral("Rainbow"));
    EXPECT_EQ(plot.form().mpSnapMode->currentText(), QStringLiteral("None"));
    CNoticeRecorder notices;
    // Nobody edited a widget, yet both sections are announced: apply compares what the widgets
    // show with what is stored, and the corrections count as changes.
    drawing.apply();
    plot.apply();
    EXPECT_EQ(notices.log, (std::vector<std::string>{"C1D2DDraw", "C1D2DPlot"}));
    EXPECT_EQ(s.markFreq().value(), 99);
    EXPECT_EQ(s.minContour().value(), 1);
    EXPECT_EQ(s.graphWidth().value(), 0);
    EXPECT_EQ(s.logAxisNbrs().value(), 0);
    EXPECT_EQ(t.monitorTime().value(), 10);
    EXPECT_EQ(t.contNumColors().value(), 2);
    EXPECT_EQ(t.contColorSet().value(), 2);
    EXPECT_EQ(t.snapMode().value(), 0);
    t.contNumColors().setValue(500);
    // The page does not follow the item by itself, so it has to read it again. 500 shows as 100,
    // the upper end of the range whose lower end turned 0 into 2.
    plot.reload();
    EXPECT_EQ(plot.form().mpContNumColors->value(), 100);
}

} // namespace
