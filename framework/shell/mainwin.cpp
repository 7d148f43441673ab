/*
 * Builds and runs the application's main window and keeps its menus, toolbars, status bar and
 * views in step with the settings. The menus and two dialogs come from registered makers; the menu
 * maker is read once, in the constructor, so it must be set before a window is made. init()
 * follows construction: it loads the settings, subscribes the window to them and creates the view
 * manager and the notice label. From then on a changed section arrives in update(), which refills
 * toolbars, resets shortcuts or invalidates the views. The view manager reaches back through
 * CHost.
 */
#include <framework/shell/mainwin.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>

#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace Zp5d {

namespace {

MainMenuMaker& menuMakerSlot()
{
    // A function-local static is constructed on first use, so a maker can be registered even from
    // another file's static initialiser. Until one is set the slot holds an empty maker, which
    // callers test before calling.
    static MainMenuMaker maker;
    return maker;
}

PreferencesDialogMaker& preferencesMakerSlot()
{
    static PreferencesDialogMaker maker;
    return maker;
}

FileInfoDialogMaker& fileInfoMakerSlot()
{
    static FileInfoDialogMaker maker;
    return maker;
}

// Status widgets of a view sit in one row of this height.
constexpr int kStatusWidgetHeight = 16;
// Toolbar icon sides for the large and the small icon preference.
constexpr int kLargeIcon = 24;
constexpr int kSmallIcon = 16;

// The menu that owns an id (its range), in ActionId order.
MainMenuKind menuOfId(int id)
{
    using namespace ActionIds;
    // The limits are tested in ascending order, so each test needs only the upper end of its
    // range. Reordering the ranges in ActionIds means reordering these tests too.
    if (id < kFirstFile)
        return MainMenuKind::Edit;
    if (id < kFirstHelp)
        return MainMenuKind::File;
    if (id < kFirstProduction)
        return MainMenuKind::Help;
    if (id < kFirstTools)
        return MainMenuKind::Production;
    if (id < kFirstView)
        return MainMenuKind::Tools;
    if (id < kFirstWindow)
        return MainMenuKind::View;
    return MainMenuKind::Window;
}

QString trMainWin(const char* text) { return QCoreApplication::translate("MainWin", text); }

QToolBar* newToolBar(MainWin* window, const char* title, const char* objectName)
{
    auto* toolbar = new QToolBar(trMainWin(title), window);
    // saveState() and restoreState() recognise a toolbar by its object name, so changing one loses
    // the place users gave that toolbar.
    toolbar->setObjectName(QLatin1String(objectName));
    window->addToolBar(Qt::TopToolBarArea, toolbar);
    return toolbar;
}

// A notice in as many lines as its text needs at the width it is given: the
// status bar's one line cut a long one off where the view's readouts began.
class NoticeLabel : public QLabel {
public:
    explicit NoticeLabel(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("NoticeLabel"));
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Ignored lets the label take whatever width is left, so a long notice wraps instead of
        // forcing the window wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        const int needed = heightForWidth(event->size().width());
        // Setting the minimum height triggers another layout pass, so it is done only when the
        // value changes. It follows the width both ways: a wider label needs fewer lines and gets
        // a smaller minimum.
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

} // namespace

CMainMenu::~CMainMenu() = default;

// A maker takes effect when it is next read: a menu maker set now leaves an existing window's
// menus alone, a preferences maker matters until that dialog exists, and the file information
// maker is read at each request.
void setMainMenuMaker(MainMenuMaker maker) { menuMakerSlot() = std::move(maker); }
const MainMenuMaker& mainMenuMaker() { return menuMakerSlot(); }
void setPreferencesDialogMaker(PreferencesDialogMaker maker) { preferencesMakerSlot() = std::move(maker); }
const PreferencesDialogMaker& preferencesDialogMaker() { return preferencesMakerSlot(); }
void setFileInfoDialogMaker(FileInfoDialogMaker maker) { fileInfoMakerSlot() = std::move(maker); }
const FileInfoDialogMaker& fileInfoDialogMaker() { return fileInfoMakerSlot(); }

CToolTipEventEater::CToolTipEventEater(QObject* parent) : QObject(parent) {}

bool CToolTipEventEater::eventFilter(QObject*, QEvent* event)
{
    // Returning true ends the event's delivery, so the button never shows its tip; while inactive
    // the filter lets everything through.
    return m_active && (event->type() == QEvent::ToolTip || event->type() == QEvent::ToolTipChange);
}

MainWin::MainWin() : QMainWindow(nullptr, Qt::WindowFlags())
{
    setWindowTitle(QStringLiteral("Zephrane"));
    setupUi(this);
    m_toolTipEater = new CToolTipEventEater(this);
    if (const MainMenuMaker& maker = mainMenuMaker()) {
        for (int kind = 0; kind < kMainMenuCount; ++kind)
            m_menus[std::size_t(kind)] = maker(MainMenuKind(kind), m_pMenuBar);
    }
    // The toolbars look their actions up through the menus, so the menus must be made first.
    createToolBars();
    // The entry stays hidden until showProductionMenu() is called.
    if (CMainMenu* production = menu(MainMenuKind::Production))
        production->menu()->menuAction()->setVisible(false);
    CObjectBrowserDock::create(this);
    addDockWidget(Qt::LeftDockWidgetArea, CObjectBrowserDock::instance()->dockWidget());
}

MainWin::~MainWin()
{
    // A window destroyed without init() was never subscribed and has nothing to undo.
    if (m_subscribed) {
        for (CPublisher* section : subscribedSections())
            section->unsubscribe(this);
    }
    // This runs before the QMainWindow destructor, which deletes the children still left, so the
    // dock goes while its window is whole.
    CObjectBrowserDock::destroy();
    if (CAppController* controller = CAppController::instance())
        controller->forgetMainWindow(this);
}

void MainWin::createToolBars()
{
    // Created File, View, Drawing Mode, Show, Tools; the preferences replace
    // these contents in init().
    m_fileToolBar = newToolBar(this, QT_TRANSLATE_NOOP("MainWin", "File"), "FileToolBar");
    m_viewToolBar = newToolBar(this, QT_TRANSLATE_NOOP("MainWin", "View"), "ViewToolBar");
    m_drawingModeToolBar = newToolBar(this, QT_TRANSLATE_NOOP("MainWin", "Drawing Mode"), "DrawingModeToolBar");
    m_showToolBar = newToolBar(this, QT_TRANSLATE_NOOP("MainWin", "Show"), "ShowToolBar");
    m_toolsToolBar = newToolBar(this, QT_TRANSLATE_NOOP("MainWin", "Tools"), "ToolsToolBar");
    // A negative id stands for a separator, and an id with no action is skipped. The Show list,
    // with -1 in two places, gives groups of four, three and one buttons.
    const auto fill = [this](QToolBar* toolbar, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id < 0)
                toolbar->addSeparator();
            else if (QAction* a = action(id))
                toolbar->addAction(a);
        }
    };
    fill(m_fileToolBar, {22, 26});
    fill(m_viewToolBar, {80, 81, 79});
    fill(m_drawingModeToolBar, {76, 62, 58, 77, 65});
    fill(m_showToolBar, {61, 69, 56, 67, -1, 59, 68, 78, -1, 57});
    fill(m_toolsToolBar, {50, 44, 52, 53});
}

