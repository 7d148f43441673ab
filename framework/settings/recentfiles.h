#pragma once
// The recent-files list of the File menu, newest first. A member section of
// CMainWindow with its own subscribers.

#include <framework/settings/section.h>

namespace Zp5d {
namespace Settings {

class CRecentFiles : public TSection<CRecentFiles> {
public:
    // addFile() keeps at most this many entries.
    static constexpr int kMaxFiles = 4;

    // How a path is turned into the platform's native separators; one seam
    // so that the backslash rule can be exercised where it is the identity.
    using SeparatorConverter = QString (*)(const QString&);
    static void setSeparatorConverter(SeparatorConverter converter);  // null: the platform's
    static QString toNative(const QString& path);

    static QString pageName();
    void init();

    TItem<QStringList>& recentFiles() { return m_recentFiles; }

    // The file first in its native form, its other spellings removed, cut to
    // kMaxFiles. None of these three notifies.
    void addFile(const QString& path);
    void removeFile(const QString& path);
    void clear();

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_recentFiles);
    }

private:
    TItem<QStringList> m_recentFiles;
};

} // namespace Settings
} // namespace Zp5d
