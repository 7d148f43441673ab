// The vectors and rays pages on a real 3D view. Their dangers: a vector set
// made for the quantity at the chosen position in the wrong order, regions
// hidden by preference silently dropped from what is applied, a failed Apply
// that goes unsaid; a ray table whose refill feeds back into the scene's
// selection, and wavelengths shown rounded.

#include <zp3d/windows/tests/display_test_support.h>

#include <zp3d/windows/rays_display_panel.h>
#include <zp3d/windows/vectors_display_panel.h>

#include <zp3d/render/ray_traces.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// One gas slab is included so that the region list has an entry the preference can hide. The two
// vector fields point along x and z, and without them the geometry has only the scalar.
Fixtures::CubeOptions vectorCube(bool withVectors)
{
    Fixtures::CubeOptions o;
    o.cells = 2;
    o.twoRegions = true;
    o.gasSlab = 1;
    o.scalars.push_back({"Q", [](double x, double, double) { return x; }, false});
    if (withVectors) {
        // File order "B", "A": sorted menus list them the other way round.
        o.vectors.push_back({"B", [](double, double, double, double out[3]) { out[0] = 1, out[1] = 0, out[2] = 0; }});
        o.vectors.push_back({"A", [](double, double, double, double out[3]) { out[0] = 0, out[1] = 0, out[2] = 1; }});
    }
    return o;
}

struct VectorsPanel : DisplayFixture {
    VectorsDisplayPnl* panel = nullptr;
    DisplayPropDlg* dialog = nullptr;

    void openPage()
    {
        dialog = &open();
        selectItem(*dialog, dialog->vectorsItem());
        panel = dialog->vectorsPanel();
    }
    // The list items carry their region under Qt::UserRole + 1, which lets a test go from a row to
    // the scene object without relying on the order of regions.
    CObjectRegion* regionAt(int row) const
    {
        return panel->m_pRegionsListWidget->item(row)->data(Qt::UserRole + 1).value<CObjectRegion*>();
    }
};

struct RaysPanel : DisplayFixture {
    NeighbourFactories previousFactories;
    RaysDisplayPnl* panel = nullptr;
    DisplayPropDlg* dialog = nullptr;

    // The factories are copied and only the ray container maker is exchanged, so the other
    // neighbours stay as the base set them. This must happen before loadRays, as the load builds
    // the container.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        NeighbourFactories f = neighbourFactories();
        f.rayContainer = &makeRayContainer;
        setNeighbourFactories(f);
    }
    // Each wavelength becomes one segment with a beam id of its own, counted from 0, so two
    // wavelengths give two rays even though all segments share the same ends. An empty list gives
    // a structure without rays.
    void loadRays(const std::vector<double>& wavelengths)
    {
        Fixtures::CubeOptions o;
        o.cells = 1;
        o.twoRegions = true;
        load(o, [&](GDBStructure& g) {
            int beam = 0;
            for (double wavelength : wavelengths) {
                auto* r = new GDBRaySegment;
                r->beamId = beam++;
                r->wavelength = wavelength;
                r->start = {0.1, 0.1, 0.1};
                r->end = {0.9, 0.9, 0.9};
                g.raySegments.push_back(r);
            }
        });
        dialog = &open();
        selectItem(*dialog, dialog->raysItem());
        panel = dialog->raysPanel();
    }
    int rows() const { return panel->m_pTreeWidget->topLevelItemCount(); }
    QTreeWidgetItem* row(int i) const { return panel->m_pTreeWidget->topLevelItem(i); }
    const std::vector<CObjectRayTrace*>& rays() const { return structure()->rayContainer()->traces(); }
};

} // namespace

