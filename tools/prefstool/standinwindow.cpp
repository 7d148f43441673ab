/*
 * Builds a main window whose menus, commands and toolbars carry fixed object names, then keeps
 * their keys and buttons in step with the shared shortcut and toolbar settings. The constructor
 * creates the actions first, hands the menus to the shortcut settings, subscribes to both
 * publishers and applies the stored state once. Later notices arrive in update(), which reapplies
 * only the half whose publisher sent them. The object names tie it together, since settings refer
 * to commands by name and the window looks them up among its children. The describe methods read
 * the result back from the live widgets.
 */
#include <tools/prefstool/standinwindow.h>

#include <framework/settings/mainwindow.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace Zp5d;

namespace {

struct SCommand {
    const char* name;
    const char* text;
    const char* keys;
};

// Each action is a child of its menu, and the menus are children of the window, so the recursive
// findChildren() calls below reach them and Qt deletes them with the window.
void addCommands(QMenu* menu, std::initializer_list<SCommand> commands)
{
    for (const SCommand& c : commands) {
        auto* action = new QAction(QLatin1String(c.text), menu);
        action->setObjectName(QLatin1String(c.name));
        // The tip drops the mnemonic mark and the dots: "Save &As..." becomes "Save As".
        action->setToolTip(QString(QLatin1String(c.text)).remove('&').remove(QLatin1String("...")));
        // An empty key string leaves the action without a shortcut; the pointer itself must not be
        // null.
        if (*c.keys)
            action->setShortcut(QKeySequence::fromString(QLatin1String(c.keys), QKeySequence::PortableText));
        menu->addAction(action);
    }
}

Settings::CShortcuts& shortcuts() { return Settings::CMainWindow::instance().shortcuts(); }
Settings::CToolbars& toolbars() { return Settings::CMainWindow::instance().toolbars(); }

} // namespace

CStandInWindow::CStandInWindow()
{
    auto menu = [this](const char* name, const char* title) {
        auto* m = new QMenu(QLatin1String(title), this);
        m->setObjectName(QLatin1String(name));
        // QMenuBar::addMenu() does not take ownership, which is why the menu already has the
        // window as its parent.
        menuBar()->addMenu(m);
        return m;
    };
    QMenu* file = menu("File", "&File");
    addCommands(file, {{"FileOpen", "&Open...", "Ctrl+O"}, {"FileSaveAs", "Save &As...", "Ctrl+Shift+S"}});
    QMenu* edit = menu("Edit", "&Edit");
    addCommands(edit, {{"EditUndo", "&Undo", "Ctrl+Z"}, {"EditRedo", "&Redo", "Ctrl+Y"},
                       {"EditPreferences", "Pre&ferences...", ""}});
    QMenu* view = menu("View", "&View");
    addCommands(view, {{"ViewZoomIn", "Zoom &In", "Ctrl++"}, {"ViewZoomOut", "Zoom &Out", "Ctrl+-"},
                       {"ViewZoomFull", "Zoom &Full", ""}, {"ViewPrevPage", "&Previous Page", ""},
                       {"ViewNextPage", "&Next Page", ""}, {"ViewSolid", "&Solid", ""}, {"ViewMeshed", "&Meshed", ""},
                       {"ViewEdges", "&Edges", ""}, {"ViewSolidAndMeshed", "Solid &and Meshed", ""},
                       {"ViewPointCloud", "&Point Cloud", ""}, {"ViewMaterials", "&Materials", ""},
                       {"ViewRegions", "&Regions", ""}, {"ViewContours", "&Contours", ""},
                       {"ViewQuantity", "&Quantity", ""}, {"ViewIsosurfaces", "&Isosurfaces", ""},
                       {"ViewRays", "Ra&ys", ""}, {"ViewVectors", "&Vectors", ""}, {"ViewDisplay", "&Display", ""}});
    QMenu* tools = menu("Tools", "&Tools");
    addCommands(tools, {{"ToolsObjectBrowser", "&Object Browser", ""}, {"ToolsCutPlane", "Cut &Plane", ""},
                        {"ToolsCutLine", "Cut &Line", ""}, {"ToolsHP4145", "&HP4145", ""},
                        {"ToolsIntegrate", "&Integrate", ""}, {"ToolsMarkers", "&Markers", ""},
                        {"ToolsProbe", "P&robe", ""}, {"ToolsRuler", "R&uler", ""}, {"ToolsLabels", "L&abels", ""},
                        {"ToolsMovie", "Mo&vie", ""}, {"ToolsPoissonSolver", "Poisson &Solver", ""},
                        {"ToolsTracers", "&Tracers", ""}});
    addCommands(menu("Help", "&Help"), {{"HelpAbout", "&About", "F1"}});
    for (const char* name : {"FileToolBar", "ViewToolBar", "DrawingModeToolBar", "ShowToolBar", "ToolsToolBar"}) {
        QString title = QLatin1String(name);
        // Cuts the seven letters of "ToolBar", so "FileToolBar" gets the title "File".
        title.chop(7);
        if (title == QLatin1String("DrawingMode"))
            title = QStringLiteral("Drawing Mode");
        addToolBar(title)->setObjectName(QLatin1String(name));
    }
    // Must come after all commands exist and before applyShortcuts(), which looks the names up in
    // the list filled here.
    shortcuts().clear();
    for (QMenu* m : findChildren<QMenu*>())
        shortcuts().addMenu(m);
    shortcuts().subscribe(this);
    toolbars().subscribe(this);
    applyShortcuts();
    applyToolbars();
}

