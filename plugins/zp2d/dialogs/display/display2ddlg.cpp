/*
 * Shows the layers of a mesh plot as toggles and writes them back as the plot's special flag word.
 * Filling turns flag bits into toggle positions, and applying turns the toggles back into flag
 * bits for the plots of the selected views. The toggles also decide which menu entries are
 * enabled, and an entry opens its layer dialog through a table of makers shared by the whole
 * program. Several tables here are matched by index alone, so a new layer has to be added at the
 * same place in each.
 */
#include <zp2d/dialogs/display/display2ddlg.h>

#include <zp2d/dialogs/display/linesdlg.h>

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/view2d.h>

#include <QCoreApplication>
#include <QMenu>

namespace Zp2d {

// Mesh, edges, regions, contours, vectors, light rays, junctions,
// electrodes, 3D view, line records.
const std::array<int, kLayerToggleCount> kLayerToggleBits = {0x1,   0x2,   0x4,   0x8,    0x80,
                                                             0x100, 0x200, 0x400, 0x1000, 0x4000};

namespace {

constexpr int kThreedBit = 0x1000;
// Must stay equal to the lines entry of kLayerToggleBits, since fillFrom finds that layer by
// comparing the two.
constexpr int kLinesBit = 0x4000;
// Toggle positions of the layers that have a "&Define" entry, by entry.
constexpr std::array<int, kLayerDialogKinds> kToggleOfLayer = {2, 3, 4, 5, 6, 8, 9};
// General flag words: the 3D view hides the axes, their labels and the
// grid; leaving it gives back the word of a new plot.
constexpr int kThreedGeneralFlags = 561;
constexpr int kPlainGeneralFlags = 3101;

// In toggle order, unlike the menu texts below, which follow LayerDialogKind.
const char* const kIconNames[kLayerToggleCount] = {"m2dmesh", "m2dedges", "m2dmats",  "m2dconts", "m2dvecs",
                                                   "m2drays", "m2djuncs", "m2delecs", "m2dthreed", "m2dlines"};
// Only marked for translation here; the constructor translates them when it builds the menu, in
// this same context.
const char* const kActionTexts[kLayerDialogKinds] = {
    QT_TRANSLATE_NOOP("Display2DDlg", "Regions..."),  QT_TRANSLATE_NOOP("Display2DDlg", "Contours..."),
    QT_TRANSLATE_NOOP("Display2DDlg", "Vectors..."),  QT_TRANSLATE_NOOP("Display2DDlg", "Light..."),
    QT_TRANSLATE_NOOP("Display2DDlg", "Junctions..."), QT_TRANSLATE_NOOP("Display2DDlg", "Three-D..."),
    QT_TRANSLATE_NOOP("Display2DDlg", "Lines...")};
const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "2D Display Properties");

std::array<LayerDialogMaker, kLayerDialogKinds>& layerMakers()
{
    // Created on first use, so a maker can be installed from any start-up code without depending
    // on the order in which static objects are built.
    static std::array<LayerDialogMaker, kLayerDialogKinds> makers;
    return makers;
}

bool validLayer(int kind)
{
    return kind >= 0 && kind < kLayerDialogKinds;
}

} // namespace

// An empty maker takes a kind out of service. Dialogs already open notice a change only at their
// next updateDefineActions.
LayerDialogMaker setLayerDialogMaker(int kind, LayerDialogMaker maker)
{
    if (!validLayer(kind))
        return LayerDialogMaker();
    LayerDialogMaker old = std::move(layerMakers()[size_t(kind)]);
    layerMakers()[size_t(kind)] = std::move(maker);
    return old;
}

Display2DDlg::Display2DDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    connectButtonRow(mpOk, mpCancel, mpApply);
    for (int i = 0; i < kLayerToggleCount; ++i) {
        QPushButton* button = toggle(i);
        setupIconToggle(button, displayIcon(QLatin1String(kIconNames[i])));
        // Qt sends clicked for user clicks but not for setChecked, which is why fillFrom updates
        // the menu entries itself.
        connect(button, &QPushButton::clicked, this, [this] { updateDefineActions(); });
    }
    m_defineMenu = new QMenu(this);
    using Handler = void (Display2DDlg::*)();
    // Indexed by LayerDialogKind, like the texts, so both must keep the order of the enum.
    const Handler handlers[kLayerDialogKinds] = {&Display2DDlg::openRegionsDlg, &Display2DDlg::openContoursDlg,
                                                 &Display2DDlg::openVectorsDlg, &Display2DDlg::openLightDlg,
                                                 &Display2DDlg::openJunctionsDlg, &Display2DDlg::openThreedDlg,
                                                 &Display2DDlg::openLinesDlg};
    for (int kind = 0; kind < kLayerDialogKinds; ++kind) {
        QAction* action = m_defineMenu->addAction(QCoreApplication::translate("Display2DDlg", kActionTexts[kind]));
        action->setShortcut(QKeySequence());
        connect(action, &QAction::triggered, this, handlers[kind]);
        m_actions[size_t(kind)] = action;
    }
    mpDefine->setMenu(m_defineMenu);
    // Has to come after the loop, because it uses every pointer in m_actions.
    updateDefineActions();
}