TEST_F(VectorsPanel, FirstFillShowsTheDefaultsAndEveryRegion)
{
    // Set before the page is opened, because the first fill takes its line width from this
    // preference.
    Zp5d::Settings::C1D2DDraw::instance().vectorWidth().setValue(3);
    load(vectorCube(true));
    openPage();
    EXPECT_EQ(panel->m_pQuantityComboBox->count(), 2);
    for (QSpinBox* box : {panel->m_pSamplesXSpinBox, panel->m_pSamplesYSpinBox, panel->m_pSamplesZSpinBox})
        EXPECT_EQ(box->value(), 5);
    EXPECT_EQ(panel->m_pVectorRadiusSlider->value(), 50);
    EXPECT_EQ(panel->m_pVectorLengthSlider->value(), 50);
    EXPECT_EQ(panel->m_pColorsComboBox->currentText(), "Rainbow");
    EXPECT_EQ(panel->m_pDrawModeComboBox->currentText(), "Cylinders");
    EXPECT_FALSE(panel->m_pLineWidthSpinBox->isEnabled());
    EXPECT_EQ(panel->m_pLineWidthSpinBox->value(), 3) << "the vector-width preference";
    // Entry 0 is "Lines" and entry 1 "Cylinders". The line width has a meaning for lines only, so
    // the box follows the choice at once, without an Apply.
    panel->m_pDrawModeComboBox->setCurrentIndex(0);
    EXPECT_TRUE(panel->m_pLineWidthSpinBox->isEnabled());
    panel->m_pDrawModeComboBox->setCurrentIndex(1);
    EXPECT_FALSE(panel->m_pLineWidthSpinBox->isEnabled());

    // Every region, checked; gas hidden while the preference hides it.
    int regions = 0;
    for (CObjectMaterial* m : structure()->materials())
        regions += int(m->regions().size());
    // The regions are counted through the materials, independently of the list. The ASSERT
    // protects the loop, which reads an item for each row.
    ASSERT_EQ(panel->m_pRegionsListWidget->count(), regions);
    int hidden = 0;
    for (int row = 0; row < regions; ++row) {
        QListWidgetItem* item = panel->m_pRegionsListWidget->item(row);
        EXPECT_EQ(item->checkState(), Qt::Checked);
        EXPECT_EQ(item->isHidden(), regionAt(row)->material()->geometryMaterial()->materialCode == 0);
        hidden += item->isHidden();
    }
    // Without this count the loop would also pass if no region were gas and none were hidden.
    EXPECT_EQ(hidden, 1);
}

TEST_F(VectorsPanel, ApplyMakesTheSetForTheChosenNameOverTheCheckedRegions)
{
    // Loads the geometry with its sorted list in name order, so the menu reads "A", "B" while the
    // file has "B", "A". Taking entry 1 from the file order would wrongly give "A".
    load(vectorCube(true), [](GDBStructure& g) { sortVectorQuantitiesByName(g.sortedVectorImpurities); });
    openPage();
    // Sorted menu: "A", "B". Entry 1 names "B", which is first in the file.
    ASSERT_EQ(panel->m_pQuantityComboBox->itemText(1), "B");
    panel->m_pQuantityComboBox->setCurrentIndex(1);
    // Each control gets a value other than its default, for example 3 samples instead of 5 and a
    // length of 20 instead of 50, so a setting that Apply forgets is noticed.
    panel->m_pSamplesXSpinBox->setValue(3);
    panel->m_pVectorLengthSlider->setValue(20);
    panel->m_pDrawModeComboBox->setCurrentIndex(0);
    panel->m_pLineWidthSpinBox->setValue(4);
    panel->m_pColorsComboBox->setCurrentText("Fixed");
    // Leave out the first visible region; the hidden gas region stays checked.
    int visible = -1;
    for (int row = 0; row < panel->m_pRegionsListWidget->count() && visible < 0; ++row)
        if (!panel->m_pRegionsListWidget->item(row)->isHidden())
            visible = row;
    panel->m_pRegionsListWidget->item(visible)->setCheckState(Qt::Unchecked);
    press(*dialog, QDialogButtonBox::Apply);

    CObjectVectorSet* set = structure()->vectorSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->quantityName(), "B");
    EXPECT_EQ(set->sampleCount(0), 3);
    EXPECT_DOUBLE_EQ(set->glyphLength(), 20.0);
    EXPECT_EQ(set->vectorDrawMode(), 0);
    EXPECT_EQ(set->lineWidth(), 4);
    EXPECT_EQ(set->paletteType(), 7);
    EXPECT_TRUE(mode()->isVectorDisplayOn());
    EXPECT_EQ(mode()->vecImpMenuIndex(), 1);
    const std::vector<CObjectRegion*>& applied = set->selectedRegions();
    // All regions but the one unchecked above, so the hidden gas region is part of this count.
    EXPECT_EQ(int(applied.size()), panel->m_pRegionsListWidget->count() - 1);
    EXPECT_EQ(std::count(applied.begin(), applied.end(), regionAt(visible)), 0);
    bool gas = false;
    for (CObjectRegion* r : applied)
        gas |= r->material()->geometryMaterial()->materialCode == 0;
    EXPECT_TRUE(gas) << "a hidden entry that is checked is applied";
    EXPECT_EQ(journal()->undoLabel(), "Display Dialog Properties");

    // The next fill shows the set; file order picks "A" for entry 1.
    panel->Fill(view.get());
    EXPECT_EQ(panel->m_pRegionsListWidget->item(visible)->checkState(), Qt::Unchecked);
    EXPECT_EQ(panel->m_pColorsComboBox->currentText(), "Fixed");
    EXPECT_EQ(panel->m_pDrawModeComboBox->currentText(), "Lines");
    // With sorting off the menu goes back to file order "B", "A", so the same entry 1 now names
    // the other quantity.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    panel->Fill(view.get());
    ASSERT_EQ(panel->m_pQuantityComboBox->itemText(1), "A");
    for (int row = 0; row < panel->m_pRegionsListWidget->count(); ++row)
        panel->m_pRegionsListWidget->item(row)->setCheckState(Qt::Unchecked);
    press(*dialog, QDialogButtonBox::Apply);
    // Read through the pointer from the first Apply: the second one changes the existing set and
    // does not replace it.
    EXPECT_EQ(set->quantityName(), "A");
    EXPECT_TRUE(set->selectedRegions().empty()) << "nothing checked applies no region";

    // Two applies need two undos. The first takes back the change to the set, the second its
    // creation together with the display switch.
    journal()->undo();
    journal()->undo();
    EXPECT_EQ(structure()->vectorSet(), nullptr);
    EXPECT_FALSE(mode()->isVectorDisplayOn());
}

