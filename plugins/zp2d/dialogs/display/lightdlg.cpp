/*
 * Edits the light set of mesh plots and counts the distinct beams in a structure's ray data.
 * Filling takes the shown plot's set into the controls and enables as many beam buttons as the
 * first level has beams, up to the dialog's limit. Applying builds a default display set, fills
 * its light part from the controls and sends it to the selected views under the light mask. Beams
 * travel as a bit mask whose bit order is the order of the button array, which both mask methods
 * share.
 */
#include <zp2d/dialogs/display/lightdlg.h>

#include <zp2d/dialogs/display/coloursetchoices.h>
#include <zp2d/dialogs/display/dialogwidgets.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>
#include <QIntValidator>

#include <set>

namespace Zp2d {

namespace {

const char kContext[] = "LightDlg";
const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "Light Display Properties");
// The whole light set travels with its own bit and the colour-set bit.
constexpr unsigned kLightSetMask = 0x8 | 0x2;
constexpr int kLightRaysBit = 0x100;
const char* const kColourFunctions[] = {
    QT_TRANSLATE_NOOP("LightDlg", "Wavelength"), QT_TRANSLATE_NOOP("LightDlg", "Power"),
    QT_TRANSLATE_NOOP("LightDlg", "Beam Number"), QT_TRANSLATE_NOOP("LightDlg", "Reflection Index")};

} // namespace

int lightBeamCount(const KTFStructure* data)
{
    if (!data)
        return 0;
    // The set drops repeats, so rays numbered 1, 1, 2 count as two beams; null ray entries are
    // skipped.
    std::set<int> beams;
    for (const std::unique_ptr<KTFRay>& ray : data->rays) {
        if (ray)
            beams.insert(ray->number);
    }
    return int(beams.size());
}

LightDlg::LightDlg(QWidget* parent, CView* view)
    : DisplayDialog(parent, view),
      m_beams{}
{
    setupUi(this);
    // The array can be filled once setupUi has created the buttons; its order fixes the bits, so
    // mpBeam1 is bit 0 and mpBeam8 is bit 7.
    m_beams = {mpBeam1, mpBeam2, mpBeam3, mpBeam4, mpBeam5, mpBeam6, mpBeam7, mpBeam8};
    connectButtonRow(mpOkBtn, mpCancelBtn, mpApply);
    QFont font(QStringLiteral("Courier"), this->font().pointSize());
    font.setStyleHint(QFont::TypeWriter);
    mpMaterials->setFont(font);
    for (const char* text : kColourFunctions)
        mpColorFunc->addItem(QCoreApplication::translate(kContext, text));
    fillColourSetCombo(mpColors, ColourSetsOfLayers, kContext);
    auto* validator = new QIntValidator(this);
    // The C locale matches the one apply() parses this field with.
    validator->setLocale(QLocale::c());
    mpMaxReflection->setValidator(validator);
}

LightDlg::~LightDlg() = default;

void LightDlg::setBeamMask(int mask)
{
    // Mask 5 (binary 101) checks the first and third buttons and unchecks the other six.
    for (int b = 0; b < kLightDialogBeams; ++b)
        m_beams[size_t(b)]->setChecked(mask & (1 << b));
}

int LightDlg::beamMask() const
{
    int mask = 0;
    for (int b = 0; b < kLightDialogBeams; ++b) {
        if (m_beams[size_t(b)]->isChecked())
            mask |= 1 << b;
    }
    return mask;
}

void LightDlg::fillFrom(Plot& plot)
{
    if (plot.levelCount > 1 || plot.levels.size() > 1) {
        messageBox(BoxInformation, QCoreApplication::translate(kContext, "Zephrane Information"),
                   QCoreApplication::translate(kContext, "The selected plot is an overlay plot.\n"
                                                         "Light parameters apply to first level only."));
    }
    const KTFStructure* first = plot.levels.empty() ? nullptr : ktf_slot(plot.levels.front().slot);
    const int beams = std::min(lightBeamCount(first), kLightDialogBeams);
    for (int b = 0; b < kLightDialogBeams; ++b)
        m_beams[size_t(b)]->setEnabled(b < beams);
    const LightSet& set = plot.display.mesh.light;
    // Disabled buttons are set as well: with two beams and mask 5, the third button is checked
    // though disabled, and beamMask() gives 5 back.
    setBeamMask(set.beams);

    QStringList materials;
    const int materialCount = collectMaterialNames(view(), materials);
    mpMaterials->clear();
    mpMaterials->addItems(materials.mid(0, materialCount));
    mpMaterials->clearSelection();
    // The stored count is capped at the list's length, so no entry past its end is asked for.
    const int used = std::min<int>(set.materialCount, int(set.materials.size()));
    selectMaterials(mpMaterials, set.materials, used);

    (set.style ? mpLines : mpSolid)->setChecked(true);
    mpColorFunc->setCurrentIndex(set.function);
    mpColors->setCurrentIndex(colourSetEntryOf(ColourSetsOfLayers, set.colours));
    mpMaxReflection->setText(QString::number(set.max));
}

void LightDlg::apply()
{
    PlotDisplaySet scratch;
    LightSet& set = scratch.mesh.light;
    set.beams = beamMask();
    set.style = mpLines->isChecked() ? 1 : 0;
    set.function = mpColorFunc->currentIndex();
    bool ok = false;
    const int max = QLocale::c().toInt(mpMaxReflection->text().trimmed(), &ok);
    // Text that does not parse as an integer, an empty field included, is stored as 0.
    set.max = ok ? max : 0;
    set.colours = colourSetCodeOf(ColourSetsOfLayers, mpColors->currentIndex());
    appendSelectedMaterials(mpMaterials, set.materials);
    set.materialCount = int(set.materials.size());
    applyMeshLayerToSelection(view(), scratch, kLightSetMask, kLightRaysBit, kUndoLabel);
}

} // namespace Zp2d
