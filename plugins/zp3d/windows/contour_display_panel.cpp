/*
 * Carries contour settings between a view's display mode and a form of Qt controls. Fill reads the
 * mode and the structure's geometry into the controls, and Apply writes the controls back and
 * marks the scene. In between, the handlers set up by connectControls refresh the mapping and
 * limit controls, using the view the dialog is bound to. A row of the quantity list is a place in
 * the quantity menu, which the scene translates to an impurity. Fill blocks the signals of some
 * controls, because a handler run halfway would overwrite values already shown.
 */
#include <zp3d/windows/contour_display_panel.h>

#include <zp3d/windows/display_panel_support.h>
#include <zp3d/windows/display_properties_dialog.h>

#include <zp3d/view/view3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cfloat>
#include <cmath>

namespace Zp3d {

namespace {

constexpr int kPanelWidth = 349;
constexpr int kPanelHeight = 511;
// Default limits without a structure.
constexpr double kNoStructureMinimum = 0.0;
constexpr double kNoStructureMaximum = 1.0;
// "Abs Net Doping" is shown from this magnitude on by default.
constexpr double kAbsNetDopingMinimum = 1e12;
// Compared by exact text with the quantity's name and the stored doping name, so it stays
// untranslated.
const char* const kAbsNetDoping = "Abs Net Doping";
// ContourMappingType: the quantity's own scale.
constexpr int kMappingDefault = 2;
// ContourLimitSelectType values.
constexpr int kOutlinedMaterials = 1;
// Both values double as rows of the "Choose from" list; row 0 is "All materials".
constexpr int kSelectedObjects = 2;

// The context string is the key under which Qt looks up these texts; where no translation is
// found, Qt returns the source text.
QString translated(const char* text) { return QCoreApplication::translate("ContourDisplayPnl", text); }

// Gives null as soon as one step from view to geometry is missing, so callers test a single
// pointer. A non-null result also proves that the view and its scene exist, which
// UpdateDefaultLimits relies on.
const GDBStructure* geometryOf(const View* view)
{
    const Scene* scene = view ? view->scene() : nullptr;
    const CObjectStruct* structure = scene ? scene->structureObject() : nullptr;
    return structure ? structure->geometry() : nullptr;
}

} // namespace

// The controls must exist before connectControls attaches to them and before the validator is set.
// The material list starts disabled, in line with row 0, "All materials", of the choice box.
ContourDisplayPnl::ContourDisplayPnl(DisplayPropDlg* dialog) : QWidget(dialog), mDialog(dialog)
{
    buildForm();
    connectControls();
    mValidator = new QDoubleValidator(this);
    // The C locale makes the validator expect the same notation in which readPanelNumber later
    // parses the edits, whatever the system's decimal sign.
    mValidator->setLocale(QLocale::c());
    m_pMinLineEdit->setValidator(mValidator);
    m_pMaxLineEdit->setValidator(mValidator);
    // Rows keep the order in which Fill adds them, electrodes first.
    m_pMaterialsListWidget->setSortingEnabled(false);
    m_pMaterialsListWidget->setEnabled(false);
}

// The controls are children of this panel or of its group boxes, so Qt deletes them with the
// panel. Apply saves the rows of the choice, type, mapping and palette boxes as numbers and Fill
// sets them back, so an entry inserted in the middle would change the meaning of stored settings.
void ContourDisplayPnl::buildForm()
{
    setObjectName("ContourDisplayPnl");
    setWindowTitle(translated("Contour"));
    resize(kPanelWidth, kPanelHeight);
    auto* outer = new QGridLayout(this);

    m_pQuantityComboBox = new QComboBox(this);
    m_pQuantityComboBox->setObjectName("m_pQuantityComboBox");
    // Stands in the list until Fill clears it and adds the structure's own quantities.
    m_pQuantityComboBox->addItem(translated("Electron Concentration"));
    outer->addWidget(buddyLabel(translated("&Quantity:"), m_pQuantityComboBox, this), 0, 0);
    outer->addWidget(m_pQuantityComboBox, 0, 1, 1, 2);

    m_pLimitsGroupBox = new QGroupBox(translated("Limits"), this);
    m_pLimitsGroupBox->setFlat(true);
    auto* limits = new QGridLayout(m_pLimitsGroupBox);
    m_pMinLimitCheckBox = new QCheckBox(translated("Use default"), m_pLimitsGroupBox);
    m_pMinLimitCheckBox->setObjectName("m_pMinLimitCheckBox");
    m_pMinLineEdit = new QLineEdit(m_pLimitsGroupBox);
    m_pMinLineEdit->setObjectName("m_pMinLineEdit");
    m_pMaxLimitCheckBox = new QCheckBox(translated("Use default"), m_pLimitsGroupBox);
    m_pMaxLimitCheckBox->setObjectName("m_pMaxLimitCheckBox");
    m_pMaxLineEdit = new QLineEdit(m_pLimitsGroupBox);
    m_pMaxLineEdit->setObjectName("m_pMaxLineEdit");
    m_pChooseMaterialComboBox = new QComboBox(m_pLimitsGroupBox);
    m_pChooseMaterialComboBox->setObjectName("m_pChooseMaterialComboBox");
    m_pChooseMaterialComboBox->addItems({translated("All materials"), translated("Outlined materials"), translated("Selected objects")});
    // The buddy is the check box: the edit is disabled while "Use default" is checked, and a
    // disabled widget cannot take the focus.
    limits->addWidget(buddyLabel(translated("M&in:"), m_pMinLimitCheckBox, m_pLimitsGroupBox), 0, 0);
    limits->addWidget(m_pMinLimitCheckBox, 0, 1);
    limits->addWidget(m_pMinLineEdit, 0, 2);
    limits->addWidget(buddyLabel(translated("&Max:"), m_pMaxLimitCheckBox, m_pLimitsGroupBox), 1, 0);
    limits->addWidget(m_pMaxLimitCheckBox, 1, 1);
    limits->addWidget(m_pMaxLineEdit, 1, 2);
    limits->addWidget(buddyLabel(translated("&Choose from:"), m_pChooseMaterialComboBox, m_pLimitsGroupBox), 2, 0);
    limits->addWidget(m_pChooseMaterialComboBox, 2, 1, 1, 2);
    outer->addWidget(m_pLimitsGroupBox, 1, 0, 1, 3);

    m_pLegendGroupBox = new QGroupBox(translated("Legend"), this);
    m_pLegendGroupBox->setFlat(true);
    auto* legend = new QGridLayout(m_pLegendGroupBox);
    m_pLegendTypeComboBox = new QComboBox(m_pLegendGroupBox);
    m_pLegendTypeComboBox->setObjectName("m_pLegendTypeComboBox");
    m_pLegendTypeComboBox->addItems({translated("Continuous"), translated("Stepped")});
    m_pLegendMappingCheckBox = new QCheckBox(translated("Use default"), m_pLegendGroupBox);
    m_pLegendMappingCheckBox->setObjectName("m_pLegendMappingCheckBox");
    m_pLegendMappingComboBox = new QComboBox(m_pLegendGroupBox);
    m_pLegendMappingComboBox->setObjectName("m_pLegendMappingComboBox");
    m_pLegendMappingComboBox->addItems({translated("Linear"), translated("Logarithmic")});
    m_pLegendPaletteComboBox = new QComboBox(m_pLegendGroupBox);
    m_pLegendPaletteComboBox->setObjectName("m_pLegendPaletteComboBox");
    m_pLegendPaletteComboBox->addItems({translated("Blue to red"), translated("Red to blue"), translated("Rainbow"), translated("Grays"), translated("Reds"),
                                        translated("Greens"), translated("Blues")});
    m_pLegendColorCountComboBox = new QComboBox(m_pLegendGroupBox);
    m_pLegendColorCountComboBox->setObjectName("m_pLegendColorCountComboBox");
    // Adding the counts in array order makes the result of colorCountEntry a valid row here: row 0
    // is 2, row 8 is 10 and row 12 is 30.
    for (int count : kColorCounts)
        m_pLegendColorCountComboBox->addItem(QString::number(count));
    legend->addWidget(buddyLabel(translated("&Type:"), m_pLegendTypeComboBox, m_pLegendGroupBox), 0, 0);
    legend->addWidget(m_pLegendTypeComboBox, 0, 1, 1, 2);
    legend->addWidget(buddyLabel(translated("M&apping:"), m_pLegendMappingCheckBox, m_pLegendGroupBox), 1, 0);
    legend->addWidget(m_pLegendMappingCheckBox, 1, 1);
    legend->addWidget(m_pLegendMappingComboBox, 1, 2);
    legend->addWidget(buddyLabel(translated("Pa&lette:"), m_pLegendPaletteComboBox, m_pLegendGroupBox), 2, 0);
    legend->addWidget(m_pLegendPaletteComboBox, 2, 1, 1, 2);
    legend->addWidget(buddyLabel(translated("&No. of colors:"), m_pLegendColorCountComboBox, m_pLegendGroupBox), 3, 0);
    legend->addWidget(m_pLegendColorCountComboBox, 3, 1, 1, 2);
    outer->addWidget(m_pLegendGroupBox, 2, 0, 1, 3);

    outer->addWidget(new QLabel(translated("Outlined Materials"), this), 3, 0);
    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line, 3, 1, 1, 2);
    m_pMaterialsListWidget = new QListWidget(this);
    m_pMaterialsListWidget->setObjectName("m_pMaterialsListWidget");
    outer->addWidget(m_pMaterialsListWidget, 4, 0, 1, 3);

