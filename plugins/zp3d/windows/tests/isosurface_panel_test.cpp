// The isosurface page on a real 3D view. Its dangers: a slider scale that
// puts values where they do not belong (or divides by a zero range), quantity
// and preview changes that leak into the undo journal, a preview rebuilt on
// every slider step, isosurfaces made or deleted outside one labelled step,
// an empty Delete that relabels an earlier step, and a table left holding
// isosurfaces that undo took away.

#include <zp3d/windows/tests/display_test_support.h>

#include <zp3d/windows/isosurface_display_panel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Drives the isosurface page of the display dialog as a user would and compares the page with the
// display mode, the scene and the undo journal. SetUp loads a box with two materials and six
// quantities, opens the dialog through the view and selects the isosurface page. Choosing a
// quantity sets the limits and a start value, typing or releasing the slider passes the value to
// the display mode, and Create and Delete change the structure in undo steps. After an undo,
// view->afterUndo() must run before the table is checked.
struct IsosurfacePanel : DisplayFixture {
    // Both pointers are borrowed from the open dialog and set at the end of SetUp; the tests never
    // delete them.
    IsosurfaceDisplayPnl* panel = nullptr;
    DisplayPropDlg* dialog = nullptr;

    void SetUp() override
    {
        // Must come first: it creates the view that load and open work on, and installs the
        // isosurface objects and the dialog.
        DisplayFixture::SetUp();
        Fixtures::CubeOptions o;
        o.cells = 2;
        o.twoRegions = true;
        // Each quantity covers one case of the limits: a plain linear one, a signed logarithmic
        // one, a simple 0 to 10, a constant, a positive logarithmic one and a logarithmic one that
        // starts at zero. The last argument selects the logarithmic scale.
        o.scalars.push_back({"DopingConcentration", [](double, double, double z) { return z; }, false});
        o.scalars.push_back({"Net Doping", [](double x, double, double) { return 1e20 * (2.0 * x - 1.0); }, true});
        o.scalars.push_back({"Q", [](double x, double, double) { return 10.0 * x; }, false});
        o.scalars.push_back({"Flat", [](double, double, double) { return 3.0; }, false});
        o.scalars.push_back({"Abs Net Doping", [](double x, double, double) { return 1e15 * (1.0 + x); }, true});
        o.scalars.push_back({"Zero", [](double x, double, double) { return 1e5 * x; }, true});
        // Recording starts at the end of load, so the journal holds no step when a test begins.
        load(o);
        dialog = &open();
        selectItem(*dialog, dialog->isosurfacesItem());
        panel = dialog->isosurfacePanel();
    }

    // Turns a name into its position in the quantity menu, which is not the quantity's index in
    // the structure. A negative impurityIndex marks the end of the menu; an unknown name gives -1.
    int menuIndex(const QString& name) const
    {
        for (int i = 0; scene()->impurityIndex(i) >= 0; ++i)
            if (scene()->impurityName(i) == name)
                return i;
        return -1;
    }
    // The combo box signals only a real change, so choosing the quantity already shown does
    // nothing.
    void choose(const QString& name) { panel->m_pQuantityComboBox->setCurrentIndex(menuIndex(name)); }
    // setText does not emit editingFinished, so the signal is sent by hand as if the user had left
    // the field.
    void typeValue(const QString& text)
    {
        panel->m_pValueLineEdit->setText(text);
        Q_EMIT panel->m_pValueLineEdit->editingFinished();
    }
    int rows() const { return panel->m_pTreeWidget->topLevelItemCount(); }
    // Null while the structure has no isosurfaces, both before the first Create and after it is
    // undone; check it before use.
    const CObjectIsosurfaceContainer* container() const { return structure()->isosurfaceContainer(); }
};

} // namespace

