/*
 * Builds menus whose content is fixed by a name table and records the calls made on them, so that
 * a test can compare the log with what it expects. An action's id is its index in the name table,
 * and the start of its name picks the menu that makes it. A FakeMenuScope has to exist before a
 * window asks for its menus or dialog, since its constructor registers the makers and resets the
 * shared call log and dialog counter. Its destructor unregisters the makers but leaves the log
 * readable.
 */
#include <framework/shell/tests/fakemenus.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenuBar>

namespace ZpTest {

namespace {

using Zp5d::MainMenuKind;

// Ties an action's object name to its key text. The key is stored as source text and translated
// only when a menu is built; the disambiguation lets a translator treat the same key differently
// for each menu entry.
struct DefaultShortcut {
    const char* objectName;
    const char* key;
    const char* disambiguation;
};

// The factory shortcuts that the menus give their actions.
const DefaultShortcut kDefaultShortcuts[] = {
    {"FileOpen", "Ctrl+O", "File|Open"},
    {"FileSaveAs", "Ctrl+S", "File|Save As"},
    {"FileLoadSetFile", "Ctrl+Shift+L", "File|Load Set File"},
    {"FileSaveSetFile", "Ctrl+Shift+F", "File|Save Set File"},
    {"FilePrint", "Ctrl+P", "File|Print"},
    {"EditUndo", "Ctrl+Z", "Edit|Undo"},
    {"EditRedo", "Ctrl+Y", "Edit|Redo"},
    {"ViewZoomIn", "+", "View|Zoom In"},
    {"ViewZoomOut", "-", "View|Zoom Out"},
    {"ViewShowFromTop", "Ctrl+T", "View|Show From|Top"},
    {"WindowClose", "Del", "Window|Close"},
    {"WindowSelectAll", "Ctrl+A", "Window|SelectAll"},
    {"HelpHelp", "F1", "Help|Zephrane Help"},
};

} // namespace

const QStringList& actionObjectNames()
{
    // The position is the id, so inserting or reordering a name shifts the ids after it. Tests
    // rely on this with plain numbers: FileOpen is 22 and FileSaveAs is 26.
    static const QStringList names = {
        "EditDelete", "EditFunctions", "EditHide", "EditMakeOverlay", "EditOpaque", "EditPlotDifference",
        "EditPreferences", "EditRedo", "EditRedoAll", "EditResetDefaults", "EditShiftCoords", "EditShow",
        "EditSplitOverlay", "EditTransform2D", "EditTransformXyg", "EditTransparent", "EditUndo", "EditUndoAll",
        "FileExit", "FileExportImage", "FileInfo", "FileLoadSetFile", "FileOpen", "FileOverlay", "FilePrint",
        "FileProductionMode", "FileSaveAs", "FileSaveSetFile", "HelpAbout", "HelpHelp", "HelpReleaseNotes",
        "ProductionASASetup", "ProductionCalibration", "ProductionExperimentalResults",
        "ProductionFailureAnalysis", "ProductionInputDistributions", "ProductionInputParameterRanges",
        "ProductionInteractive", "ProductionMeasuredData", "ProductionOptimizerSetup", "ProductionSPCLimits",
        "ProductionSynthesis", "ProductionYieldAnalysis", "ToolsCutLine", "ToolsCutPlane", "ToolsHP4145",
        "ToolsIntegrate", "ToolsLabels", "ToolsMarkers", "ToolsMovie", "ToolsObjectBrowser",
        "ToolsPoissonSolver", "ToolsProbe", "ToolsRuler", "ToolsTracers", "ViewAnnotation", "ViewContours",
        "ViewDisplay", "ViewEdges", "ViewIsosurfaces", "ViewLevelNames", "ViewMaterials", "ViewMeshed",
        "ViewNextPage", "ViewNormalize", "ViewPointCloud", "ViewPrevPage", "ViewQuantity", "ViewRays",
        "ViewRegions", "ViewShowFromBack", "ViewShowFromBottom", "ViewShowFromFront", "ViewShowFromLeft",
        "ViewShowFromRight", "ViewShowFromTop", "ViewSolid", "ViewSolidAndMeshed", "ViewVectors",
        "ViewZoomFull", "ViewZoomIn", "ViewZoomOut", "WindowClose", "WindowDuplicate", "WindowSelectAll",
        "WindowStack", "WindowThumbStack", "WindowTileHorizontally", "WindowTileVertically",
    };
    return names;
}

QStringList& menuCalls()
{
    // One list for the whole process, so entries outlive the menus that wrote them until the next
    // FakeMenuScope clears it.
    static QStringList calls;
    return calls;
}

QString FakeMenu::menuName(MainMenuKind kind)
{
    // The kind is used directly as an index, so these names must stay in the order of the
    // enumerators, with File at 0 and Help at 6.
    static const char* const names[] = {"File", "Edit", "View", "Tools", "Production", "Window", "Help"};
    return QLatin1String(names[int(kind)]);
}

// Makes the actions whose names start with this menu's name and files each under its id. The menu
// bar becomes the Qt parent and so deletes the menu.
FakeMenu::FakeMenu(MainMenuKind kind, QMenuBar* menuBar) : QMenu(menuBar)
{
    const QString name = menuName(kind);
    // The ampersand makes the first letter the mnemonic, while the object name stays plain because
    // the prefix match and the call log use it.
    setTitle(QLatin1Char('&') + name);
    setObjectName(name);
    menuBar->addMenu(this);
    QMenu* showFrom = nullptr;
    if (kind == MainMenuKind::File) {
        QMenu* recent = addMenu(QStringLiteral("Recent Files"));
        recent->setObjectName(QStringLiteral("FileRecentFiles"));
        recent->addAction(QStringLiteral("1 a.str")); // recent entries carry no object name
        addSeparator();
    }
    if (kind == MainMenuKind::View) {
        showFrom = addMenu(QStringLiteral("Show From"));
        showFrom->setObjectName(QStringLiteral("ViewShowFrom"));
    }
    const QStringList& names = actionObjectNames();
    for (int id = 0; id < names.size(); ++id) {
        if (!names[id].startsWith(name))
            continue;
        // The text is the name without the menu's prefix: "FileOpen" in the File menu becomes
        // "Open". The menu is the parent, so the pointers kept in m_actions do not own anything.
        auto* a = new QAction(names[id].mid(name.size()), this);
        a->setObjectName(names[id]);
        a->setToolTip(QStringLiteral("Tip of ") + names[id]);
        for (const DefaultShortcut& d : kDefaultShortcuts) {
            if (names[id] == QLatin1String(d.objectName))
                a->setShortcut(QKeySequence(QCoreApplication::translate("MainWin", d.key, d.disambiguation),
                                            QKeySequence::NativeText));
        }
        // This action is made and can be found by its id, but it is put in no menu, so code that
        // walks the menus does not meet it.
        const bool contextOnly = names[id] == QLatin1String("EditResetDefaults");
        if (showFrom && names[id].startsWith(QLatin1String("ViewShowFrom")))
            showFrom->addAction(a);
        else if (!contextOnly)
            addAction(a);
        m_actions[id] = a;
        // Separators depend on the id, not on the position in the menu: ids 4, 9, 14 and so on are
        // followed by one. It goes into this menu even if the action went into the sub-menu or
        // nowhere, as with id 9.
        if (id % 5 == 4)
            addSeparator();
    }
}

void FakeMenu::connectActions() { menuCalls() << objectName() + QLatin1String(".connect"); }

void FakeMenu::updateActions() { menuCalls() << objectName() + QLatin1String(".update"); }

QAction* FakeMenu::action(int actionId)
{
    const auto it = m_actions.find(actionId);
    // An id that belongs to another menu, or to none, gives null, so a caller can ask one menu
    // after the other.
    return it == m_actions.end() ? nullptr : it->second;
}

int PreferencesDlg::made = 0;

PreferencesDlg::PreferencesDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Application Preferences"));
    ++made;
}

FakeMenuScope::FakeMenuScope()
{
    // Both are static and keep what earlier tests left, so they are reset before any menu of this
    // scope can be made.
    menuCalls().clear();
    PreferencesDlg::made = 0;
    Zp5d::setMainMenuMaker([](MainMenuKind kind, QMenuBar* bar) { return new FakeMenu(kind, bar); });
    Zp5d::setPreferencesDialogMaker([](QWidget* parent) { return new PreferencesDlg(parent); });
}

FakeMenuScope::~FakeMenuScope()
{
    Zp5d::setMainMenuMaker(nullptr);
    Zp5d::setPreferencesDialogMaker(nullptr);
}

} // namespace ZpTest