    // Each call puts its second widget right after its first, so the pairs overlap and the chain
    // is built from front to back.
    setTabOrder(m_pQuantityComboBox, m_pMinLimitCheckBox);
    setTabOrder(m_pMinLimitCheckBox, m_pMinLineEdit);
    setTabOrder(m_pMinLineEdit, m_pMaxLimitCheckBox);
    setTabOrder(m_pMaxLimitCheckBox, m_pMaxLineEdit);
    setTabOrder(m_pMaxLineEdit, m_pChooseMaterialComboBox);
    setTabOrder(m_pChooseMaterialComboBox, m_pLegendTypeComboBox);
    setTabOrder(m_pLegendTypeComboBox, m_pLegendMappingCheckBox);
    setTabOrder(m_pLegendMappingCheckBox, m_pLegendMappingComboBox);
    setTabOrder(m_pLegendMappingComboBox, m_pLegendPaletteComboBox);
    setTabOrder(m_pLegendPaletteComboBox, m_pLegendColorCountComboBox);
}

// These handlers also run on changes made by code, as when Fill rebuilds the quantity list; code
// that must avoid them blocks the control's signals first. Passing this as context makes Qt drop
// the connections when the panel is destroyed.
void ContourDisplayPnl::connectControls()
{
    // Both refreshes depend on the quantity: the default mapping comes from its logarithmic flag
    // and the default limits from its data range.
    connect(m_pQuantityComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        UpdateMapping();
        UpdateDefaultLimits();
    });
    // Checking the box locks the edit and shows the data's limit. Unchecking leaves the last
    // number in place as a start for typing.
    connect(m_pMinLimitCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_pMinLineEdit->setEnabled(!on);
        UpdateDefaultLimits();
    });
    connect(m_pMaxLimitCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_pMaxLineEdit->setEnabled(!on);
        UpdateDefaultLimits();
    });
    // Apply reads the check marks for "Outlined materials" alone, so the list is locked for the
    // other two choices.
    connect(m_pChooseMaterialComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_pMaterialsListWidget->setEnabled(index == kOutlinedMaterials);
        UpdateDefaultLimits();
    });
    connect(m_pLegendTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_pLegendColorCountComboBox->setEnabled(index != 0); });
    connect(m_pLegendMappingCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { m_pLegendMappingComboBox->setEnabled(!on); });
}

