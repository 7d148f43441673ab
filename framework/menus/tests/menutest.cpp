/*
 * Builds and takes down the surroundings the menu tests share: a main window with its menus, with
 * reports, file openings and documents recorded in the fixture's members instead of being carried
 * out. Modal dialogs go to a runner that answers from the test's chooser and question functions
 * and fails the test for others. Tests add scripted views, select them and then trigger actions.
 */
#include <framework/menus/tests/menutest.h>

#include <framework/menus/mainmenus.h>
#include <framework/errors/reporter.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>

#include <framework/testsupport/toolkit_answers.h>

#include <gtest/gtest.h>

namespace ZpTest {

using namespace Zp5d;

MenuFixture::MenuFixture()
{
    // The menus, hooks and dialog runner are in place before the window is built, so its start-up
    // already goes through them.
    registerMainMenus();
    setPreferencesDialogMaker([this](QWidget* parent) {
        ++preferencesMade;
        return new QDialog(parent);
    });
    setReportSink([this](const QKor::Error::Status& status) { reports.push_back(status); });
    menuHooks().openFile = [this](const QString& path) { opened << path; };
    menuHooks().overlayFiles = [this](const QStringList& paths) { overlays.push_back(paths); };
    menuHooks().openDocument = [this](const QString& name) { documents << name; };
    // Nothing may wait for a user: a test that needs a chooser or a
    // question answered sets the answer.
    m_runner.replace([this](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        // A chooser without a chooser function set falls through to the failure below, and so does
        // a question without an answer.
        if (files && chooser)
            return chooseFiles(*files, chooser(*files));
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && question)
            return pressButton(*box, question(*box) ? QMessageBox::Yes : QMessageBox::No);
        ADD_FAILURE() << "unexpected modal dialog " << dialog->metaObject()->className() << " \""
                      << dialog->windowTitle().toStdString() << "\"";
        dialog->reject();
        return int(QDialog::Rejected);
    });
    m_window = std::make_unique<MainWin>();
    m_window->init();
}

MenuFixture::~MenuFixture()
{
    // The views go before the window, and the hooks last, since their lambdas write into this
    // object.
    deleteLiveViews();
    m_window.reset();
    setMainMenuMaker(nullptr);
    setFileInfoDialogMaker(nullptr);
    setPreferencesDialogMaker(nullptr);
    setReportSink(nullptr);
    resetMenuHooks();
}

FakeView2D* MenuFixture::add2D()
{
    auto* view = new FakeView2D(manager());
    manager()->addView(view);
    return view;
}

FakeView3D* MenuFixture::add3D()
{
    auto* view = new FakeView3D(manager());
    manager()->addView(view);
    return view;
}

void MenuFixture::select(const std::vector<CView*>& views)
{
    // This leaves the first view current and the others unselected; the loop then adds the rest.
    // The list must not be empty, because front() needs an element.
    manager()->selectView(views.front());
    for (CView* view : views)
        view->setSelected(true);
}

void MenuFixture::rebuildWindow()
{
    deleteLiveViews();
    // The old window is gone before the new one is made, so two never stand side by side.
    m_window.reset();
    m_window = std::make_unique<MainWin>();
    m_window->init();
}

void MenuFixture::open(int anyIdOfTheMenu)
{
    QAction* a = action(anyIdOfTheMenu);
    // The action's menu: the one whose actions hold it (a submenu's parent).
    for (QMenu* menu : m_window->findChildren<QMenu*>()) {
        if (menu->actions().contains(a) && menu->parentWidget() == m_window->menuBar()) {
            Q_EMIT menu->aboutToShow();
            return;
        }
    }
    ADD_FAILURE() << "no menu holds action " << anyIdOfTheMenu;
}

} // namespace ZpTest
