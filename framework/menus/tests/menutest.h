#pragma once
// What the menu tests share: the real main window with the real menus over an
// empty temporary settings store, scripted views that answer action numbers
// from a table and record what they are asked to do, and the hooks and the
// dialog runner that keep file choosers, questions, modal dialogs, documents
// and error boxes from ever waiting for a user.

#include <framework/dialogs/tests/scriptedviews.h>

#include <framework/shell/mainwin.h>
#include <framework/menus/menuhooks.h>
#include <framework/views/viewrun.h>

#include <QFileDialog>
#include <QMessageBox>

#include <functional>
#include <memory>

namespace ZpTest {

// The main window with the real menus and the hooks in place.
class MenuFixture {
public:
    MenuFixture();
    ~MenuFixture();

    Zp5d::MainWin* window() const { return m_window.get(); }
    Zp5d::CViewManager* manager() const { return m_window->viewManager(); }
    QAction* action(int id) const { return m_window->action(id); }
    // Makes and adds a view; the manager makes it current and sole selected.
    FakeView2D* add2D();
    FakeView3D* add3D();
    // Selects exactly these views, the first one current.
    void select(const std::vector<Zp5d::CView*>& views);
    // A new main window over the same store (as at the next start).
    void rebuildWindow();
    // Emits the menu's aboutToShow, as opening it does.
    void open(int anyIdOfTheMenu);

    std::vector<QKor::Error::Status> reports;
    QStringList opened;               // menuHooks().openFile
    std::vector<QStringList> overlays; // menuHooks().overlayFiles
    QStringList documents;            // menuHooks().openDocument
    int preferencesMade = 0;
    // What the fixture's dialog runner answers: a file chooser with the names
    // `chooser` gives for it (none cancel), a question with `question`'s
    // answer (true: Yes). Unset, or any other dialog: the test fails.
    std::function<QStringList(QFileDialog& chooser)> chooser;
    std::function<bool(QMessageBox& question)> question;

private:
    Zp5d::DialogRunnerInPlace m_runner;
    TempStore m_store;
    std::unique_ptr<Zp5d::MainWin> m_window;
};

} // namespace ZpTest