// The handlers receive no view, unlike Fill and Apply, so they ask the dialog for it.
View* ContourDisplayPnl::boundView() const { return mDialog ? mDialog->boundView() : nullptr; }

// Counts 0, 1 and 2 give row 0, and 15 gives row 9. A negative count, or one without an entry such
// as 12, gives the last row, 30.
int ContourDisplayPnl::colorCountEntry(int count)
{
    if (count <= 2)
        return count >= 0 ? 0 : kColorCountEntries - 1;
    for (int entry = 0; entry < kColorCountEntries; ++entry)
        if (kColorCounts[entry] == count)
            return entry;
    return kColorCountEntries - 1;
}

void ContourDisplayPnl::SetColorCount(int count)
{
    const QSignalBlocker blocker(m_pLegendColorCountComboBox);
    m_pLegendColorCountComboBox->setCurrentIndex(colorCountEntry(count));
}

// Starts from the mode and not from the controls, so a mapping picked but not yet applied is
// replaced when the quantity changes. Types 0 and 1 are the rows Linear and Logarithmic; type 2
// checks the box and takes the row from the quantity's own flag.
void ContourDisplayPnl::UpdateMapping()
{
    View* view = boundView();
    CDisplayMode* mode = view && view->scene() ? view->scene()->displayMode() : nullptr;
    if (!mode)
        return;
    bool useDefault = false;
    int entry = 0;
    switch (mode->contourMappingType()) {
    case 0: entry = 0; break;
    case 1: entry = 1; break;
    case kMappingDefault: {
        useDefault = true;
        const GDBStructure* geometry = geometryOf(view);
        // Turns the menu row into an index of geometry->impurities. The sign is tested before the
        // cast, since -1 as size_t would be a huge number. A failed lookup shows Linear.
        const int index = view->scene()->impurityIndex(m_pQuantityComboBox->currentIndex());
        entry = geometry && index >= 0 && size_t(index) < geometry->impurities.size() &&
                        geometry->impurities[size_t(index)]->logarithmic
                    ? 1
                    : 0;
        break;
    }
    // An unknown type leaves the controls as they are.
    default: return;
    }
    // For type 2 and a logarithmic quantity the box ends up checked and the list locked on row 1;
    // Apply then stores 2 again, not 1. The list's enabled state is set directly because toggled
    // fires only when the check state changes.
    m_pLegendMappingCheckBox->setChecked(useDefault);
    m_pLegendMappingComboBox->setEnabled(!useDefault);
    m_pLegendMappingComboBox->setCurrentIndex(entry);
}

