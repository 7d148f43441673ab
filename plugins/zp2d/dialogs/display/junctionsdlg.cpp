/*
 * Carries the junction settings between a mesh plot and the dialog's controls. Filling reads the
 * plot's set into two check boxes and a number field. Applying starts from a default display set,
 * replaces just its junction part and passes it on with the junction mask, so the defaults in the
 * rest of that scratch set do not overwrite the plot's other sets.
 */
#include <zp2d/dialogs/display/junctionsdlg.h>

#include <zp2d/graphics/plot.h>

#include <QDoubleValidator>

namespace Zp2d {

namespace {

const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "Junction Display Properties");
// The junction set's mask and the junctions layer's bit.
constexpr unsigned kJunctionSetMask = 0x10;
constexpr int kJunctionsBit = 0x200;
constexpr int kShowJunctions = 0x1;
constexpr int kShowDepletionEdges = 0x2;
// The factor is shown with six significant digits.
constexpr int kFactorDigits = 6;

} // namespace

JunctionsDlg::JunctionsDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    connectButtonRow(mpOkBtn, mpCancelBtn, mpApply);
    mpDepletionFactor->setValidator(numberValidator(this));
}

JunctionsDlg::~JunctionsDlg() = default;

void JunctionsDlg::fillFrom(Plot& plot)
{
    const JunctionSet& set = plot.display.mesh.junctions;
    mpJunction->setChecked(set.show & kShowJunctions);
    mpDepletionEdges->setChecked(set.show & kShowDepletionEdges);
    mpDepletionFactor->setText(QStringLiteral("%1").arg(set.contourValue, 0, 'g', kFactorDigits));
}

void JunctionsDlg::apply()
{
    PlotDisplaySet scratch;
    JunctionSet& set = scratch.mesh.junctions;
    // Both boxes checked give 0x1 | 0x2 = 3; neither gives 0.
    set.show = (mpJunction->isChecked() ? kShowJunctions : 0) | (mpDepletionEdges->isChecked() ? kShowDepletionEdges : 0);
    set.contourValue = editNumber(mpDepletionFactor);
    applyMeshLayerToSelection(view(), scratch, kJunctionSetMask, kJunctionsBit, kUndoLabel);
}

} // namespace Zp2d
