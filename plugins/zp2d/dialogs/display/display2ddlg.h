#pragma once
// The display dialog of 2D mesh plots: one toggle per layer of the mesh
// drawing written into the special flag word of the plots of the selected
// 2D views, the view's View-menu modes kept in step, the general flag word
// switched between its 2D and 3D forms, and the "&Define" menu that opens
// the layer dialogs.

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_display2ddlgbase.h"

#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QMenu;

namespace Zp2d {

class Display2DDlg;

// The layer dialogs in the order of the "&Define" menu.
enum LayerDialogKind : int {
    LayerRegions = 0,
    LayerContours,
    LayerVectors,
    LayerLight,
    LayerJunctions,
    LayerThreed,
    LayerLines,
    kLayerDialogKinds
};

// Makes the layer dialog of a kind (parent: the mesh display dialog, and
// its view). A kind without a maker has a menu entry that stays disabled.
// Returns the previous maker.
using LayerDialogMaker = std::function<DisplayDialog*(Display2DDlg* parent, CView* view)>;
LayerDialogMaker setLayerDialogMaker(int kind, LayerDialogMaker maker);

// The toggles in the order of setLayerToggles' word, with their bits of
// the special flag word.
constexpr int kLayerToggleCount = 10;
extern const std::array<int, kLayerToggleCount> kLayerToggleBits;

class Display2DDlg : public DisplayDialog, public Ui::Display2DDlgBase {
public:
    Display2DDlg(QWidget* parent, CView* view);
    ~Display2DDlg() override;

    void apply() override;

    // Bit i of the word sets toggle i (mesh first, lines last).
    void setLayerToggles(int word);
    // The special flag word the toggles give; bits without a toggle are 0.
    int toggledWord() const;
    // Each "&Define" entry is enabled while its layer's toggle is on (and
    // the layer has a dialog).
    void updateDefineActions();

    void openRegionsDlg() { openLayerDialog(LayerRegions); }
    void openContoursDlg() { openLayerDialog(LayerContours); }
    void openVectorsDlg() { openLayerDialog(LayerVectors); }
    void openLightDlg() { openLayerDialog(LayerLight); }
    void openJunctionsDlg() { openLayerDialog(LayerJunctions); }
    void openThreedDlg() { openLayerDialog(LayerThreed); }
    void openLinesDlg() { openLayerDialog(LayerLines); }
    // Made once, filled from the plot of this dialog's last fill, shown and
    // raised.
    void openLayerDialog(int kind);

    QMenu* defineMenu() const { return m_defineMenu; }
    QAction* defineAction(int kind) const;
    // The layer dialog of a kind, or none before its first opening.
    DisplayDialog* layerDialog(int kind) const;
    // Whether the last apply left the 3D view on.
    bool threedOn() const { return m_threedOn; }

protected:
    void fillFrom(Plot& plot) override;

private:
    QPushButton* toggle(int i) const;
    void applyTo(CView& target, Plot& plot, int word);

    QMenu* m_defineMenu;
    std::array<QAction*, kLayerDialogKinds> m_actions{};
    std::array<QPointer<DisplayDialog>, kLayerDialogKinds> m_layers{};
    bool m_threedOn = false;
};

} // namespace Zp2d
