// The display-properties dialog on a real 3D view, with its mesh options and
// contour pages. Their dangers: a page that shows another page's title, an
// Apply that records nothing, too much or a step per click, a refresh that
// wipes what the user typed or leaves undone settings on show, rounded
// numbers written back as silent changes, and default contour limits that
// ignore the concentration, "Abs Net Doping" and material-choice rules.

#include <zp3d/windows/tests/display_test_support.h>

#include <zp3d/windows/contour_display_panel.h>
#include <zp3d/windows/options_mesh_panel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <cfloat>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// A unit box of two regions meeting at x = 0.5, with three scalar fields whose ranges drive the
// expected limits below: "Abs Net Doping" runs from 1e10 to 2e10 along x, "DopingConcentration"
// from 0 to 1e15 along z and "Q" from 0 to 10 along x. The first lies wholly below 1e12, so
// changing these formulas also changes the numbers expected of the contour page.
Fixtures::CubeOptions twoMaterialCube()
{
    Fixtures::CubeOptions o;
    o.cells = 2;
    o.twoRegions = true;
    o.scalars.push_back({"Abs Net Doping", [](double x, double, double) { return 1e10 * (1.0 + x); }, true});
    o.scalars.push_back({"DopingConcentration", [](double, double, double z) { return 1e15 * z; }, true});
    o.scalars.push_back({"Q", [](double x, double, double) { return 10.0 * x; }, false});
    return o;
}

// Loads the two-region cube into the base fixture's view. The lambda edits the structure while it
// is being loaded, so the concentration mark and the electrode are there before a dialog is first
// filled.
struct DisplayPropDialog : DisplayFixture {
    void SetUp() override
    {
        DisplayFixture::SetUp();
        load(twoMaterialCube(), [](GDBStructure& g) {
            // Index 1 is "DopingConcentration" by the order of the push_back calls in
            // twoMaterialCube; inserting a field before it would mark the wrong quantity.
            g.impurities[1]->quantityId = 2; // a concentration (Arsenic)
            // The electrode brings a third material, so the material list has an entry besides the
            // two regions.
            addElectrode(g, "gate", 12);
        });
    }
};

using MeshOptionsPanel = DisplayPropDialog;
using ContourPanel = DisplayPropDialog;

} // namespace

TEST_F(DisplayPropDialog, OpensOnTheContoursPageWithNothingSelected)
{
    DisplayPropDlg& dialog = open();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.objectName(), "DisplayPropertiesDlg");
    EXPECT_EQ(dialog.windowTitle(), "Display Properties");
    EXPECT_EQ(dialog.m_pTreeWidget->width(), 200);
    // In a tree widget the current item and the selected items are separate states: the entry of
    // the page is current here although nothing is selected.
    EXPECT_TRUE(dialog.m_pTreeWidget->selectedItems().isEmpty());
    EXPECT_EQ(dialog.currentPage(), DisplayPropDlg::ContoursPage);
    EXPECT_EQ(dialog.m_pTreeWidget->currentItem(), dialog.contoursItem()) << "the entry of the page shown";
    EXPECT_EQ(dialog.m_pPanelLabel->text(), "Contours");
    EXPECT_EQ(dialog.boundView(), view.get());
    EXPECT_EQ(dialog.contourPanel()->m_pQuantityComboBox->count(), 3) << "filled from the view";

    // A second request shows the same dialog.
    dialog.hide();
    // The dialog was hidden, not deleted, so the same action has to bring back the same object.
    // The pointer comparison would fail if a new dialog were built for each request.
    view->triggerAction(Action::ViewDisplay, false);
    EXPECT_EQ(view->displayDialog(), &dialog);
    EXPECT_TRUE(dialog.isVisible());
}

