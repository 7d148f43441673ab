/*
 * Lets the user edit the contour sets of a mesh plot, one set at a time, and writes the chosen one
 * to the selected views. Filling the dialog lists quantities and materials and shows the first
 * set; picking another set reloads the widgets from the plot, which replaces entries not yet
 * applied. Custom colours wait in m_custom, one list per set, between the colour dialog and apply.
 * Applying gathers the widgets into a scratch display set, and a mask tells each plot which part
 * to take.
 */
#include <zp2d/dialogs/display/contoursdlg.h>

#include <zp2d/dialogs/display/coloursetchoices.h>
#include <zp2d/dialogs/display/dialogwidgets.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/settings/drawing.h>

#include <QButtonGroup>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <framework/views/toolkitdialogs.h>
#include <framework/views/viewrun.h>

namespace Zp2d {

namespace {

const char kContext[] = "ContoursDlg";
const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "Contour Display Properties");
const char kNone[] = QT_TRANSLATE_NOOP("ContoursDlg", "None");
// Display mask of contour set n is this bit shifted by n; the colour set
// travels with its own bit.
constexpr unsigned kFirstContourMask = 256;
// Always added to the contour set's own bit when the dialog applies its values.
constexpr unsigned kColourSetMask = 0x2;
constexpr int kContoursBit = 0x8;
// The steps the dialog offers; a set file or a statement may give more, up
// to what a plot draws (kMaxContourSteps).
constexpr int kFewestOfferedSteps = 2;
constexpr int kMostOfferedSteps = 100;
// User impurity functions: quantity id -100 - n for function n.
constexpr int kFirstImpurityFunctionId = -100;
// Ids count downwards, so this is the low end of the range, and both ends belong to it.
constexpr int kLastImpurityFunctionId = -300;
constexpr int kImpurityFunctionKind = 0;
// Limits as typed: six significant digits when a set is shown, three when
// a quantity or an automatic end is chosen.
constexpr int kSetDigits = 6;
constexpr int kQuickDigits = 3;

// The 'g' format drops trailing zeros and turns to an exponent for large or small values: 1234567
// with six digits gives 1.23457e+06, and 0.012345 with three gives 0.0123.
QString number(double v, int digits)
{
    return QStringLiteral("%1").arg(v, 0, 'g', digits);
}

bool isImpurityFunction(int id)
{
    // The comparison runs downwards because the ids are negative: -105 is inside, while -1, the id
    // for no quantity, is not.
    return id <= kFirstImpurityFunctionId && id >= kLastImpurityFunctionId;
}

double clippedMin(const Plot& plot, int id, const int* materials, int count)
{
    double v = plot.quantityMin(id, materials, count, false);
    // The minimum passes through the doping clip before it is shown or stored. The maximum has no
    // such step, so callers ask the plot for it directly.
    applyMinimumDopingClip(id, v);
    return v;
}

} // namespace

// ---- custom colour set

CustomColorSetDlg::CustomColorSetDlg(QWidget*) : QDialog(nullptr), m_colors(3, QColor(Qt::black))
{
    // Creates the buttons and labels that the connections and swatch() use, so it has to come
    // first.
    setupUi(this);
    connect(mpOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mpStartColorBtn, &QPushButton::clicked, this, [this] { chooseColor(0); });
    connect(mpMidColorBtn, &QPushButton::clicked, this, [this] { chooseColor(1); });
    connect(mpEndColorBtn, &QPushButton::clicked, this, [this] { chooseColor(2); });
    for (int i = 0; i < 3; ++i) {
        // A label does not paint its palette's window colour by itself; without this the swatches
        // would not show the chosen colours.
        swatch(i)->setAutoFillBackground(true);
        swatch(i)->setFrameShape(QFrame::Box);
    }
}

CustomColorSetDlg::~CustomColorSetDlg() = default;

QLabel* CustomColorSetDlg::swatch(int i) const
{
    // The order start, middle, end is the index order of m_colors and m_palettes, and of the calls
    // to chooseColor.
    QLabel* const swatches[3] = {mpStartColor, mpMidColor, mpEndColor};
    return swatches[i];
}

