/*
 * Builds the vectors page of a dialog, loads its widgets from the scene behind a view, and writes
 * the user's choices back to that scene. The constructor creates the widgets and their ranges,
 * which Fill and Apply rely on. Fill reads the display mode and the structure's vector set, with
 * defaults where there is no set. Apply gathers the ticked regions, turns the menu entry into a
 * position in the unsorted quantity list, and has the structure set up its vector set before
 * styling it. Both share the menu order of vectorMenu and the region pointers kept in the list
 * rows.
 */
#include <zp3d/windows/vectors_display_panel.h>

#include <zp3d/windows/display_panel_support.h>
#include <zp3d/windows/display_properties_dialog.h>

#include <zp3d/view/view3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/settings/drawing.h>
#include <framework/errors/reporter.h>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace Zp3d {

namespace {

constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 452;
// Draw-mode entries.
constexpr int kLines = 0;
// These two values double as combo box indices, so they must follow the order in which buildForm
// adds "Lines" and "Cylinders".
constexpr int kCylinders = 1;
// Material codes of gas (two) and air.
constexpr int kGasCode = 0;
constexpr int kGasCode2 = 68;
constexpr int kAirCode = 79;

QString translated(const char* text) { return QCoreApplication::translate("VectorsDisplayPnl", text); }

// Used by Fill only when the structure has no vector set; the spin box then clamps the value to
// 1..5.
int preferenceVectorWidth()
{
    return Zp5d::Settings::C1D2DDraw::instance().vectorWidth().value();
}

// The vector quantities in menu order.
const std::vector<GDBVectorImpurity*>& vectorMenu(const GDBStructure& geometry)
{
    // A menu index means something only together with the list returned here, so Fill and Apply
    // must both come through this function.
    return preferenceSortQuantity() ? geometry.sortedVectorImpurities : geometry.vectorImpurities;
}

// A material without a geometry group is never hidden. Both gas codes follow the one gas
// preference: code 68 with gas switched off gives true, while code 79 looks only at the air
// preference.
bool hiddenByPreference(const CObjectMaterial& material)
{
    const GDBMaterial* group = material.geometryMaterial();
    if (!group)
        return false;
    const int code = group->materialCode;
    if (code == kGasCode || code == kGasCode2)
        return !preferenceShowGas();
    return code == kAirCode && !preferenceShowAir();
}

} // namespace

VectorsDisplayPnl::VectorsDisplayPnl(DisplayPropDlg* dialog) : QWidget(dialog), mDialog(dialog)
{
    // Must come first: the widget pointers have no value until buildForm assigns them.
    buildForm();
    for (QSpinBox* box : {m_pSamplesXSpinBox, m_pSamplesYSpinBox, m_pSamplesZSpinBox}) {
        box->setRange(kMinSamples, kMaxSamples);
        box->setValue(kDefaultSamples);
    }
    for (QSlider* slider : {m_pVectorRadiusSlider, m_pVectorLengthSlider}) {
        slider->setRange(kMinGlyph, kMaxGlyph);
        slider->setValue(kDefaultGlyph);
    }
    m_pDrawModeComboBox->setCurrentIndex(kLines);
    m_pLineWidthSpinBox->setRange(kMinLineWidth, kMaxLineWidth);
    m_pLineWidthSpinBox->setValue(kMinLineWidth);
    // Set by hand because the connection below does not exist yet when the draw mode is put on
    // kLines.
    m_pLineWidthSpinBox->setEnabled(true);
    // The order is the palette number stored in the vector set: eight entries, 0 to kLastPalette
    // (7), with kDefaultPalette (2) being Rainbow. Inserting an entry would shift the meaning of
    // stored palettes.
    m_pColorsComboBox->addItems({translated("Blue To Red"), translated("Red To Blue"), translated("Rainbow"), translated("Grays"), translated("Reds"),
                                 translated("Greens"), translated("Blues"), translated("Fixed")});
    // Line width applies to the Lines mode only, so the box greys out for any other index. Passing
    // this as context drops the connection when the panel is destroyed.
    connect(m_pDrawModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_pLineWidthSpinBox->setEnabled(index == kLines); });
    // Rows stay in the order Fill inserts them, which puts the electrodes last.
    m_pRegionsListWidget->setSortingEnabled(false);
    m_pRegionsListWidget->setEnabled(true);
}

