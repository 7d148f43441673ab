// The colour-set choices and the contours and regions layer dialogs: a
// combo entry stored as the wrong code, a set written into the wrong slot
// or into non-mesh plots, limits or titles that disagree with the plot, an
// apply that leaves the layer hidden, or a parameter listed twice or under
// the wrong name is what fails here.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/dialogs/display/coloursetchoices.h>
#include <zp2d/dialogs/display/dialogwidgets.h>
#include <zp2d/dialogs/display/contoursdlg.h>
#include <zp2d/dialogs/display/junctionsdlg.h>
#include <zp2d/dialogs/display/lightdlg.h>
#include <zp2d/dialogs/display/linesdlg.h>
#include <zp2d/dialogs/display/regionsdlg.h>
#include <zp2d/dialogs/display/threeddlg.h>
#include <zp2d/dialogs/display/vectorsdlg.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/resources/resources.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/view/view2d.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/plotutils/palettes.h>
#include <framework/settings/sequences.h>

#include <framework/journal/journal.h>
#include <framework/testsupport/toolkit_answers.h>
#include <framework/views/viewrun.h>
#include <testsupport/test_paths.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// In row order, and the row is also the stored code: entries 0 to 8 mean the same in all three
// kinds of list.
const QStringList kNineNames = {"Blue To Red", "Red To Blue", "Rainbow",      "Grays",      "Reds",
                                "Greens",      "Blues",       "Level Colors", "Level Fixed"};

TEST(ColourSetChoices, EachDialogOffersItsListAndMapsEntriesToCodes)
{
    QComboBox combo;
    // Left over from an earlier fill, as it were; the filled list must not contain it.
    combo.addItem(QStringLiteral("stale"));
    struct Case {
        ColourSetChoices choices;
        QString last; // after the nine shared names, or empty
    };
    for (const Case& c : {Case{ColourSetsOfLines, "Random"}, Case{ColourSetsOfLayers, ""},
                          Case{ColourSetsOfContours, "Custom"}}) {
        fillColourSetCombo(&combo, c.choices, "ContoursDlg");
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i) {
            texts << combo.itemText(i);
            // The entries carry no item data, so a dialog gets the code from the row through
            // colourSetCodeOf() and the row from the code through colourSetEntryOf().
            EXPECT_FALSE(combo.itemData(i).isValid());
        }
        QStringList expected = kNineNames;
        if (!c.last.isEmpty())
            expected << c.last;
        EXPECT_EQ(texts, expected);
    }
    for (int code = 0; code <= 8; ++code) {
        for (ColourSetChoices choices : {ColourSetsOfLines, ColourSetsOfLayers, ColourSetsOfContours}) {
            EXPECT_EQ(colourSetEntryOf(choices, code), code);
            EXPECT_EQ(colourSetCodeOf(choices, code), code);
        }
    }
    // The tenth entry is where the lists part: "Random" of the lines keeps row 9 as code 9.
    EXPECT_EQ(colourSetEntryOf(ColourSetsOfLines, 9), 9);
    EXPECT_EQ(colourSetCodeOf(ColourSetsOfLines, 9), 9);
    // The contours store "Custom" as 10, never 9.
    EXPECT_EQ(colourSetEntryOf(ColourSetsOfContours, 10), 9);
    EXPECT_EQ(colourSetCodeOf(ColourSetsOfContours, 9), 10);
}

// paletteColorsFor() writes the colours into its first argument and returns the count to use. The
// two can differ, so both are checked for the codes where they do.
TEST(ColourSetChoices, PaletteOfEachCodeAsTheDialogsPromise)
{
    std::vector<QColor> out;
    // Level colours by level row, row 3 like row 0.
    const int rowTypes[] = {4, 5, 6, 4};
    for (int row = 0; row < 4; ++row) {
        // The palette type runs 4, 5, 6 and starts again, as 4 + row % 3 would give: row 3 yields
        // 4 + 0 = 4.
        EXPECT_EQ(paletteColorsFor(out, 7, row, 12), 12);
        EXPECT_EQ(out, Zp5d::makePalette(rowTypes[row], 12)) << row;
    }
    // Level fixed: one colour whatever the count; level 4 takes the second.
    EXPECT_EQ(paletteColorsFor(out, 8, 4, 30), 1);
    // Thirty colours were asked for, but one is made. The assertion also guards the access to
    // out[0] below.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], Zp5d::Settings::CSequenceColors::instance().item(1).value());
    // Random and custom give no colours and hand the count back.
    for (int code : {9, 10}) {
        EXPECT_EQ(paletteColorsFor(out, code, 0, 17), 17);
        // The vector still held the level-fixed colour when code 9 was asked, so being empty here
        // means that it was cleared and not just left alone.
        EXPECT_TRUE(out.empty());
    }
    // One colour asked of a ramp: two in the list, the count stays 1.
    for (int code = 0; code <= 7; ++code) {
        EXPECT_EQ(paletteColorsFor(out, code, 0, 1), 1);
        EXPECT_EQ(out.size(), 2u) << code;
    }
}

// Opens real sample files in views and runs the layer dialogs on them. The dialogs work on the
// selected views, which is why both helpers select what they open and why tests deselect views to
// get the "no mesh plot" case.
struct LayerTest : ::testing::Test {
    // Declared first, because members are built in this order: the fixture sets itself up before
    // savedRegistry copies the registry, and it is destroyed last.
    ViewFixture f;
    // The registry as the fixture left it, put back after each test.
    Zp5d::Registry savedRegistry = Zp5d::registry();
    // Outlives the dialogs, which are locals of the test bodies. They must be gone before their
    // parent, since a Qt parent deletes the children it still has, and these are not on the heap.
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    // Answers dialogs that would otherwise wait for a user; replace() takes the function that
    // gives the answer.
    Zp5d::DialogRunnerInPlace runner;