// Subscribing, unsubscribing and update() share this list, so a section added here is handled in
// all three. Any section other than the toolbars and shortcuts makes the views invalid when it
// changes.
std::vector<CPublisher*> MainWin::subscribedSections() const
{
    using namespace Settings;
    CMainWindow& main = CMainWindow::instance();
    return {&CAxis::instance(),         &CCamera::instance(),         &CCoordinateSystem::instance(),
            &CCutplane::instance(),     &CGeneral::instance(),        &CLegend::instance(),
            &CLight0::instance(),       &CLight1::instance(),         &main.shortcuts(),
            &main.toolbars(),           &CMaterials::instance(),      &CModelView::instance(),
            &CProbe::instance(),        CProperties::instance(),      &CRuler::instance(),
            &CSequenceColors::instance(), &CSequenceLines::instance(), &CSequenceMarks::instance(),
            &CTools::instance(),        &C1D2DDraw::instance(),       &C1D2DPlot::instance()};
}

void MainWin::init()
{
    Settings::createAll();
    // The defaults are read from the actions' built-in keys, so this must come before
    // applyShortcuts() replaces them, and before loading, so that stored keys come after the
    // defaults.
    registerShortcutDefaults();
    Settings::loadAll();
    // Subscribing after the load keeps notifications sent during it from reaching update() while
    // the window is half built.
    for (CPublisher* section : subscribedSections())
        section->subscribe(this);
    m_subscribed = true;

    m_viewManager = new CViewManager(this, &m_host);
    setCentralWidget(m_viewManager);

    for (CMainMenu* m : m_menus) {
        if (m)
            m->connectActions();
    }
    // The product's name closes the status bar; views put theirs before it.
    m_productLabel = new QLabel(QCoreApplication::translate("MainWin", "Zephrane"), this);
    m_productLabel->setObjectName(QStringLiteral("ProductLabel"));
    m_pStatusBar->addPermanentWidget(m_productLabel);
    m_noticeLabel = new NoticeLabel(m_pStatusBar);
    m_pStatusBar->addWidget(m_noticeLabel, 1);
    m_noticeLabel->hide();
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, this, &MainWin::clearNotice);
    updateActions();
    // The window was not yet subscribed when the settings were loaded, so the loaded values are
    // applied here directly.
    applyToolbars();
    applyShortcuts();
}