void CustomColorSetDlg::setColors(const std::vector<QColor>& colors)
{
    for (int i = 0; i < 3; ++i) {
        // A list shorter than three is filled up with black, and colours beyond the third are
        // ignored.
        m_colors[size_t(i)] = size_t(i) < colors.size() ? colors[size_t(i)] : QColor(Qt::black);
        QPalette& palette = m_palettes[size_t(i)];
        // Starting from the label's own palette keeps its other roles. The copy is stored so that
        // chooseColor can later change the window colour alone.
        palette = swatch(i)->palette();
        palette.setColor(QPalette::All, QPalette::Window, m_colors[size_t(i)]);
        swatch(i)->setPalette(palette);
        swatch(i)->setBackgroundRole(QPalette::Window);
    }
}

void CustomColorSetDlg::chooseColor(int i)
{
    if (i < 0 || i > 2)
        return;
    const QColor initial = m_colors[size_t(i)];
    const QColor chosen = Zp5d::chooseColor(Zp5d::kNoView, initial, this);
    // A cancelled colour dialog returns an invalid colour, and the old one then stays.
    if (!chosen.isValid())
        return;
    m_colors[size_t(i)] = chosen;
    m_palettes[size_t(i)].setColor(QPalette::All, QPalette::Window, chosen);
    swatch(i)->setPalette(m_palettes[size_t(i)]);
}

// ---- contours

ContoursDlg::ContoursDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    setupIconToggle(mpLines, displayIcon(QStringLiteral("contlines")));
    setupIconToggle(mpFill, displayIcon(QStringLiteral("contfill")));
    setupIconToggle(mpOutlines, displayIcon(QStringLiteral("contoutlines")));
    mpMaxLbl->setPixmap(QPixmap(QStringLiteral(":/icons/images/zp2d_contmax.png")));
    mpMinLbl->setPixmap(QPixmap(QStringLiteral(":/icons/images/zp2d_contmin.png")));
    m_styleGroup = new QButtonGroup(this);
    // Makes lines and fill exclude each other, so checking one in showSet also unchecks the other.
    m_styleGroup->setExclusive(true);
    m_styleGroup->addButton(mpLines);
    m_styleGroup->addButton(mpFill);
    mpFill->setChecked(true);

    QFont font(QStringLiteral("Courier"), this->font().pointSize());
    // The hint lets Qt fall back on another typewriter face where Courier is not installed.
    font.setStyleHint(QFont::TypeWriter);
    mpMaterials->setFont(font);
    QDoubleValidator* validator = numberValidator(this);
    mpMax->setValidator(validator);
    mpMin->setValidator(validator);
    mpNumColors->setRange(kFewestOfferedSteps, kMostOfferedSteps);
    mpNumColors->setValue(Zp5d::Settings::C1D2DPlot::instance().contNumColors().value());
    // The entries must exist before one can be made current.
    fillColourSetCombo(mpColors, ColourSetsOfContours, kContext);
    mpColors->setCurrentIndex(colourSetEntryOf(ColourSetsOfContours, kDefaultColourScheme));
    mpCustomColorSet->setEnabled(false);

    connectButtonRow(mpOkBtn, mpCancelBtn, mpApply);
    connect(mpFunctionsBtn, &QPushButton::clicked, this, [this] { functionsClicked(); });
    // activated is sent only for a choice by the user, not for setCurrentIndex. Code that changes
    // a combo must therefore do the follow-up work itself, as showSet does with quantityChosen.
    connect(mpColors, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { colorSetChosen(i); });
    connect(mpLegendTitleAuto, &QRadioButton::clicked, this, [this] { legendTitleClicked(); });
    connect(mpLegendTitleSpec, &QRadioButton::clicked, this, [this] { legendTitleClicked(); });
    for (QRadioButton* set : {mpSet1Btn, mpSet2Btn, mpSet3Btn})
        connect(set, &QRadioButton::clicked, this, [this] { showSet(checkedSet()); });
    connect(mpQuantity, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { quantityChosen(i); });
    // pressed comes before the button's checked state changes, so the new style is passed as an
    // argument instead of being read from the buttons.
    connect(mpLines, &QPushButton::pressed, this, [this] { stylePressed(false); });
    connect(mpFill, &QPushButton::pressed, this, [this] { stylePressed(true); });
    connect(mpMaxAuto, &QRadioButton::clicked, this, [this] { upperRangeClicked(); });
    connect(mpMaxFix, &QRadioButton::clicked, this, [this] { upperRangeClicked(); });
    connect(mpMinAuto, &QRadioButton::clicked, this, [this] { lowerRangeClicked(); });
    connect(mpMinFix, &QRadioButton::clicked, this, [this] { lowerRangeClicked(); });
    connect(mpCustomColorSet, &QPushButton::pressed, this, [this] { customPressed(); });
    connect(mpLinear, &QRadioButton::released, this, [this] { scaleReleased(); });
    connect(mpLog, &QRadioButton::released, this, [this] { scaleReleased(); });
}