    void SetUp() override { Zp5d::registerResources(); }
    void TearDown() override
    {
        // A test may register a factory that refers to its own local variables. Left in the
        // registry, it would point to a dead log in the next test.
        Zp5d::registry() = savedRegistry;
    }
    // Opens the diode sample and selects the view. A failed open comes back as null, so callers
    // assert the result before use. Calling it twice gives two views of the same structure.
    View* meshView()
    {
        View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
        if (v)
            v->setSelected(true);
        return v;
    }
    // The selected view without a mesh: the tests use it to see that an apply leaves other plot
    // types unchanged and, for some dialogs, still repaints them.
    View* xyView()
    {
        View* v = f.open(f.ivFile("a.dat"));
        if (v)
            v->setSelected(true);
        return v;
    }
    // The texts in row order, so a comparison also checks the order and finds repeated entries.
    static QStringList items(const QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
};

TEST_F(LayerTest, ContoursFillShowsDefaultsAndTheSelectionsQuantities)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    ContoursDlg dialog(parent.get(), v);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ContoursDlgBase"));
    EXPECT_EQ(dialog.mpNumColors->minimum(), 2);
    EXPECT_EQ(dialog.mpNumColors->maximum(), 100);
    EXPECT_EQ(items(dialog.mpColors).last(), QStringLiteral("Custom"));
    // Moves the dialog away from set 1, so that the check after fill() proves the return to it.
    dialog.mpSet3Btn->setChecked(true);
    // The load contours a quantity; a plot whose sets are at their defaults.
    v->plot()->display.mesh = Mesh2dDisplay();
    dialog.fill(v->plot());
    EXPECT_TRUE(dialog.mpSet1Btn->isChecked());
    const QStringList quantities = items(dialog.mpQuantity);
    EXPECT_EQ(quantities.first(), QStringLiteral("None"));
    EXPECT_TRUE(quantities.contains(QStringLiteral("Potential")));
    // The region number is a quantity of the data, but no choice for contours.
    EXPECT_FALSE(quantities.contains(QStringLiteral("Region #")));
    EXPECT_GE(dialog.mpMaterials->count(), 1);
    // Set 1 at its defaults.
    EXPECT_EQ(dialog.mpQuantity->currentIndex(), 0);
    // With "None" as the quantity there is nothing to scale, so the linear and logarithmic buttons
    // are off as a group, though "linear" stays checked.
    EXPECT_FALSE(dialog.mpTypeGrp->isEnabled());
    EXPECT_TRUE(dialog.mpLinear->isChecked());
    EXPECT_TRUE(dialog.mpMinAuto->isChecked());
    EXPECT_TRUE(dialog.mpMaxAuto->isChecked());
    EXPECT_EQ(dialog.mpMin->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.mpMax->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.mpMin->isEnabled());
    EXPECT_TRUE(dialog.mpFill->isChecked());
    EXPECT_TRUE(dialog.mpLevelWidthsOff->isChecked());
    EXPECT_TRUE(dialog.mpLegendTitleAuto->isChecked());
    // The automatic title goes by the quantity, and "None" stands for no known one; the field
    // shows the resulting text but cannot be edited while the title is automatic.
    EXPECT_EQ(dialog.mpLegendTitle->text(), QStringLiteral("(unknown impurity)"));
    EXPECT_FALSE(dialog.mpLegendTitle->isEnabled());
}

// Showing a set is more than reading it: an automatic limit is worked out and written straight
// into the plot, outside the journal. A fixed limit stays as it is.
TEST_F(LayerTest, ContoursShowSetStoresTheAutomaticLimitsWithoutAStep)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    Plot& p = *v->plot();
    ContourSet& set = p.display.mesh.contours[1];
    set.quantity = 100; // Potential, 0 .. 0.2 over the mesh
    // Both limits lie outside the range of the potential, so a recalculated one differs from a
    // kept one: the automatic minimum -7 is replaced, and the fixed maximum 7 stays.
    set.minValue = -7;
    set.maxValue = 7;
    set.autoMin = true;
    set.autoMax = false;
    set.name = QStringLiteral("My title");
    // Stored code 10 must come back as row 9, "Custom", which also enables the button for the
    // custom colours.
    set.colours = 10;
    ContoursDlg dialog(parent.get(), v);
    dialog.fill(&p);
    // click() and not setChecked(), because only a click emits clicked(). The second button stands
    // for index 1, as checkedSet() counts from 0.
    dialog.mpSet2Btn->click();
    EXPECT_EQ(dialog.checkedSet(), 1);
    EXPECT_EQ(dialog.mpQuantity->currentText(), QStringLiteral("Potential"));
    EXPECT_TRUE(dialog.mpTypeGrp->isEnabled());
    EXPECT_DOUBLE_EQ(set.minValue, p.quantityMin(100, nullptr, 0, false));
    EXPECT_EQ(set.maxValue, 7);
    EXPECT_EQ(dialog.mpMax->text(), QStringLiteral("7"));
    EXPECT_TRUE(dialog.mpMax->isEnabled());
    EXPECT_FALSE(dialog.mpMin->isEnabled());
    EXPECT_TRUE(dialog.mpLegendTitleSpec->isChecked());
    EXPECT_EQ(dialog.mpLegendTitle->text(), QStringLiteral("My title"));
    EXPECT_EQ(dialog.mpColors->currentIndex(), 9);
    EXPECT_TRUE(dialog.mpCustomColorSet->isEnabled());
    EXPECT_FALSE(v->journal()->canUndo());
}

