// The File menu and its file dialogs, with the choosers answered by the test:
// the recent-file entries follow the stored list and prune set files and
// vanished files silently; Open and Overlay skip files that are gone; set-file
// names are completed without replacing a file nobody was asked about; a view
// closed while a dialog was open is not written to.
#include <framework/menus/tests/menutest.h>

#include <framework/dialogs/exportimagedlg.h>
#include <framework/menus/filemenu.h>
#include <framework/dialogs/fileinfodlg.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include <unistd.h>

namespace Zp5d {
namespace {

using namespace ActionIds;
using ZpTest::FakeView2D;
using ZpTest::FakeView3D;
using ZpTest::MenuFixture;

// Each test gets a fresh fixture, so a new temporary directory and empty logs. A test makes its
// files, installs an answer with one of the choose helpers, then triggers an action; the handler
// runs to its end inside trigger(), so results can be checked on the next line. The helpers also
// check how the handler set up its dialog, so a test that opens a chooser covers that too.
class FileMenuTest : public ::testing::Test, public MenuFixture {
protected:
    // The cast is unchecked: it relies on the File kind being registered with a CFileMenu.
    CFileMenu* fileMenu() const { return static_cast<CFileMenu*>(window()->menu(MainMenuKind::File)); }
    // Returns the full path of a one-byte file. A directory named in the path has to exist
    // already, since QFile creates none. A failed open is a non-fatal expectation, so the path
    // still comes back and the test goes on.
    QString make(const QString& name, bool readOnly = false)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // Permissions change only after the write and close, as a file that already lacked write
        // permission could not be opened for writing.
        if (readOnly)
            file.setPermissions(QFileDevice::ReadOwner);
        return path;
    }
    // Replaces the whole stored list without going through the menu. The refresh has to come after
    // the write, because the recent entries are filled from the stored list.
    void setRecent(const QStringList& paths)
    {
        Settings::CMainWindow::instance().recentFiles().recentFiles().setValue(paths);
        window()->updateActions();
    }
    QStringList recent() const { return Settings::CMainWindow::instance().recentFiles().recentFiles().value(); }
    // The chooser takes these names, each time it is asked: a chooser of
    // data files to open, of one set file to load, of a set file to save
    // (which asks itself before it replaces a file).
    void choose(const QStringList& names)
    {
        // The names are captured by value because the lambda runs at a later trigger, when the
        // parameter is gone. It stays installed until another helper replaces it, so repeated
        // triggers get the same answer. An empty list stands for a cancelled dialog.
        chooser = [names, this](QFileDialog& files) {
            seen(files);
            EXPECT_EQ(files.parentWidget(), window());
            EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFiles);
            EXPECT_EQ(files.nameFilters().join(QLatin1String(";;")), CFileMenu::dataFileFilter());
            return names;
        };
    }
    void chooseOne(const QString& name)
    {
        chooser = [name, this](QFileDialog& files) {
            seen(files);
            EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(files.nameFilters().join(QLatin1String(";;")), "Set Files (*.setx *.set);;All Files (*)");
            // An empty name must become an empty list: QStringList(name) would hold one empty
            // string, which is a choice and not a cancel.
            return name.isEmpty() ? QStringList() : QStringList(name);
        };
    }
    void chooseSave(const QString& name)
    {
        chooser = [name, this](QFileDialog& files) {
            seen(files);
            EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
            // Confirmation must stay on in the chooser, since the menu asks by itself only when it
            // has completed the typed name to a different one.
            EXPECT_FALSE(files.testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(files.nameFilters().join(QLatin1String(";;")), "Set Files (*.setx);;All Files (*)");
            return name.isEmpty() ? QStringList() : QStringList(name);
        };
    }
    // Logs the dialog as the handler prepared it, before any answer is given, so a cancelled
    // dialog is recorded as well.
    void seen(const QFileDialog& files)
    {
        captions << files.windowTitle();
        starts << files.directory().absolutePath();
    }

    // Removed with all its contents when the fixture is destroyed.
    QTemporaryDir dir;
    // One entry per chooser shown, never cleared within a test; hence the tests look at first() or
    // last() when several dialogs have run.
    QStringList captions;
    QStringList starts;
};

TEST_F(FileMenuTest, EntriesShortcutsAndEnabling)
{
    QStringList order;
    // Flattens the menu to one string: a bar for a separator, the submenu's object name for an
    // entry that opens one, otherwise the action's own name. A moved or missing entry then shows
    // up in a single comparison.
    for (QAction* a : fileMenu()->actions())
        order << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->objectName() : a->objectName());
    EXPECT_EQ(order.join(','), "FileOpen,FileOverlay,FileSaveAs,FileLoadSetFile,FileSaveSetFile,|,FileExportImage,"
                               "FilePrint,FileProductionMode,FileInfo,|,FileRecentFiles,|,FileExit");
    EXPECT_EQ(fileMenu()->recentFilesMenu()->title(), "Recent &Files");
    // Runs past both ends of the menu's own range: ids 18 to 27 are its ten commands, while -1,
    // 17, 28 and 89 must give null rather than another menu's action.
    for (int id = -1; id <= 89; ++id)
        EXPECT_EQ(fileMenu()->action(id) != nullptr, id >= 18 && id <= 27) << id;