// Seven tree entries lead to five pages: the mesh entry shares the Options page and the
// display-mode entry shares Contours. The label is checked along with the page number because the
// two could change independently; for those two entries it must read as the title of the page
// reached.
TEST_F(DisplayPropDialog, TreeItemsLeadToTheirPages)
{
    DisplayPropDlg& dialog = open();
    const struct {
        QTreeWidgetItem* item;
        int page;
        const char* title;
    } cases[] = {
        {dialog.meshItem(), DisplayPropDlg::OptionsPage, "Options"},
        {dialog.displayModeItem(), DisplayPropDlg::ContoursPage, "Contours"},
        {dialog.optionsItem(), DisplayPropDlg::OptionsPage, "Options"},
        {dialog.contoursItem(), DisplayPropDlg::ContoursPage, "Contours"},
        {dialog.isosurfacesItem(), DisplayPropDlg::IsosurfacesPage, "Isosurfaces"},
        {dialog.raysItem(), DisplayPropDlg::RaysPage, "Rays"},
        {dialog.vectorsItem(), DisplayPropDlg::VectorsPage, "Vectors"},
    };
    for (const auto& c : cases) {
        selectItem(dialog, c.item);
        EXPECT_EQ(dialog.currentPage(), c.page) << c.title;
        EXPECT_EQ(dialog.m_pPanelLabel->text(), c.title);
    }
}

TEST_F(DisplayPropDialog, TheIsosurfacePreviewLivesOnlyOnItsPage)
{
    // "Q" = 10 x: its middle value cuts the box at x = 0.5.
    int q = 0;
    // The loop has no upper bound; it ends because the fixture put "Q" among the scene's
    // quantities.
    while (scene()->impurityName(q) != "Q")
        ++q;
    {
        // Recording is paused so that this preparation leaves the journal empty. Without it the
        // canUndo check after entering the page would see a step made by the test itself.
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setIsosurfaceImpMenuIndex(q);
    }
    DisplayPropDlg& dialog = open();
    // The checks below depend on the preview setting being on; with it off, a missing preview
    // surface would say nothing about the page.
    ASSERT_TRUE(mode()->isosurfacePreview());
    selectItem(dialog, dialog.isosurfacesItem());
    EXPECT_NE(scene()->previewIsosurface(), nullptr) << "entering the page builds it";
    EXPECT_FALSE(journal()->canUndo()) << "never a step";
    // Leaving the page must also ask for a repaint, or the dropped surface would stay on screen;
    // the count taken here is compared after the page change.
    const int repaints = manager.updates;
    selectItem(dialog, dialog.raysItem());
    EXPECT_EQ(scene()->previewIsosurface(), nullptr) << "leaving the page drops it";
    EXPECT_GT(manager.updates, repaints);

    // Apply keeps it, OK and Cancel drop it.
    selectItem(dialog, dialog.isosurfacesItem());
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_NE(scene()->previewIsosurface(), nullptr);
    EXPECT_TRUE(mode()->isIsosurfaceDisplayOn());
    EXPECT_EQ(journal()->undoLabel(), "Display Dialog Properties");
    // Ok follows an Apply with nothing edited in between, so it adds no second step: the single
    // undo at the end of the test empties the journal.
    press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(scene()->previewIsosurface(), nullptr);
    EXPECT_FALSE(dialog.isVisible());
    view->triggerAction(Action::ViewDisplay, false);
    EXPECT_EQ(dialog.currentPage(), DisplayPropDlg::IsosurfacesPage) << "the page is kept";
    EXPECT_NE(scene()->previewIsosurface(), nullptr) << "showing the page again rebuilds it";
    dialog.reject();
    EXPECT_EQ(scene()->previewIsosurface(), nullptr);
    // Undoing after the dialog was closed twice and reopened once shows that neither building nor
    // dropping the preview reached the journal; the step on top is still the one from Apply.
    journal()->undo();
    EXPECT_FALSE(mode()->isIsosurfaceDisplayOn()) << "the preview's drop was no part of the step";
    EXPECT_FALSE(journal()->canUndo());
}