TEST_F(IsosurfacePanel, SliderScalesLinearSplitAndDegenerate)
{
    choose("Q"); // linear 0 .. 10
    EXPECT_FALSE(panel->splitScale());
    const struct {
        double value;
        // The slider has the positions 0 to 999, so 5 of 10 is 499.5 and rounds up to 500. A value
        // beyond the limits is not clamped here: 11 gives 1098.9, rounded to 1099.
        int position;
    } linear[] = {{5.0, 500}, {10.0, 999}, {0.0, 0}, {11.0, 1099}};
    for (const auto& c : linear)
        EXPECT_EQ(panel->ValueToSlider(c.value), c.position) << c.value;
    EXPECT_DOUBLE_EQ(panel->SliderToValue(999), 10.0);
    EXPECT_EQ(panel->m_pValueSlider->value(), 500);

    choose("Net Doping"); // log, -20 .. 20, junction mode
    ASSERT_TRUE(panel->splitScale());
    EXPECT_EQ(panel->m_pMinLabel->text(), "-20");
    EXPECT_EQ(panel->m_pMaxLabel->text(), "20");
    // The scale has a gap: positions 0 to 499 cover -20 to -12 and 500 to 999 cover 12 to 20, so
    // neighbouring positions in the middle jump from -12 to 12.
    EXPECT_DOUBLE_EQ(panel->SliderToValue(499), -12.0);
    EXPECT_DOUBLE_EQ(panel->SliderToValue(500), 12.0);
    EXPECT_DOUBLE_EQ(panel->SliderToValue(0), -20.0);
    EXPECT_DOUBLE_EQ(panel->SliderToValue(999), 20.0);
    const struct {
        double value;
        // -15 lies 5 / 8 of the way along the lower half: 499 * 0.625 = 311.875, rounded to 312.
        // Values inside the gap go to its edge on their own side, with 0 counted as positive, and
        // values beyond the limits stop at the ends.
        int position;
    } split[] = {{0.0, 500}, {-12.0, 499}, {12.0, 500}, {-15.0, 312}, {-5.0, 499}, {-30.0, 0}, {30.0, 999}};
    for (const auto& c : split)
        EXPECT_EQ(panel->ValueToSlider(c.value), c.position) << c.value;

    choose("Flat"); // 3 .. 3
    EXPECT_EQ(panel->ValueToSlider(3.0), 0);
    // With no range to divide by, every position must give the one value there is.
    EXPECT_DOUBLE_EQ(panel->SliderToValue(700), 3.0);
    EXPECT_FALSE(panel->m_pValueSlider->isEnabled()) << "nothing to slide over";

    // Limits whose difference overflows are guarded the same way.
    quantity("Flat").minimum = -DBL_MAX;
    quantity("Flat").maximum = DBL_MAX;
    // Called directly because the combo box already shows "Flat" and would not signal a change.
    panel->OnQuantityChanged(menuIndex("Flat"));
    EXPECT_EQ(panel->ValueToSlider(0.0), 0);
    EXPECT_FALSE(panel->m_pValueSlider->isEnabled());
    choose("Q");
    EXPECT_TRUE(panel->m_pValueSlider->isEnabled());
}

