#pragma once
// A main window for driving the preferences dialog from a shell: named menus
// with commands and keys, the five toolbars, and the main window's answers to
// the shortcut and toolbar notices (keys put on the commands, toolbars
// rebuilt from their stored button lists).

#include <framework/preferences/preferenceshost.h>
#include <framework/settings/publisher.h>

#include <QMainWindow>

class QToolBar;

class CStandInWindow : public QMainWindow, public Zp5d::PreferencesHost, public Zp5d::CSubscriber {
public:
    CStandInWindow();
    ~CStandInWindow() override;

    QWidget* mainWindow() const override { return const_cast<CStandInWindow*>(this); }
    void updateViews() override {}
    void updateActions() override {}
    void setToolTipsSuppressed(bool suppressed) override { m_tipsSuppressed = suppressed; }
    void installToolTipEater(QWidget*) override {}
    void update(Zp5d::CPublisher* publisher) override;

    bool tipsSuppressed() const { return m_tipsSuppressed; }
    // "name: key, key" per command, and "title: button, |, button" per toolbar.
    QStringList describeCommands() const;
    QStringList describeToolbars() const;

private:
    void applyShortcuts();
    void applyToolbars();

    bool m_tipsSuppressed = false;
};