TEST_F(DisplayPropDialog, ApplyIsOneStepHoldingOnlyWhatChanged)
{
    DisplayPropDlg& dialog = open();
    selectItem(dialog, dialog.optionsItem());
    OptionsMeshPnl* options = dialog.optionsPanel();
    // Index 2 is Volume. The radius and the cylinder ends are left as they are, so the step should
    // carry the mesh mode and nothing more.
    options->m_pMeshComboBox->setCurrentIndex(2);
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_EQ(mode()->meshMode(), 2);
    EXPECT_EQ(journal()->undoLabel(), "Display Dialog Properties");
    // Two more Applies with the same values. If either recorded a step, one undo would not bring
    // the mode back to 0 with an empty journal.
    press(dialog, QDialogButtonBox::Apply);
    press(dialog, QDialogButtonBox::Apply);

    journal()->undo();
    // The journal restores the settings, while afterUndo is what refreshes the open dialog. The
    // combo box checks below need both calls, in this order, and so does the redo with afterRedo.
    view->afterUndo();
    EXPECT_EQ(mode()->meshMode(), 0);
    EXPECT_FALSE(journal()->canUndo()) << "unchanged Applies added no step; the one step held the mesh mode only";
    EXPECT_DOUBLE_EQ(mode()->meshCylRadius(), 1.0);
    EXPECT_EQ(options->m_pMeshComboBox->currentText(), "Face") << "the refresh after undo shows the scene";
    EXPECT_FALSE(options->m_pRadiusLineEdit->isEnabled());

    journal()->redo();
    view->afterRedo();
    EXPECT_EQ(options->m_pMeshComboBox->currentText(), "Volume");
}

TEST_F(DisplayPropDialog, RefreshKeepsTypingAndCancelKeepsEarlierSteps)
{
    DisplayPropDlg& dialog = open();
    selectItem(dialog, dialog.optionsItem());
    OptionsMeshPnl* options = dialog.optionsPanel();
    // Index 1 is Element, which leaves the radius field disabled. setText still changes a disabled
    // line edit, since disabling blocks user input and not calls from code.
    options->m_pMeshComboBox->setCurrentIndex(1);
    press(dialog, QDialogButtonBox::Apply);
    ASSERT_EQ(mode()->meshMode(), 1);

    options->m_pRadiusLineEdit->setText("7");
    // Binding the same view again must not count as a new view, for which refilling the fields
    // would be right; the typed 7 differs from the stored radius 1 and would be lost.
    dialog.SetView(view.get());
    view->afterUndo(); // a refresh from the view, with nothing to undo
    EXPECT_EQ(options->m_pRadiusLineEdit->text(), "7") << "unapplied typing survives a refresh";

    dialog.hide();
    dialog.show();
    EXPECT_EQ(options->m_pRadiusLineEdit->text(), "7") << "and showing the dialog again";

    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_FALSE(dialog.isVisible());
    // Cancel throws away the typed 7, so the stored radius is still 1, while the mesh mode from
    // the earlier Apply and its undo step remain.
    EXPECT_DOUBLE_EQ(mode()->meshCylRadius(), 1.0);
    EXPECT_EQ(mode()->meshMode(), 1) << "the earlier Apply stays";
    EXPECT_EQ(journal()->undoLabel(), "Display Dialog Properties");
}

TEST_F(DisplayPropDialog, RaysApplyOnlySwitchesTheRayDisplayOn)
{
    DisplayPropDlg& dialog = open();
    selectItem(dialog, dialog.raysItem());
    // A copy of the settings from before Apply, to compare with the state after undo.
    const DisplaySettings before = mode()->settings();
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_TRUE(mode()->isRayTraceDisplayOn());
    // One undo must both switch the rays off and leave the journal empty. A second recorded
    // setting in a step of its own would show up as a remaining undo.
    journal()->undo();
    EXPECT_FALSE(mode()->isRayTraceDisplayOn());
    EXPECT_FALSE(journal()->canUndo()) << "nothing else was recorded";
    EXPECT_EQ(mode()->settings().contour.dopingName, before.contour.dopingName);
}

TEST_F(DisplayPropDialog, TheViewDeletesItsDialog)
{
    // QPointer turns null when its object is destroyed, so the check is valid after the view is
    // gone, where a plain pointer or the reference from open() would dangle.
    QPointer<DisplayPropDlg> dialog = &open();
    view.reset();
    EXPECT_TRUE(dialog.isNull());

    // A dialog bound to nothing applies and cancels nothing.
    DisplayPropDlg lonely(nullptr);
    EXPECT_EQ(lonely.boundView(), nullptr);
    lonely.show();
    // With no view bound there are no settings or journal to write to. Both buttons must cope with
    // that, and Cancel must still close the dialog.
    press(lonely, QDialogButtonBox::Apply);
    press(lonely, QDialogButtonBox::Cancel);
    EXPECT_FALSE(lonely.isVisible());
}