// A change made in the dialog of one view goes to both selected mesh plots, and only into the set
// on show. The layer bit is switched on with it, and the whole apply can be undone in one step per
// view.
TEST_F(LayerTest, ContoursApplyWritesTheShownSetIntoTheSelectedMeshPlots)
{
    View* a = meshView();
    View* xy = xyView();
    View* b = meshView();
    ASSERT_TRUE(a && xy && b);
    for (View* v : {a, b}) {
        // The contour layer is off at the start, so bit 0x8 found on afterwards must come from the
        // apply.
        v->plot()->flags[1] &= ~0x8;
        // A mark in the first set: it would be lost if the apply wrote to the wrong index or
        // copied all sets.
        v->plot()->display.mesh.contours[0].name = QStringLiteral("kept");
    }
    const PlotDisplaySet xyBefore = xy->plot()->display;
    // Cleared by hand, so that the repaint request checked at the end can only come from the
    // apply.
    xy->setRerender(false);
    ContoursDlg dialog(parent.get(), a);
    dialog.fill(a->plot());
    dialog.mpSet3Btn->click();
    dialog.mpQuantity->setCurrentIndex(dialog.mpQuantity->findText(QStringLiteral("Potential")));
    // Setting the combo's row does not count as a user's choice in Qt, so the handler is called
    // directly. The same goes for colorSetChosen() below.
    dialog.quantityChosen(dialog.mpQuantity->currentIndex());
    // Fixes the maximum only. The minimum stays automatic, which the checks after the apply tell
    // apart.
    dialog.mpMaxFix->click();
    dialog.mpMax->setText(QStringLiteral("0.15"));
    dialog.mpNumColors->setValue(12);
    dialog.mpLines->click();
    dialog.mpColors->setCurrentIndex(4);
    dialog.colorSetChosen(4);
    dialog.mpLevelWidthsOn->setChecked(true);
    dialog.mpApply->click();

    for (View* v : {a, b}) {
        const Plot& p = *v->plot();
        const ContourSet& set = p.display.mesh.contours[2];
        EXPECT_EQ(set.quantity, 100);
        EXPECT_FALSE(set.autoMax);
        // Compared as a plain double: this dialog stores the number as typed, while the vectors
        // dialog rounds it to float first.
        EXPECT_EQ(set.maxValue, 0.15);
        EXPECT_TRUE(set.autoMin);
        EXPECT_EQ(set.steps, 12);
        EXPECT_EQ(set.fill, 0);
        EXPECT_EQ(set.colours, 4);
        EXPECT_TRUE(set.levelLineWidths);
        EXPECT_FALSE(set.name.isEmpty());
        EXPECT_TRUE(p.flags[1] & 0x8);
        // The other sets are untouched.
        EXPECT_EQ(p.display.mesh.contours[0].name, QStringLiteral("kept"));
        EXPECT_EQ(p.display.mesh.contours[1].quantity, -1);
        EXPECT_EQ(v->journal()->undoLabel(), QStringLiteral("Contour Display Properties"));
    }
    EXPECT_TRUE(xy->plot()->display == xyBefore);
    // The XY plot is repainted although its display settings are equal to the copy taken before.
    EXPECT_TRUE(xy->needsRerender());

    // One undo takes back both the set and the layer bit, and no further step is left. Filling the
    // dialog and switching to the third set have therefore recorded nothing.
    a->journal()->undo();
    EXPECT_EQ(a->plot()->display.mesh.contours[2].quantity, -1);
    EXPECT_FALSE(a->plot()->flags[1] & 0x8);
    EXPECT_FALSE(a->journal()->canUndo());
}

// Custom colours live in the dialog until an apply: OK in the colour dialog changes
// customColors(), cancelling leaves them, and only apply() writes them to the plot.
TEST_F(LayerTest, ContoursCustomColoursAndTitles)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    Plot& p = *v->plot();
    p.display.mesh.contours[0].name = QStringLiteral("Previous");
    ContoursDlg dialog(parent.get(), v);
    dialog.fill(&p);
    // "Specify" with an empty title keeps the plot's title.
    dialog.mpLegendTitleSpec->click();
    EXPECT_TRUE(dialog.mpLegendTitle->isEnabled());
    // An empty title would blank the legend, so the apply takes it as "no new title" and keeps the
    // stored one.
    dialog.mpLegendTitle->clear();
    dialog.apply();
    EXPECT_EQ(p.display.mesh.contours[0].name, QStringLiteral("Previous"));

    // The custom dialog: the second swatch picks blue-ish; OK keeps it.
    dialog.mpColors->setCurrentIndex(9);
    dialog.colorSetChosen(9);
    ASSERT_TRUE(dialog.mpCustomColorSet->isEnabled());
    int runs = 0;
    // The same function answers two kinds of dialog, one inside the other: clicking a swatch of
    // the custom dialog opens a colour chooser, which comes back here before the click returns.
    runner.replace([&](QDialog* d) {
        // The colour chooser a swatch asks: the green one is changed.
        if (auto* chooser = qobject_cast<QColorDialog*>(d)) {
            // The chooser starts with the swatch's colour. In the first run the middle swatch is
            // green and becomes (10, 20, 200); in the second it already has that colour, so the
            // chooser is cancelled and the expectation below holds again.
            const bool green = chooser->currentColor() == QColor(0, 255, 0);
            return ZpTest::chooseColour(*chooser, green ? QColor(10, 20, 200) : QColor());
        }
        // Counts custom dialogs only, since the choosers have returned above. The first is
        // accepted and the second rejected.
        ++runs;
        auto* custom = dynamic_cast<CustomColorSetDlg*>(d);
        EXPECT_TRUE(custom);
        // The custom dialog is opened without a parent.
        EXPECT_EQ(custom->parent(), nullptr);
        custom->mpMidColorBtn->click();
        custom->mpStartColorBtn->click(); // cancelled: unchanged
        EXPECT_EQ(custom->mpMidColor->palette().color(QPalette::Window), QColor(10, 20, 200));
        return runs == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // pressed() is the button's signal, emitted here directly. The custom dialog has run to its
    // end when the call returns, so the colours can be compared at once.
    dialog.mpCustomColorSet->pressed();
    const std::vector<QColor> picked = {QColor(255, 0, 0), QColor(10, 20, 200), QColor(0, 0, 255)};
    // The dialog holds the new colours before an apply; index 0 is the first contour set.
    EXPECT_EQ(dialog.customColors(0), picked);
    dialog.mpCustomColorSet->pressed(); // cancelled
    EXPECT_EQ(dialog.customColors(0), picked);
    dialog.apply();
    EXPECT_EQ(p.display.mesh.contours[0].colours, 10);
    EXPECT_EQ(p.display.mesh.contours[0].customColours, picked);

    // Any other colour set resets the custom colours to red, green, blue.
    dialog.mpColors->setCurrentIndex(2);
    // No colorSetChosen() this time: the apply reads the combo itself, so row 2 is stored although
    // the handler was not called.
    dialog.apply();
    EXPECT_EQ(p.display.mesh.contours[0].colours, 2);
    EXPECT_EQ(p.display.mesh.contours[0].customColours, ContourSet().customColours);
}

// The scale is kept with the quantity in ImpurityInfo, not in the plot. It changes as soon as the
// button is released, so Cancel does not take it back and no undo step covers it.
TEST_F(LayerTest, ContoursScaleBelongsToTheQuantityAndSurvivesCancel)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    ImpurityInfo before;
    before.id = 100;
    // Fills in the rest of the record, such as name and scale, from the id just set.
    before.resolve(ById);
    ContoursDlg dialog(parent.get(), v);
    dialog.fill(v->plot());
    dialog.mpQuantity->setCurrentIndex(dialog.mpQuantity->findText(before.name));
    dialog.quantityChosen(dialog.mpQuantity->currentIndex());
    // Takes the button opposite to the present scale, so the test changes something whichever
    // scale the quantity has.
    QRadioButton* other = before.logarithmic ? dialog.mpLinear : dialog.mpLog;
    other->setChecked(true);
    // setChecked() does not emit released(), so the handler is called by hand.
    dialog.scaleReleased();
    dialog.mpCancelBtn->click();
    ImpurityInfo after;
    after.id = 100;
    after.resolve(ById);
    EXPECT_NE(after.logarithmic, before.logarithmic);
    // The scale is shared by all that use the quantity, so it is put back for the tests that
    // follow.
    ImpurityInfo::setLogarithmic(100, before.logarithmic);
    EXPECT_FALSE(v->journal()->canUndo());
}