ContoursDlg::~ContoursDlg() = default;

int ContoursDlg::checkedSet() const
{
    if (mpSet1Btn->isChecked())
        return 0;
    return mpSet2Btn->isChecked() ? 1 : 2;
}

void ContoursDlg::fillFrom(Plot&)
{
    QStringList quantities;
    const int count = collectImpurities(view(), quantities, PlotTypeMesh, false);
    mpQuantity->clear();
    // The entry for no quantity must stay first: showSet and quantityChosen take index 0 for it.
    mpQuantity->addItem(QCoreApplication::translate(kContext, kNone));
    mpQuantity->addItems(quantities.mid(0, count));

    QStringList materials;
    const int materialCount = collectMaterialNames(view(), materials);
    mpMaterials->clear();
    mpMaterials->addItems(materials.mid(0, materialCount));

    // setChecked does not send clicked, so the set has to be shown by an explicit call.
    mpSet1Btn->setChecked(true);
    showSet(0);
}

void ContoursDlg::showSet(int n)
{
    Plot* p = plot();
    if (!p || n < 0 || n >= kMeshContourCount)
        return;
    ContourSet& set = p->display.mesh.contours[size_t(n)];

    // The quantity comes first because quantityChosen also writes the limits, the scale and the
    // legend title. The set's own limits and title are put in afterwards and replace those values.
    if (set.quantity == -1) {
        mpQuantity->setCurrentIndex(0);
        quantityChosen(0);
    } else {
        const int index = mpQuantity->findText(impurityOf(set.quantity).name, Qt::MatchExactly);
        if (index >= 0) {
            mpQuantity->setCurrentIndex(index);
            quantityChosen(index);
        }
    }

    // An empty name stands for the automatic title, which is then taken from the quantity and
    // locked against editing.
    if (!set.name.isEmpty()) {
        mpLegendTitle->setText(set.name);
        mpLegendTitle->setEnabled(true);
        mpLegendTitleSpec->setChecked(true);
    } else {
        mpLegendTitle->setText(impurityDisplayName(impurityOf(set.quantity)));
        mpLegendTitle->setEnabled(false);
        mpLegendTitleAuto->setChecked(true);
    }

    (set.autoMax ? mpMaxAuto : mpMaxFix)->setChecked(true);
    (set.autoMin ? mpMinAuto : mpMinFix)->setChecked(true);
    // The widget holds 2 to 100, so a set with 150 steps is shown as 100.
    mpNumColors->setValue(set.steps);
    (set.fill ? mpFill : mpLines)->setChecked(true);
    mpOutlines->setChecked(set.outline);

    if (set.colours == kCustomColourSetCode) {
        mpColors->setCurrentIndex(kCustomColourSetEntry);
        mpCustomColorSet->setEnabled(true);
    } else {
        mpColors->setCurrentIndex(colourSetEntryOf(ColourSetsOfContours, set.colours));
    }
    // The dialog edits this copy, so the plot's own custom colours stay as they are until apply.
    m_custom[size_t(n)] = set.customColours;
    (set.levelLineWidths ? mpLevelWidthsOn : mpLevelWidthsOff)->setChecked(true);

    // The automatic ends are computed afresh and kept in the plot, without
    // an undo step: they are derived values, not the user's.
    const int used = std::min<int>(set.materialCount, int(set.materials.size()));
    // Null goes with a count of 0 when the set names no materials. The count is also held to the
    // ids present: a count of 5 with three ids gives 3.
    const int* ids = set.materials.empty() ? nullptr : set.materials.data();
    if (set.autoMax)
        set.maxValue = set.quantity == -1 ? 0.0 : p->quantityMax(set.quantity, ids, used, false);
    if (set.autoMin)
        set.minValue = set.quantity == -1 ? 0.0 : clippedMin(*p, set.quantity, ids, used);
    // Replaces the three-digit figures that quantityChosen left in the fields. Ends that are
    // computed automatically are locked.
    mpMin->setText(number(set.minValue, kSetDigits));
    mpMax->setText(number(set.maxValue, kSetDigits));
    mpMin->setEnabled(!set.autoMin);
    mpMax->setEnabled(!set.autoMax);

    // Without this, materials selected for the set shown before could stay selected.
    mpMaterials->clearSelection();
    selectMaterials(mpMaterials, set.materials, used);
}

