// The main window over the fake menus and an empty temporary settings store:
// what init builds, how toolbars, shortcuts and tool tips follow the
// preferences, which notifications repaint the views, and what closing keeps.
#include <framework/shell/tests/fakemenus.h>
#include <framework/shell/tests/fakeviews.h>
#include <framework/shell/tests/printqstring.h>

#include <framework/shell/mainwin.h>

#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <framework/shell/appcontroller.h>
#include <framework/shell/mainwinpreferences.h>
#include <framework/preferences/preferencesdlg.h>
#include <framework/preferences/saveonexit.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace Zp5d {
namespace {

using ZpTest::FakeView;

// A toolbar as "a,b,,c": object names, separators empty.
QString describe(const QToolBar* toolbar)
{
    QStringList names;
    // A separator adds an empty string, so it shows up as two commas in a row between names.
    for (const QAction* a : toolbar->actions())
        names << (a->isSeparator() ? QString() : a->objectName());
    return names.join(QLatin1Char(','));
}

// Points the native store at an empty folder of its own.
class TempStore {
public:
    // The path applies to QSettings objects created afterwards, so a store has to be made before
    // the window or any settings section first reads.
    TempStore() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path()); }
    ~TempStore()
    {
        // The path is global to the process, so it is set back to the user's configuration folder
        // for whatever runs next.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

private:
    QTemporaryDir m_dir;
};

// Counts the notifications of the section it is subscribed to. It must be unsubscribed before it
// goes out of scope, as the publisher would otherwise keep a pointer to it.
class CountingSubscriber : public CSubscriber {
public:
    void update(CPublisher*) override { ++count; }
    int count = 0;
};

// Runs each test on an initialised window with fake menus and its own settings folder. Views made
// through addView belong to the fixture.
class MainWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWin>();
        window->init();
    }
    void TearDown() override
    {
        // Views go first: their destructor calls the view manager, which belongs to the window.
        for (FakeView* view : views)
            delete view;
        window.reset();
    }
    FakeView* addView()
    {
        auto* view = new FakeView(window->viewManager());
        window->viewManager()->addView(view);
        views.push_back(view);
        return view;
    }
    int invalidations() const
    {
        // Sums over all added views, so with a single view the number equals the repaint requests
        // made by the window.
        int n = 0;
        for (const FakeView* v : views)
            n += v->invalidations;
        return n;
    }

    // The order of these members matters. The settings folder and the menu makers are in place
    // before SetUp builds the window, and they are undone only after the window is gone.
    TempStore store;
    ZpTest::FakeMenuScope menus;
    std::unique_ptr<MainWin> window;
    std::vector<FakeView*> views;
};

TEST_F(MainWinTest, FormMenusDockAndStatusBar)
{
    EXPECT_EQ(window->objectName(), "MainWinBase");
    EXPECT_EQ(window->windowTitle(), "Zephrane");
    EXPECT_EQ(window->m_pMenuBar->objectName(), "m_pMenuBar");
    EXPECT_EQ(window->menuBar(), window->m_pMenuBar);
    EXPECT_EQ(window->statusBar(), window->m_pStatusBar);
    EXPECT_EQ(window->m_pStatusBar->objectName(), "m_pStatusBar");
    EXPECT_EQ(window->centralWidget(), window->viewManager());

    QStringList bar;
    // Each action in the bar stands for a menu, and the menu's object name is its plain name
    // without the mnemonic's ampersand.
    for (QAction* a : window->m_pMenuBar->actions())
        bar << a->menu()->objectName();
    EXPECT_EQ(bar, QStringList({"File", "Edit", "View", "Tools", "Production", "Window", "Help"}));
    // The Production menu is built and sits in the bar from the start, but its entry stays hidden
    // until it is asked for.
    EXPECT_FALSE(window->menu(MainMenuKind::Production)->menu()->menuAction()->isVisible());
    window->showProductionMenu();
    EXPECT_TRUE(window->menu(MainMenuKind::Production)->menu()->menuAction()->isVisible());

    ASSERT_NE(CObjectBrowserDock::instance(), nullptr);
    EXPECT_EQ(window->dockWidgetArea(CObjectBrowserDock::instance()->dockWidget()), Qt::LeftDockWidgetArea);

    // The product's name is the last permanent widget of the status bar.
    ASSERT_NE(window->productLabel(), nullptr);
    EXPECT_EQ(window->productLabel()->text(), "Zephrane");
    EXPECT_EQ(window->productLabel()->parentWidget(), window->m_pStatusBar->findChild<QLabel*>("ProductLabel")->parentWidget());
}