// After an apply with a user function as the quantity, the dialog expands the function, evaluates
// it on the plot's data and reports a failure, in that order.
TEST_F(LayerTest, ContoursEvaluateAUserFunctionOnEveryLevelAndReportFailures)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    Zp2dTest::FakeFunctionsStore::Log log;
    // The fake store fails with this code, which must come out again as the last number of the
    // report call.
    log.failWith = 4;
    Zp5d::registry().provide<PluginMakeFunctionsStoreKind>([&](QWidget*) -> std::unique_ptr<FunctionsStore> {
        return std::make_unique<Zp2dTest::FakeFunctionsStore>(&log);
    });
    // The id -102 reaches the store as function 2, the number that appears in all three calls
    // below.
    ImpurityInfo::add(-102, QStringLiteral("Func3"), QString(), false, -1);
    ContoursDlg dialog(parent.get(), v);
    dialog.fill(v->plot());
    // Added after fill() and chosen as the last row, so its text is what the apply has to find the
    // quantity by.
    dialog.mpQuantity->addItem(QStringLiteral("Func3"));
    dialog.mpQuantity->setCurrentIndex(dialog.mpQuantity->count() - 1);
    dialog.apply();
    // Taken out before the checks, so the shared quantity table is tidy whatever they find.
    ImpurityInfo::remove(QStringLiteral("Func3"));
    const int slot = v->plot()->levels[0].slot;
    EXPECT_EQ(log.calls, QStringList({"expand 0 2", QStringLiteral("impurity %1 2 f2").arg(slot), "report 0 2 4"}));
    // The display change stays.
    EXPECT_EQ(v->plot()->display.mesh.contours[0].quantity, -102);
    EXPECT_TRUE(v->journal()->canUndo());
}

struct RegionsTest : LayerTest {
    // Region parameters of the data set shown by the view: each region gets
    // the list.
    static void setParameters(View* v, const std::vector<int>& ids)
    {
        // The parameters belong to the data set and not to the plot, so this writes to the slot of
        // the first level. Other levels are not touched.
        KTFStructure* data = ktf_slot(v->plot()->levels[0].slot);
        for (KTFRegion& region : data->regions) {
            region.parameterIds = ids;
            // The count is a field of its own and has to agree with the ids.
            region.parameterCount = int(ids.size());
        }
    }
};

TEST_F(RegionsTest, ColourByListsEachParameterOnceWithoutTheRegionName)
{
    View* a = meshView();
    View* b = meshView();
    ASSERT_TRUE(a && b);
    // The two lists are joined in view order: 20 and 19 become "Material class" and "Region
    // color", 43 is left out, and the second view adds only 999, as it repeats 19 and 20. With the
    // four fixed entries that makes seven.
    setParameters(a, {20, 43, 19});
    setParameters(b, {19, 999, 20});
    RegionsDlg dialog(parent.get(), a);
    // This list is ready before fill(), as it does not depend on the selection.
    EXPECT_EQ(items(dialog.mpShowAs), QStringList({"Solid", "Lines", "Lines/Points"}));
    dialog.fill(a->plot());
    EXPECT_EQ(items(dialog.mpColorBy), QStringList({"Material", "Region", "User Data", "Triangle", "Material class",
                                                    "Region color", "(unknown regparam)"}));
    EXPECT_EQ(dialog.mpColorBy->currentIndex(), 0);

    // No mesh plot selected: only the fixed entries.
    a->setSelected(false);
    b->setSelected(false);
    View* xy = xyView();
    ASSERT_TRUE(xy);
    // The plot passed in is still a mesh plot with parameters. The entries are gone because they
    // come from the selected views, not from this argument.
    dialog.fill(a->plot());
    EXPECT_EQ(items(dialog.mpColorBy), QStringList({"Material", "Region", "User Data", "Triangle"}));
}