TEST_F(MeshOptionsPanel, FillShowsTheModeAndEnablesTheCylinderForVolumeOnly)
{
    DisplayPropDlg& dialog = open();
    selectItem(dialog, dialog.optionsItem());
    OptionsMeshPnl* p = dialog.optionsPanel();
    EXPECT_EQ(p->windowTitle(), "Mesh: Options");
    // The order matches the defaults below: start x, y, z at 0, end x, y, z at 1, then the radius
    // at 1. The index i pairs the two arrays, so they must be changed together.
    QLineEdit* const fields[] = {p->m_pStartXLineEdit, p->m_pStartYLineEdit, p->m_pStartZLineEdit, p->m_pEndXLineEdit,
                                 p->m_pEndYLineEdit, p->m_pEndZLineEdit, p->m_pRadiusLineEdit};
    const char* const defaults[] = {"0", "0", "0", "1", "1", "1", "1"};
    EXPECT_EQ(p->m_pMeshComboBox->currentText(), "Face");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(fields[i]->text(), defaults[i]) << i;
        EXPECT_FALSE(fields[i]->isEnabled()) << i;
    }
    // Volume comes first because the dialog opens on Face with the fields disabled: the first row
    // has to enable them and the second has to disable them again, so both directions are
    // exercised.
    const struct {
        int mode;
        const char* text;
        bool enabled;
    } cases[] = {{2, "Volume", true}, {1, "Element", false}, {0, "Face", false}};
    for (const auto& c : cases) {
        {
            Zp5d::Journal::CRecordingPause pause(journal());
            mode()->setMeshMode(c.mode);
        }
        // Fill is called directly because the mode was changed behind the dialog's back, and the
        // page has to be read again from the view.
        p->Fill(view.get());
        EXPECT_EQ(p->m_pMeshComboBox->currentText(), c.text);
        for (QLineEdit* field : fields)
            EXPECT_EQ(field->isEnabled(), c.enabled) << c.text;
        // The fields are switched one by one while their group box stays enabled in every mode.
        EXPECT_TRUE(p->m_pCylVolumeGroupBox->isEnabled());
    }
    // Here the change comes from the combo box itself, not from Fill, so the enabling must also
    // work before anything is applied.
    p->m_pMeshComboBox->setCurrentIndex(2);
    EXPECT_TRUE(p->m_pEndZLineEdit->isEnabled()) << "choosing Volume enables the fields";
}

TEST_F(MeshOptionsPanel, ApplyReadsFieldsExactlyAndRefusesANonPositiveVolumeRadius)
{
    {
        // Both values have more digits than the fields show: 0.123456789 appears as 0.123457 and
        // 1/3 as 0.333333. Reading the shown text back would store the shortened numbers and
        // record a change nobody made.
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setMeshCylRadius(0.123456789);
        mode()->setMeshCylEnd({2.0, 1.0 / 3.0, 4.0});
    }
    DisplayPropDlg& dialog = open();
    selectItem(dialog, dialog.optionsItem());
    OptionsMeshPnl* p = dialog.optionsPanel();
    EXPECT_EQ(p->m_pRadiusLineEdit->text(), "0.123457");
    EXPECT_EQ(p->m_pEndYLineEdit->text(), "0.333333");
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_DOUBLE_EQ(mode()->meshCylRadius(), 0.123456789) << "an untouched field writes its exact value";
    // EXPECT_EQ asks for the identical double, which parsing "0.333333" could not give.
    EXPECT_EQ(mode()->meshCylEnd().y, 1.0 / 3.0);
    EXPECT_FALSE(journal()->canUndo()) << "and so records nothing";

    p->m_pStartXLineEdit->clear();
    p->m_pStartYLineEdit->setText("2.5");
    // Once the text has been edited, the exact value kept for the field no longer applies: 0.25
    // replaces 1/3.
    p->m_pEndYLineEdit->setText("0.25");
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_EQ(mode()->meshCylStart().x, 0.0) << "empty reads as 0";
    EXPECT_EQ(mode()->meshCylStart().y, 2.5);
    EXPECT_EQ(mode()->meshCylEnd().y, 0.25) << "a retyped field is taken as typed";

    // Volume needs a radius above 0; Face takes what is typed.
    p->m_pMeshComboBox->setCurrentIndex(2);
    p->m_pRadiusLineEdit->setText("0");
    // A refused radius does not refuse the whole Apply. The mode still becomes 2, the stored
    // radius keeps 0.123456789 and the field goes back to showing 0.123457.
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_EQ(mode()->meshMode(), 2);
    EXPECT_DOUBLE_EQ(mode()->meshCylRadius(), 0.123456789);
    EXPECT_EQ(p->m_pRadiusLineEdit->text(), "0.123457");
    p->m_pRadiusLineEdit->setText("-3");
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_DOUBLE_EQ(mode()->meshCylRadius(), 0.123456789);
    // Back on Face the cylinder is not used, so the same 0 that Volume refused is now stored.
    p->m_pMeshComboBox->setCurrentIndex(0);
    p->m_pRadiusLineEdit->setText("0");
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_EQ(mode()->meshCylRadius(), 0.0);
}

