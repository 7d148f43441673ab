#pragma once
// What the preferences dialog and its panels need of the main window: its
// object tree (menus, commands, toolbars), the view repaint and menu refresh
// after OK, Apply and Cancel, and the tool-tip eater of the toolbar buttons.
// The main window implements it; a dialog built without one works on its
// parent's object tree and leaves the rest undone.

#include <QString>

class QToolBar;
class QWidget;

namespace Zp5d {

class PreferencesHost {
public:
    virtual ~PreferencesHost();

    // The root whose descendants are the menus, their commands and the toolbars.
    virtual QWidget* mainWindow() const = 0;
    // A main-window toolbar by object name ("FileToolBar", ...); null when there is none.
    virtual QToolBar* toolBar(const QString& objectName) const;
    // Schedules a repaint of the view area.
    virtual void updateViews() = 0;
    // Refreshes the enabled state, check marks and texts of the menu entries.
    virtual void updateActions() = 0;
    // The eater's one flag: while set, tool tips of every button carrying it are swallowed.
    virtual void setToolTipsSuppressed(bool suppressed) = 0;
    // Puts the eater on every tool button below widget, once per button.
    virtual void installToolTipEater(QWidget* widget) = 0;
};

// The host of a dialog made without one: the object tree of the given widget,
// nothing else.
class CObjectTreeHost : public PreferencesHost {
public:
    explicit CObjectTreeHost(QWidget* root) : m_root(root) {}
    QWidget* mainWindow() const override { return m_root; }
    void updateViews() override {}
    void updateActions() override {}
    void setToolTipsSuppressed(bool) override {}
    void installToolTipEater(QWidget*) override {}

private:
    QWidget* m_root;
};

} // namespace Zp5d