// Checks the way from the stored selector to the shown entry and back, for a dialog that is filled
// again and again.
TEST_F(RegionsTest, SelectorsRoundTripAndUnknownOnesFallBack)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    setParameters(v, {19, 999});
    Plot& p = *v->plot();
    struct Case {
        int selector;     // in the plot at the fill
        QString current;  // shown
        int stored;       // after an apply
    };
    // The last two rows do not come back as they were: 999 is listed under a name that leads to no
    // parameter and is stored as -1, while -100 has no entry, shows as "Material" and is stored as
    // -101.
    const Case cases[] = {
        {-101, "Material", -101},           {-102, "Region", -102},      {-103, "User Data", -103},
        {-104, "Triangle", -104},           {19, "Region color", 19},    {999, "(unknown regparam)", -1},
        {-100, "Material", -101},
    };
    RegionsDlg dialog(parent.get(), v);
    for (const Case& c : cases) {
        p.display.mesh.regions.selector = c.selector;
        // Starts from row 2 and applies row 1, so both the fill and the apply of the style are
        // seen in each round.
        p.display.mesh.regions.style = 2;
        dialog.fill(&p);
        EXPECT_EQ(dialog.mpColorBy->currentText(), c.current) << c.selector;
        EXPECT_EQ(dialog.mpShowAs->currentIndex(), 2);
        dialog.mpShowAs->setCurrentIndex(1);
        dialog.apply();
        EXPECT_EQ(p.display.mesh.regions.selector, c.stored) << c.selector;
        EXPECT_EQ(p.display.mesh.regions.style, 1);
    }
}

TEST_F(RegionsTest, ApplyShowsTheRegionsAsOneStepPerView)
{
    View* v = meshView();
    View* xy = xyView();
    ASSERT_TRUE(v && xy);
    Plot& p = *v->plot();
    p.flags[1] &= ~0x4;
    RegionsDlg dialog(parent.get(), v);
    dialog.fill(&p);
    // Row 1 is "Region", selector -102. The plot starts at -101, the value that the undo below
    // brings back.
    dialog.mpColorBy->setCurrentIndex(1);
    dialog.mpOkBtn->click();
    EXPECT_TRUE(p.flags[1] & 0x4);
    EXPECT_EQ(p.display.mesh.regions.selector, -102);
    EXPECT_EQ(v->journal()->undoLabel(), QStringLiteral("Region Display Properties"));
    // Layer bit and selector go back together, and nothing is left to undo after that. The XY view
    // has got no step at all.
    v->journal()->undo();
    EXPECT_FALSE(p.flags[1] & 0x4);
    EXPECT_EQ(p.display.mesh.regions.selector, -101);
    EXPECT_FALSE(v->journal()->canUndo());
    EXPECT_FALSE(xy->journal()->canUndo());
}

TEST_F(LayerTest, JunctionsShowTheSetAndAlwaysTurnTheLayerOn)
{
    View* v = meshView();
    View* xy = xyView();
    ASSERT_TRUE(v && xy);
    Plot& p = *v->plot();
    p.flags[1] &= ~0x200;
    // The value is a sum of 1 for the junction and 2 for the depletion edges: 2 shows the edges
    // only, and both boxes together store 3.
    p.display.mesh.junctions.show = 2;
    p.display.mesh.junctions.contourValue = 1e-7;
    JunctionsDlg dialog(parent.get(), v);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Junctions"));
    dialog.fill(&p);
    EXPECT_FALSE(dialog.mpJunction->isChecked());
    EXPECT_TRUE(dialog.mpDepletionEdges->isChecked());
    EXPECT_EQ(dialog.mpDepletionFactor->text(), QStringLiteral("1e-07"));

    struct Case {
        bool junction, edges;
        QString factor;
        int show;
        double stored;
    };
    const Case cases[] = {
        {false, false, "0.5", 0, 0.5},
        {true, false, "", 1, 0.0},
        {true, true, "1e-3", 3, 0.001},
        {false, true, "abc", 2, 0.0},
    };
    // validate() takes the text and the position by reference and may change them, so both have to
    // be variables.
    int pos = 0;
    QString text;
    for (const Case& c : cases) {
        dialog.mpJunction->setChecked(c.junction);
        dialog.mpDepletionEdges->setChecked(c.edges);
        // setText() does not ask the validator, which is how "abc" gets into the field. Like an
        // empty text, it is stored as 0.
        dialog.mpDepletionFactor->setText(c.factor);
        xy->setRerender(false);
        dialog.mpApply->click();
        EXPECT_EQ(p.display.mesh.junctions.show, c.show) << c.factor.toStdString();
        EXPECT_EQ(p.display.mesh.junctions.contourValue, c.stored) << c.factor.toStdString();
        // Shown even with nothing to draw.
        EXPECT_TRUE(p.flags[1] & 0x200);
        EXPECT_EQ(v->journal()->undoLabel(), QStringLiteral("Junction Display Properties"));
        // The XY view has nothing to change, yet the apply asks it to repaint as well.
        EXPECT_TRUE(xy->needsRerender());
    }
    text = QStringLiteral("1e-3");
    // The exponent form has to pass the validator, since fill() itself writes factors that way, as
    // in "1e-07".
    EXPECT_EQ(dialog.mpDepletionFactor->validator()->validate(text, pos), QValidator::Acceptable);
    EXPECT_FALSE(xy->journal()->canUndo());
}

// The first line record of the view's data set becomes a line of the kind.
void addLine(View* v, int kind)
{
    KTFStructure* data = ktf_slot(v->plot()->levels[0].slot);
    KTFLine line;
    line.kind = kind;
    // Put in front of the lines that the sample may have, so that this record is the first.
    data->lines.insert(data->lines.begin(), line);
}