TEST_F(MainWinTest, InitConnectsThenRefreshesEveryMenuInOrder)
{
    const QStringList order{"File", "Edit", "View", "Tools", "Production", "Window", "Help"};
    // The scope emptied the log before the window was made, so it holds exactly the calls from
    // init: seven connects, then seven updates. A menu refreshed before all are connected would
    // break the sequence.
    QStringList expected;
    for (const QString& m : order)
        expected << m + ".connect";
    for (const QString& m : order)
        expected << m + ".update";
    EXPECT_EQ(ZpTest::menuCalls(), expected);
}

// The factory toolbars of the toolbar preferences, with their separators.
TEST_F(MainWinTest, ToolbarsAfterInitFollowTheFactoryLists)
{
    // The expected strings use the form describe gives, so ",," marks a separator.
    const std::pair<QToolBar*, QString> bars[] = {
        {window->drawingModeToolBar(), "ViewSolid,ViewMeshed,ViewEdges,ViewSolidAndMeshed,ViewPointCloud"},
        {window->fileToolBar(), "FileOpen,FileSaveAs"},
        {window->showToolBar(),
         "ViewMaterials,ViewRegions,ViewContours,ViewQuantity,,ViewIsosurfaces,ViewRays,ViewVectors,,ViewDisplay"},
        {window->toolsToolBar(),
         "ToolsObjectBrowser,ToolsCutPlane,ToolsCutLine,ToolsHP4145,ToolsIntegrate,ToolsMarkers,ToolsProbe,"
         "ToolsRuler,ToolsLabels,ToolsMovie,ToolsPoissonSolver,ToolsTracers"},
        {window->viewToolBar(), "ViewZoomIn,ViewZoomOut,ViewZoomFull,,ViewPrevPage,ViewNextPage"},
    };
    for (const auto& [toolbar, names] : bars) {
        std::cout << toolbar->objectName().toStdString() << ": " << describe(toolbar).toStdString() << std::endl;
        EXPECT_EQ(describe(toolbar), names) << toolbar->objectName().toStdString();
        // isHidden tells whether the toolbar itself was hidden, so it works although the window is
        // not shown; isVisible would be false here.
        EXPECT_FALSE(toolbar->isHidden());
        EXPECT_EQ(toolbar->iconSize(), QSize(24, 24));
        EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(window->toolBarArea(toolbar), Qt::TopToolBarArea);
    }
    EXPECT_EQ(window->fileToolBar()->windowTitle(), "File");
    EXPECT_EQ(window->drawingModeToolBar()->windowTitle(), "Drawing Mode");
    EXPECT_FALSE(window->toolTipEater()->isActive());
    // Id 22 is FileOpen. Its key comes from the fake menu and has to survive the pass over the
    // shortcut preferences in init.
    EXPECT_EQ(window->action(22)->shortcut(), QKeySequence("Ctrl+O"));
}

TEST_F(MainWinTest, ToolbarLookAndVisibilityFollowThePreferences)
{
    Settings::CToolbars& prefs = Settings::CMainWindow::instance().toolbars();
    // Setting values alone changes no toolbar; the single notification at the end applies them all
    // together.
    prefs.largeIcons().setValue(false);
    prefs.textLabels().setValue(true);
    prefs.toolsShown().setValue(false);
    prefs.displayHints().setValue(false);
    prefs.notifySubscribers();
    EXPECT_EQ(window->fileToolBar()->iconSize(), QSize(16, 16));
    EXPECT_EQ(window->fileToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(window->toolsToolBar()->isHidden());
    EXPECT_FALSE(window->fileToolBar()->isHidden());
    // Switching the hints off works by activating the filter that swallows tool tips, so the two
    // flags are opposites.
    EXPECT_TRUE(window->toolTipEater()->isActive());
}

TEST_F(MainWinTest, ToolbarListSkipsUnknownNames)
{
    // An empty name becomes a separator and an unknown one is dropped without leaving a gap, so
    // four entries give three actions.
    window->fillToolBar(window->fileToolBar(), {"FileOpen", "", "NoSuchAction", "FileSaveAs"});
    const QList<QAction*> actions = window->fileToolBar()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0], window->action(22));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2], window->action(26));
}