TEST_F(ContourPanel, FillTakesTheDataLimitsByTheDefaultRules)
{
    DisplayPropDlg& dialog = open();
    ContourDisplayPnl* p = dialog.contourPanel();
    ASSERT_EQ(p->m_pQuantityComboBox->count(), 3);
    EXPECT_EQ(p->m_pQuantityComboBox->currentText(), mode()->dopingName());

    // A stored name that is no quantity: the first entry and no data limits.
    {
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setDopingName("Nowhere");
    }
    p->Fill(view.get());
    p->Fill(view.get()); // both boxes already checked: no handler rewrites the edits
    EXPECT_EQ(p->m_pQuantityComboBox->currentIndex(), 0);
    // These are DBL_MAX and -DBL_MAX to six digits, the starting values of a minimum and maximum
    // search that no data has narrowed. The minimum is therefore above the maximum.
    EXPECT_EQ(p->m_pMinLineEdit->text(), "1.79769e+308");
    EXPECT_EQ(p->m_pMaxLineEdit->text(), "-1.79769e+308");
    EXPECT_FALSE(p->m_pMinLineEdit->isEnabled());

    // "Abs Net Doping": from 1e12, and the maximum no smaller.
    {
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setDopingName("Abs Net Doping");
    }
    p->Fill(view.get());
    EXPECT_EQ(p->m_pMinLineEdit->text(), "1e+12");
    // The data ends at 2e10, below the fixed start of 1e12. Taking that maximum as it is would
    // give a reversed range, so it has to be lifted to at least 1e12.
    EXPECT_GE(p->m_pMaxLineEdit->text().toDouble(), 1e12);

    // A concentration starts at 1e12 at the least.
    {
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setDopingName("DopingConcentration");
    }
    // The data runs from 0 to 1e15. The lower end is raised from 0 to 1e12, while the upper end is
    // already larger and stays.
    p->Fill(view.get());
    EXPECT_EQ(p->m_pMinLineEdit->text(), "1e+12");
    EXPECT_EQ(p->m_pMaxLineEdit->text(), "1e+15");

    // Outlined materials: the data of contoured materials only.
    {
        // Limit choice 1 is "Outlined materials". Taking the contoured mark off materials()[1]
        // removes the half from x = 0.5 to 1, so "Q" = 10 x runs from 0 to 5 instead of 0 to 10.
        // "Q" is no concentration, so its minimum may stay 0.
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setDopingName("Q");
        mode()->setContourLimitSelectType(1);
        structure()->materials()[1]->setContoured(false);
    }
    p->Fill(view.get());
    EXPECT_EQ(p->m_pChooseMaterialComboBox->currentText(), "Outlined materials");
    EXPECT_TRUE(p->m_pMaterialsListWidget->isEnabled());
    EXPECT_EQ(p->m_pMinLineEdit->text(), "0");
    EXPECT_EQ(p->m_pMaxLineEdit->text(), "5") << "the left half only";
    EXPECT_FALSE(journal()->canUndo()) << "filling records nothing";
}

