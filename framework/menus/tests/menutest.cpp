#include <framework/menus/tests/menutest.h>

#include <framework/menus/mainmenus.h>
#include <framework/errors/reporter.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace ZpTest {

using namespace Zp5d;

MenuFixture::MenuFixture()
{
    registerMainMenus();
    setPreferencesDialogMaker([this](QWidget* parent) {
        ++preferencesMade;
        return new QDialog(parent);
    });
    setReportSink([this](const QKor::Error::Status& status) { reports.push_back(status); });
    menuHooks().openFile = [this](const QString& path) { opened << path; };
    menuHooks().overlayFiles = [this](const QStringList& paths) { overlays.push_back(paths); };
    menuHooks().openDocument = [this](const QString& name) { documents << name; };
    // Nothing may wait for a user: a test that needs one of these sets it.
    dialogHooks().openFileNames = [](QWidget*, const QString&, const QString&, const QString&) {
        ADD_FAILURE() << "unexpected file chooser";
        return QStringList();
    };
    dialogHooks().openFileName = [](QWidget*, const QString&, const QString&, const QString&) {
        ADD_FAILURE() << "unexpected file chooser";
        return QString();
    };
    dialogHooks().saveFileName = [](QWidget*, const QString&, const QString&, const QString&, QString*,
                                    QFileDialog::Options) {
        ADD_FAILURE() << "unexpected file chooser";
        return QString();
    };
    dialogHooks().askYesNo = [](QWidget*, const QString&, const QString&) {
        ADD_FAILURE() << "unexpected question";
        return false;
    };
    m_runner = setDialogRunner([](QDialog* dialog) {
        ADD_FAILURE() << "unexpected modal dialog " << dialog->objectName().toStdString();
        return int(QDialog::Rejected);
    });
    m_window = std::make_unique<MainWin>();
    m_window->init();
}

MenuFixture::~MenuFixture()
{
    deleteLiveViews();
    m_window.reset();
    setMainMenuMaker(nullptr);
    setFileInfoDialogMaker(nullptr);
    setPreferencesDialogMaker(nullptr);
    setReportSink(nullptr);
    resetMenuHooks();
    resetDialogHooks();
    setDialogRunner(m_runner);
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
    manager()->selectView(views.front());
    for (CView* view : views)
        view->setSelected(true);
}

void MenuFixture::rebuildWindow()
{
    deleteLiveViews();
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