TEST_F(IsosurfacePanel, AQuantityChangeSetsLimitsAndStartValueOutsideTheJournal)
{
    Zp5d::Settings::CGeneral::instance().logZero().setValue(-5.0);
    // The start value is the middle of the limits, such as (0 + 10) / 2 = 5 for "Q". Net doping is
    // the exception: its middle, 0, falls in the gap, so it starts at 12. The data of "Abs Net
    // Doping" begins at 15 in logarithms, yet its lower limit is 12.
    const struct {
        const char* name;
        const char* lower;
        const char* upper;
        double value;
        bool junction;
    } cases[] = {
        {"Net Doping", "-20", "20", 12.0, true},
        {"Q", "0", "10", 5.0, false},
        {"Abs Net Doping", "12", "15.301", (12.0 + std::log10(2e15)) / 2.0, false},
        {"Zero", "-5", "5", 0.0, false},
        {"DopingConcentration", "0", "1", 0.5, false},
    };
    for (const auto& c : cases) {
        choose(c.name);
        EXPECT_EQ(panel->m_pMinLabel->text(), c.lower) << c.name;
        EXPECT_EQ(panel->m_pMaxLabel->text(), c.upper) << c.name;
        EXPECT_DOUBLE_EQ(panel->isoValue(), c.value) << c.name;
        EXPECT_EQ(panel->m_pJunctionPushButton->isEnabled(), c.junction) << c.name;
        // The mode stores the position in the menu, not the quantity's index in the structure.
        EXPECT_EQ(mode()->isosurfaceImpMenuIndex(), menuIndex(c.name));
        EXPECT_DOUBLE_EQ(mode()->isosurfaceValue(), c.value);
    }
    EXPECT_FALSE(journal()->canUndo()) << "quantity changes and previews are never steps";

    // Without the junction option net doping is an ordinary (concentration) quantity.
    Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(0);
    choose("Q");
    choose("Net Doping");
    EXPECT_FALSE(panel->m_pJunctionPushButton->isEnabled());
    EXPECT_FALSE(panel->splitScale());
}

TEST_F(IsosurfacePanel, TypedValuesClampAndTheSliderRebuildsThePreviewOnRelease)
{
    choose("Q");
    ASSERT_TRUE(dialog->isVisible());
    // Beyond the upper limit of 10, so the field, the slider and the stored value all move to that
    // limit.
    typeValue("25");
    EXPECT_EQ(panel->m_pValueLineEdit->text(), "10");
    EXPECT_EQ(panel->m_pValueSlider->value(), 999);
    EXPECT_DOUBLE_EQ(mode()->isosurfaceValue(), 10.0);
    typeValue("not a number");
    EXPECT_EQ(panel->m_pValueLineEdit->text(), "0") << "reads as 0, inside the limits";

    typeValue("5");
    const CObjectIsosurface* before = scene()->previewIsosurface();
    ASSERT_NE(before, nullptr);
    // Moves the slider without letting go: the field follows with 10 * 250 / 999 = 2.5025, while
    // the mode, and with it the preview, keeps 5.
    panel->m_pValueSlider->setValue(250);
    EXPECT_EQ(panel->m_pValueLineEdit->text(), QString::number(10.0 * 250 / 999, 'g', 6));
    EXPECT_DOUBLE_EQ(mode()->isosurfaceValue(), 5.0) << "dragging only moves the edit";
    // setValue does not send this signal. Only the release passes the value on, which spares a
    // rebuild for each position on the way.
    Q_EMIT panel->m_pValueSlider->sliderReleased();
    EXPECT_DOUBLE_EQ(mode()->isosurfaceValue(), 10.0 * 250 / 999);
    EXPECT_FALSE(journal()->canUndo());

    // The preview switch drops and rebuilds it, outside the journal.
    panel->m_pPreviewCheckBox->setChecked(false);
    EXPECT_EQ(scene()->previewIsosurface(), nullptr);
    panel->m_pPreviewCheckBox->setChecked(true);
    EXPECT_NE(scene()->previewIsosurface(), nullptr);
    EXPECT_FALSE(journal()->canUndo());
}