TEST_F(ContourPanel, TypedLimitsSurviveAQuantityChangeAndApplyExactly)
{
    {
        // Both default limits are switched off, so the edits show stored numbers. The minimum has
        // more than six digits to tell an exact write from a reread of the text.
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setDopingName("Q");
        mode()->setAutoMinLimit(false);
        mode()->setAutoMaxLimit(false);
        mode()->setMinImpurityValue(0.123456789);
        mode()->setMaxImpurityValue(7.0);
    }
    DisplayPropDlg& dialog = open();
    ContourDisplayPnl* p = dialog.contourPanel();
    EXPECT_EQ(p->m_pMinLineEdit->text(), "0.123457");
    EXPECT_TRUE(p->m_pMinLineEdit->isEnabled());
    p->m_pQuantityComboBox->setCurrentText("DopingConcentration");
    EXPECT_EQ(p->m_pMinLineEdit->text(), "0.123457") << "defaults off: the edits stay";
    EXPECT_EQ(p->m_pMaxLineEdit->text(), "7");

    p->m_pMaxLineEdit->setText("1.5e17");
    // The quantity and the maximum were edited, the minimum was not: although its field reads
    // 0.123457, Apply must store 0.123456789.
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_EQ(mode()->dopingName(), "DopingConcentration");
    EXPECT_DOUBLE_EQ(mode()->minImpurityValue(), 0.123456789) << "untouched: exact";
    EXPECT_EQ(mode()->maxImpurityValue(), 1.5e17);
    EXPECT_TRUE(mode()->isContourDisplayOn());
    EXPECT_TRUE(scene()->sceneChanged());

    // Checking "Use default" shows the data's limits at once.
    p->m_pMaxLimitCheckBox->setChecked(true);
    // The limit belongs to the quantity now chosen, "DopingConcentration", whose data ends at
    // 1e15; the typed 1.5e17 is replaced on the page.
    EXPECT_EQ(p->m_pMaxLineEdit->text(), "1e+15");
    EXPECT_FALSE(p->m_pMaxLineEdit->isEnabled());

    // The checked default was not applied, so one undo takes back the whole Apply: quantity,
    // maximum and contour display together.
    journal()->undo();
    EXPECT_EQ(mode()->dopingName(), "Q");
    EXPECT_EQ(mode()->maxImpurityValue(), 7.0);
    EXPECT_FALSE(mode()->isContourDisplayOn());
    EXPECT_FALSE(journal()->canUndo());
}

TEST_F(ContourPanel, ColourCountsMappingAndLegendType)
{
    DisplayPropDlg& dialog = open();
    ContourDisplayPnl* p = dialog.contourPanel();
    // A count that the box offers selects itself. 0 and 1 go to the smallest entry, 2, and other
    // counts go to 30: 12 does not become 10 or 15, and -4 also gives 30.
    const struct {
        int count;
        const char* entry;
    } counts[] = {{0, "2"},  {1, "2"},   {2, "2"},   {3, "3"},   {10, "10"}, {12, "30"}, {15, "15"},
                  {16, "30"}, {20, "20"}, {25, "25"}, {30, "30"}, {40, "30"}, {-4, "30"}};
    for (const auto& c : counts) {
        p->SetColorCount(c.count);
        EXPECT_EQ(p->m_pLegendColorCountComboBox->currentText(), c.entry) << c.count;
    }

    // Mapping 0 is linear, 1 logarithmic and 2 the default, which depends on the quantity:
    // logarithmic for the concentration, linear for "Q". The last two rows pick the opposite of
    // each default, so an explicit choice must win over it.
    const struct {
        const char* quantity;
        int mapping;
        bool useDefault;
        const char* shown;
    } mappings[] = {{"DopingConcentration", 2, true, "Logarithmic"},
                    {"Q", 2, true, "Linear"},
                    {"Q", 1, false, "Logarithmic"},
                    {"DopingConcentration", 0, false, "Linear"}};
    for (const auto& m : mappings) {
        {
            Zp5d::Journal::CRecordingPause pause(journal());
            mode()->setDopingName(m.quantity);
            mode()->setContourMappingType(m.mapping);
        }
        p->Fill(view.get());
        EXPECT_EQ(p->m_pLegendMappingCheckBox->isChecked(), m.useDefault) << m.quantity << m.mapping;
        EXPECT_EQ(p->m_pLegendMappingComboBox->currentText(), m.shown) << m.quantity << m.mapping;
        EXPECT_EQ(p->m_pLegendMappingComboBox->isEnabled(), !m.useDefault);
    }

    // Stepped enables the count; Apply stores type, mapping, palette and count.
    EXPECT_FALSE(p->m_pLegendColorCountComboBox->isEnabled());
    // Index 1 is Stepped; a colour count has no use for the continuous type, so the box is
    // disabled until now.
    p->m_pLegendTypeComboBox->setCurrentIndex(1);
    EXPECT_TRUE(p->m_pLegendColorCountComboBox->isEnabled());
    p->m_pLegendColorCountComboBox->setCurrentText("5");
    // An explicit mapping needs the default switched off. The last table row stored 0, so the 1
    // expected after Apply has to come from the combo box.
    p->m_pLegendMappingCheckBox->setChecked(false);
    p->m_pLegendMappingComboBox->setCurrentIndex(1);
    p->m_pLegendPaletteComboBox->setCurrentText("Greens");
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_EQ(mode()->contourType(), 1);
    EXPECT_EQ(mode()->contourNbrOfColors(), 5);
    EXPECT_EQ(mode()->contourMappingType(), 1);
    EXPECT_EQ(mode()->contourPaletteType(), 5);
}