    // Nothing open: Open, Info and Exit, and Recent Files only with a list.
    setRecent({});
    for (int id = kFirstFile; id < kFirstHelp; ++id)
        EXPECT_EQ(action(id)->isEnabled(), id == FileOpen || id == FileInfo || id == FileExit) << id;
    EXPECT_FALSE(fileMenu()->recentFilesMenu()->isEnabled());
    setRecent({make("a.str")});
    EXPECT_TRUE(fileMenu()->recentFilesMenu()->isEnabled());

    FakeView2D* view = add2D();
    // The view names the commands it accepts. Overlay is left out, so it has to stay disabled even
    // though a view is now open.
    view->enabled = {FileSaveAs, FilePrint};
    window()->updateActions();
    EXPECT_TRUE(action(FileSaveAs)->isEnabled());
    EXPECT_TRUE(action(FilePrint)->isEnabled());
    EXPECT_FALSE(action(FileOverlay)->isEnabled());
    action(FileSaveAs)->trigger();
    action(FilePrint)->trigger();
    // Each pair is the command id and the checked flag, which is false for these plain commands.
    EXPECT_EQ(view->triggered, (std::vector<std::pair<int, bool>>{{FileSaveAs, false}, {FilePrint, false}}));
}

TEST_F(FileMenuTest, RecentEntriesFollowTheList)
{
    setRecent({});
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(fileMenu()->recentEntry(k)->isVisible());
    const QString a = make("a.str");
    const QString b = make("b&c.log");
    const QString c = make("c.csv");
    setRecent({a, b, c});
    EXPECT_EQ(fileMenu()->recentEntry(0)->text(), "&1 a.str");
    EXPECT_EQ(fileMenu()->recentEntry(1)->text(), "&2 b&&c.log"); // the file's & is no accelerator
    EXPECT_EQ(fileMenu()->recentEntry(2)->text(), "&3 c.csv");
    EXPECT_EQ(fileMenu()->recentEntry(1)->statusTip(), QDir::toNativeSeparators(b));
    // The text shows only the file name, so the entry's data has to carry the full path.
    EXPECT_EQ(fileMenu()->recentEntry(2)->data().toString(), c);
    EXPECT_TRUE(fileMenu()->recentEntry(2)->isVisible());
    EXPECT_FALSE(fileMenu()->recentEntry(3)->isVisible());

    // Five files for four entries: d.dat takes the last one and e.dat gets none.
    setRecent({a, b, c, make("d.dat"), make("e.dat")});
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(fileMenu()->recentEntry(k)->isVisible()) << k;
    EXPECT_EQ(fileMenu()->recentEntry(3)->text(), "&4 d.dat");
}

TEST_F(FileMenuTest, RecentEntryOpensOrPrunesSilently)
{
    const QString a = make("a.str");
    const QString gone = dir.path() + "/gone.str";
    // The upper-case suffix checks that a set file is recognised whatever its case. The file
    // exists, so only its kind can be the reason for dropping it.
    const QString set = make("x.SETX");
    const QString third = make("third.log");
    setRecent({a, gone, third, set});
    fileMenu()->recentEntry(2)->trigger();
    EXPECT_EQ(opened, QStringList{third});
    fileMenu()->recentEntry(1)->trigger();
    fileMenu()->recentEntry(3)->trigger();
    // Still the single earlier open: neither the vanished file nor the set file was passed on. The
    // stored list loses both and keeps the order of the rest.
    EXPECT_EQ(opened, QStringList{third});
    EXPECT_EQ(recent(), QStringList({a, third}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileMenuTest, OpenSkipsVanishedFilesInOrder)
{
    const QString one = make("one.str");
    const QString three = make("three.log");
    // The missing file sits in the middle, so stopping at the first gap would lose three.log.
    choose({one, dir.path() + "/two.str", three});
    action(FileOpen)->trigger();
    EXPECT_EQ(opened, QStringList({one, three}));
    EXPECT_EQ(captions, QStringList{"Open"});
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileMenuTest, OverlayAsksTheControllerOnlyWithExistingFiles)
{
    // A cancel and a choice made up only of vanished files both leave nothing to overlay, and the
    // controller must not be called with an empty list.
    choose({});
    action(FileOverlay)->trigger();
    choose({dir.path() + "/gone.log"});
    action(FileOverlay)->trigger();
    EXPECT_TRUE(overlays.empty());
    const QString a = make("a.log");
    const QString b = make("b.log");
    choose({a, dir.path() + "/gone.log", b});
    action(FileOverlay)->trigger();
    // One call carries all the surviving files together. The assertion is fatal because the next
    // line indexes the list.
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0], QStringList({a, b}));
    EXPECT_EQ(captions.last(), "Overlay");
}

