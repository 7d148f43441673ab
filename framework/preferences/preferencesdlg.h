#pragma once
// The "Application Preferences" dialog: a category tree of eighteen panels,
// the selected panel under a heading, the save-on-exit box and OK, Apply and
// Cancel. It drives the panels only through apply, revert and reload, always
// walking its panel list in construction order. The main window makes it once
// and shows it modeless; it reaches the main window only through a
// PreferencesHost.

#include "ui_preferencesdlgbase.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAbstractButton;

namespace Zp5d {

class PreferencesHost;
class PropPnlBase;

class PreferencesDlg : public QDialog {
public:
    // The list indices of the panels (construction order).
    enum Panel : int {
        AxisPanel = 0,
        CameraPanel,
        ColorsPanel,
        FontsPanel,
        GeneralPanel,
        LegendPanel,
        LightsPanel,
        ManagePanel,
        MaterialsPanel,
        SeqColPanel,
        SeqLinesPanel,
        SeqMarksPanel,
        ShortcutsPanel,
        StructPanel,
        ToolsPanel,
        ToolbarsPanel,
        TwodDrawingPanel,
        TwodPlotPanel,
        PanelCount
    };

    // The host is the main window's seam; without one the dialog works on
    // its parent's object tree (menus, commands, toolbars) and nothing else.
    explicit PreferencesDlg(QWidget* parent, PreferencesHost* host = nullptr);
    ~PreferencesDlg() override;

    void showPanel(QWidget* panel);
    // The Toolbars panel.
    void showDefaultPanel();
    // reload on every panel, in list order (after an import or a factory reset).
    void reloadAll();
    PropPnlBase* panel(int index) const;
    // Every rejection (Cancel, Escape, the close button) reverts every panel.
    void reject() override;

    Ui::PreferencesDlgBase& form() { return m_form; }
    PreferencesHost& host() const { return *m_host; }

private:
    void onButtonClicked(QAbstractButton* button);
    void onTreeSelectionChanged();
    void onSaveOnExitToggled(bool checked);
    void buildTree();

    Ui::PreferencesDlgBase m_form;
    std::unique_ptr<PreferencesHost> m_ownHost;
    PreferencesHost* m_host;
    std::vector<PropPnlBase*> m_panels;
    bool m_showingPanel = false;
};

} // namespace Zp5d
