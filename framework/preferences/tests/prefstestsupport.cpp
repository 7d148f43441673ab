/*
 * Supplies the surroundings in which the preferences panels are tested: a small main window, a log
 * of settings notices and scripted answers to modal dialogs. The window builds its menus and
 * toolbars, registers the menus in the shared settings store and subscribes to the shortcut and
 * toolbar sections there. A change announced by the store reaches the window's update, which puts
 * the stored values on its actions and toolbars. The settings must be created before the window is
 * built and must still exist when it is destroyed, because its constructor and destructor both
 * reach into them.
 */
#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/settings/mainwindow.h>
#include <framework/preferences/saveonexit.h>
#include <framework/settings/settings.h>

#include <framework/testsupport/toolkit_answers.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace Zp5d {
namespace Test {

// The count covers changes of a tip's text as well as requests to show one, because Qt sends
// ToolTipChange when the property is set. While the flag is off the event goes on to the widget
// uncounted.
bool CToolTipEater::eventFilter(QObject* watched, QEvent* event)
{
    if (active && (event->type() == QEvent::ToolTip || event->type() == QEvent::ToolTipChange)) {
        ++eaten;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

CFakeMainWindow::CFakeMainWindow()
{
    // Made first because applyToolbarSettings, at the end of this constructor, installs the filter
    // and writes its flag. As a Qt child it is deleted with the window.
    eater = new CToolTipEater(this);
    QMenu* file = addMenu("File", "&File");
    addCommand(file, "FileOpen", "&Open...", "Ctrl+O");
    addCommand(file, "FileSaveAs", "Save &As...", "Ctrl+Shift+S");
    file->addSeparator();
    // The submenu's parent is the File menu, not the window, which keeps it out of the
    // registration loop below.
    auto* recent = new QMenu(QStringLiteral("Recent &Files"), file);
    recent->setObjectName(QStringLiteral("FileRecentFiles"));
    // This action gets no object name, so applyShortcuts passes it over.
    recent->addAction(new QAction(QStringLiteral("&1 first.tdr"), recent));
    file->addMenu(recent);
    addCommand(file, "FileExit", "E&xit", "Ctrl+Q");

    QMenu* edit = addMenu("Edit", "&Edit");
    addCommand(edit, "EditUndo", "&Undo", "Ctrl+Z");
    addCommand(edit, "EditRedo", "&Redo", "Ctrl+Y");
    addCommand(edit, "EditPreferences", "Pre&ferences...");

    QMenu* view = addMenu("View", "&View");
    for (const char* name : {"ViewZoomIn", "ViewZoomOut", "ViewZoomFull", "ViewPrevPage", "ViewNextPage"})
        addCommand(view, name, name);
    auto* showFrom = new QMenu(QStringLiteral("Sho&w From"), view);
    showFrom->setObjectName(QStringLiteral("ViewShowFrom"));
    addCommand(showFrom, "ViewFromTop", "&Top", "Ctrl+T");
    addCommand(showFrom, "ViewFromBottom", "&Bottom");
    view->addMenu(showFrom);
    for (const char* name : {"ViewSolid", "ViewMeshed", "ViewEdges", "ViewSolidAndMeshed", "ViewPointCloud",
                             "ViewMaterials", "ViewRegions", "ViewContours", "ViewQuantity", "ViewIsosurfaces",
                             "ViewRays", "ViewVectors", "ViewDisplay"})
        addCommand(view, name, name);

    QMenu* tools = addMenu("Tools", "&Tools");
    for (const char* name : {"ToolsObjectBrowser", "ToolsCutPlane", "ToolsCutLine", "ToolsHP4145", "ToolsIntegrate",
                             "ToolsMarkers", "ToolsProbe", "ToolsRuler", "ToolsLabels", "ToolsMovie",
                             "ToolsPoissonSolver", "ToolsTracers"})
        addCommand(tools, name, name);
    QMenu* production = addMenu("Production", "&Production");
    addCommand(production, "ProductionRun", "&Run");
    // The last menu bar entry is Production's only until the next addMenu call, so this must run
    // before Window is added. The menu is hidden from the bar but still registered below.
    menuBar()->actions().last()->setVisible(false);
    addCommand(addMenu("Window", "&Window"), "WindowCascade", "&Cascade");
    addCommand(addMenu("Help", "&Help"), "HelpAbout", "&About", "F1");

    // Construction order File, View, Drawing Mode, Show, Tools.
    const char* const toolBars[][2] = {{"FileToolBar", QT_TRANSLATE_NOOP("MainWin", "File")},
                                       {"ViewToolBar", QT_TRANSLATE_NOOP("MainWin", "View")},
                                       {"DrawingModeToolBar", QT_TRANSLATE_NOOP("MainWin", "Drawing Mode")},
                                       {"ShowToolBar", QT_TRANSLATE_NOOP("MainWin", "Show")},
                                       {"ToolsToolBar", QT_TRANSLATE_NOOP("MainWin", "Tools")}};
    // Lookups through bar() use the fixed object name, so they do not depend on the translated
    // title.
    for (const auto& entry : toolBars) {
        QToolBar* toolBar = addToolBar(QCoreApplication::translate("MainWin", entry[1]));
        toolBar->setObjectName(QLatin1String(entry[0]));
    }

    // Registers the menus' commands, as the main window does before the store is loaded.
    Settings::CShortcuts& shortcuts = Settings::CMainWindow::instance().shortcuts();
    // The store outlives the window, so registrations left by an earlier one are dropped first.
    shortcuts.clear();
    // findChildren searches the whole object tree and also returns the submenus; the parent test
    // keeps the top-level menus.
    for (QMenu* menu : findChildren<QMenu*>())
        if (menu->parent() == this)
            shortcuts.addMenu(menu);
    shortcuts.subscribe(this);
    Settings::CMainWindow::instance().toolbars().subscribe(this);
    // The starting state is applied by direct calls; later changes arrive through update.
    applyShortcuts();
    applyToolbarSettings();
}

CFakeMainWindow::~CFakeMainWindow()
{
    Settings::CMainWindow::instance().shortcuts().unsubscribe(this);
    Settings::CMainWindow::instance().toolbars().unsubscribe(this);
}

QMenu* CFakeMainWindow::addMenu(const char* objectName, const char* title)
{
    auto* menu = new QMenu(QLatin1String(title), this);
    menu->setObjectName(QLatin1String(objectName));
    menuBar()->addMenu(menu);
    return menu;
}

QAction* CFakeMainWindow::addCommand(QMenu* menu, const char* objectName, const char* text, const char* keys)
{
    auto* action = new QAction(QLatin1String(text), menu);
    action->setObjectName(QLatin1String(objectName));
    // The tip is built from the object name, so a test can tell which command a description
    // belongs to, as in "Tip of EditUndo".
    action->setToolTip(QStringLiteral("Tip of %1").arg(QLatin1String(objectName)));
    if (*keys)
        action->setShortcut(QKeySequence::fromString(QLatin1String(keys), QKeySequence::PortableText));
    menu->addAction(action);
    return action;
}

QAction* CFakeMainWindow::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

QMenu* CFakeMainWindow::menu(const QString& objectName) const { return findChild<QMenu*>(objectName); }

// The result has the same form as the name lists rebuildToolBar takes, with an empty string for a
// separator, so the two can be compared directly. The name must be that of an existing toolbar.
QStringList CFakeMainWindow::buttons(const char* objectName) const
{
    QStringList names;
    for (QAction* a : bar(objectName)->actions())
        names << (a->isSeparator() ? QString() : a->objectName());
    return names;
}

// Reaches just the buttons that exist at the time of the call, so it has to be repeated after a
// toolbar is refilled. A button passed in twice still has the filter once, and a tip is counted
// once.
void CFakeMainWindow::installToolTipEater(QWidget* widget)
{
    for (QToolButton* button : widget->findChildren<QToolButton*>()) {
        button->removeEventFilter(eater);
        button->installEventFilter(eater);
    }
}

void CFakeMainWindow::update(CPublisher* publisher)
{
    if (publisher == &Settings::CMainWindow::instance().shortcuts())
        applyShortcuts();
    else if (publisher == &Settings::CMainWindow::instance().toolbars())
        applyToolbarSettings();
}

// Walks submenus too. A command the store does not know keeps the keys it has, while a known one
// has its whole key list replaced, with the stored order kept.
void CFakeMainWindow::applyShortcuts()
{
    const Settings::CShortcuts& shortcuts = Settings::CMainWindow::instance().shortcuts();
    for (QMenu* menu : findChildren<QMenu*>()) {
        for (QAction* a : menu->actions()) {
            QStringList keys;
            if (!a->objectName().isEmpty() && shortcuts.find(a->objectName(), keys))
                a->setShortcuts(Settings::CShortcuts::keySequences(keys));
        }
    }
}

// Clearing a toolbar does not delete the commands, which belong to their menus. The names
// {"FileOpen", "", "FileExit"} give a button, a separator and a button; a name with no matching
// action is skipped.
void CFakeMainWindow::rebuildToolBar(QToolBar* toolBar, const QStringList& names)
{
    toolBar->clear();
    for (const QString& name : names) {
        if (name.isEmpty()) {
            toolBar->addSeparator();
            continue;
        }
        if (QAction* a = action(name))
            toolBar->addAction(a);
    }
    const Settings::CToolbars& s = Settings::CMainWindow::instance().toolbars();
    Settings::CToolbars& t = const_cast<Settings::CToolbars&>(s);
    const int size = t.largeIcons().value() ? 24 : 16;
    toolBar->setIconSize(QSize(size, size));
    toolBar->setToolButtonStyle(t.textLabels().value() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // Comes last because the buttons were created by the addAction calls above.
    installToolTipEater(toolBar);
}

void CFakeMainWindow::applyToolbarSettings()
{
    Settings::CToolbars& t = Settings::CMainWindow::instance().toolbars();
    rebuildToolBar(bar("DrawingModeToolBar"), t.drawingMode().value());
    rebuildToolBar(bar("FileToolBar"), t.file().value());
    rebuildToolBar(bar("ShowToolBar"), t.show().value());
    rebuildToolBar(bar("ToolsToolBar"), t.tools().value());
    rebuildToolBar(bar("ViewToolBar"), t.view().value());
    bar("DrawingModeToolBar")->setVisible(t.drawingModeShown().value());
    bar("FileToolBar")->setVisible(t.fileShown().value());
    bar("ShowToolBar")->setVisible(t.showShown().value());
    bar("ToolsToolBar")->setVisible(t.toolsShown().value());
    bar("ViewToolBar")->setVisible(t.viewShown().value());
    // This is the same flag that setToolTipsSuppressed sets, so the next toolbar notice replaces
    // whatever a panel set there.
    eater->active = !t.displayHints().value();
}

// Notices sent before construction are not in the log, so a test creates the recorder after its
// preparations and just before the step it checks.
CNoticeRecorder::CNoticeRecorder()
    : m_sections(Settings::allSections())
{
    for (auto& s : m_sections)
        s.publisher->subscribe(this);
}

CNoticeRecorder::~CNoticeRecorder()
{
    for (auto& s : m_sections)
        s.publisher->unsubscribe(this);
}

void CNoticeRecorder::update(CPublisher* publisher)
{
    for (auto& s : m_sections)
        if (s.publisher == publisher)
            log.push_back(s.className);
}

int CNoticeRecorder::count(const std::string& section) const
{
    int n = 0;
    for (const auto& entry : log)
        n += entry == section ? 1 : 0;
    return n;
}

CScriptedDialogs::CScriptedDialogs()
{
    // The order of the tests decides who answers: colour chooser, font chooser, question box, then
    // everything else. The function captures this object, which is why the class cannot be copied.
    m_runner.replace([this](QDialog* dialog) {
        if (auto* chooser = qobject_cast<QColorDialog*>(dialog)) {
            colorInitials.push_back(chooser->currentColor());
            // Stays invalid when the queue is empty, so an unscripted colour dialog counts as
            // cancelled.
            QColor next;
            if (!colors.empty()) {
                next = colors.front();
                colors.pop_front();
            }
            return ZpTest::chooseColour(*chooser, next);
        }
        if (auto* chooser = qobject_cast<QFontDialog*>(dialog))
            return ZpTest::chooseFont(*chooser, font, fontAccepted);
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // A message box with another icon falls through and is counted in dialogsRun like a
        // panel's own dialog.
        if (box && box->icon() == QMessageBox::Question) {
            questions << box->text();
            defaultButtons.push_back(box->standardButton(box->defaultButton()));
            escapeButtons.push_back(box->standardButton(box->escapeButton()));
            return ZpTest::pressButton(*box, answer);
        }
        ++dialogsRun;
        if (runDialog)
            return runDialog(dialog);
        dialog->reject();
        return int(QDialog::Rejected);
    });
    // The sink that was in place is kept so that the destructor can put it back.
    m_reports = setReportSink([this](const QKor::Error::Status& status) {
        errorCodes.push_back(status.code());
        errorTexts << QString::fromUtf8(status.text());
    });
}

CScriptedDialogs::~CScriptedDialogs() { setReportSink(m_reports); }

void PrefsTest::SetUp()
{
    // Must precede the window, whose constructor fills and reads the store.
    Settings::createAll();
    setSaveSettingsOnExit(true);
    window = std::make_unique<CFakeMainWindow>();
    window->show();
}

// Destroys the window here, while the sections it unsubscribes from still exist.
void PrefsTest::TearDown() { window.reset(); }

} // namespace Test
} // namespace Zp5d
