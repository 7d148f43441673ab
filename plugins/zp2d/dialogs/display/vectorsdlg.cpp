/*
 * Loads a mesh plot's VectorSet into the widgets and, on apply, builds a new set from them for the
 * selected plots. The two component combos hold the choice that apply reads; the quantity combo is
 * a shortcut whose handler fills both. Magnitude limits that are not fixed show the automatic
 * range over the selected 2D views and are refreshed when the components change. Most handlers
 * hang on clicked or activated, which Qt does not emit for changes made in code, so fillFrom sets
 * texts and enabled states itself.
 */
#include <zp2d/dialogs/display/vectorsdlg.h>

#include <zp2d/dialogs/display/coloursetchoices.h>
#include <zp2d/dialogs/display/dialogwidgets.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>
#include <QDoubleValidator>

#include <algorithm>

namespace Zp2d {

namespace {

// Has to equal the context in the QT_TRANSLATE_NOOP entries below, or the lookups at run time find
// no translation.
const char kContext[] = "VectorsDlg";
const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "Vector Display Properties");
const char kNone[] = QT_TRANSLATE_NOOP("VectorsDlg", "None");
const char kRegionRow[] = QT_TRANSLATE_NOOP("VectorsDlg", "Region #%1");
// The region number starts after "Region #".
constexpr int kRegionRowPrefix = 8;
// The vector set travels with its own bit and the colour-set bit.
constexpr unsigned kVectorSetMask = 0x4 | 0x2;
constexpr int kVectorsBit = 0x80;
// The grid the dialog offers a side; a set file or a statement may give a
// finer one, up to what a plot samples (kMaxVectorGrid).
constexpr int kCoarsestOfferedGrid = 5;
constexpr int kFinestOfferedGrid = 100;
// A vector quantity is listed by its X component's name without " X".
const QString kXSuffix = QStringLiteral(" X");
constexpr int kDigits = 6;

// Six significant digits in C notation, which singleNumber can read back: 1234567 becomes
// 1.23457e+06. A value that passes through a field is therefore rounded.
QString number(double v)
{
    return QStringLiteral("%1").arg(v, 0, 'g', kDigits);
}

// The number fields are single precision; what does not read is 0.
double singleNumber(const QLineEdit* edit)
{
    bool ok = false;
    const float v = QLocale::c().toFloat(edit->text().trimmed(), &ok);
    return ok ? double(v) : 0.0;
}

// A text that is not listed leaves the current row alone; in a combo just refilled by fillFrom
// that is the first row, None.
void selectRow(QComboBox* combo, const QString& text)
{
    const int row = combo->findText(text, Qt::MatchExactly);
    if (row >= 0)
        combo->setCurrentIndex(row);
}

} // namespace

VectorsDlg::VectorsDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    connectButtonRow(mpOkBtn, mpCancelBtn, mpApply);
    QFont font(QStringLiteral("Courier"), this->font().pointSize());
    // The hint lets Qt choose another typewriter font where Courier is not installed.
    font.setStyleHint(QFont::TypeWriter);
    mpMaterials->setFont(font);
    mpRegions->setFont(font);
    QDoubleValidator* validator = numberValidator(this);
    for (QLineEdit* edit : {mpMin, mpMax, mpMinFix, mpMaxFix})
        edit->setValidator(validator);
    mpMaxLbl->setPixmap(QPixmap(QStringLiteral(":/icons/images/zp2d_veclong.png")));
    mpMinLbl->setPixmap(QPixmap(QStringLiteral(":/icons/images/zp2d_vecshort.png")));
    fillColourSetCombo(mpColors, ColourSetsOfLayers, kContext);
    mpGridX->setRange(kCoarsestOfferedGrid, kFinestOfferedGrid);
    mpGridY->setRange(kCoarsestOfferedGrid, kFinestOfferedGrid);

    connect(mpStandard, &QRadioButton::clicked, this, [this] { onComponentsModeClicked(); });
    connect(mpCustom, &QRadioButton::clicked, this, [this] { onComponentsModeClicked(); });
    connect(mpQuantity, QOverload<int>::of(&QComboBox::activated), this, [this](int row) { onQuantityActivated(row); });
    connect(mpComponentX, QOverload<int>::of(&QComboBox::activated), this, [this] { onComponentActivated(); });
    connect(mpComponentY, QOverload<int>::of(&QComboBox::activated), this, [this] { onComponentActivated(); });
    connect(mpMinFixCheckBox, &QCheckBox::clicked, this, [this] { onMinFixClicked(); });
    connect(mpMaxFixCheckBox, &QCheckBox::clicked, this, [this] { onMaxFixClicked(); });
    // Unlike clicked, toggled also fires when setChecked changes the state from code.
    connect(mpUseInterpolation, &QCheckBox::toggled, this, [this](bool on) { onInterpolationToggled(on); });
}

VectorsDlg::~VectorsDlg() = default;