TEST_F(ContourPanel, MaterialsListAndTheChoiceOfContouredMaterials)
{
    DisplayPropDlg& dialog = open();
    ContourDisplayPnl* p = dialog.contourPanel();
    const auto& materials = structure()->materials();
    ASSERT_EQ(materials.size(), 3u);
    ASSERT_EQ(p->m_pMaterialsListWidget->count(), 3);
    EXPECT_EQ(p->m_pMaterialsListWidget->item(0)->text(), "gate") << "electrode groups first";
    EXPECT_FALSE(p->m_pMaterialsListWidget->isEnabled());
    // The list order differs from the order of materials(), with the electrode first, so the row
    // of materials[0] is found by the pointer stored in the item and not by its index.
    QListWidgetItem* left = nullptr;
    for (int row = 0; row < 3; ++row) {
        QListWidgetItem* item = p->m_pMaterialsListWidget->item(row);
        EXPECT_TRUE(item->flags() & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(item->flags() & Qt::ItemIsSelectable);
        if (item->data(Qt::UserRole + 1).value<CObjectMaterial*>() == materials[0])
            left = item;
    }
    ASSERT_NE(left, nullptr);

    // Outlined materials follow the check marks.
    p->m_pChooseMaterialComboBox->setCurrentIndex(1);
    EXPECT_TRUE(p->m_pMaterialsListWidget->isEnabled());
    left->setCheckState(Qt::Unchecked);
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_FALSE(materials[0]->isContoured());
    EXPECT_TRUE(materials[1]->isContoured());

    // Selected objects: exactly the selected materials, whatever the marks say.
    materials[1]->setSelected(true);
    // Index 2 is "Selected objects". The marks disagree with the selection on purpose:
    // materials[2] is still checked but not selected, and must lose its contours.
    p->m_pChooseMaterialComboBox->setCurrentIndex(2);
    press(dialog, QDialogButtonBox::Apply);
    EXPECT_FALSE(materials[0]->isContoured());
    EXPECT_TRUE(materials[1]->isContoured());
    EXPECT_FALSE(materials[2]->isContoured());

    // All materials contours every one.
    p->m_pChooseMaterialComboBox->setCurrentIndex(0);
    press(dialog, QDialogButtonBox::Apply);
    for (CObjectMaterial* m : materials)
        EXPECT_TRUE(m->isContoured());
    // This takes back the last Apply, which contoured every material, and so returns to the state
    // of "Selected objects", where materials[0] was off.
    journal()->undo();
    EXPECT_FALSE(materials[0]->isContoured()) << "the contoured flags are part of the step";
}
