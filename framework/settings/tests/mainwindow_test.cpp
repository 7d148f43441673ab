/*
 * Checks the main window section and its members: recent files, shortcuts, toolbars and the
 * window's own layout items, all reached through the CMainWindow singleton. Values go out through
 * saveAll or are planted with CNativeStore, and come back through loadAll or a reparsed store. A
 * CRecorder logs the names of notified sections in order, which shows both who is told of an
 * import and that direct edits tell nobody. The fixtures derive from TempStoreTest, while the test
 * that registers the default shortcuts works on the store named by XDG_CONFIG_HOME.
 */
#include <framework/settings/tests/testsupport.h>

#include <framework/settings/mainwindow.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>

namespace Zp5d {
namespace Settings {
namespace {

using Log = std::vector<std::string>;

CMainWindow& mainWindow() { return CMainWindow::instance(); }

// What Windows does to a path; the identity on Linux hides the rule.
QString backslashes(const QString& path)
{
    // QString::replace changes the string in place, so it works on a copy of the const argument.
    QString p = path;
    return p.replace('/', '\\');
}

// Installs the backslash converter for each test, after the base set-up, and takes it out again
// before the base is torn down.
class RecentFiles : public TestSupport::TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        CRecentFiles::setSeparatorConverter(backslashes);
    }
    void TearDown() override
    {
        // The converter is set through a static function, so it would outlast the fixture and
        // change the paths seen by later tests.
        CRecentFiles::setSeparatorConverter(nullptr);
        TempStoreTest::TearDown();
    }
    CRecentFiles& mru() { return mainWindow().recentFiles(); }
    // Returns a reference to the live list, so each call sees the result of the latest edit.
    const QStringList& files() { return mru().recentFiles().value(); }
};

TEST_F(RecentFiles, AddFilePutsTheNativeFormFirstAndKeepsFour)
{
    TestSupport::CRecorder recorder;
    mru().addFile("a/b");
    EXPECT_EQ(files(), QStringList({"a\\b"}));

    // Each new file goes to the front, so the list ends up in reverse order of adding, with "a\b"
    // last.
    for (const char* f : {"c/1", "c/2", "c/3"})
        mru().addFile(f);
    EXPECT_EQ(files(), QStringList({"c\\3", "c\\2", "c\\1", "a\\b"}));

    mru().addFile("c/1");  // listed: moves to the front
    EXPECT_EQ(files(), QStringList({"c\\1", "c\\3", "c\\2", "a\\b"}));

    mru().addFile("c/4");  // a fifth distinct file drops the oldest
    EXPECT_EQ(files(), QStringList({"c\\4", "c\\1", "c\\3", "c\\2"}));

    mru().addFile("C/4");  // differs only in case: both stay
    EXPECT_EQ(files(), QStringList({"C\\4", "c\\4", "c\\1", "c\\3"}));

    // The argument is converted before the comparison: "c/1" removes the entry held as "c\1".
    mru().removeFile("c/1");
    EXPECT_EQ(files(), QStringList({"C\\4", "c\\4", "c\\3"}));
    mru().removeFile("not/listed");
    EXPECT_EQ(files(), QStringList({"C\\4", "c\\4", "c\\3"}));

    mru().clear();
    EXPECT_TRUE(files().isEmpty());
    mru().clear();
    // None of the calls above, including the clear of an already empty list, notifies a
    // subscriber.
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(RecentFiles, StoredSlashFormIsComparedInNativeForm)
{
    // Writing through the value() reference bypasses addFile, which is how unconverted slash paths
    // get into the list here.
    mru().recentFiles().value() = QStringList({"x/y", "p/q"});
    // The stored "x/y" equals "x\y" once converted, so it is replaced rather than joined by a
    // second entry. "p/q" is only compared, not rewritten, and keeps its slash.
    mru().addFile("x\\y");
    EXPECT_EQ(files(), QStringList({"x\\y", "p/q"}));
    mru().removeFile("p\\q");
    EXPECT_EQ(files(), QStringList({"x\\y"}));
}

TEST_F(RecentFiles, LoadedListKeepsItsLengthUntilTheNextAdd)
{
    {
        // The inner scope ends the store object, and with it any pending write, before loadAll
        // reads.
        CNativeStore store;
        store.setValue("/MainWindow/MRU/RecentFiles", QStringList({"1", "2", "3", "4", "5", "6"}));
    }
    loadAll();
    EXPECT_EQ(files().size(), 6);
    // The limit of four applies on adding, not on loading: with "7" in front, "1" to "3" fit and
    // "4" to "6" are dropped together.
    mru().addFile("7");
    EXPECT_EQ(files(), QStringList({"7", "1", "2", "3"}));
}

TEST_F(RecentFiles, ItemKeyAndPath)
{
    EXPECT_EQ(mru().recentFiles().key(), "/MainWindow/MRU/RecentFiles");
    EXPECT_EQ(mru().recentFiles().path(), "/Main Window/MRU/Recent Files");
    EXPECT_EQ(CRecentFiles::pageName(), "MRU");
}

// The thirteen default shortcuts the menus give their actions.
struct DefaultShortcut {
    // The name an action is registered and looked up under; it also ends the item's key.
    const char* objectName;
    const char* key;
    // Passed to translate() to tell equal source texts apart; it does not appear in the result.
    const char* disambiguation;
};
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

// A stand-in for the main window's menus: the thirteen actions with their
// default keys, split over a menu and a sub-menu, plus entries that must
// not be registered (separator, sub-menu entry, unnamed action) and one
// named action without a shortcut.
struct FakeMenus {
    FakeMenus()
    {
        // The sub-menu is created before any action, so its entry stands first in the top menu.
        // The registration order checked below depends on this.
        QMenu* sub = top.addMenu("Show From");
        int i = 0;
        for (const DefaultShortcut& d : kDefaultShortcuts) {
            // Even positions go to the top menu and odd ones to the sub-menu: FileOpen at 0 lands
            // in top, FileSaveAs at 1 in sub.
            QMenu* into = (i++ % 2) ? sub : &top;
            QAction* a = into->addAction(QString(d.objectName) + " text");
            a->setObjectName(d.objectName);
            // The tool tip, not the action's text, is what the test expects as the last part of
            // the item's path.
            a->setToolTip(QString("Tip of ") + d.objectName);
            // With no translation loaded, translate() returns the key text unchanged, so the
            // registered keys can be compared with the table.
            a->setShortcut(QKeySequence(QCoreApplication::translate("MainWin", d.key, d.disambiguation)));
            into->addSeparator();
        }
        top.addAction("unnamed");
        top.addAction("no keys")->setObjectName("ViewRegions");
    }
    QMenu top;
};

class ShortcutSection : public TestSupport::TempStoreTest {
protected:
    CShortcuts& shortcuts() { return mainWindow().shortcuts(); }
};

TEST_F(ShortcutSection, RegistrationFindAndSet)
{
    TestSupport::CRecorder recorder;
    // A marker value: a failed find must leave the caller's list as it was.
    QStringList keys{"untouched"};
    EXPECT_FALSE(shortcuts().find("FileOpen", keys));
    EXPECT_EQ(keys, QStringList{"untouched"});

    // A repeated name is not merged or rejected. Both entries stay in items(), and find and set
    // act on the first one, which is why the second keeps Ctrl+Insert further down.
    shortcuts().add("EditCopy", "Copy", {"Ctrl+C"});
    shortcuts().add("EditCopy", "Copy again", {"Ctrl+Insert"});
    shortcuts().add("HelpAbout", "About", {});
    EXPECT_TRUE(recorder.log.empty());
    // The key is built from the object name and the path from the display text.
    EXPECT_EQ(shortcuts().items()[0].key(), "/MainWindow/Shortcuts/EditCopy");
    EXPECT_EQ(shortcuts().items()[0].path(), "/Main Window/Shortcuts/Copy");

    ASSERT_TRUE(shortcuts().find("EditCopy", keys));
    EXPECT_EQ(keys, QStringList{"Ctrl+C"});
    shortcuts().set("EditCopy", {"Ctrl+K"});
    EXPECT_EQ(shortcuts().items()[0].value(), QStringList{"Ctrl+K"});
    EXPECT_EQ(shortcuts().items()[1].value(), QStringList{"Ctrl+Insert"});

    // Names are compared with case, so "editcopy" does not reach EditCopy, and set on an unknown
    // name does nothing and adds nothing.
    EXPECT_FALSE(shortcuts().find("editcopy", keys));
    shortcuts().set("editcopy", {"X"});
    shortcuts().set("Nothing", {"X"});
    EXPECT_EQ(shortcuts().items()[0].value(), QStringList{"Ctrl+K"});
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(ShortcutSection, EmptyListSavesAndLoadsAsEmpty)
{
    shortcuts().add("HelpAbout", "About", {});
    shortcuts().add("FileOpen", "Open", {"Ctrl+O"});
    saveAll();
    // Both values are swapped after the save, so load has to change both: HelpAbout back to an
    // empty list, which must not be taken for a missing key, and FileOpen back to Ctrl+O.
    shortcuts().set("HelpAbout", {"F2"});
    shortcuts().set("FileOpen", {});
    auto reread = reparsedStore();
    shortcuts().load(*reread);
    QStringList keys{"x"};
    ASSERT_TRUE(shortcuts().find("HelpAbout", keys));
    EXPECT_TRUE(keys.isEmpty());
    ASSERT_TRUE(shortcuts().find("FileOpen", keys));
    EXPECT_EQ(keys, QStringList{"Ctrl+O"});
}

TEST_F(ShortcutSection, NothingRegisteredSavesNothing)
{
    // Shortcut items exist only once they are registered, so a save before that leaves the group
    // without keys.
    saveAll();
    CNativeStore store;
    store.beginGroup("MainWindow/Shortcuts");
    EXPECT_TRUE(store.allKeys().isEmpty());
}

TEST_F(ShortcutSection, ImportNotifiesTheShortcutSubscribersOnce)
{
    shortcuts().add("FileOpen", "Open", {"Ctrl+O"});
    shortcuts().add("FilePrint", "Print", {"Ctrl+P"});
    TestSupport::CRecorder recorder;
    // Two items change, but the section reports once after taking its entries. The second value
    // also shows that one action may carry several key sequences.
    ImportMap map{{"/MainWindow/Shortcuts/FileOpen", QStringList{"Ctrl+Shift+O"}},
                  {"/MainWindow/Shortcuts/FilePrint", QStringList{"Ctrl+Alt+P", "F12"}}};
    importSections(map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(recorder.log, Log{"CShortcuts"});
}

TEST(ShortcutKeys, PortableTextRoundTrip)
{
    // "+" is both a key of its own and the character that joins modifiers to a key, so it must not
    // be taken for an empty combination.
    const QStringList texts{"Ctrl+Shift+L", "+", "Del", "F1"};
    EXPECT_EQ(CShortcuts::portableTexts(CShortcuts::keySequences(texts)), texts);
}

// Runs against the store XDG_CONFIG_HOME names, after the factory save, so
// that the file shows the registered shortcuts.
TEST(Shortcuts, RegisterThirteenDefaults)
{
    if (qgetenv("XDG_CONFIG_HOME").isEmpty())
        GTEST_SKIP() << "XDG_CONFIG_HOME is not set; the user's own store is left alone";
    createAll();
    FakeMenus menus;
    CShortcuts& shortcuts = mainWindow().shortcuts();
    shortcuts.addMenu(&menus.top);
    // Thirteen defaults and ViewRegions make 14. The separators, the sub-menu's own entry and the
    // unnamed action add nothing.
    ASSERT_EQ(shortcuts.items().size(), 14u);
    for (const DefaultShortcut& d : kDefaultShortcuts) {
        QStringList keys;
        ASSERT_TRUE(shortcuts.find(d.objectName, keys)) << d.objectName;
        EXPECT_EQ(keys, QStringList{d.key}) << d.objectName;
    }
    // The list starts non-empty, so the check proves that find overwrote it with the empty
    // shortcut list.
    QStringList keys{"x"};
    ASSERT_TRUE(shortcuts.find("ViewRegions", keys));
    EXPECT_TRUE(keys.isEmpty());
    // The sub-menu comes first in the top menu, so its actions register first.
    EXPECT_EQ(CShortcuts::objectName(shortcuts.items()[0]), "FileSaveAs");
    EXPECT_EQ(shortcuts.items()[0].path(), "/Main Window/Shortcuts/Tip of FileSaveAs");

    saveAll();
    QFile file(CNativeStore().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    // INI files write the first part of a key as the section and join the rest with backslashes,
    // hence "Shortcuts\FileOpen". The newlines at both ends make the match cover a whole line, and
    // a list of one key must be written as plain text.
    EXPECT_TRUE(text.contains("\nShortcuts\\FileOpen=Ctrl+O\n"));
    EXPECT_TRUE(text.contains("\nShortcuts\\ViewZoomIn=+\n"));
    EXPECT_TRUE(text.contains("\nShortcuts\\ViewShowFromTop=Ctrl+T\n"));
    createAll();
}

class Toolbars : public TestSupport::TempStoreTest {
protected:
    CToolbars& toolbars() { return mainWindow().toolbars(); }
};

TEST_F(Toolbars, FactoryContents)
{
    CToolbars& t = toolbars();
    EXPECT_EQ(t.drawingMode().value(),
              QStringList({"ViewSolid", "ViewMeshed", "ViewEdges", "ViewSolidAndMeshed", "ViewPointCloud"}));
    EXPECT_EQ(t.file().value(), QStringList({"FileOpen", "FileSaveAs"}));
    EXPECT_EQ(t.show().value(), QStringList({"ViewMaterials", "ViewRegions", "ViewContours", "ViewQuantity", "",
                                             "ViewIsosurfaces", "ViewRays", "ViewVectors", "", "ViewDisplay"}));
    EXPECT_EQ(t.tools().value(),
              QStringList({"ToolsObjectBrowser", "ToolsCutPlane", "ToolsCutLine", "ToolsHP4145", "ToolsIntegrate",
                           "ToolsMarkers", "ToolsProbe", "ToolsRuler", "ToolsLabels", "ToolsMovie",
                           "ToolsPoissonSolver", "ToolsTracers"}));
    EXPECT_EQ(t.view().value(),
              QStringList({"ViewZoomIn", "ViewZoomOut", "ViewZoomFull", "", "ViewPrevPage", "ViewNextPage"}));
    // The key is printed on failure, since the loop alone would not tell which flag was wrong.
    for (TItem<bool>* flag : {&t.drawingModeShown(), &t.fileShown(), &t.showShown(), &t.toolsShown(), &t.viewShown()})
        EXPECT_TRUE(flag->value()) << flag->key().toStdString();
    EXPECT_TRUE(t.largeIcons().value());
    EXPECT_FALSE(t.textLabels().value());
    EXPECT_TRUE(t.displayHints().value());
    EXPECT_EQ(t.show().key(), "/MainWindow/Toolbars/Toolbar/Show");
    EXPECT_EQ(t.show().path(), "/Main Window/Toolbars/Toolbar/Show");
    EXPECT_EQ(t.viewShown().path(), "/Main Window/Toolbars/Toolbar/View Shown");
    EXPECT_EQ(t.displayHints().key(), "/MainWindow/Toolbars/DisplayHints");
    EXPECT_EQ(t.displayHints().path(), "/Main Window/Toolbars/Display Hints");
}

TEST_F(Toolbars, ListsSurviveTheRealStoreExactly)
{
    const QStringList show = toolbars().show().value();
    // An empty list, a list of one empty string and a list of two are three different values and
    // must stay so. "A, B" holds the list separator, and "@odd" starts with the character
    // QSettings uses to mark its own encoded values.
    const std::vector<QStringList> cases = {
        {}, {""}, {"", ""}, show, {"A, B", "", "C"}, {"@odd"},
    };
    for (const QStringList& list : cases) {
        toolbars().file().value() = list;
        saveAll();
        // An unrelated value is put in first, so a load that left the item untouched would fail
        // the comparison.
        toolbars().file().value() = QStringList({"something", "else"});
        auto reread = reparsedStore();
        toolbars().load(*reread);
        EXPECT_EQ(toolbars().file().value(), list) << list.join('|').toStdString();
    }
}

class MainWindowPrefs : public TestSupport::TempStoreTest {};

TEST_F(MainWindowPrefs, FactoryItems)
{
    EXPECT_TRUE(mainWindow().geometry().value().isEmpty());
    EXPECT_TRUE(mainWindow().windowState().value().isEmpty());
    EXPECT_EQ(mainWindow().layoutStrategy().value(), CMainWindow::TileVertically);
    EXPECT_EQ(mainWindow().layoutStrategy().path(), "/Main Window/Window Layout");
    EXPECT_TRUE(mainWindow().shortcuts().items().empty());
}

TEST_F(MainWindowPrefs, ImportNotifiesRecentFilesAndMainWindowOnly)
{
    TestSupport::CRecorder recorder;
    // LargeIcons is already true, so its entry is consumed without a change and CToolbars is
    // missing from the log. The other three entries do change something: one in the recent files
    // and two in the main window, which reports both with a single notification.
    ImportMap map{{"/MainWindow/MRU/RecentFiles", QStringList{"/data/a.str"}},
                  {"/MainWindow/LayoutStrategy", QVariant(1)},
                  {"/MainWindow/Geometry", QVariant(QByteArray("geo"))},
                  {"/MainWindow/Toolbars/LargeIcons", QVariant(true)}};
    importSections(map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(recorder.log, (Log{"CRecentFiles", "CMainWindow"}));
    EXPECT_EQ(mainWindow().layoutStrategy().value(), CMainWindow::ThumbnailStack);
}

// Every member section that an import changes tells its own subscribers,
// whatever changed before it, and the main window section comes last.
TEST_F(MainWindowPrefs, ImportOfEveryMemberNotifiesEachInOrder)
{
    // The import can only reach a shortcut that is registered, so this has to come before it.
    mainWindow().shortcuts().add("FileOpen", "Open", {"Ctrl+O"});
    TestSupport::CRecorder recorder;
    ImportMap map{{"/MainWindow/MRU/RecentFiles", QStringList{"/data/a.str"}},
                  {"/MainWindow/Shortcuts/FileOpen", QStringList{"F3"}},
                  {"/MainWindow/Toolbars/Toolbar/File", QStringList{"FileOpen", "", "FilePrint"}},
                  {"/MainWindow/LayoutStrategy", QVariant(0)}};
    importSections(map);
    EXPECT_TRUE(map.empty());
    // The order follows the sections, not the map: recent files, shortcuts, toolbars, then the
    // main window itself.
    EXPECT_EQ(recorder.log, (Log{"CRecentFiles", "CShortcuts", "CToolbars", "CMainWindow"}));
    QStringList keys;
    ASSERT_TRUE(mainWindow().shortcuts().find("FileOpen", keys));
    EXPECT_EQ(keys, QStringList{"F3"});
    EXPECT_EQ(mainWindow().toolbars().file().value(), QStringList({"FileOpen", "", "FilePrint"}));
    EXPECT_EQ(mainWindow().layoutStrategy().value(), CMainWindow::Stack);
}

TEST_F(MainWindowPrefs, ResetRestoresEverythingAndNotifiesNobody)
{
    CMainWindow& mw = mainWindow();
    // The keys given to add become the default, so the reset below returns to Ctrl+O and does not
    // drop the entry.
    mw.shortcuts().add("FileOpen", "Open", {"Ctrl+O"});
    mw.shortcuts().set("FileOpen", {"F3"});
    mw.recentFiles().addFile("/a/b.str");
    mw.toolbars().file().setValue({"FileOpen"});
    mw.toolbars().textLabels().setValue(true);
    mw.geometry().setValue("g");
    mw.windowState().setValue("s");
    mw.layoutStrategy().setValue(CMainWindow::Stack);

    // Created after the edits, so the log holds only what the reset causes.
    TestSupport::CRecorder recorder;
    resetAll();
    EXPECT_TRUE(mw.recentFiles().recentFiles().value().isEmpty());
    QStringList keys;
    ASSERT_TRUE(mw.shortcuts().find("FileOpen", keys));
    EXPECT_EQ(keys, QStringList{"Ctrl+O"});
    EXPECT_EQ(mw.toolbars().file().value(), QStringList({"FileOpen", "FileSaveAs"}));
    EXPECT_FALSE(mw.toolbars().textLabels().value());
    EXPECT_TRUE(mw.geometry().value().isEmpty());
    EXPECT_TRUE(mw.windowState().value().isEmpty());
    EXPECT_EQ(mw.layoutStrategy().value(), CMainWindow::TileVertically);
    EXPECT_EQ(recorder.log, Log{"CMaterials"});  // the only section that notifies on reset
}

TEST_F(MainWindowPrefs, OutOfRangeLayoutAndBinaryStateSurviveTheStore)
{
    // The length is given because the first byte is zero. The rest includes a comma, an equals
    // sign and a newline, which would break up an INI line if written raw.
    const QByteArray state("\x00\xff\x01=,\n", 6);
    {
        CNativeStore store;
        store.setValue("/MainWindow/LayoutStrategy", 7);
        store.setValue("/MainWindow/WindowState", state);
    }
    auto reread = reparsedStore();
    mainWindow().load(*reread);
    // The number is kept as stored, neither clamped to a known layout nor replaced by the default.
    EXPECT_EQ(int(mainWindow().layoutStrategy().value()), 7);
    EXPECT_EQ(mainWindow().windowState().value(), state);
}

TEST_F(MainWindowPrefs, TreeShowsMembersBeforeOwnItems)
{
    // One registered shortcut gives the Shortcuts node a child; without it the count below would
    // be 0.
    mainWindow().shortcuts().add("FileOpen", "Open", {"Ctrl+O"});
    QTreeWidgetItem root;
    QTreeWidgetItem* node = mainWindow().tree(&root);
    EXPECT_EQ(node->text(0), "Main Window");
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    // Member sections are labelled with their page name, own items with their full path. The
    // indices used below rely on this order.
    EXPECT_EQ(texts, QStringList({"MRU", "Shortcuts", "Toolbars", "/Main Window/Geometry",
                                  "/Main Window/Window State", "/Main Window/Window Layout"}));
    EXPECT_EQ(node->child(0)->childCount(), 1);
    EXPECT_EQ(node->child(1)->childCount(), 1);
    EXPECT_EQ(node->child(1)->child(0)->data(0, kKeyRole).toString(), "/MainWindow/Shortcuts/FileOpen");
    // Five button lists, five shown flags and the three flags for large icons, text labels and
    // display hints make 13.
    EXPECT_EQ(node->child(2)->childCount(), 13);
    EXPECT_EQ(node->child(5)->data(0, kKeyRole).toString(), "/MainWindow/LayoutStrategy");
    // 3 is the number behind the default layout, TileVertically; the node carries it as a plain
    // integer.
    EXPECT_EQ(node->child(5)->data(0, kValueRole), QVariant(3));
}

} // namespace
} // namespace Settings
} // namespace Zp5d