// Joins the magnitude ranges of the mesh plots in the selected 2D views: (2, 10) and (1, 6) give
// (1, 10). Views without a mesh plot are skipped, and if none has one the result is (0, 0).
std::pair<double, double> VectorsDlg::automaticRange(int quantityX, int quantityY) const
{
    bool first = true;
    std::pair<double, double> range{0.0, 0.0};
    for (CView* target : selectedViews2D(view())) {
        const Plot* p = target->plot();
        if (!p || p->type != PlotTypeMesh)
            continue;
        double lo = 0.0;
        double hi = 0.0;
        p->vectorMagnitudeRange(quantityX, quantityY, &lo, &hi);
        // The first plot replaces the initial zeros; merging with them would hold the minimum at 0
        // when all magnitudes are larger.
        if (first) {
            range = {lo, hi};
            first = false;
        } else {
            range.first = std::min(range.first, lo);
            range.second = std::max(range.second, hi);
        }
    }
    return range;
}

std::pair<double, double> VectorsDlg::rangeOfComponents() const
{
    return automaticRange(impurityNamed(mpComponentX->currentText()).id, impurityNamed(mpComponentY->currentText()).id);
}

// A checked fix box means the field holds the user's own number, so only the unfixed fields are
// overwritten.
void VectorsDlg::showUnfixed(const std::pair<double, double>& range)
{
    if (!mpMinFixCheckBox->isChecked())
        mpMinFix->setText(number(range.first));
    if (!mpMaxFixCheckBox->isChecked())
        mpMaxFix->setText(number(range.second));
}

// The lists are filled before anything is selected, because selectRow finds its row by text.
void VectorsDlg::fillFrom(Plot& plot)
{
    const QString none = QCoreApplication::translate(kContext, kNone);
    QStringList vectors;
    const int vectorCount = collectImpurities(view(), vectors, PlotTypeMesh, true);
    mpQuantity->clear();
    mpQuantity->addItem(none);
    mpQuantity->addItems(vectors.mid(0, vectorCount));
    QStringList all;
    const int allCount = collectImpurities(view(), all, PlotTypeMesh, false);
    for (QComboBox* combo : {mpComponentX, mpComponentY}) {
        combo->clear();
        combo->addItem(none);
        combo->addItems(all.mid(0, allCount));
    }
    QStringList materials;
    const int materialCount = collectMaterialNames(view(), materials);
    mpMaterials->clear();
    mpMaterials->addItems(materials.mid(0, materialCount));
    mpRegions->clear();
    // Regions of all levels go into one list; a level whose slot yields no structure adds nothing.
    // Rows count from 1, so index 0 reads "Region #1", and apply subtracts the 1 again.
    for (const PlotLevel& level : plot.levels) {
        if (const KTFStructure* data = ktf_slot(level.slot)) {
            for (const KTFRegion& region : data->regions)
                mpRegions->addItem(QCoreApplication::translate(kContext, kRegionRow).arg(region.index + 1));
        }
    }

    const VectorSet& set = plot.display.mesh.vectors;
    // One missing component is enough to show None in all three combos.
    if (set.quantityX < 0 || set.quantityY < 0) {
        for (QComboBox* combo : {mpQuantity, mpComponentX, mpComponentY})
            combo->setCurrentIndex(0);
    } else {
        const ImpurityInfo x = impurityOf(set.quantityX);
        const ImpurityInfo y = impurityOf(set.quantityY);
        selectRow(mpComponentX, x.name);
        selectRow(mpComponentY, y.name);
        // The quantity row is chosen only if Y directly follows X as its next component. Dropping
        // the two characters of " X" gives the listed name, so "Velocity X" selects "Velocity";
        // any other pair leaves None.
        if (set.quantityY == x.nextComponent)
            selectRow(mpQuantity, x.name.left(x.name.size() - 2));
    }
    (set.mode ? mpCustom : mpStandard)->setChecked(true);
    mpQuantity->setEnabled(set.mode == 0);
    mpComponentX->setEnabled(set.mode == 1);
    mpComponentY->setEnabled(set.mode == 1);

    mpColors->setCurrentIndex(colourSetEntryOf(ColourSetsOfLayers, set.colours));
    mpUseInterpolation->setChecked(set.linearInterpolation);
    // The widget clamps to the range set in the constructor: a grid of 200 shows as 100, and apply
    // then stores 100.
    mpGridX->setValue(set.gridX);
    mpGridY->setValue(set.gridY);
    // Called directly because toggled stays silent when the box already had this state, and the
    // grid fields still need their enabled state.
    onInterpolationToggled(set.linearInterpolation);

    const std::pair<double, double> range = automaticRange(set.quantityX, set.quantityY);
    // The fix boxes are the inverse of the auto flags. An automatic limit shows the computed value
    // in a disabled field, a fixed one the stored value in an editable field.
    mpMinFixCheckBox->setChecked(!set.autoMin);
    mpMinFix->setEnabled(!set.autoMin);
    mpMinFix->setText(number(set.autoMin ? range.first : set.minMagnitude));
    mpMaxFixCheckBox->setChecked(!set.autoMax);
    mpMaxFix->setEnabled(!set.autoMax);
    mpMaxFix->setText(number(set.autoMax ? range.second : set.maxMagnitude));
    mpMin->setText(number(set.minLength));
    mpMax->setText(number(set.maxLength));
}

