#pragma once
// Zp2d::DisplayXSecDlg, the display dialog of cross-section plots: which
// quantities a plot shows (at most kMaxXSecQuantities), which of the mesh,
// edges, materials, points and lines are drawn, the plug-in-wide linear or
// logarithmic scale of quantities (its context menu), and the user
// functions. User impurity functions among the chosen quantities are
// evaluated on the data before the plot is set.

#include <zp2d/dialogs/plotedit/displayxsecdlgbase.h>

#include <zp2d/dialogs/display/displayframe.h>

class QContextMenuEvent;
class QMenu;

namespace Zp2d {

// A cross-section plot shows at most this many quantities: its curve table
// has this many slots.
constexpr int kMaxXSecQuantities = 20;

class DisplayXSecDlg : public DisplayDialog, public Ui::DisplayXSecDlgBase {
public:
    DisplayXSecDlg(QWidget* parent, CView* view);
    ~DisplayXSecDlg() override;

    void apply() override;
    void openFunctions();
    // Every row, or the selected ones, to the scale; then apply.
    void setQuantityScale(bool selectedOnly, bool logarithmic);

    QMenu* quantityMenu() const { return m_menu; }

protected:
    void fillFrom(Plot& plot) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_menu = nullptr;
};

} // namespace Zp2d