Display2DDlg::~Display2DDlg() = default;

QPushButton* Display2DDlg::toggle(int i) const
{
    QPushButton* const buttons[kLayerToggleCount] = {mpM2dMesh, mpM2dEdges, mpM2dMats,  mpM2dConts,  mpM2dVecs,
                                                     mpM2dRays, mpM2dJuncs, mpM2dElecs, mpM2dThreed, mpM2dLines};
    return buttons[i];
}

QAction* Display2DDlg::defineAction(int kind) const
{
    return validLayer(kind) ? m_actions[size_t(kind)] : nullptr;
}

// The slots are guarded pointers, so this gives null again once a layer dialog has been destroyed.
DisplayDialog* Display2DDlg::layerDialog(int kind) const
{
    return validLayer(kind) ? m_layers[size_t(kind)].data() : nullptr;
}

// Takes toggle positions, not flag bits: the 3D view is bit 8 here but 0x1000 in the plot's flags.
void Display2DDlg::setLayerToggles(int word)
{
    for (int i = 0; i < kLayerToggleCount; ++i)
        toggle(i)->setChecked(word & (1 << i));
}

// The reverse of fillFrom's loop: with mesh, contours and 3D view checked, the result is 0x1 | 0x8
// | 0x1000 = 0x1009.
int Display2DDlg::toggledWord() const
{
    int word = 0;
    for (int i = 0; i < kLayerToggleCount; ++i) {
        if (toggle(i)->isChecked())
            word |= kLayerToggleBits[size_t(i)];
    }
    return word;
}

void Display2DDlg::updateDefineActions()
{
    for (int kind = 0; kind < kLayerDialogKinds; ++kind) {
        const bool on = toggle(kToggleOfLayer[size_t(kind)])->isChecked();
        // A dialog that already exists keeps its entry usable even if its maker has since been
        // removed.
        m_actions[size_t(kind)]->setEnabled(on && (m_layers[size_t(kind)] || layerMakers()[size_t(kind)]));
    }
}

void Display2DDlg::fillFrom(Plot& plot)
{
    // Mask lines are drawn by their own drawing, not by the lines layer.
    const bool maskLines = hasMaskLines(plot);
    const int special = plot.flags[1];
    // Gathers positions rather than flags: special flags 0x1009 set bits 0, 3 and 8, giving 0x109.
    int word = 0;
    for (int i = 0; i < kLayerToggleCount; ++i) {
        const int bit = kLayerToggleBits[size_t(i)];
        bool on = special & bit;
        if (bit == kLinesBit)
            on = on && !maskLines;
        if (on)
            word |= 1 << i;
    }
    setLayerToggles(word);
    updateDefineActions();
}

void Display2DDlg::apply()
{
    // Read once and captured by value, so every plot reached by this apply gets the same layer
    // word.
    const int word = toggledWord();
    applyToSelectedViews(view(), PlotTypeMesh, kUndoLabel,
                         [this, word](CView& target, Plot& plot) { applyTo(target, plot, word); },
                         ApplyRefreshMenus);
}

void Display2DDlg::applyTo(CView& target, Plot& plot, int word)
{
    const bool changed = setSpecialFlags(plot, word);
    if (changed) {
        // The View menu's fill and mesh choices as the new layers show them.
        if (auto* view2d = dynamic_cast<View*>(&target))
            view2d->followPlotLayers();
    }
    const bool threed = mpM2dThreed->isChecked();
    if (threed && !m_threedOn) {
        if (changed)
            plot.setFlagWord(0, kThreedGeneralFlags);
        m_threedOn = true;
    } else if (!threed && m_threedOn) {
        if (changed)
            plot.setFlagWord(0, kPlainGeneralFlags);
        m_threedOn = false;
    }
}

// Does nothing for an unknown kind, a missing maker or a view that shows no mesh plot.
void Display2DDlg::openLayerDialog(int kind)
{
    if (!validLayer(kind))
        return;
    // The plot of the last fill, unless the view has replaced it since; then
    // the view's own mesh plot, shown here first so that both agree.
    Plot* source = plot();
    if (!source) {
        Plot* current = view() ? view()->plot() : nullptr;
        if (!current || current->type != PlotTypeMesh)
            return;
        // Refilling resets this dialog's toggles to the plot's layers, so choices not yet applied
        // are replaced.
        fill(current);
        source = current;
    }
    // A reference, so the new dialog is remembered for the next opening. If the dialog is
    // destroyed the pointer clears itself and a later call makes another.
    QPointer<DisplayDialog>& slot = m_layers[size_t(kind)];
    if (!slot) {
        const LayerDialogMaker& maker = layerMakers()[size_t(kind)];
        if (!maker)
            return;
        slot = maker(this, view());
        if (!slot)
            return;
    }
    // Done at every opening, not just the first, so a reused dialog shows the present plot instead
    // of the one it was last filled from.
    slot->fill(source);
    slot->show();
    // Showing a dialog that is already visible does not bring it forward, so it is raised as well.
    slot->raise();
}

} // namespace Zp2d