// Only enabled states change; the chosen rows stay, so custom mode starts from the components last
// shown.
void VectorsDlg::onComponentsModeClicked()
{
    const bool standard = mpStandard->isChecked();
    mpQuantity->setEnabled(standard);
    mpComponentX->setEnabled(!standard);
    mpComponentY->setEnabled(!standard);
}

// Adds " X" to the row's text to find the X component, then follows nextComponent to Y. Both
// component combos are set even while disabled, since apply takes the ids from them. Selecting
// rows in code does not emit activated, so the limits are refreshed here.
void VectorsDlg::onQuantityActivated(int row)
{
    const ImpurityInfo x = impurityNamed(mpQuantity->itemText(row) + kXSuffix);
    const ImpurityInfo y = impurityOf(x.nextComponent);
    const std::pair<double, double> range = automaticRange(x.id, y.id);
    selectRow(mpComponentX, x.name);
    selectRow(mpComponentY, y.name);
    showUnfixed(range);
}

void VectorsDlg::onComponentActivated()
{
    showUnfixed(rangeOfComponents());
}

// Fixing keeps the number on display as the starting value for editing; releasing it locks the
// field and restores the automatic minimum.
void VectorsDlg::onMinFixClicked()
{
    const std::pair<double, double> range = rangeOfComponents();
    if (mpMinFixCheckBox->isChecked()) {
        mpMinFix->setEnabled(true);
    } else {
        mpMinFix->setEnabled(false);
        mpMinFix->setText(number(range.first));
    }
}

// Works like onMinFixClicked, with the upper end of the range.
void VectorsDlg::onMaxFixClicked()
{
    const std::pair<double, double> range = rangeOfComponents();
    if (mpMaxFixCheckBox->isChecked()) {
        mpMaxFix->setEnabled(true);
    } else {
        mpMaxFix->setEnabled(false);
        mpMaxFix->setText(number(range.second));
    }
}

void VectorsDlg::onInterpolationToggled(bool on)
{
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(mpGridLbl), static_cast<QWidget*>(mpGridX),
                       static_cast<QWidget*>(mpByLbl), static_cast<QWidget*>(mpGridY)})
        w->setEnabled(on);
}

void VectorsDlg::apply()
{
    PlotDisplaySet scratch;
    VectorSet& set = scratch.mesh.vectors;
    // Row 0 is None and -1 means no current row; both are stored as -1, which fillFrom shows as
    // None again.
    set.quantityX = mpComponentX->currentIndex() <= 0 ? -1 : impurityNamed(mpComponentX->currentText()).id;
    set.quantityY = mpComponentY->currentIndex() <= 0 ? -1 : impurityNamed(mpComponentY->currentText()).id;
    set.mode = mpCustom->isChecked() ? 1 : 0;
    set.minLength = singleNumber(mpMin);
    set.maxLength = singleNumber(mpMax);
    // With an automatic limit the magnitude keeps the scratch set's default, and the text in the
    // field is not stored.
    set.autoMin = !mpMinFixCheckBox->isChecked();
    if (!set.autoMin)
        set.minMagnitude = singleNumber(mpMinFix);
    set.autoMax = !mpMaxFixCheckBox->isChecked();
    if (!set.autoMax)
        set.maxMagnitude = singleNumber(mpMaxFix);
    // Needs the same choice list as the constructor and fillFrom, because the row number has
    // meaning only within that list.
    set.colours = colourSetCodeOf(ColourSetsOfLayers, mpColors->currentIndex());
    set.linearInterpolation = mpUseInterpolation->isChecked();
    set.gridX = mpGridX->value();
    set.gridY = mpGridY->value();
    appendSelectedMaterials(mpMaterials, set.materials);
    // Taken after the names are appended, so that count and list agree.
    set.materialCount = int(set.materials.size());
    for (int row = 0; row < mpRegions->count(); ++row) {
        QListWidgetItem* item = mpRegions->item(row);
        if (!item->isSelected())
            continue;
        bool ok = false;
        // Undoes the numbering of fillFrom: "Region #3" leaves "3" after eight characters and is
        // stored as index 2. Text that does not read as a number is stored as -1.
        const int n = listItemText(item).mid(kRegionRowPrefix).toInt(&ok, 10);
        set.regions.push_back(ok ? n - 1 : -1);
    }
    set.regionCount = int(set.regions.size());
    applyMeshLayerToSelection(view(), scratch, kVectorSetMask, kVectorsBit, kUndoLabel);
}

} // namespace Zp2d