// The kind of the first line record decides whether a plot is changed: kind 3 marks the mask-line
// plot that the apply passes over, kind 0 the one it writes to. Both views are selected and start
// with equal settings.
TEST_F(LayerTest, LinesLeaveMaskLinePlotsAloneAndMapTheTypeButtons)
{
    View* mask = meshView();
    View* xy = xyView();
    View* field = meshView();
    ASSERT_TRUE(mask && xy && field);
    addLine(mask, 3);
    addLine(field, 0);
    for (View* v : {mask, field}) {
        v->plot()->flags[1] &= ~0x4000;
        // The same value in both plots: the apply resets it to 0 where it writes, so a 4 that
        // remains shows a plot left alone.
        v->plot()->display.mesh.lines.highlight = 4;
        v->setRerender(false);
    }
    LinesDlg dialog(parent.get(), field);
    EXPECT_EQ(items(dialog.mpColors), kNineNames + QStringList({"Random"}));
    // Before the first fill() neither type button is on.
    EXPECT_FALSE(dialog.mpLines->isChecked());
    EXPECT_FALSE(dialog.mpFill->isChecked());
    EXPECT_FALSE(dialog.mpOutlines->isEnabled());

    Plot& p = *field->plot();
    // The mode joins two widgets: 0 is lines, 1 is fill without outlines and 2 is fill with
    // outlines. Going back, the outlines box counts only while fill is on.
    p.display.mesh.lines.mode = 2;
    dialog.fill(&p);
    EXPECT_TRUE(dialog.mpFill->isChecked());
    EXPECT_TRUE(dialog.mpOutlines->isChecked());
    EXPECT_TRUE(dialog.mpOutlines->isEnabled());
    // The type button that is on stays on when clicked again.
    dialog.mpFill->click();
    EXPECT_TRUE(dialog.mpFill->isChecked());
    dialog.mpLines->click();
    EXPECT_FALSE(dialog.mpFill->isChecked());
    EXPECT_FALSE(dialog.mpOutlines->isEnabled());
    // Outlines stay on in the widget, but lines ignore them.
    EXPECT_TRUE(dialog.mpOutlines->isChecked());
    dialog.mpColors->setCurrentIndex(9);
    dialog.apply();
    EXPECT_EQ(p.display.mesh.lines.mode, 0);
    EXPECT_EQ(p.display.mesh.lines.colours, 9);
    EXPECT_EQ(p.display.mesh.lines.highlight, 0);
    EXPECT_TRUE(p.flags[1] & 0x4000);
    EXPECT_EQ(field->journal()->undoLabel(), QStringLiteral("Line Display Properties"));
    // The mask-line plot is untouched, but committed and repainted.
    EXPECT_EQ(mask->plot()->display.mesh.lines.highlight, 4);
    EXPECT_FALSE(mask->plot()->flags[1] & 0x4000);
    EXPECT_FALSE(mask->journal()->canUndo());
    EXPECT_TRUE(mask->needsRerender());

    // A plot of mode 1 after one of mode 2: fill on, outlines off, enabled.
    p.display.mesh.lines.mode = 2;
    dialog.fill(&p);
    p.display.mesh.lines.mode = 1;
    dialog.fill(&p);
    EXPECT_TRUE(dialog.mpFill->isChecked());
    EXPECT_FALSE(dialog.mpOutlines->isChecked());
    EXPECT_TRUE(dialog.mpOutlines->isEnabled());
    dialog.apply();
    EXPECT_EQ(p.display.mesh.lines.mode, 1);
    // With fill on, checking the outlines turns mode 1 into mode 2.
    dialog.mpOutlines->click();
    dialog.apply();
    EXPECT_EQ(p.display.mesh.lines.mode, 2);
}

// The beam buttons are enabled by the number of beams in the first level's data, but checked by
// the stored mask. The two may disagree, and the mask must survive that.
TEST_F(LayerTest, LightBeamsFollowTheFirstLevelAndTheSetIsWrittenWhole)
{
    View* v = meshView();
    View* xy = xyView();
    ASSERT_TRUE(v && xy);
    Plot& p = *v->plot();
    KTFStructure* data = ktf_slot(p.levels[0].slot);
    // Four rays with three different numbers: the count expected below is 3, so it goes by the
    // beam numbers and not by the records.
    for (int number : {1, 2, 2, 3}) {
        auto ray = std::make_unique<KTFRay>();
        ray->number = number;
        data->rays.push_back(std::move(ray));
    }
    EXPECT_EQ(lightBeamCount(data), 3);
    EXPECT_EQ(lightBeamCount(nullptr), 0);
    p.flags[1] &= ~0x100;
    // 0x85 is 0x01 + 0x04 + 0x80, so beam n uses bit n - 1.
    p.display.mesh.light.beams = 0x85; // beams 1, 3 and 8
    p.display.mesh.light.function = 2;
    p.display.mesh.light.max = 4;
    LightDlg dialog(parent.get(), v);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Light Rays"));
    EXPECT_EQ(items(dialog.mpColors), kNineNames);
    EXPECT_EQ(items(dialog.mpColorFunc),
              QStringList({"Wavelength", "Power", "Beam Number", "Reflection Index"}));
    dialog.fill(&p);
    // A plot with one level is no overlay, so no message is shown yet.
    EXPECT_TRUE(f.boxes.lines.isEmpty());
    EXPECT_TRUE(dialog.mpBeam3->isEnabled());
    EXPECT_FALSE(dialog.mpBeam4->isEnabled());
    EXPECT_FALSE(dialog.mpBeam8->isEnabled());
    EXPECT_TRUE(dialog.mpBeam8->isChecked());
    EXPECT_EQ(dialog.beamMask(), 0x85);
    EXPECT_EQ(dialog.mpColorFunc->currentIndex(), 2);
    EXPECT_EQ(dialog.mpMaxReflection->text(), QStringLiteral("4"));
    EXPECT_TRUE(dialog.mpSolid->isChecked());

    // A checked but disabled button still counts; no material is "all".
    dialog.mpBeam1->click();
    dialog.mpLines->setChecked(true);
    // Not a number, so the apply stores 0 in place of the 4.
    dialog.mpMaxReflection->setText(QStringLiteral("x"));
    dialog.mpColors->setCurrentIndex(8);
    dialog.apply();
    const LightSet& set = p.display.mesh.light;
    EXPECT_EQ(set.beams, 0x84);
    EXPECT_EQ(set.style, 1);
    EXPECT_EQ(set.max, 0);
    EXPECT_EQ(set.colours, 8);
    EXPECT_EQ(set.materialCount, 0);
    EXPECT_TRUE(p.flags[1] & 0x100);
    EXPECT_EQ(v->journal()->undoLabel(), QStringLiteral("Light Display Properties"));
    v->journal()->undo();
    EXPECT_EQ(p.display.mesh.light.beams, 0x85);
    EXPECT_FALSE(p.flags[1] & 0x100);
    EXPECT_FALSE(v->journal()->canUndo());

    // Materials chosen by name; the overlay message on every fill.
    dialog.mpMaterials->item(0)->setSelected(true);
    dialog.apply();
    EXPECT_EQ(p.display.mesh.light.materialCount, 1);
    EXPECT_GE(p.display.mesh.light.materials[0], 0);
    // A second level on the same slot makes an overlay plot. levels and levelCount are separate
    // and must be changed together; both are set back at the end of the test.
    p.levels.push_back(p.levels[0]);
    p.levelCount = 2;
    dialog.fill(&p);
    dialog.fill(&p);
    ASSERT_EQ(f.boxes.lines.size(), 2);
    EXPECT_TRUE(f.boxes.lines[0].contains(QStringLiteral("Zephrane Information | The selected plot is an overlay plot.")))
        << f.boxes.lines[0].toStdString();
    // The fill selects the row again from the material stored by the apply before.
    EXPECT_TRUE(dialog.mpMaterials->item(0)->isSelected());
    p.levels.pop_back();
    p.levelCount = 1;
}