// Counts what reaches it; swallows like the window's own filter.
class CountingEater : public CToolTipEventEater {
public:
    using CToolTipEventEater::CToolTipEventEater;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts before passing the event on, so a tip is counted whether or not the base class
        // swallows it. Changes of a tip's text are not counted.
        if (event->type() == QEvent::ToolTip)
            ++seen;
        return CToolTipEventEater::eventFilter(watched, event);
    }
    int seen = 0;
};

TEST_F(MainWinTest, ToolTipFilterIsInstalledOncePerButton)
{
    // Refilling the toolbars repeatedly, as each change of the preferences does, is part of the
    // setup for the check below.
    window->applyToolbars();
    window->applyToolbars();
    QToolBar* toolbar = window->showToolBar();
    // The window is the Qt parent, yet this is a local object: it is destroyed at the end of the
    // test, before TearDown deletes the window, and so leaves the parent's list of children in
    // time.
    CountingEater counting(window.get());
    MainWin::installToolTipEater(&counting, toolbar);
    MainWin::installToolTipEater(&counting, toolbar);
    QToolButton* button = toolbar->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    // The event is sent straight to the button, which needs neither a hovering mouse nor the tool
    // tip delay.
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(button, &tip);
    // Two installations on the same button must still deliver the tip once.
    EXPECT_EQ(counting.seen, 1);

    // Active, the window's filter swallows both tool-tip events and nothing else.
    CToolTipEventEater* eater = window->toolTipEater();
    QEvent change(QEvent::ToolTipChange);
    QEvent other(QEvent::Enter);
    // Returning false lets an event through. While inactive the filter does so even for tool tips.
    EXPECT_FALSE(eater->eventFilter(button, &tip));
    eater->setActive(true);
    EXPECT_TRUE(eater->eventFilter(button, &tip));
    EXPECT_TRUE(eater->eventFilter(button, &change));
    EXPECT_FALSE(eater->eventFilter(button, &other));
}