QAction* MainWin::action(int actionId) const
{
    // Without this test menuOfId() would send a negative id to the Edit menu and one past the end
    // to the Window menu.
    if (actionId < 0 || actionId >= ActionIds::kCount)
        return nullptr;
    CMainMenu* owner = menu(menuOfId(actionId));
    return owner ? owner->action(actionId) : nullptr;
}

void MainWin::updateActions()
{
    for (CMainMenu* m : m_menus) {
        if (m)
            m->updateActions();
    }
}

void MainWin::showProductionMenu()
{
    if (CMainMenu* production = menu(MainMenuKind::Production))
        production->menu()->menuAction()->setVisible(true);
}

// removeWidget() hides a widget but does not delete it, so the old ones remain their owner's. The
// list holds plain pointers that are used again here and by the notice methods: a widget must stay
// alive until another list replaces it.
void MainWin::setStatusWidgets(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : m_statusWidgets)
        m_pStatusBar->removeWidget(widget);
    m_statusWidgets = widgets;
    // The notice label holds index 0 once init() has run, so two widgets go to 1 and 2 and push
    // the product label to 3, keeping it last. Before init() there is no label and counting starts
    // at 0.
    for (int i = 0; i < m_statusWidgets.size(); ++i) {
        QWidget* widget = m_statusWidgets[i];
        widget->setFixedHeight(kStatusWidgetHeight);
        // Permanent widgets stand after the notice, the one normal widget.
        m_pStatusBar->insertPermanentWidget(m_noticeLabel ? i + 1 : i, widget, 0);
        // A notice keeps the room it was given until it goes.
        widget->setVisible(!noticeShown());
    }
}

void MainWin::showNotice(const QString& text, int milliseconds)
{
    // The label and its timer are made in init(); a notice before that is dropped.
    if (!m_noticeLabel)
        return;
    m_noticeLabel->setText(text);
    m_noticeLabel->show();
    // The readouts yield their room: they follow the mouse and are back as
    // soon as the notice goes, the notice is said once.
    for (QWidget* widget : m_statusWidgets)
        widget->hide();
    // Starting a running timer restarts it, so a second notice replaces the text and gets its full
    // time.
    m_noticeTimer->start(milliseconds);
}

