/*
 * Builds a menu with a submenu of recent files, connects its actions and refreshes them each time
 * it is about to open. The submenu's actions are created once and hidden; updateActions later
 * fills them from the settings' list, storing the full path in each action's data. openRecentFile
 * reads that path back and either opens the file through the menu hooks or drops it from the list.
 * The remaining commands go to the current view, to the main window, or to dialogs run over the
 * current view.
 */
#include <framework/menus/filemenu.h>

#include <framework/menus/menuhooks.h>

#include <framework/dialogs/exportimagedlg.h>
#include <framework/dialogs/fileinfodlg.h>
#include <framework/shell/mainwin.h>
#include <framework/settings/settings.h>
#include <framework/views/view.h>
#include <framework/views/viewrun.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace Zp5d {

namespace {

using namespace ActionIds;

// Views whose state the File menu asks, in refresh order.
const int kViewDependent[] = {FileOverlay, FileSaveAs, FileLoadSetFile, FileSaveSetFile,
                              FileExportImage, FilePrint, FileProductionMode};

// Returns a reference into the settings singleton, so a removal made through it changes the same
// list that updateActions reads.
Settings::CRecentFiles& recentFiles() { return Settings::CMainWindow::instance().recentFiles(); }

} // namespace

// The order of the calls is the order on screen, so the submenu has to be built between the two
// separators around it. The recent-file actions lie outside the id scheme and are reached through
// m_recentEntries instead.
CFileMenu::CFileMenu(QMenuBar* menuBar)
    : CActionMenu(QT_TRANSLATE_NOOP("MainWin", "&File"), "File", kFirstFile, kFirstHelp - 1, menuBar)
{
    addEntry({FileOpen, QT_TRANSLATE_NOOP("MainWin", "&Open..."), ":/icons/images/std_open_file_24.png",
              QT_TRANSLATE_NOOP3("MainWin", "Ctrl+O", "File|Open")});
    addEntry({FileOverlay, QT_TRANSLATE_NOOP("MainWin", "&Overlay..."), ":/icons/images/overlay-24.png"});
    addEntry({FileSaveAs, QT_TRANSLATE_NOOP("MainWin", "&Save As..."), ":/icons/images/std_save_file_24.png",
              QT_TRANSLATE_NOOP3("MainWin", "Ctrl+S", "File|Save As")});
    addEntry({FileLoadSetFile, QT_TRANSLATE_NOOP("MainWin", "&Load Set File..."), ":/icons/images/setload-24.png",
              QT_TRANSLATE_NOOP3("MainWin", "Ctrl+Shift+L", "File|Load Set File")});
    addEntry({FileSaveSetFile, QT_TRANSLATE_NOOP("MainWin", "Save Set &File..."), ":/icons/images/setsave-24.png",
              QT_TRANSLATE_NOOP3("MainWin", "Ctrl+Shift+F", "File|Save Set File")});
    addSeparator();
    addEntry({FileExportImage, QT_TRANSLATE_NOOP("MainWin", "&Export Image..."),
              ":/icons/images/zp3d_export_clip_24.png"});
    addEntry({FilePrint, QT_TRANSLATE_NOOP("MainWin", "&Print..."), ":/icons/images/std_print_24.png",
              QT_TRANSLATE_NOOP3("MainWin", "Ctrl+P", "File|Print")});
    addEntry({FileProductionMode, QT_TRANSLATE_NOOP("MainWin", "Production &Mode"), ":/icons/images/prod-24.png"});
    addEntry({FileInfo, QT_TRANSLATE_NOOP("MainWin", "&Info"), ":/icons/images/info-24.png"});
    addSeparator();
    // Parented to this menu, which therefore deletes it; the same holds for the entries made
    // below.
    m_recentFiles = new QMenu(trMainWin("Recent &Files"), this);
    m_recentFiles->setObjectName(QStringLiteral("FileRecentFiles"));
    for (QAction*& entry : m_recentEntries) {
        entry = new QAction(this);
        // Hidden until updateActions has a path for it, so an entry without text or data is not
        // offered.
        entry->setVisible(false);
        m_recentFiles->addAction(entry);
    }
    // A submenu is placed in its parent through its menu action, which also fixes its position
    // among the other entries.
    addAction(m_recentFiles->menuAction());
    addSeparator();
    addEntry({FileExit, QT_TRANSLATE_NOOP("MainWin", "E&xit"), ":/icons/images/std_exit_24.png"});
}

CFileMenu::~CFileMenu() = default;