void ContoursDlg::quantityChosen(int index)
{
    const ImpurityInfo info = impurityNamed(mpQuantity->itemText(index));
    if (Plot* p = plot()) {
        // A quick preview that passes no materials, whatever is selected in the list. It
        // overwrites both fields even where an end is fixed.
        mpMin->setText(number(clippedMin(*p, info.id, nullptr, 0), kQuickDigits));
        mpMax->setText(number(p->quantityMax(info.id, nullptr, 0, false), kQuickDigits));
    }
    (info.logarithmic ? mpLog : mpLinear)->setChecked(true);
    // With no quantity chosen there is no scale to set.
    mpTypeGrp->setEnabled(index != 0);
    mpLegendTitle->setText(impurityDisplayName(info));
}

void ContoursDlg::scaleReleased()
{
    if (mpQuantity->currentText() != QCoreApplication::translate(kContext, kNone)) {
        const ImpurityInfo info = impurityNamed(mpQuantity->currentText());
        // The scale belongs to the quantity, not to the plot: every plot
        // showing it follows at once, outside the undo journal.
        if (info.id != -1)
            ImpurityInfo::setLogarithmic(info.id, mpLog->isChecked());
    }
    // Both ends are refreshed after the scale change. This recomputes only the automatic ones; a
    // fixed end keeps its text.
    lowerRangeClicked();
    upperRangeClicked();
}

void ContoursDlg::lowerRangeClicked()
{
    // Going to automatic overwrites the typed text with the computed minimum and locks the field.
    // Going to fixed only unlocks it, so the last figure is the starting point for editing.
    if (mpMinAuto->isChecked()) {
        if (Plot* p = plot()) {
            const ImpurityInfo info = impurityNamed(mpQuantity->currentText());
            mpMin->setText(number(clippedMin(*p, info.id, nullptr, 0), kQuickDigits));
        }
        mpMin->setEnabled(false);
    } else {
        mpMin->setEnabled(true);
    }
}

void ContoursDlg::upperRangeClicked()
{
    // Works like lowerRangeClicked, but for the maximum, which is not clipped.
    if (mpMaxAuto->isChecked()) {
        if (Plot* p = plot()) {
            const ImpurityInfo info = impurityNamed(mpQuantity->currentText());
            mpMax->setText(number(p->quantityMax(info.id, nullptr, 0, false), kQuickDigits));
        }
        mpMax->setEnabled(false);
    } else {
        mpMax->setEnabled(true);
    }
}

void ContoursDlg::colorSetChosen(int index)
{
    mpCustomColorSet->setEnabled(index == kCustomColourSetEntry);
}

void ContoursDlg::customPressed()
{
    const int n = checkedSet();
    CustomColorSetDlg dialog(this);
    // The colour dialog starts from the checked set's list. Accepting it changes only m_custom;
    // the plot gets the colours in apply, and only if the custom entry is selected there.
    dialog.setColors(m_custom[size_t(n)]);
    if (Zp5d::runDialogOverView(view(), &dialog) == QDialog::Accepted)
        m_custom[size_t(n)] = dialog.colors();
}

void ContoursDlg::stylePressed(bool fill)
{
    // Disabling the button keeps its checked state, which apply reads in either style.
    mpOutlines->setEnabled(fill);
}

void ContoursDlg::legendTitleClicked()
{
    if (mpLegendTitleSpec->isChecked()) {
        mpLegendTitle->setEnabled(true);
    } else {
        mpLegendTitle->setEnabled(false);
        // Returning to the automatic title discards whatever was typed.
        mpLegendTitle->setText(impurityDisplayName(impurityNamed(mpQuantity->currentText())));
    }
}

void ContoursDlg::functionsClicked()
{
    // The view builds and runs the user-functions dialog; the quantity list
    // is not refreshed afterwards.
    if (auto* v = dynamic_cast<View*>(view()))
        v->windows()->runModalDialog(FunctionsDialog);
}