void MainWin::clearNotice()
{
    if (!m_noticeLabel || !noticeShown())
        return;
    // The timer has already run out when it calls this, but a direct call may come earlier and
    // must stop it.
    m_noticeTimer->stop();
    m_noticeLabel->hide();
    m_noticeLabel->clear();
    for (QWidget* widget : m_statusWidgets)
        widget->show();
}

// isHidden() asks whether the label itself was hidden. isVisible() would also be false while the
// whole window is not shown, and a notice given then would count as absent.
bool MainWin::noticeShown() const { return m_noticeLabel && !m_noticeLabel->isHidden(); }

QString MainWin::notice() const { return noticeShown() ? m_noticeLabel->text() : QString(); }

QDialog* MainWin::preferencesDialog()
{
    // The dialog is made on the first request and kept. With no maker the result is null, and the
    // next call tries again.
    if (!m_preferencesDialog) {
        if (const PreferencesDialogMaker& maker = preferencesDialogMaker())
            m_preferencesDialog = maker(this);
    }
    return m_preferencesDialog;
}

QList<QMenu*> MainWin::allMenus() const
{
    // Every menu that descends from the window, sub-menus included.
    return findChildren<QMenu*>();
}

void MainWin::registerShortcutDefaults()
{
    Settings::CShortcuts& shortcuts = Settings::CMainWindow::instance().shortcuts();
    for (QMenu* m : allMenus()) {
        for (QAction* a : m->actions()) {
            // The object name is the key under which a shortcut is stored, so unnamed actions
            // cannot take part; separators and sub-menu entries have no shortcut to set.
            if (a->isSeparator() || a->menu() || a->objectName().isEmpty())
                continue;
            shortcuts.add(a->objectName(), a->toolTip(), Settings::CShortcuts::portableTexts(a->shortcuts()));
        }
    }
}

void MainWin::applyShortcuts()
{
    const Settings::CShortcuts& shortcuts = Settings::CMainWindow::instance().shortcuts();
    for (QMenu* m : allMenus()) {
        for (QAction* a : m->actions()) {
            QStringList keys;
            if (!shortcuts.find(a->objectName(), keys))
                continue;
            QList<QKeySequence> sequences;
            for (const QString& key : keys)
                sequences << QKeySequence::fromString(key, QKeySequence::NativeText);
            // This replaces the action's whole list: an action found with no keys loses its
            // shortcuts, while one that is not found keeps those it has.
            a->setShortcuts(sequences);
        }
    }
}