void CFileMenu::connectActions()
{
    connect(this, &QMenu::aboutToShow, this, &CFileMenu::updateActions);
    connect(action(FileOpen), &QAction::triggered, this, &CFileMenu::openFiles);
    connect(action(FileOverlay), &QAction::triggered, this, &CFileMenu::overlayFiles);
    connect(action(FileSaveAs), &QAction::triggered, this, [this]() { triggerCurrentView(FileSaveAs, false); });
    connect(action(FileLoadSetFile), &QAction::triggered, this, &CFileMenu::loadSetFile);
    connect(action(FileSaveSetFile), &QAction::triggered, this, &CFileMenu::saveSetFile);
    connect(action(FileExportImage), &QAction::triggered, this, &CFileMenu::exportImage);
    connect(action(FilePrint), &QAction::triggered, this, [this]() { triggerCurrentView(FilePrint, false); });
    connect(action(FileProductionMode), &QAction::triggered, this, [this]() {
        if (MainWin* window = mainWindow())
            window->showProductionMenu();
    });
    connect(action(FileInfo), &QAction::triggered, this, &CFileMenu::showFileInfo);
    // The action itself is captured, not its path: the path is read when the entry is chosen, so
    // refilling the entries needs no new connections.
    for (QAction* entry : m_recentEntries)
        connect(entry, &QAction::triggered, this, [this, entry]() { openRecentFile(entry); });
    connect(action(FileExit), &QAction::triggered, this, &CFileMenu::exit);
}

void CFileMenu::updateActions()
{
    CView* view = currentView();
    action(FileOpen)->setEnabled(true);
    for (int id : kViewDependent)
        setEnabledByView(view, id);
    action(FileInfo)->setEnabled(true);
    const QStringList paths = recentFiles().recentFiles().value();
    // An empty list greys the submenu as a whole, so it cannot be opened onto nothing.
    m_recentFiles->setEnabled(!paths.isEmpty());
    action(FileExit)->setEnabled(true);

    // Visits every slot, not just those with a path, so slots left over from a longer list are
    // hidden again. With two paths, slots 0 and 1 are filled and slots 2 and 3 hidden; paths
    // beyond kRecentEntries are not shown.
    for (int k = 0; k < kRecentEntries; ++k) {
        QAction* entry = m_recentEntries[std::size_t(k)];
        if (k >= paths.size()) {
            entry->setVisible(false);
            continue;
        }
        const QString& path = paths[k];
        // Separators are turned to "/" first because QFileInfo splits the name off there; a
        // Windows path with backslashes is thus cut correctly.
        QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
        // A file name's "&" would read as the entry's accelerator.
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The digit becomes the accelerator and counts from 1. A first path "data/R&D.str" gives
        // "&1 R&&D.str", which is displayed as "1 R&D.str" with the 1 underlined.
        entry->setText(QStringLiteral("&%1 %2").arg(QString::number(k + 1), name));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        // Keeps the path exactly as the list has it, because openRecentFile passes it to
        // removeFile; the visible text holds just the doctored name and could not serve for that.
        entry->setData(path);
        entry->setVisible(true);
    }
}

void CFileMenu::openRecentFile(QAction* entry)
{
    if (!entry)
        return;
    // The path is copied out of the action first, so it stays valid whatever happens to the list
    // or the entry afterwards.
    const QString path = entry->data().toString();
    const QString suffix = QFileInfo(path).suffix();
    // The suffix is what follows the last dot and its case is ignored, so "run.v2.SETX" counts as
    // a set file. Such a file is removed even though it exists, while any other file is removed
    // only when it is gone from disk.
    if (suffix.compare(QLatin1String("setx"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("set"), Qt::CaseInsensitive) == 0 || !QFileInfo::exists(path)) {
        // The entry's text is not touched here; the next updateActions closes the gap in the
        // submenu.
        recentFiles().removeFile(path);
        return;
    }
    menuHooks().openFile(path);
}

// The File menu's own dialogs work on the current view: its close ends them,
// with every box and chooser they ask.
void CFileMenu::exportImage()
{
    // The dialog lives on the stack and is destroyed on return, so nothing may keep a pointer to
    // it past this call.
    CExportImageDlg dialog(mainWindow());
    runDialogOverView(currentView(), &dialog);
}

// updateActions leaves this command enabled at all times, so it can also be reached with no
// current view.
void CFileMenu::showFileInfo()
{
    CFileInfoDlg dialog(mainWindow());
    runDialogOverView(currentView(), &dialog);
}

// Closing the window sends it a close event, which it can refuse; quitting the application
// directly would not give it that chance.
void CFileMenu::exit()
{
    if (MainWin* window = mainWindow())
        window->close();
}

} // namespace Zp5d