TEST_F(IsosurfacePanel, CreateMakesOneIsosurfacePerMaterialAsOneStep)
{
    // This quantity equals z, so the surface for 0.5 is the plane z = 0.5, which crosses both
    // materials and gives one isosurface in each.
    choose("DopingConcentration");
    typeValue("0.5");
    panel->m_pCreatePushButton->click();
    ASSERT_NE(container(), nullptr);
    ASSERT_EQ(container()->isosurfaces().size(), 2u) << "left and right material";
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(journal()->undoLabel(), "Create Isosurface");
    for (int row = 0; row < 2; ++row) {
        QTreeWidgetItem* item = panel->m_pTreeWidget->topLevelItem(row);
        EXPECT_EQ(item->text(0), "DopingConcentration");
        EXPECT_EQ(item->text(1), "0.5");
        EXPECT_GT(item->text(3).toInt(), 0);
        // Each row carries a pointer to its isosurface next to the shown text. The cast to the
        // concrete class is needed to reach its vertices.
        auto* iso = dynamic_cast<CIsosurfaceObject*>(item->data(0, Qt::UserRole + 1).value<CObjectIsosurface*>());
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(item->text(2), iso->materialGroup()->name);
        // The value is z itself, so every vertex must lie at the height of the isovalue, whatever
        // the triangles look like.
        for (const IsoVertex& v : iso->vertices())
            EXPECT_NEAR(v.z, 0.5, 1e-6);
    }
    EXPECT_TRUE(mode()->isIsosurfaceDisplayOn());

    journal()->undo();
    // The rows hold plain pointers to isosurfaces, so the view has to refresh the page after an
    // undo before the table is used again.
    view->afterUndo();
    EXPECT_EQ(container(), nullptr);
    EXPECT_EQ(rows(), 0) << "the table lets go of what undo removed";
    EXPECT_FALSE(journal()->canUndo());

    // A quantity that does not exist: reported, nothing recorded.
    panel->m_pQuantityComboBox->clear();
    panel->m_pCreatePushButton->click();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Invalid Impurity Index");
    EXPECT_EQ(container(), nullptr);
    EXPECT_FALSE(journal()->canUndo());
}

// Q made to jump between the materials: 0 to 5 on the left, 105 to 110 on
// the right, so that the middle of its limits, 55, lies in no material's
// data (as the FinFET's acceptors, 1e17 and more in silicon and none
// elsewhere, leave the middle of their limits). Create then makes nothing,
// records nothing and says why in the page; a value in the data creates.
TEST_F(IsosurfacePanel, AValueOutsideEveryMaterialsDataIsSaidAndCreatesNothing)
{
    GDBStructure& g = *structure()->geometry();
    GDBImpurity& q = quantity("Q");
    const GDBMaterial* right = nullptr;
    // There are two materials, so the one whose name differs from the first is the right one.
    for (const GDBMaterial* m : g.materials)
        if (m->name != g.materials.front()->name)
            right = m;
    ASSERT_NE(right, nullptr);
    for (GDBNode* node : g.nodes)
        for (GDBValueSet* set : node->valueSets)
            if (std::find(right->regionIds.begin(), right->regionIds.end(), set->region) != right->regionIds.end())
                set->values.data()[q.index] += 100.0;
    // The page takes its limits from this field, not from the node values, so it has to follow the
    // raised data by hand.
    q.maximum = 110.0;
    // Going to another quantity and back forces a real change, so the page reads the new maximum
    // and starts at (0 + 110) / 2 = 55.
    choose("Flat");
    choose("Q");
    ASSERT_DOUBLE_EQ(panel->isoValue(), 55.0);
    EXPECT_FALSE(panel->valueMeetsData(55.0));
    EXPECT_FALSE(panel->m_pDataLabel->isHidden());
    EXPECT_TRUE(panel->m_pDataLabel->text().contains("Q = 55")) << qPrintable(panel->m_pDataLabel->text());
    EXPECT_TRUE(panel->m_pDataLabel->text().contains("from 105 to 110")) << qPrintable(panel->m_pDataLabel->text());

    panel->m_pCreatePushButton->click();
    EXPECT_EQ(container(), nullptr) << "no isosurface of no triangle";
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(journal()->canUndo()) << "no step that draws nothing";
    EXPECT_TRUE(reports.empty()) << "said in the page, not in a box";

    // 2.5 lies only in the left material's data and 107 only in the right one's: meeting the data
    // of a single material is enough.
    for (const char* inData : {"2.5", "107"}) {
        SCOPED_TRACE(inData);
        typeValue(inData);
        EXPECT_TRUE(panel->m_pDataLabel->isHidden());
        panel->m_pCreatePushButton->click();
        ASSERT_NE(container(), nullptr);
        int triangles = 0;
        for (const CObjectIsosurface* iso : container()->isosurfaces())
            triangles += iso->triangleCount();
        EXPECT_GT(triangles, 0);
        EXPECT_EQ(journal()->undoLabel(), "Create Isosurface");
        // Undone in each pass, so the second value also starts from a structure without
        // isosurfaces.
        journal()->undo();
        view->afterUndo();
    }
}