void MainWin::fillToolBar(QToolBar* toolbar, const QStringList& names)
{
    // The separators a previous fill made belong to the toolbar; drop them
    // so that re-applying does not pile them up.
    const QList<QAction*> previous = toolbar->actions();
    // clear() only takes the actions off the toolbar. Those of the menus must survive it, hence
    // the parent test before the delete below.
    toolbar->clear();
    for (QAction* a : previous) {
        if (a->isSeparator() && a->parent() == toolbar)
            delete a;
    }
    // Names are object names looked up anywhere below the window. An empty one makes a separator,
    // and an unknown one, such as a stale entry in the settings, is skipped.
    for (const QString& name : names) {
        if (name.isEmpty()) {
            toolbar->addSeparator();
        } else if (QAction* a = findChild<QAction*>(name)) {
            toolbar->addAction(a);
        }
    }
    Settings::CToolbars& prefs = Settings::CMainWindow::instance().toolbars();
    const int side = prefs.largeIcons().value() ? kLargeIcon : kSmallIcon;
    toolbar->setIconSize(QSize(side, side));
    toolbar->setToolButtonStyle(prefs.textLabels().value() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // Adding actions creates new buttons, so the filter has to be installed again after each fill.
    installToolTipEater(m_toolTipEater, toolbar);
}

void MainWin::installToolTipEater(CToolTipEventEater* eater, QToolBar* toolbar)
{
    for (QToolButton* button : toolbar->findChildren<QToolButton*>()) {
        button->removeEventFilter(eater);
        button->installEventFilter(eater);
    }
}

void MainWin::applyToolbars()
{
    Settings::CToolbars& prefs = Settings::CMainWindow::instance().toolbars();
    const struct {
        QToolBar* toolbar;
        Settings::TItem<QStringList>& names;
        Settings::TItem<bool>& shown;
    } bars[] = {
        {m_drawingModeToolBar, prefs.drawingMode(), prefs.drawingModeShown()},
        {m_fileToolBar, prefs.file(), prefs.fileShown()},
        {m_showToolBar, prefs.show(), prefs.showShown()},
        {m_toolsToolBar, prefs.tools(), prefs.toolsShown()},
        {m_viewToolBar, prefs.view(), prefs.viewShown()},
    };
    for (const auto& bar : bars)
        fillToolBar(bar.toolbar, bar.names.value());
    for (const auto& bar : bars)
        bar.toolbar->setVisible(bar.shown.value());
    // The sense is inverted: with hints switched off the eater is active and swallows the tips.
    if (m_toolTipEater)
        m_toolTipEater->setActive(!prefs.displayHints().value());
}

void MainWin::update(CPublisher* publisher)
{
    Settings::CMainWindow& main = Settings::CMainWindow::instance();
    // Publishers are told apart by address. Toolbars and shortcuts are in the subscribed list as
    // well, so they are handled first and return; otherwise they would invalidate the views too.
    if (publisher == &main.toolbars()) {
        applyToolbars();
        return;
    }
    if (publisher == &main.shortcuts()) {
        applyShortcuts();
        return;
    }
    for (CPublisher* section : subscribedSections()) {
        if (section == publisher) {
            // init() subscribes before it creates the view manager, so a change in between finds
            // none.
            if (m_viewManager)
                m_viewManager->invalidateViews();
            return;
        }
    }
}

void MainWin::closeEvent(QCloseEvent* event)
{
    if (CAppController* controller = CAppController::instance())
        controller->setClosing();
    // A run that pumps events would hold the event loop, and with it the
    // program's end, until its last step.
    CViewRun::stopRuns();
    Settings::CMainWindow& prefs = Settings::CMainWindow::instance();
    prefs.geometry().setValue(saveGeometry());
    // The 0 is the layout's version; restoreState() refuses a state saved under a different one,
    // so both sides must use the same number.
    prefs.windowState().setValue(saveState(0));
    event->accept();
}

void MainWin::CHost::setStatusWidgets(const QList<QWidget*>& widgets) { m_window->setStatusWidgets(widgets); }

void MainWin::CHost::updateActions() { m_window->updateActions(); }

void MainWin::CHost::clearObjectBrowser() { CObjectBrowserDock::clear(); }

bool MainWin::CHost::openStructure(KDBStructure* structure, const CommandLineRequest* request)
{
    CAppController* controller = CAppController::instance();
    // With no controller the result is false and the structure is not passed on.
    return controller && controller->openStructure(structure, CommandLineOptions::instance(), request);
}

QDialog* MainWin::CHost::createFileInfoDialog(QWidget* parent, const std::vector<QWidget*>& pages, int page)
{
    const FileInfoDialogMaker& maker = fileInfoDialogMaker();
    // The caller gets null when no maker is registered and must allow for it.
    return maker ? maker(parent, pages, page) : nullptr;
}

bool MainWin::CHost::glInfoRequested() const
{
    const CommandLineOptions* options = CommandLineOptions::instance();
    return options && options->glInfo;
}

} // namespace Zp5d
