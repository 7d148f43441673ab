#pragma once
// The File menu (ids 18 to 27): opening and overlaying data files, loading
// and saving set files of the current view, Save As and Print of the view,
// the image export and file information dialogs, production mode, the four
// most recent files and Exit.

#include <framework/menus/menupattern.h>

#include <array>

namespace Zp5d {

class CFileMenu : public CActionMenu {
public:
    // How many recent files the submenu offers.
    static constexpr int kRecentEntries = 4;

    explicit CFileMenu(QMenuBar* menuBar);
    ~CFileMenu() override;

    void connectActions() override;
    // Enabled states and the recent-file entries.
    void updateActions() override;

    QMenu* recentFilesMenu() const { return m_recentFiles; }
    QAction* recentEntry(int k) const { return m_recentEntries[std::size_t(k)]; }

    // The four file-dialog commands.
    void openFiles();
    void overlayFiles();
    void loadSetFile();
    void saveSetFile();
    // A recent entry chosen: set files and vanished files leave the list.
    void openRecentFile(QAction* entry);

    // The filter lists of the data-file and set-file dialogs.
    static QString dataFileFilter();
    static QString setFileLoadFilter();
    static QString setFileSaveFilter();
    // A set-file name without a suffix gets "setx" ("run" -> "run.setx",
    // "run." -> "run.setx"); any suffix is kept.
    static QString completeSetFileName(const QString& name);

private:
    void exportImage();
    void showFileInfo();
    void exit();

    QMenu* m_recentFiles = nullptr;
    std::array<QAction*, kRecentEntries> m_recentEntries{};
};

} // namespace Zp5d