// Uses the quantity's overall minimum and maximum, whatever "Choose from" says, whereas Fill asks
// the structure for limits within the stored choice.
void ContourDisplayPnl::UpdateDefaultLimits()
{
    View* view = boundView();
    const GDBStructure* geometry = geometryOf(view);
    if (!geometry)
        return;
    const bool minDefault = m_pMinLimitCheckBox->isChecked();
    const bool maxDefault = m_pMaxLimitCheckBox->isChecked();
    if (!minDefault && !maxDefault)
        return;
    const int index = view->scene()->impurityIndex(m_pQuantityComboBox->currentIndex());
    if (index < 0 || size_t(index) >= geometry->impurities.size())
        return;
    const GDBImpurity& quantity = *geometry->impurities[size_t(index)];
    double minimum = quantity.minimum;
    double maximum = quantity.maximum;
    // The minimum is fixed at 1e12 and the maximum is raised if its magnitude is smaller: a data
    // maximum of 3e11 becomes 1e12, while 5e18 stays.
    if (quantity.name == kAbsNetDoping) {
        minimum = kAbsNetDopingMinimum;
        if (std::fabs(minimum) > std::fabs(maximum))
            maximum = std::fabs(minimum);
    }
    // Each limit is written on its own, so a typed minimum survives beside a default maximum and
    // the other way round.
    if (minDefault)
        showExactNumber(m_pMinLineEdit, minimum);
    if (maxDefault)
        showExactNumber(m_pMaxLineEdit, maximum);
}

// The order matters: rebuilding the quantity list triggers handlers that may rewrite the limit
// edits, so the limits from the mode are shown after it. Without a display mode the controls keep
// their content.
void ContourDisplayPnl::Fill(View* view)
{
    Scene* scene = view ? view->scene() : nullptr;
    CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    if (!mode)
        return;
    CObjectStruct* structure = scene->structureObject();
    const GDBStructure* geometry = structure ? structure->geometry() : nullptr;

    // The list's own signals flow: each change runs the mapping and default-limit refresh.
    m_pQuantityComboBox->clear();
    if (geometry) {
        // The rows follow impurityMenu, not geometry->impurities, so a row must go through the
        // scene's impurityIndex or impurityName before it is used.
        QStringList names;
        for (const GDBImpurity* quantity : impurityMenu(*geometry))
            names << quantity->name;
        m_pQuantityComboBox->addItems(names);
        // Adding entries to an empty combo box selects row 0, so a stored name that this structure
        // lacks leaves the first quantity chosen.
        const int stored = names.indexOf(mode->dopingName());
        if (stored >= 0)
            m_pQuantityComboBox->setCurrentIndex(stored);
    }

    double minimum = kNoStructureMinimum;
    double maximum = kNoStructureMaximum;
    if (geometry) {
        const int index = CDisplayMode::contouredImpurityId(*mode, geometry);
        const int scope = mode->contourLimitSelectType();
        // An automatic limit is asked from the structure for the stored choice of materials; a
        // fixed one is the stored number.
        minimum = mode->autoMinLimit() ? structure->impurityMinimum(index, scope) : mode->minImpurityValue();
        maximum = mode->autoMaxLimit() ? structure->impurityMaximum(index, scope) : mode->maxImpurityValue();
        if (mode->dopingName() == kAbsNetDoping) {
            // Only automatic limits are adjusted. A fixed minimum of 1e14 with an automatic
            // maximum of 2e13 shows 1e14 twice, while a fixed maximum is kept even if it is
            // smaller than the minimum.
            if (mode->autoMinLimit())
                minimum = kAbsNetDopingMinimum;
            if (mode->autoMaxLimit() && std::fabs(minimum) > std::fabs(maximum))
                maximum = std::fabs(minimum);
        }
    }
    showExactNumber(m_pMinLineEdit, minimum);
    showExactNumber(m_pMaxLineEdit, maximum);

    m_pMinLimitCheckBox->setChecked(mode->autoMinLimit());
    m_pMaxLimitCheckBox->setChecked(mode->autoMaxLimit());
    // Set directly, since the toggled handlers do not run when a box already has the right state.
    m_pMinLineEdit->setEnabled(!mode->autoMinLimit());
    m_pMaxLineEdit->setEnabled(!mode->autoMaxLimit());

    {
        // The limits just shown follow the stored choice of materials; the
        // choice's handler would replace them by the whole structure's.
        const QSignalBlocker blocker(m_pChooseMaterialComboBox);
        m_pChooseMaterialComboBox->setCurrentIndex(mode->contourLimitSelectType());
    }
    m_pMaterialsListWidget->setEnabled(mode->contourLimitSelectType() == kOutlinedMaterials);

    {
        const QSignalBlocker blocker(m_pMaterialsListWidget);
        m_pMaterialsListWidget->clear();
        if (structure) {
            // Two passes put the electrodes first and keep the structure's order within each
            // group.
            for (bool electrodes : {true, false}) {
                for (CObjectMaterial* material : structure->materials()) {
                    if (material->isElectrode() != electrodes)
                        continue;
                    auto* item = new QListWidgetItem(material->name(), m_pMaterialsListWidget);
                    // The row holds a plain pointer to the material, which Apply reads back, so it
                    // is usable as long as that material exists.
                    item->setData(kObjectRole, QVariant::fromValue(material));
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    item->setCheckState(material->isContoured() ? Qt::Checked : Qt::Unchecked);
                }
            }
        }
    }

    {
        const QSignalBlocker blocker(m_pLegendTypeComboBox);
        // A stored type other than 0 shows as "Stepped".
        m_pLegendTypeComboBox->setCurrentIndex(mode->contourType() != 0 ? 1 : 0);
    }
    m_pLegendColorCountComboBox->setEnabled(mode->contourType() != 0);
    // Runs after the quantity is chosen, because the default mapping depends on it.
    UpdateMapping();
    {
        const QSignalBlocker blocker(m_pLegendPaletteComboBox);
        m_pLegendPaletteComboBox->setCurrentIndex(mode->contourPaletteType());
    }
    SetColorCount(mode->contourNbrOfColors());
}

