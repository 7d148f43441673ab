#pragma once
// Stand-ins for the main window's seven menus and its preferences dialog,
// until the real ones exist: every one of the 89 actions with its real object
// name, the thirteen default shortcuts and a tool tip, the "Show From" and
// "Recent Files" sub-menus, and a log of what the window asked of them.

#include <framework/shell/mainwinparts.h>

#include <QDialog>
#include <QMenu>
#include <QStringList>

#include <map>

namespace ZpTest {

// The object names of the 89 actions in ActionId order.
const QStringList& actionObjectNames();

class FakeMenu : public QMenu, public Zp5d::CMainMenu {
public:
    FakeMenu(Zp5d::MainMenuKind kind, QMenuBar* menuBar);

    QMenu* menu() override { return this; }
    void connectActions() override;
    void updateActions() override;
    QAction* action(int actionId) override;

    // The menu's name ("File" ...), which is also its object name.
    static QString menuName(Zp5d::MainMenuKind kind);

private:
    std::map<int, QAction*> m_actions;
};

// Every call the window made on the fake menus, as "File.connect",
// "Edit.update" ...
QStringList& menuCalls();

// Registers the fake menus and the fake preferences dialog; the scope undoes
// it.
class FakeMenuScope {
public:
    FakeMenuScope();
    ~FakeMenuScope();
};

class PreferencesDlg : public QDialog {
public:
    explicit PreferencesDlg(QWidget* parent);
    static int made;
};

} // namespace ZpTest