// Creates and lays out the widgets but leaves ranges, start values and palette entries to the
// constructor. Everything is parented to the panel or one of its group boxes, so Qt deletes it
// with the panel.
void VectorsDisplayPnl::buildForm()
{
    setObjectName("VectorsDisplayPnl");
    setWindowTitle(translated("Vectors"));
    resize(kPanelWidth, kPanelHeight);
    auto* outer = new QGridLayout(this);
    auto* quantityRow = new QHBoxLayout;
    m_pQuantityComboBox = new QComboBox(this);
    m_pQuantityComboBox->setObjectName("m_pQuantityComboBox");
    quantityRow->addWidget(buddyLabel(translated("&Quantity:"), m_pQuantityComboBox, this));
    quantityRow->addWidget(m_pQuantityComboBox);
    quantityRow->addStretch();
    outer->addLayout(quantityRow, 0, 0, 1, 2);

    m_pSamplesGroupBox = new QGroupBox(translated("Samples"), this);
    m_pSamplesGroupBox->setFlat(true);
    auto* samples = new QHBoxLayout(m_pSamplesGroupBox);
    // Appends a label and its box to the samples row, so the order of the three calls below is the
    // order on screen.
    auto spin = [&](const char* name, const char* text) {
        auto* box = new QSpinBox(m_pSamplesGroupBox);
        box->setObjectName(name);
        samples->addWidget(buddyLabel(translated(text), box, m_pSamplesGroupBox));
        samples->addWidget(box);
        return box;
    };
    m_pSamplesXSpinBox = spin("m_pSamplesXSpinBox", "&X:");
    m_pSamplesYSpinBox = spin("m_pSamplesYSpinBox", "&Y:");
    m_pSamplesZSpinBox = spin("m_pSamplesZSpinBox", "&Z:");
    outer->addWidget(m_pSamplesGroupBox, 1, 0, 1, 2);

    // The caption and the line share row 2, and the list below spans both columns.
    outer->addWidget(new QLabel(translated("Regions"), this), 2, 0);
    auto* line = new QFrame(this);
    line->setObjectName("line_2");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line, 2, 1);
    m_pRegionsListWidget = new QListWidget(this);
    m_pRegionsListWidget->setObjectName("m_pRegionsListWidget");
    outer->addWidget(m_pRegionsListWidget, 3, 0, 1, 2);

    m_pDrawingGroupBox = new QGroupBox(translated("Drawing Settings"), this);
    m_pDrawingGroupBox->setFlat(true);
    auto* drawing = new QGridLayout(m_pDrawingGroupBox);
    m_pColorsComboBox = new QComboBox(m_pDrawingGroupBox);
    m_pColorsComboBox->setObjectName("m_pColorsComboBox");
    m_pVectorRadiusSlider = new QSlider(Qt::Horizontal, m_pDrawingGroupBox);
    m_pVectorRadiusSlider->setObjectName("m_pVectorRadiusSlider");
    m_pVectorLengthSlider = new QSlider(Qt::Horizontal, m_pDrawingGroupBox);
    m_pVectorLengthSlider->setObjectName("m_pVectorLengthSlider");
    m_pDrawModeComboBox = new QComboBox(m_pDrawingGroupBox);
    m_pDrawModeComboBox->setObjectName("m_pDrawModeComboBox");
    m_pDrawModeComboBox->addItems({translated("Lines"), translated("Cylinders")});
    m_pLineWidthSpinBox = new QSpinBox(m_pDrawingGroupBox);
    m_pLineWidthSpinBox->setObjectName("m_pLineWidthSpinBox");
    drawing->addWidget(buddyLabel(translated("&Colors:"), m_pColorsComboBox, m_pDrawingGroupBox), 0, 0);
    drawing->addWidget(m_pColorsComboBox, 0, 1, 1, 2);
    drawing->addWidget(buddyLabel(translated("Vector &radius:"), m_pVectorRadiusSlider, m_pDrawingGroupBox), 1, 0);
    drawing->addWidget(m_pVectorRadiusSlider, 1, 1, 1, 5);
    drawing->addWidget(buddyLabel(translated("&Vector length:"), m_pVectorLengthSlider, m_pDrawingGroupBox), 2, 0);
    drawing->addWidget(m_pVectorLengthSlider, 2, 1, 1, 5);
    drawing->addWidget(buddyLabel(translated("&Draw mode:"), m_pDrawModeComboBox, m_pDrawingGroupBox), 3, 0);
    drawing->addWidget(m_pDrawModeComboBox, 3, 1);
    drawing->addWidget(buddyLabel(translated("&Line width:"), m_pLineWidthSpinBox, m_pDrawingGroupBox), 3, 2);
    drawing->addWidget(m_pLineWidthSpinBox, 3, 3);
    outer->addWidget(m_pDrawingGroupBox, 4, 0, 1, 2);

    // Each call places its second widget right after its first, so the pairs form a chain and must
    // stay in this order to follow the layout from top to bottom.
    setTabOrder(m_pQuantityComboBox, m_pSamplesXSpinBox);
    setTabOrder(m_pSamplesXSpinBox, m_pSamplesYSpinBox);
    setTabOrder(m_pSamplesYSpinBox, m_pSamplesZSpinBox);
    setTabOrder(m_pSamplesZSpinBox, m_pRegionsListWidget);
    setTabOrder(m_pRegionsListWidget, m_pColorsComboBox);
    setTabOrder(m_pColorsComboBox, m_pVectorRadiusSlider);
    setTabOrder(m_pVectorRadiusSlider, m_pVectorLengthSlider);
    setTabOrder(m_pVectorLengthSlider, m_pDrawModeComboBox);
    setTabOrder(m_pDrawModeComboBox, m_pLineWidthSpinBox);
}

