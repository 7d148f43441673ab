#pragma once
// A full disk for a test: a small tmpfs mounted over a fresh folder and
// filled to its last page, where the test may mount one (root); elsewhere
// (a CI runner without that right) a file-size limit of the process, which
// its child processes inherit, fails every write past the files already
// there (the system then says "File too large" instead of "No space left on
// device"). Files written before fill() are the "old files" a test checks.

#include <testsupport/file_size_limit.h>
#include <testsupport/test_start.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class FullDisk {
public:
    // What the tmpfs holds: the old files a test puts there and the filler.
    static constexpr const char* kDefaultSize = "256k";
    // The file that takes up the free space; not one of the test's files.
    static constexpr const char* kFiller = ".full-disk-filler";

    explicit FullDisk(const char* size = kDefaultSize)
    {
        std::string pattern = ZpTest::temporaryFolder() + "/zp_full_disk_XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        const std::string options = std::string("size=") + size + ",mode=0777";
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~FullDisk()
    {
        release();
        if (m_folder.empty())
            return;
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        removeAll(m_folder);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool valid() const { return !m_folder.empty(); }
    bool mounted() const { return m_mounted; }
    const std::string& folder() const { return m_folder; }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    // Takes the free space: the tmpfs gets a filler to its last page, or the
    // process a file-size limit of 0. False when neither worked.
    bool fill()
    {
        if (m_mounted) {
            const int fd = ::open(path(kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0)
                return false;
            const std::vector<char> block(4096, 'f');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            while (::write(fd, "f", 1) > 0) {
            }
            const bool full = errno == ENOSPC;
            ::close(fd);
            return full;
        }
        m_limit = std::make_unique<ScopedFileSizeLimit>(0);
        return m_limit->active();
    }
    // Gives the space back.
    void release()
    {
        m_limit.reset();
        if (m_mounted)
            ::unlink(path(kFiller).c_str());
    }
    // The system's reason of a write that meets this disk.
    std::string cause() const { return std::strerror(m_mounted ? ENOSPC : EFBIG); }

    // The folder's entries below it (files and folders, hidden ones too, in
    // no particular order) as paths relative to it, without the filler.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> all;
        list(m_folder, std::string(), all);
        return all;
    }

private:
    static void list(const std::string& folder, const std::string& prefix, std::vector<std::string>& out)
    {
        DIR* d = ::opendir(folder.c_str());
        if (!d)
            return;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || (prefix.empty() && name == kFiller))
                continue;
            out.push_back(prefix + name);
            struct stat st;
            if (::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                list(folder + "/" + name, prefix + name + "/", out);
        }
        ::closedir(d);
    }
    static void removeAll(const std::string& folder)
    {
        std::vector<std::string> all;
        list(folder, std::string(), all);
        // Deepest first: a folder's entries are listed after it.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const std::string full = folder + "/" + *it;
            if (::unlink(full.c_str()) != 0)
                ::rmdir(full.c_str());
        }
        ::unlink((folder + "/" + kFiller).c_str());
        ::rmdir(folder.c_str());
    }

    std::string m_folder;
    bool m_mounted = false;
    std::unique_ptr<ScopedFileSizeLimit> m_limit;
};