// Writes all settings, changed or not. DisplayPropDlg::applyPage calls it inside its journal
// transaction and repaints the view afterwards.
void ContourDisplayPnl::Apply(View* view)
{
    Scene* scene = view ? view->scene() : nullptr;
    CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    if (!mode)
        return;
    // Stored by name, so Fill can find the quantity again in a menu with another order.
    mode->setDopingName(scene->impurityName(m_pQuantityComboBox->currentIndex()));
    mode->setAutoMinLimit(m_pMinLimitCheckBox->isChecked());
    // The number is stored even while the limit is automatic; Fill ignores it until the automatic
    // flag is off.
    mode->setMinImpurityValue(readExactNumber(m_pMinLineEdit));
    mode->setAutoMaxLimit(m_pMaxLimitCheckBox->isChecked());
    mode->setMaxImpurityValue(readExactNumber(m_pMaxLineEdit));
    const int choice = m_pChooseMaterialComboBox->currentIndex();
    mode->setContourLimitSelectType(choice);
    mode->setContourType(m_pLegendTypeComboBox->currentIndex());
    mode->setContourMappingType(m_pLegendMappingCheckBox->isChecked() ? kMappingDefault
                                                                     : m_pLegendMappingComboBox->currentIndex());
    mode->setContourPaletteType(m_pLegendPaletteComboBox->currentIndex());
    // Read from the entry's text, so the mode holds the number of colours, 15 for row 9, and not
    // the row.
    mode->setContourNbrOfColors(m_pLegendColorCountComboBox->currentText().toInt(nullptr, 10));
    for (int row = 0; row < m_pMaterialsListWidget->count(); ++row) {
        QListWidgetItem* item = m_pMaterialsListWidget->item(row);
        auto* material = item->data(kObjectRole).value<CObjectMaterial*>();
        if (!material)
            continue;
        // "All materials" keeps this true. "Selected objects" ignores the check marks and takes
        // the selection as it stands at this moment.
        bool contoured = true;
        if (choice == kOutlinedMaterials)
            contoured = item->checkState() == Qt::Checked;
        else if (choice == kSelectedObjects)
            contoured = material->isSelected();
        if (material->isContoured() != contoured)
            material->setContoured(contoured);
    }
    // Applying the page also turns the contour display on.
    mode->setContourDisplayOn(true);
    if (CObjectLegend* legend = scene->contourLegend())
        legend->setModified(true);
    scene->markAll();
}

} // namespace Zp3d