TEST_F(MainWinTest, ShortcutsRegisterTheMenusAndFollowTheStore)
{
    Settings::CShortcuts& shortcuts = Settings::CMainWindow::instance().shortcuts();
    // Named actions only: no separator, sub-menu entry or unnamed recent file.
    EXPECT_EQ(shortcuts.items().size(), 88u); // EditResetDefaults is in no menu
    QStringList keys;
    // This action sits in the "Show From" sub-menu, so finding it shows that registration descends
    // into sub-menus, while the sub-menu's own name is not found.
    ASSERT_TRUE(shortcuts.find("ViewShowFromTop", keys));
    EXPECT_EQ(keys, QStringList{"Ctrl+T"});
    // The return value says whether the action is known, not whether it has a key: this one is
    // found with an empty list.
    ASSERT_TRUE(shortcuts.find("ViewRegions", keys));
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_FALSE(shortcuts.find("ViewShowFrom", keys));
    EXPECT_FALSE(shortcuts.find("FileRecentFiles", keys));
    for (const auto& item : shortcuts.items()) {
        if (Settings::CShortcuts::objectName(item) == "FileOpen") {
            // The item's path ends in the action's tool tip, not in its object name.
            EXPECT_TRUE(item.path().endsWith("/Tip of FileOpen"));
        }
    }

    // A stored empty list removes the key at the next start.
    shortcuts.set("FileOpen", {});
    Settings::saveAll();
    // The old window is destroyed before the next one is built, so the two never exist side by
    // side.
    window.reset();
    window = std::make_unique<MainWin>();
    window->init();
    EXPECT_TRUE(window->action(22)->shortcuts().isEmpty());
    // An action whose stored keys were not changed keeps its factory key across the restart.
    EXPECT_EQ(window->action(26)->shortcut(), QKeySequence("Ctrl+S"));

    // A change at run time takes effect once the section notifies.
    Settings::CShortcuts& again = Settings::CMainWindow::instance().shortcuts();
    again.set("FileOpen", {"Ctrl+K", "F3"});
    EXPECT_TRUE(window->action(22)->shortcuts().isEmpty());
    again.notifySubscribers();
    EXPECT_EQ(window->action(22)->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+K"), QKeySequence("F3")}));
}

TEST_F(MainWinTest, NotificationsReachToolbarsShortcutsOrViews)
{
    addView();
    Settings::CMainWindow& main = Settings::CMainWindow::instance();
    // The new list is set but not announced, so the toolbar keeps its old content until the
    // toolbar section itself notifies.
    main.toolbars().file().setValue({"FileSaveAs"});

    // Neither the recent files nor the enclosing main window section may refill toolbars or
    // repaint views.
    main.recentFiles().notifySubscribers();
    EXPECT_EQ(describe(window->fileToolBar()), "FileOpen,FileSaveAs");
    main.notifySubscribers();
    EXPECT_EQ(invalidations(), 0);

    main.toolbars().notifySubscribers();
    EXPECT_EQ(describe(window->fileToolBar()), "FileSaveAs");
    EXPECT_EQ(invalidations(), 0);

    // Like the toolbars, shortcuts are applied on their own section's notification and cost no
    // repaint.
    main.shortcuts().set("FileSaveAs", {"F9"});
    main.shortcuts().notifySubscribers();
    EXPECT_EQ(window->action(26)->shortcut(), QKeySequence("F9"));
    EXPECT_EQ(invalidations(), 0);

    // Sections that affect the drawing invalidate the views; with one view added, the count goes
    // from 0 to 1.
    Settings::CLight0::instance().notifySubscribers();
    EXPECT_EQ(invalidations(), 1);

    // Every other subscribed section repaints once.
    using namespace Settings;
    CPublisher* others[] = {&CAxis::instance(),        &CCamera::instance(),        &CCoordinateSystem::instance(),
                            &CCutplane::instance(),    &CGeneral::instance(),       &CLegend::instance(),
                            &CLight1::instance(),      &CMaterials::instance(),     &CModelView::instance(),
                            &CProbe::instance(),       CProperties::instance(),     &CRuler::instance(),
                            &CSequenceColors::instance(), &CSequenceLines::instance(), &CSequenceMarks::instance(),
                            &CTools::instance(),       &C1D2DDraw::instance(),      &C1D2DPlot::instance()};
    for (CPublisher* section : others) {
        // Comparing with the count just before catches a section that is not subscribed as well as
        // one subscribed twice, which would add 2.
        const int before = invalidations();
        section->notifySubscribers();
        EXPECT_EQ(invalidations(), before + 1);
    }
}

TEST_F(MainWinTest, ActionLookupByRange)
{
    // Valid ids run from 0 to 88. The first id past the end and a negative one give null.
    EXPECT_EQ(window->action(89), nullptr);
    EXPECT_EQ(window->action(-1), nullptr);
    ASSERT_NE(window->action(22), nullptr);
    EXPECT_EQ(window->action(22)->objectName(), "FileOpen");
    const QStringList& names = ZpTest::actionObjectNames();
    // Each menu holds only its own ids, so this loop also shows that the window finds the right
    // menu for every id.
    for (int id = 0; id < names.size(); ++id) {
        ASSERT_NE(window->action(id), nullptr) << id;
        EXPECT_EQ(window->action(id)->objectName(), names[id]);
    }
}

TEST_F(MainWinTest, StatusWidgetsSitLeftOfTheProductLabel)
{
    auto* a = new QLabel("A");
    auto* b = new QLabel("B");
    auto* c = new QLabel("C");
    // A QPointer turns null when its object is deleted, which later tells hiding from deleting.
    QPointer<QLabel> pa(a), pb(b);
    window->setStatusWidgets({a, b});
    EXPECT_EQ(a->height(), 16);
    EXPECT_EQ(window->statusWidgets(), QList<QWidget*>({a, b}));
    // The new set replaces the old one. Widgets that drop out are hidden but stay alive, so their
    // creator may show them again.
    window->setStatusWidgets({c});
    ASSERT_TRUE(pa && pb);
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(c->isHidden());
    EXPECT_EQ(c->maximumHeight(), 16);
    // Positions are compared next, so the bar is shown and pending events are handled first to let
    // it lay out its widgets.
    window->m_pStatusBar->show();
    QCoreApplication::processEvents();
    EXPECT_LT(c->geometry().x(), window->productLabel()->geometry().x());
    // An empty set hides the remaining widget but leaves the product label alone.
    window->setStatusWidgets({});
    EXPECT_TRUE(c->isHidden());
    EXPECT_FALSE(window->productLabel()->isHidden());
    // The test deletes its labels itself, after the window was given an empty set. Deleting a
    // child also takes it off its Qt parent, so it is not deleted again with the window.
    delete a;
    delete b;
    delete c;
}

TEST_F(MainWinTest, ClosingStoresGeometryWithoutNotifying)
{
    CountingSubscriber counting;
    // Subscribed only around the close event, so the count holds nothing from init. Closing writes
    // the geometry and window state, and a notification then would make subscribers react during
    // shutdown.
    Settings::CMainWindow::instance().subscribe(&counting);
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    Settings::CMainWindow::instance().unsubscribe(&counting);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_FALSE(Settings::CMainWindow::instance().geometry().value().isEmpty());
    EXPECT_FALSE(Settings::CMainWindow::instance().windowState().value().isEmpty());
    EXPECT_EQ(counting.count, 0);
    EXPECT_EQ(window->windowTitle(), "Zephrane");
}

TEST_F(MainWinTest, PreferencesDialogIsMadeOnce)
{
    QDialog* first = window->preferencesDialog();
    ASSERT_NE(first, nullptr);
    // The window keeps the dialog: the second call returns the same pointer, and the counter,
    // reset by the scope, shows that the maker ran once.
    EXPECT_EQ(window->preferencesDialog(), first);
    EXPECT_EQ(ZpTest::PreferencesDlg::made, 1);
    EXPECT_EQ(first->parentWidget(), window.get());
}

// The program's own maker: the real dialog, answering through the window, and
// the one save-on-exit flag its check box sets and the shut-down reads.
TEST_F(MainWinTest, RealPreferencesDialogWorksThroughTheWindow)
{
    // This replaces the fake maker registered by the fixture and must come before the first
    // request, because the window keeps the dialog it gets.
    registerPreferencesDialog();
    // The unqualified name is not the fake from ZpTest, so the cast gives null if the fake maker
    // were still in use.
    auto* dialog = dynamic_cast<PreferencesDlg*>(window->preferencesDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window.get());
    // Each pair of functions is written through one and read through the other, in both
    // directions, so separate flags behind them would fail.
    setSaveSettingsOnExit(false);
    EXPECT_FALSE(isSaveOnExitEnabled());
    setSaveOnExitEnabled(true);
    EXPECT_TRUE(saveSettingsOnExit());
}

// Uses no fixture, so no menu or dialog maker is registered and init has to manage without them.
TEST(MainWinWithoutMenus, BuildsAnEmptyMenuBarAndToolbars)
{
    // Declared before the window, so the folder is set before the window reads settings and is
    // removed after the window is destroyed.
    TempStore store;
    MainWin window;
    window.init();
    EXPECT_TRUE(window.m_pMenuBar->actions().isEmpty());
    EXPECT_EQ(window.action(22), nullptr);
    EXPECT_TRUE(window.fileToolBar()->actions().isEmpty());
    EXPECT_EQ(window.preferencesDialog(), nullptr);
    // No result is compared here; the call only has to return when there are no menus to refresh.
    window.updateActions();
}

} // namespace
} // namespace Zp5d