TEST_F(FileMenuTest, DataFileFilterList)
{
    // The literal text is pinned here only; choose() compares a dialog with dataFileFilter()
    // itself and would follow any change to it.
    EXPECT_EQ(CFileMenu::dataFileFilter(),
              "Zephrane Files (*.str *.log *.rsm *.sta *.dat *.csv *.nfp *.ffp *.spc *.net);;Structure Files (*.str);;"
              "Log Files (*.log);;RSM Files (*.rsm);;Statistics Files (*.sta);;HRX Raw Files (*.csv);;"
              "User Data Files (*.dat);;Near Field Pattern (*.nfp);;Far Field Pattern (*.ffp);;"
              "Spectra Files (*.spc);;Spice Files (*.net);;All Files (*)");
}

TEST_F(FileMenuTest, SaveSetFileNames)
{
    // A name without a suffix, or ending in a bare dot, gets .setx, and "run." gains no second
    // dot. A suffix that was typed is kept, even an unrelated one such as .txt.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"run", "run.setx"}, {"run.", "run.setx"}, {"run.set", "run.set"}, {"run.txt", "run.txt"}};
    FakeView2D* view = add2D();
    for (const auto& c : cases) {
        view->saved.clear();
        chooseSave(dir.path() + "/" + c.typed);
        action(FileSaveSetFile)->trigger();
        EXPECT_EQ(view->saved, QStringList(dir.path() + "/" + c.written)) << c.typed;
    }
    EXPECT_EQ(captions.first(), "Save Set File");
    // Saving also moves the working directory to the folder of the chosen file.
    EXPECT_EQ(Settings::CGeneral::instance().workingDirectory(), dir.path());
    // Cancelled: nothing written, nothing moved.
    view->saved.clear();
    chooseSave(QString());
    action(FileSaveSetFile)->trigger();
    EXPECT_TRUE(view->saved.isEmpty());
}

// The chooser confirmed "run"; the file written is run.setx, so an existing
// run.setx is asked about before it is replaced.
TEST_F(FileMenuTest, CompletedNameThatExistsIsAskedAbout)
{
    FakeView2D* view = add2D();
    make("run.setx");
    QStringList asked;
    bool answer = false;
    // Both variables are captured by reference, so changing answer later changes the reply without
    // installing a new callback.
    question = [&asked, &answer](QMessageBox& box) {
        asked << box.windowTitle() + "|" + box.text();
        return answer;
    };
    chooseSave(dir.path() + "/run");
    action(FileSaveSetFile)->trigger();
    EXPECT_TRUE(view->saved.isEmpty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Zephrane Information|A file already exists with the name\n" + dir.path() +
                            "/run.setx\nDo you want to overwrite this file?");
    // The same chooser answers "run" again. The question comes a second time and is now accepted,
    // so saved holds exactly one path, the refused attempt having added none.
    answer = true;
    action(FileSaveSetFile)->trigger();
    EXPECT_EQ(view->saved, QStringList(dir.path() + "/run.setx"));
    // A name saved as typed was confirmed by the chooser itself.
    chooseSave(dir.path() + "/run.setx");
    action(FileSaveSetFile)->trigger();
    // Still two questions after three saves: the typed run.setx equals the written name, so the
    // menu adds no question of its own.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(FileMenuTest, ReadOnlySetFileIsReportedAndNotWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files";
    FakeView2D* view = add2D();
    make("run.setx", true);
    // The typed name "run" does not exist; it is the completed run.setx whose permissions decide.
    chooseSave(dir.path() + "/run");
    action(FileSaveSetFile)->trigger();
    EXPECT_TRUE(view->saved.isEmpty());
    EXPECT_EQ(ZpTest::describe(reports),
              QStringList("Can Not Write File|Unable to overwrite selected set file.\n\nPlease check the file's "
                          "permissions."));
}