TEST_F(IsosurfacePanel, DeleteRemovesExactlyTheSelectedRowsAsOneStep)
{
    choose("DopingConcentration");
    typeValue("0.25");
    panel->m_pCreatePushButton->click();
    typeValue("0.75");
    panel->m_pCreatePushButton->click();
    // Two values in two materials make four rows, two for each Create.
    ASSERT_EQ(rows(), 4);

    // Any other selected object of the scene will do; it shows that selecting rows clears what was
    // selected before.
    CObject* marker = structure()->materials()[0];
    marker->setSelected(true);
    panel->m_pTreeWidget->topLevelItem(0)->setSelected(true);
    panel->m_pTreeWidget->topLevelItem(2)->setSelected(true);
    EXPECT_FALSE(marker->isSelected()) << "the table's selection replaces the scene's";
    // The pointers are taken before the delete, so the check afterwards compares the very objects,
    // and their order, with those that remain.
    std::vector<CObjectIsosurface*> kept;
    for (int row : {1, 3})
        kept.push_back(panel->m_pTreeWidget->topLevelItem(row)->data(0, Qt::UserRole + 1).value<CObjectIsosurface*>());
    // Selecting a row also selects its isosurface in the scene, so exactly the isosurfaces not
    // kept must be selected.
    for (CObjectIsosurface* iso : container()->isosurfaces())
        EXPECT_EQ(iso->isSelected(), std::find(kept.begin(), kept.end(), iso) == kept.end());

    panel->m_pDeletePushButton->click();
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(container()->isosurfaces(), kept);
    EXPECT_EQ(journal()->undoLabel(), "Delete Isosurface");
    journal()->undo();
    view->afterUndo();
    EXPECT_EQ(rows(), 4);
    // The undo takes back the delete as a whole, both rows at once, and the step before it is the
    // last Create again.
    EXPECT_EQ(journal()->undoLabel(), "Create Isosurface");

    // Nothing selected: nothing deleted, and an unnamed step before it is
    // not given the name "Delete Isosurface".
    scene()->clearSelection();
    // The scene's selection was cleared behind the table's back; filling the table again brings
    // its rows in line, so Delete finds nothing selected.
    panel->FillTable();
    // Makes a change for the unnamed step. If an empty Delete still committed under its own name,
    // the label checked below would be "Delete Isosurface".
    mode()->setDrawMode(1);
    journal()->commitTransaction(QString());
    panel->m_pDeletePushButton->click();
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(journal()->undoLabel(), "Create Isosurface") << "an empty Delete commits nothing";
}

TEST_F(IsosurfacePanel, ApplyStoresThePageAndOkDropsThePreview)
{
    choose("Q");
    typeValue("2.5");
    panel->m_pDrawModeComboBox->setCurrentIndex(2);
    EXPECT_EQ(mode()->isosurfaceDrawMode(), 2) << "with the preview on, outside the journal";
    EXPECT_FALSE(journal()->canUndo());
    // Up to here the changes were previews outside the journal; OK stores the value, its limits
    // and the draw mode as one undo step.
    press(*dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(journal()->undoLabel(), "Display Dialog Properties");
    EXPECT_EQ(scene()->previewIsosurface(), nullptr);
    EXPECT_DOUBLE_EQ(mode()->isosurfaceValue(), 2.5);
    // The limits of "Q" are stored along with the value, though the user typed only the value.
    EXPECT_DOUBLE_EQ(mode()->isosurfaceMin(), 0.0);
    EXPECT_DOUBLE_EQ(mode()->isosurfaceMax(), 10.0);
    EXPECT_TRUE(mode()->isIsosurfaceDisplayOn());
}