// Unlike the other layer dialogs here, this one writes to the plot of its own view and not to all
// selected ones. Of the transform it changes the perspective only.
TEST_F(LayerTest, ThreeDChangesOnlyItsOwnPlotAndKeepsTheTransformTriples)
{
    View* a = meshView();
    View* b = meshView();
    ASSERT_TRUE(a && b);
    Plot& p = *a->plot();
    p.flags[1] &= ~0x1000;
    p.display.mesh.threeD.quantity = -1;
    // These values have no widget in the checks below; they are set so that an apply that rebuilt
    // the whole transform would be noticed.
    p.display.mesh.threeD.transform.view = GRF3DCoord{50, 60, 70};
    p.display.mesh.threeD.transform.factors.z = 3;
    const int general = p.flags[0];
    // Copies taken before the dialog exists, to compare the second view with afterwards.
    const Mesh2dDisplay other = b->plot()->display.mesh;
    const int otherFlags = b->plot()->flags[1];
    ThreedDlg dialog(parent.get(), a);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Three D"));
    EXPECT_FALSE(dialog.mpMeshFrame->icon().isNull());
    dialog.fill(&p);
    // No elevation yet: the first listed quantity is current.
    ASSERT_GT(dialog.mpElevation->count(), 0);
    // Shown as current, but not stored: the plot keeps -1 until an apply.
    EXPECT_EQ(dialog.mpElevation->currentIndex(), 0);
    EXPECT_EQ(dialog.surfacePartsFromButtons(), 7);
    EXPECT_TRUE(dialog.mpXLin->isChecked());
    EXPECT_TRUE(dialog.mpParallel->isChecked());

    dialog.mpElevation->setCurrentIndex(dialog.mpElevation->findText(QStringLiteral("Potential")));
    // Replaces the parts that were on. The three low bits of the earlier 7 are gone, so the apply
    // stores 0x18 and not 0x1f.
    dialog.setSurfaceParts(0x18);
    dialog.mpZLog->setChecked(true);
    dialog.mpPerspective->setChecked(true);
    dialog.mpOkBtn->click();
    const ThreeDSet& set = p.display.mesh.threeD;
    EXPECT_EQ(set.quantity, 100);
    EXPECT_EQ(set.boxFlags, 0x18);
    // Only the Z axis is logarithmic, and it has bit 2 of the flags.
    EXPECT_EQ(set.logFlags, 0x4);
    EXPECT_EQ(set.transform.perspective, 1);
    EXPECT_EQ(set.transform.view, (GRF3DCoord{50, 60, 70}));
    EXPECT_EQ(set.transform.factors.z, 3);
    EXPECT_TRUE(p.flags[1] & 0x1000);
    EXPECT_EQ(p.flags[0], general);
    EXPECT_EQ(a->journal()->undoLabel(), QStringLiteral("3D Display Properties"));
    // The other selected mesh view is never changed.
    EXPECT_TRUE(b->plot()->display.mesh == other);
    EXPECT_EQ(b->plot()->flags[1], otherFlags);
    EXPECT_FALSE(b->journal()->canUndo());

    // Refilled, the stored elevation is found again.
    dialog.fill(&p);
    EXPECT_EQ(dialog.mpElevation->currentText(), QStringLiteral("Potential"));
    EXPECT_TRUE(dialog.mpZLog->isChecked());
    a->journal()->undo();
    EXPECT_EQ(p.display.mesh.threeD.quantity, -1);
    EXPECT_FALSE(p.flags[1] & 0x1000);

    // With no mesh plot selected the list is empty and an apply stores -1.
    a->setSelected(false);
    b->setSelected(false);
    ASSERT_TRUE(xyView());
    // A valid quantity, so the -1 found after the apply comes from the empty list.
    p.display.mesh.threeD.quantity = 100;
    dialog.fill(&p);
    EXPECT_EQ(dialog.mpElevation->count(), 0);
    dialog.apply();
    EXPECT_EQ(p.display.mesh.threeD.quantity, -1);
}