TEST_F(FileMenuTest, LoadSetFileReportsErrorsOnly)
{
    FakeView3D* view = add3D();
    const QString set = make("scene.setx");
    chooseOne(set);
    view->loadStatus = QKor::Error::Status(3, "Zephrane", 13, "Can Not Read Set File", "broken");
    action(FileLoadSetFile)->trigger();
    EXPECT_EQ(view->loaded, QStringList{set});
    EXPECT_EQ(ZpTest::describe(reports), QStringList("Can Not Read Set File|broken"));
    // Only the first status produces a message. This one must add none, so the count stays at one
    // after the second load.
    view->loadStatus = QKor::Error::Status(4, "Zephrane", 1, "Note", "warned");
    action(FileLoadSetFile)->trigger();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(captions.first(), "Load Set File");
}

// A FIFO chosen as the set file is refused at once with the reason: the
// view never opens it (its reader would wait for a writer for ever).
TEST_F(FileMenuTest, LoadSetFileRefusesAFifo)
{
    FakeView3D* view = add3D();
    const QString fifo = dir.path() + "/f.setx";
    // Fatal on failure, because without the FIFO the path would merely be missing and another
    // refusal would be tested. encodeName gives the 8-bit file name the system call needs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    chooseOne(fifo);
    action(FileLoadSetFile)->trigger();
    EXPECT_TRUE(view->loaded.isEmpty());
    EXPECT_EQ(ZpTest::describe(reports),
              QStringList("Can Not Read File|Unable to read the file\n\"" + fifo +
                          "\".\n\nIt is a FIFO (named pipe), not a regular file."));
}

TEST_F(FileMenuTest, WorkingDirectoryFollowsAChosenSetFileNotACancel)
{
    add2D();
    // Has to come before make(), which cannot create the folder.
    QDir(dir.path()).mkdir("sets");
    const QString set = make("sets/a.setx");
    chooseOne(set);
    action(FileLoadSetFile)->trigger();
    EXPECT_EQ(Settings::CGeneral::instance().workingDirectory(), dir.path() + "/sets");
    chooseOne(QString());
    action(FileLoadSetFile)->trigger();
    EXPECT_EQ(Settings::CGeneral::instance().workingDirectory(), dir.path() + "/sets");
    // The next dialog starts there.
    choose({});
    // The dialog is cancelled at once; only the start directory logged by seen() matters here.
    action(FileOpen)->trigger();
    EXPECT_EQ(starts.last(), dir.path() + "/sets");
}

// A remote request can close the view while the chooser's event loop runs.
TEST_F(FileMenuTest, AViewClosedDuringTheDialogIsLeftAlone)
{
    FakeView2D* view = add2D();
    const QString set = make("a.setx");
    // The view dies inside the dialog and a valid file is still returned, so the handler goes on
    // past the cancel check. It has to find out after the dialog that its view is gone, not use a
    // pointer taken before. The save path below is tried the same way.
    chooser = [view, set](QFileDialog&) {
        delete view;
        return QStringList(set);
    };
    action(FileLoadSetFile)->trigger();
    FakeView2D* second = add2D();
    chooser = [second, this](QFileDialog&) {
        delete second;
        return QStringList(dir.path() + "/b.setx");
    };
    action(FileSaveSetFile)->trigger();
    EXPECT_TRUE(ZpTest::FakeView2D::live().empty());
}

TEST_F(FileMenuTest, ProductionModeExportImageInfoAndExit)
{
    action(FileProductionMode)->trigger();
    action(FileProductionMode)->trigger();
    EXPECT_TRUE(window()->menu(MainMenuKind::Production)->menu()->menuAction()->isVisible());

    QStringList kinds;
    // Answers dialogs for as long as it is in scope. kinds is declared first and so outlives the
    // lambda that refers to it. A dialog of neither type adds nothing, which makes the comparison
    // below fail.
    const DialogRunnerInPlace runner([&kinds, this](QDialog* dialog) {
        EXPECT_EQ(dialog->parentWidget(), window());
        if (dynamic_cast<CExportImageDlg*>(dialog))
            kinds << "export";
        if (dynamic_cast<CFileInfoDlg*>(dialog))
            kinds << "info";
        return int(QDialog::Rejected);
    });
    action(FileExportImage)->trigger();
    action(FileInfo)->trigger();
    EXPECT_EQ(kinds, QStringList({"export", "info"}));

    // The view manager makes the same dialog for a view's own pages.
    std::unique_ptr<QDialog> made(manager()->createFileInfoDialog({}, 0));
    // The unique_ptr may own a dialog that also has a parent: a deleted QObject leaves its
    // parent's list of children, and this happens before the fixture's window goes.
    auto* info = dynamic_cast<CFileInfoDlg*>(made.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->parentWidget(), manager());
    EXPECT_EQ(info->pages().size(), 1u);

    manager()->hide(); // no GL context needed
    // The window has to be visible first, or the last check would hold even if Exit did nothing.
    window()->show();
    action(FileExit)->trigger();
    EXPECT_FALSE(window()->isVisible());
}

} // namespace
} // namespace Zp5d