// Without this the publishers, which belong to the settings window instance, would keep pointers
// to a destroyed subscriber.
CStandInWindow::~CStandInWindow()
{
    shortcuts().unsubscribe(this);
    toolbars().unsubscribe(this);
}

void CStandInWindow::update(CPublisher* publisher)
{
    // The sender is told apart by address alone; a notice from another publisher changes nothing.
    if (publisher == &shortcuts())
        applyShortcuts();
    else if (publisher == &toolbars())
        applyToolbars();
}

void CStandInWindow::applyShortcuts()
{
    for (QAction* action : findChildren<QAction*>()) {
        QStringList keys;
        // A command that find() does not know keeps the keys it has; for a known one
        // setShortcuts() replaces the whole list, constructor defaults included.
        if (!action->objectName().isEmpty() && shortcuts().find(action->objectName(), keys))
            action->setShortcuts(Settings::CShortcuts::keySequences(keys));
    }
}

void CStandInWindow::applyToolbars()
{
    Settings::CToolbars& t = toolbars();
    const struct {
        const char* name;
        Settings::TItem<QStringList>& buttons;
        Settings::TItem<bool>& shown;
    } bars[] = {{"DrawingModeToolBar", t.drawingMode(), t.drawingModeShown()},
                {"FileToolBar", t.file(), t.fileShown()},
                {"ShowToolBar", t.show(), t.showShown()},
                {"ToolsToolBar", t.tools(), t.toolsShown()},
                {"ViewToolBar", t.view(), t.viewShown()}};
    for (const auto& bar : bars) {
        QToolBar* toolBar = findChild<QToolBar*>(QLatin1String(bar.name));
        // clear() only takes the actions off the bar. They belong to the menus and survive, so the
        // same ones can be added again. The lookup relies on the constructor having made all five
        // bars under these names.
        toolBar->clear();
        for (const QString& name : bar.buttons.value()) {
            // An empty name stands for a separator and an unknown one is skipped: "FileOpen", "",
            // "FileSaveAs" gives two buttons with a separator between them.
            if (name.isEmpty())
                toolBar->addSeparator();
            else if (QAction* action = findChild<QAction*>(name))
                toolBar->addAction(action);
        }
        const int size = t.largeIcons().value() ? 24 : 16;
        toolBar->setIconSize(QSize(size, size));
        toolBar->setToolButtonStyle(t.textLabels().value() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }
    for (const auto& bar : bars)
        findChild<QToolBar*>(QLatin1String(bar.name))->setVisible(bar.shown.value());
    // The stored setting has the opposite sense. This also overwrites whatever
    // setToolTipsSuppressed() set before the last toolbar notice.
    m_tipsSuppressed = !t.displayHints().value();
}

QStringList CStandInWindow::describeCommands() const
{
    QStringList lines;
    for (QAction* action : findChildren<QAction*>()) {
        // Separators and the menus' own title actions have no object name and are left out.
        if (action->objectName().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::PortableText);
        lines << QStringLiteral("%1: %2").arg(action->objectName(), keys.join(QStringLiteral(", ")));
    }
    return lines;
}

QStringList CStandInWindow::describeToolbars() const
{
    QStringList lines;
    for (QToolBar* toolBar : findChildren<QToolBar*>()) {
        QStringList buttons;
        for (QAction* action : toolBar->actions())
            buttons << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
        // isVisible() needs the window itself to be on screen, so before show() each bar reads
        // "hidden" whatever its setting. A line looks like "File (shown, 16 px): FileOpen, |,
        // FileSaveAs".
        lines << QStringLiteral("%1 (%2, %3 px%4): %5")
                     .arg(toolBar->windowTitle(), toolBar->isVisible() ? "shown" : "hidden")
                     .arg(toolBar->iconSize().width())
                     .arg(toolBar->toolButtonStyle() == Qt::ToolButtonTextUnderIcon ? ", labels" : "")
                     .arg(buttons.join(QStringLiteral(", ")));
    }
    return lines;
}