TEST_F(LayerTest, VectorsFillFromDefaultsAndApplyTheWholeSet)
{
    View* v = meshView();
    View* xy = xyView();
    ASSERT_TRUE(v && xy);
    Plot& p = *v->plot();
    p.flags[1] &= ~0x80;
    p.display.mesh.vectors = VectorSet();
    // Two overlaid levels of one structure list every region twice.
    p.levels.push_back(p.levels[0]);
    // The count goes along with the vector, here and where the extra level is taken out again. The
    // region list keeps its four rows after that, two per level.
    p.levelCount = 2;
    VectorsDlg dialog(parent.get(), v);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vectors"));
    EXPECT_EQ(items(dialog.mpColors), kNineNames);
    dialog.fill(&p);
    p.levels.pop_back();
    p.levelCount = 1;
    for (QComboBox* combo : {dialog.mpQuantity, dialog.mpComponentX, dialog.mpComponentY})
        EXPECT_EQ(combo->currentText(), QStringLiteral("None"));
    EXPECT_TRUE(dialog.mpStandard->isChecked());
    EXPECT_TRUE(dialog.mpQuantity->isEnabled());
    EXPECT_FALSE(dialog.mpComponentX->isEnabled());
    EXPECT_FALSE(dialog.mpGridX->isEnabled());
    EXPECT_FALSE(dialog.mpMinFix->isEnabled());
    // The length limits start at 10 and 30, the defaults of a fresh VectorSet.
    EXPECT_EQ(dialog.mpMin->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.mpMax->text(), QStringLiteral("30"));
    ASSERT_EQ(dialog.mpRegions->count(), 4);
    EXPECT_EQ(dialog.mpRegions->item(0)->text(), QStringLiteral("Region #1"));
    EXPECT_EQ(dialog.mpRegions->item(2)->text(), QStringLiteral("Region #1"));
    EXPECT_EQ(dialog.mpGridX->maximum(), 100);
    EXPECT_EQ(dialog.mpGridX->minimum(), 5);

    // "None" as the vector quantity: the components keep their rows.
    dialog.mpComponentX->setCurrentIndex(dialog.mpComponentX->findText(QStringLiteral("Potential")));
    // Called as if the user had picked "None". A quantity can set the components, but this one has
    // none to give, so the X row chosen just before stays.
    dialog.onQuantityActivated(0);
    EXPECT_EQ(dialog.mpComponentX->currentText(), QStringLiteral("Potential"));

    dialog.mpCustom->click();
    EXPECT_FALSE(dialog.mpQuantity->isEnabled());
    EXPECT_TRUE(dialog.mpComponentY->isEnabled());
    // Every field gets a value of its own (X and Y apart, every check box
    // away from its default), so that one field copied from another shows.
    int yRow = 1;
    // Looks for the first quantity other than "Potential", starting behind "None" in row 0. The
    // bound is tested before the text is read.
    while (yRow < dialog.mpComponentY->count() && dialog.mpComponentY->itemText(yRow) == QStringLiteral("Potential"))
        ++yRow;
    // The loop may run off the end; the sample must have a second quantity for X and Y to differ.
    ASSERT_LT(yRow, dialog.mpComponentY->count());
    const int yId = impurityNamed(dialog.mpComponentY->itemText(yRow)).id;
    ASSERT_NE(yId, 100);
    dialog.mpComponentY->setCurrentIndex(yRow);
    // Works out the automatic range for the new pair and writes it into the limit fields, which
    // are still disabled.
    dialog.onComponentActivated();
    double lo = 0.0, hi = 0.0;
    p.vectorMagnitudeRange(100, yId, &lo, &hi);
    // The field shows six significant digits, so it is compared as text; automaticRange() gives
    // the full numbers.
    EXPECT_EQ(dialog.mpMaxFix->text(), QStringLiteral("%1").arg(hi, 0, 'g', 6));
    EXPECT_EQ(dialog.automaticRange(100, yId), std::make_pair(lo, hi));
    // Switches the automatic minimum off, which enables its field. The maximum has a check box of
    // its own.
    dialog.mpMinFixCheckBox->click();
    EXPECT_TRUE(dialog.mpMinFix->isEnabled());
    dialog.mpMinFix->setText(QStringLiteral("0.25"));
    dialog.mpMaxFixCheckBox->click();
    EXPECT_TRUE(dialog.mpMaxFix->isEnabled());
    dialog.mpMaxFix->setText(QStringLiteral("4.5"));
    dialog.mpMin->setText(QStringLiteral("0.1"));
    dialog.mpMax->setText(QStringLiteral("42"));
    dialog.mpUseInterpolation->setChecked(true);
    EXPECT_TRUE(dialog.mpGridX->isEnabled());
    dialog.mpGridX->setValue(7);
    dialog.mpGridY->setValue(11);
    dialog.mpRegions->item(0)->setSelected(true);
    dialog.mpRegions->item(2)->setSelected(true);
    dialog.mpMaterials->item(0)->setSelected(true);
    dialog.mpColors->setCurrentIndex(7);
    dialog.onOk();

    const VectorSet& set = p.display.mesh.vectors;
    EXPECT_EQ(set.mode, 1);
    EXPECT_EQ(set.quantityX, 100);
    EXPECT_EQ(set.quantityY, yId);
    EXPECT_FALSE(set.autoMin);
    EXPECT_EQ(set.minMagnitude, double(0.25f));
    EXPECT_FALSE(set.autoMax);
    EXPECT_EQ(set.maxMagnitude, double(4.5f));
    // The typed numbers pass through float. For 0.25, 4.5 and 42 that changes nothing, but 0.1 has
    // no exact float and is stored as about 0.1000000015, so comparing with 0.1 would fail.
    EXPECT_EQ(set.minLength, double(0.1f));
    EXPECT_EQ(set.maxLength, 42.0);
    // Rows 0 and 2 are both "Region #1", from the first and the second level. Each is stored as
    // region index 0, so the index appears twice and the count is 2.
    EXPECT_EQ(set.regions, (std::vector<int>{0, 0}));
    EXPECT_EQ(set.regionCount, 2);
    EXPECT_EQ(set.materials.size(), 1u);
    EXPECT_EQ(set.materialCount, 1);
    EXPECT_TRUE(set.linearInterpolation);
    EXPECT_EQ(set.gridX, 7);
    EXPECT_EQ(set.gridY, 11);
    EXPECT_EQ(set.colours, 7);
    EXPECT_TRUE(p.flags[1] & 0x80);
    EXPECT_EQ(v->journal()->undoLabel(), QStringLiteral("Vector Display Properties"));
    EXPECT_FALSE(xy->journal()->canUndo());
    // One step covers the whole set and the layer bit: the quantity is back at its default of -1
    // and the layer is hidden again.
    v->journal()->undo();
    EXPECT_EQ(p.display.mesh.vectors.quantityX, -1);
    EXPECT_FALSE(p.flags[1] & 0x80);
}

} // namespace
