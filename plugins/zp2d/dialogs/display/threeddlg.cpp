/*
 * Shows a plot's 3D surface settings in the dialog's widgets and writes the edited values back to
 * that one plot. fillFrom loads the widgets from the plot's ThreeDSet, while apply builds a
 * scratch set from the widgets and hands it over inside applyToView. The surface parts travel both
 * ways as a word in which bit i belongs to button i of m_parts, so the constructor has to fill
 * that array before either conversion runs.
 */
#include <zp2d/dialogs/display/threeddlg.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>

namespace Zp2d {

namespace {

const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "3D Display Properties");
const char kNone[] = QT_TRANSLATE_NOOP("ThreedDlg", "None");
// The 3D set's mask and the 3D view's bit.
constexpr unsigned kThreeDSetMask = 0x40;
constexpr int kThreedBit = 0x1000;
constexpr int kLogX = 0x1;
constexpr int kLogY = 0x2;
constexpr int kLogZ = 0x4;
// Same order as m_parts, since the constructor pairs icons and buttons by index.
const char* const kPartIcons[] = {"3dmeshframe", "3dmeshside", "3dmeshback", "3dmeshup", "3dmeshdown"};

} // namespace

ThreedDlg::ThreedDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view), m_parts{}
{
    setupUi(this);
    // The buttons exist only after setupUi. Their order here fixes the bits: entry 2, mpMeshBack,
    // is 1 << 2 = 0x4.
    m_parts = {mpMeshFrame, mpMeshSide, mpMeshBack, mpMeshUp, mpMeshDown};
    connectButtonRow(mpOkBtn, mpCancelBtn, mpApply);
    for (size_t i = 0; i < m_parts.size(); ++i)
        setupIconToggle(m_parts[i], displayIcon(QLatin1String(kPartIcons[i])));
}

ThreedDlg::~ThreedDlg() = default;

// Sets every button, so clear bits uncheck theirs: 0x15 leaves frame, back and lower surface
// checked. Bits above 0x10 are ignored.
void ThreedDlg::setSurfaceParts(int word)
{
    for (size_t i = 0; i < m_parts.size(); ++i)
        m_parts[i]->setChecked(word & (1 << i));
}

int ThreedDlg::surfacePartsFromButtons() const
{
    int word = 0;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i]->isChecked())
            word |= 1 << i;
    }
    return word;
}

void ThreedDlg::fillFrom(Plot& plot)
{
    QStringList quantities;
    const int count = collectImpurities(view(), quantities, PlotTypeMesh, false);
    mpElevation->clear();
    mpElevation->addItems(quantities.mid(0, count));

    const ThreeDSet& set = plot.display.mesh.threeD;
    if (set.quantity == -1) {
        mpElevation->setCurrentIndex(0);
    } else {
        // The set stores an id but the combo lists names, so the id is resolved to its name first.
        ImpurityInfo info;
        info.id = set.quantity;
        info.resolve(ById);
        // The last item of that name stays current; none leaves the first.
        for (int i = 0; i < mpElevation->count(); ++i) {
            if (mpElevation->itemText(i) == info.name)
                mpElevation->setCurrentIndex(i);
        }
    }
    setSurfaceParts(set.boxFlags);
    (set.logFlags & kLogX ? mpXLog : mpXLin)->setChecked(true);
    (set.logFlags & kLogY ? mpYLog : mpYLin)->setChecked(true);
    (set.logFlags & kLogZ ? mpZLog : mpZLin)->setChecked(true);
    (set.transform.perspective ? mpPerspective : mpParallel)->setChecked(true);
}

void ThreedDlg::apply()
{
    Plot* own = plot();
    CView* target = view();
    if (!target)
        return;
    PlotDisplaySet scratch;
    ThreeDSet& set = scratch.mesh.threeD;
    const QString elevation = mpElevation->currentText();
    if (elevation == QCoreApplication::translate("ThreedDlg", kNone)) {
        set.quantity = -1;
    } else {
        ImpurityInfo info;
        info.name = elevation;
        info.resolve(ByName);
        set.quantity = info.id;
    }
    set.boxFlags = surfacePartsFromButtons();
    set.logFlags = (mpXLog->isChecked() ? kLogX : 0) | (mpYLog->isChecked() ? kLogY : 0) |
                   (mpZLog->isChecked() ? kLogZ : 0);
    set.transform.perspective = mpPerspective->isChecked() ? 1 : 0;
    // No widget stands for this flag; apply sets it each time.
    set.transform.noSort = true;
    // Only the dialog's own plot changes, and only while its view shows it.
    applyToView(*target, kUndoLabel, [&] {
        if (!own || own->type != PlotTypeMesh)
            return;
        // The triples are not edited here: the plot keeps its own.
        set.transform.view = own->display.mesh.threeD.transform.view;
        set.transform.factors = own->display.mesh.threeD.transform.factors;
        if (own->display.mesh != scratch.mesh)
            own->setDisplay(scratch, kThreeDSetMask);
        // The display bit is added to the flags already there, for example 0x80 becomes 0x1080,
        // and a plot that has it is not flagged again.
        if (!(own->flags[1] & kThreedBit))
            setSpecialFlags(*own, own->flags[1] | kThreedBit);
    });
}

} // namespace Zp2d