// Adds one tickable row for a region and returns it so that Fill can hide it. Without a vector set
// every region starts ticked; with one, only the regions it has selected do. If the set selects A
// alone, the row for B is unticked.
QListWidgetItem* VectorsDisplayPnl::AddRegionItem(QListWidget* list, const CObjectVectorSet* vectorSet,
                                                  CObjectRegion* region)
{
    // Passing the list to the constructor already inserts the row and gives the list ownership of
    // it.
    auto* item = new QListWidgetItem(region->name(), list);
    // The row keeps a bare pointer that Apply reads back, so the region must outlive the row or
    // Fill must rebuild the list first.
    item->setData(kObjectRole, QVariant::fromValue(region));
    // Leaving out the selectable flag means a row can be ticked but not highlighted.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    bool listed = true;
    if (vectorSet) {
        const std::vector<CObjectRegion*>& regions = vectorSet->selectedRegions();
        listed = std::find(regions.begin(), regions.end(), region) != regions.end();
    }
    item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Loads the page from the view's scene. When the mode, structure or geometry is absent it returns
// early and the widgets keep their previous contents.
void VectorsDisplayPnl::Fill(View* view)
{
    Scene* scene = view ? view->scene() : nullptr;
    CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    CObjectStruct* structure = scene ? scene->structureObject() : nullptr;
    const GDBStructure* geometry = structure ? structure->geometry() : nullptr;
    // Every 3D view has a structure object; without one there is nothing to show.
    if (!mode || !structure || !geometry)
        return;
    CObjectVectorSet* set = structure->vectorSet();

    {
        // Keeps clear, addItem and setCurrentIndex from emitting index changes for a half-filled
        // list. The braces end the blocking before the other widgets are set.
        const QSignalBlocker blocker(m_pQuantityComboBox);
        m_pQuantityComboBox->clear();
        const std::vector<GDBVectorImpurity*>& menu = vectorMenu(*geometry);
        // This placeholder takes index 0 but stands for no quantity; Apply finds the menu empty
        // and passes position -1.
        if (menu.empty())
            m_pQuantityComboBox->addItem(translated("None"));
        for (const GDBVectorImpurity* quantity : menu)
            m_pQuantityComboBox->addItem(quantity->name);
        // A stored index past the list leaves the first entry chosen.
        const int stored = mode->vecImpMenuIndex();
        // A negative stored index also falls back to 0.
        m_pQuantityComboBox->setCurrentIndex(stored >= 0 && stored < m_pQuantityComboBox->count() ? stored : 0);
    }
    // Sample counts are indexed by axis, 0 to 2 for X to Z. The boxes clamp what they are given,
    // so a count of 250 shows as 100 and the next Apply writes 100.
    m_pSamplesXSpinBox->setValue(set ? set->sampleCount(0) : kDefaultSamples);
    m_pSamplesYSpinBox->setValue(set ? set->sampleCount(1) : kDefaultSamples);
    m_pSamplesZSpinBox->setValue(set ? set->sampleCount(2) : kDefaultSamples);
    // The sliders hold whole numbers, so the cast drops any fraction before the value is clamped
    // to 1..100.
    m_pVectorLengthSlider->setValue(set ? int(set->glyphLength()) : kDefaultGlyph);
    m_pVectorRadiusSlider->setValue(set ? int(set->glyphRadius()) : kDefaultGlyph);
    m_pLineWidthSpinBox->setValue(set ? set->lineWidth() : preferenceVectorWidth());
    const int palette = set ? set->paletteType() : kDefaultPalette;
    // An unknown palette shows as the default: 9 becomes 2.
    m_pColorsComboBox->setCurrentIndex(palette >= 0 && palette <= kLastPalette ? palette : kDefaultPalette);
    // Without a set the page proposes cylinders, although the constructor started it on lines. Any
    // stored mode other than kCylinders shows as lines.
    const int drawMode = set ? set->vectorDrawMode() : kCylinders;
    m_pDrawModeComboBox->setCurrentIndex(drawMode == kCylinders ? kCylinders : kLines);
    // The combo box signals only when its index really changes, so the enabled state is set here
    // for the case where it stayed the same.
    m_pLineWidthSpinBox->setEnabled(m_pDrawModeComboBox->currentIndex() == kLines);

    // Holds until the function returns, so ticking the new rows emits no item changes.
    const QSignalBlocker blocker(m_pRegionsListWidget);
    m_pRegionsListWidget->clear();
    // Two passes over the same materials: first those that are not electrodes, then the
    // electrodes, each in the structure's own order.
    for (bool electrodes : {false, true}) {
        for (CObjectMaterial* material : structure->materials()) {
            if (material->isElectrode() != electrodes)
                continue;
            // Hidden rows are still added with their tick. With no vector set they start ticked
            // too, and Apply will pass their regions on.
            const bool hidden = hiddenByPreference(*material);
            for (CObjectRegion* region : material->regions())
                AddRegionItem(m_pRegionsListWidget, set, region)->setHidden(hidden);
        }
    }
}

// Sends the page's state to the structure, then styles the resulting vector set. Unlike Fill it
// goes on without geometry, leaving the quantity position at -1.
void VectorsDisplayPnl::Apply(View* view)
{
    Scene* scene = view ? view->scene() : nullptr;
    CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    CObjectStruct* structure = scene ? scene->structureObject() : nullptr;
    const GDBStructure* geometry = structure ? structure->geometry() : nullptr;
    if (!mode || !structure)
        return;
    BusyCursor busy;
    std::vector<CObjectRegion*> regions;
    // Walks all rows, hidden ones included, and collects the ticked regions in row order.
    for (int row = 0; row < m_pRegionsListWidget->count(); ++row) {
        QListWidgetItem* item = m_pRegionsListWidget->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        if (auto* region = item->data(kObjectRole).value<CObjectRegion*>())
            regions.push_back(region);
    }
    // The menu may be sorted while setVectorSet takes a position in the unsorted list, so the
    // chosen pointer is looked up there. With unsorted B, A and menu A, B, index 0 picks A and
    // gives position 1. Both lists must hold the same objects for this to match.
    const int menuIndex = m_pQuantityComboBox->currentIndex();
    int position = -1;
    if (geometry) {
        const std::vector<GDBVectorImpurity*>& menu = vectorMenu(*geometry);
        if (menuIndex >= 0 && size_t(menuIndex) < menu.size()) {
            const auto& files = geometry->vectorImpurities;
            const auto found = std::find(files.begin(), files.end(), menu[size_t(menuIndex)]);
            if (found != files.end())
                position = int(found - files.begin());
        }
    }
    // Stores the menu index rather than the position, since Fill restores the combo box from it.
    // It is kept even if setVectorSet then fails.
    mode->setVecImpMenuIndex(menuIndex);
    QKor::Error::Status status;
    // Radius goes before length; both are plain numbers, so a swap would compile unnoticed.
    structure->setVectorSet(status, position, m_pSamplesXSpinBox->value(), m_pSamplesYSpinBox->value(),
                            m_pSamplesZSpinBox->value(), regions, m_pVectorRadiusSlider->value(),
                            m_pVectorLengthSlider->value());
    // The set is fetched again after the call, so the styling goes to the one the structure holds
    // now. Success without a set is no error: neither branch runs.
    if (status.kind() == kSuccessKind && structure->vectorSet()) {
        CObjectVectorSet* set = structure->vectorSet();
        set->SetVectorDrawMode(m_pDrawModeComboBox->currentIndex() == kCylinders ? kCylinders : kLines);
        set->SetLineWidth(m_pLineWidthSpinBox->value());
        const int palette = m_pColorsComboBox->currentIndex();
        set->SetPaletteType(palette >= 0 && palette <= kLastPalette ? palette : kDefaultPalette);
        mode->setVectorDisplayOn(true);
        scene->markAll();
    } else if (status.kind() != kSuccessKind) {
        Zp5d::reportError(status);
    }
    // Runs after success and failure alike. The scene cannot be null here, because a mode was
    // obtained from it.
    if (CObjectLegend* legend = scene->vectorLegend())
        legend->setModified(true);
}

} // namespace Zp3d