void ContoursDlg::apply()
{
    // May be null, in which case automatic ends become 0 below.
    Plot* own = plot();
    // Only set n is filled in here; the other contour sets keep their defaults, and the mask
    // passed with the scratch set names set n alone.
    PlotDisplaySet scratch;
    const int n = checkedSet();
    ContourSet& set = scratch.mesh.contours[size_t(n)];

    if (mpQuantity->currentText() == QCoreApplication::translate(kContext, kNone)) {
        set.quantity = -1;
    } else {
        const ImpurityInfo info = impurityNamed(mpQuantity->currentText());
        set.quantity = info.id;
        // As in scaleReleased, the scale is stored with the quantity itself and not in the scratch
        // set.
        if (info.id != -1)
            ImpurityInfo::setLogarithmic(info.id, mpLog->isChecked());
    }

    set.materials.clear();
    appendSelectedMaterials(mpMaterials, set.materials);
    set.materialCount = int(set.materials.size());
    // Taken after the list is complete, because adding ids may move the vector's data.
    const int* ids = set.materials.empty() ? nullptr : set.materials.data();

    set.autoMin = mpMinAuto->isChecked();
    set.autoMax = mpMaxAuto->isChecked();
    // Text that is not a number reads as 0.
    if (set.autoMin)
        set.minValue = own ? clippedMin(*own, set.quantity, ids, set.materialCount) : 0.0;
    else
        set.minValue = editNumber(mpMin);
    // Unlike the preview in the dialog, an automatic end is computed here over the selected
    // materials, so it can differ from the figure shown.
    if (set.autoMax)
        set.maxValue = own ? own->quantityMax(set.quantity, ids, set.materialCount, false) : 0.0;
    else
        set.maxValue = editNumber(mpMax);

    set.steps = mpNumColors->value();
    set.fill = mpLines->isChecked() ? 0 : 1;
    set.outline = mpOutlines->isChecked();
    set.colours = colourSetCodeOf(ColourSetsOfContours, mpColors->currentIndex());
    // With another colour set selected, edited custom colours are not passed on.
    if (set.colours == kCustomColourSetCode)
        set.customColours = m_custom[size_t(n)];
    set.levelLineWidths = mpLevelWidthsOn->isChecked();
    set.name = mpLegendTitleAuto->isChecked() ? impurityDisplayName(impurityNamed(mpQuantity->currentText()))
                                              : mpLegendTitle->text();

    // The user functions are evaluated over each level when the set shows
    // one; the store is made only then.
    std::unique_ptr<FunctionsStore> store;
    // The store stays null for a built-in quantity or when no factory is registered, and the
    // evaluation below is then skipped.
    const bool function = isImpurityFunction(set.quantity);
    const auto* makeStore = Zp5d::registry().find<PluginMakeFunctionsStoreKind>();
    if (function && makeStore)
        store = (*makeStore)(this);
    // Quantity -102 gives -100 + 102 = 2. For other quantities the result has no meaning, but it
    // is used only where a store was made.
    const int functionIndex = kFirstImpurityFunctionId - set.quantity;

    // For the third set, n = 2, this is 1024 | 2 = 1026.
    const unsigned mask = (kFirstContourMask << n) | kColourSetMask;
    applyToSelectedViews(view(), PlotTypeMesh, kUndoLabel, [&](CView&, Plot& p) {
        if (p.display.mesh != scratch.mesh)
            p.setDisplay(scratch, mask);
        if (store) {
            // A level that fails is reported and the loop goes on, so the remaining levels are
            // still evaluated.
            for (const PlotLevel& level : p.levels) {
                const QString definition = store->expandMacros(kImpurityFunctionKind, functionIndex);
                const int result = store->evalImpurityFunction(level.slot, functionIndex, definition);
                if (result != 0)
                    store->reportEvalError(kImpurityFunctionKind, functionIndex, result);
            }
        }
        // Applying also turns the contour display on where it was off. The other special flags are
        // kept, and a plot that already shows contours is left alone here.
        if (!(p.flags[1] & kContoursBit))
            setSpecialFlags(p, p.flags[1] | kContoursBit);
    }, ApplyCommitEveryView);
}

} // namespace Zp2d
