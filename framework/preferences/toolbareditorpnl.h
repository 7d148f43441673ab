#pragma once
// The Toolbars page: shows or hides each of the five main-window toolbars at
// once, opens the customisation dialog for one of them, and edits the three
// display options (large icons, text labels, tool tips) with a sample toolbar
// that previews them.

#include <framework/preferences/proppnlbase.h>

#include "ui_toolbareditorpnlbase.h"

#include <QPointer>

class QAction;
class QListWidgetItem;
class QToolBar;

namespace Zp5d {

class PreferencesHost;

class ToolbarEditorPnl : public PropPnlBase {
public:
    // Data role of a list entry's toolbar.
    static constexpr int kToolBarRole = Qt::UserRole + 4;

    ToolbarEditorPnl(QWidget* parent, PreferencesHost& host);
    ~ToolbarEditorPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::ToolbarEditorPnlBase& form() { return m_form; }
    QToolBar* previewToolBar() const { return m_pPreviewToolBar; }
    // What a mouse click on an entry does.
    void toolbarItemClicked(QListWidgetItem* entry);
    // What C&ustomize... does.
    void customizeClicked();

private:
    void readSettings();
    void largeIconsToggled(bool checked);
    void hintsToggled(bool checked);
    void toolbarSelectionChanged();
    void textLabelsToggled(bool checked);

    Ui::ToolbarEditorPnlBase m_form;
    QToolBar* m_pPreviewToolBar = nullptr;
    QList<QPointer<QAction>> m_actions;
    PreferencesHost& m_host;
};

} // namespace Zp5d
