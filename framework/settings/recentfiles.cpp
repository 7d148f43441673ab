/*
 * Maintains the recent-files list as one string-list item. Paths are compared in native form, so
 * two spellings of one file count as the same, and the separator rule is a process-wide function
 * pointer that falls back to Qt's.
 */
#include <framework/settings/recentfiles.h>

#include <QDir>

namespace Zp5d {
namespace Settings {

namespace {
const char kMainWindowPage[] = QT_TRANSLATE_NOOP("Preferences", "Main Window");
const char kRecentFilesPage[] = QT_TRANSLATE_NOOP("Preferences", "MRU");

CRecentFiles::SeparatorConverter g_converter = nullptr;
} // namespace

void CRecentFiles::setSeparatorConverter(SeparatorConverter converter) { g_converter = converter; }

QString CRecentFiles::toNative(const QString& path)
{
    return g_converter ? g_converter(path) : QDir::toNativeSeparators(path);
}

QString CRecentFiles::pageName() { return trPreferences(kRecentFilesPage); }

void CRecentFiles::init()
{
    m_recentFiles.init("/MainWindow/MRU/RecentFiles",
                       QStringLiteral("/%1/%2/%3")
                           .arg(trPreferences(kMainWindowPage), trPreferences(kRecentFilesPage),
                                trPreferences(QT_TRANSLATE_NOOP("Preferences", "Recent Files"))),
                       QStringList());
}

void CRecentFiles::addFile(const QString& path)
{
    const QString native = toNative(path);
    QStringList files{native};
    // Kept entries retain their stored spelling; only the comparison converts them. With A, B, C,
    // D listed, adding C gives C, A, B, D, and adding E gives E, A, B, C.
    for (const QString& entry : m_recentFiles.value())
        if (toNative(entry) != native)
            files << entry;
    while (files.size() > kMaxFiles)
        files.removeLast();
    m_recentFiles.setValue(files);
}

void CRecentFiles::removeFile(const QString& path)
{
    const QString native = toNative(path);
    QStringList files;
    for (const QString& entry : m_recentFiles.value())
        if (toNative(entry) != native)
            files << entry;
    m_recentFiles.setValue(files);
}

// The default set in init is an empty list, so a reset empties it.
void CRecentFiles::clear() { m_recentFiles.reset(); }

} // namespace Settings
} // namespace Zp5d