TEST_F(VectorsPanel, NoVectorQuantityShowsNoneAndReportsTheApply)
{
    load(vectorCube(false));
    {
        // The index is set with recording paused, so the preparation leaves no undo step. 3 is out
        // of range here, as the geometry has no vector quantity.
        Zp5d::Journal::CRecordingPause pause(journal());
        mode()->setVecImpMenuIndex(3);
    }
    openPage();
    ASSERT_EQ(panel->m_pQuantityComboBox->count(), 1);
    EXPECT_EQ(panel->m_pQuantityComboBox->itemText(0), "None");
    press(*dialog, QDialogButtonBox::Apply);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Invalid Impurity Index");
    EXPECT_EQ(structure()->vectorSet(), nullptr);
    EXPECT_FALSE(mode()->isVectorDisplayOn());
    // The stored 3 has become 0, the position of "None", although the Apply failed and neither
    // made a set nor turned the display on.
    EXPECT_EQ(mode()->vecImpMenuIndex(), 0) << "the menu index is stored all the same";
}

TEST_F(RaysPanel, RowsShowNamesAndWavelengthsToTwelveDigits)
{
    loadRays({0.6328, 1.0 / 3.0});
    ASSERT_EQ(rays().size(), 2u);
    ASSERT_EQ(rows(), 2);
    // Collected and sorted before the comparison, so the test does not depend on the order in
    // which the rays were built. One third shows twelve digits, and 0.6328 gets no trailing zeros.
    QStringList wavelengths;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(row(i)->text(0), rays()[size_t(i)]->name());
        EXPECT_EQ(row(i)->data(0, Qt::UserRole + 1).value<CObjectRayTrace*>(), rays()[size_t(i)]);
        wavelengths << row(i)->text(1);
    }
    wavelengths.sort();
    EXPECT_EQ(wavelengths, QStringList({"0.333333333333", "0.6328"}));

    // A renamed ray shows in its row at the next fill.
    QTreeWidgetItem* first = row(0);
    // The cast holds because SetUp installed makeRayContainer, which builds real ray objects. The
    // new name is expected in the table only after the Fill.
    static_cast<CRayTraceObject*>(rays()[0])->SetName("Renamed");
    panel->Fill(view.get());
    EXPECT_EQ(row(0), first) << "rows are reused while the count holds";
    EXPECT_EQ(row(0)->text(0), "Renamed");
}

TEST_F(RaysPanel, SelectingRowsSelectsExactlyThoseRays)
{
    loadRays({400.0, 500.0, 600.0});
    ASSERT_EQ(rows(), 3);
    CObjectMaterial* material = structure()->materials()[0];
    // Something other than a ray is selected first, to show that picking a row clears the whole
    // scene selection and not just that of the rays.
    material->setSelected(true);
    const int rebuilds = static_cast<Fakes::FakeObjectBrowser*>(view->objectBrowser())->rebuilds;
    row(1)->setSelected(true);
    EXPECT_FALSE(material->isSelected()) << "the rows' selection replaces the scene's";
    EXPECT_FALSE(rays()[0]->isSelected());
    EXPECT_TRUE(rays()[1]->isSelected());
    EXPECT_GT(static_cast<Fakes::FakeObjectBrowser*>(view->objectBrowser())->rebuilds, rebuilds);
    // A selection made from the table is not an undoable step.
    EXPECT_FALSE(journal()->canUndo());

    // Three rays selected in the scene stay selected through a fill.
    for (CObjectRayTrace* ray : rays())
        ray->setSelected(true);
    // Choosing a row replaces the scene's selection. If the refill let its own row changes
    // through, the first row set would deselect the other rays, and fewer than three would remain.
    panel->Fill(view.get());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(row(i)->isSelected()) << i;
        EXPECT_TRUE(rays()[size_t(i)]->isSelected()) << i;
    }
}

TEST_F(RaysPanel, NoRaysShowsAnEmptyTable)
{
    loadRays({});
    EXPECT_EQ(rows(), 0);
    // Apply works without any ray: the display is switched on although there is nothing to draw.
    press(*dialog, QDialogButtonBox::Apply);
    EXPECT_TRUE(mode()->isRayTraceDisplayOn());
}
