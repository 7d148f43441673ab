// POSIX implementation of the safe replacement of a file (see dw_savefile.h).

#include <platform/dw_savefile.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes copied per read when an appending writer starts from the old file.
constexpr std::size_t kCopyChunk = 64 * 1024;

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names after links, so that a link stays a link and the file
// it points to is replaced; the path itself when it does not exist yet.
std::string resolvedTarget(const char* path)
{
    char resolved[PATH_MAX];
    if (::realpath(path, resolved))
        return resolved;
    return path;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int descriptor, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t done = ::write(descriptor, data, length);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (done == 0) {
            errno = ENOSPC;
            return false;
        }
        data += done;
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

// Renames the temporary over the target; a new-only target is never
// replaced (a hard link where the file system cannot rename so).
bool moveIntoPlace(const std::string& temporary, const std::string& target, bool newOnly)
{
    if (!newOnly)
        return ::rename(temporary.c_str(), target.c_str()) == 0;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(temporary.c_str(), target.c_str()) != 0)
        return false;
    ::unlink(temporary.c_str());
    return true;
}

} // namespace

DW_SaveFile::~DW_SaveFile() { discard(); }

void DW_SaveFile::fail(const char* what, int error)
{
    if (!m_failed) {
        m_error = (what && *what ? std::string(what) : m_target) + ": " + std::strerror(error);
        m_errorNumber = error;
        m_failed = true;
    }
}

bool DW_SaveFile::open(const char* target, bool keepContents)
{
    discard();
    m_failed = false;
    m_error.clear();
    m_errorNumber = 0;
    if (!target || !*target) {
        m_target.clear();
        fail("(no file name)", ENOENT);
        return false;
    }
    m_target = resolvedTarget(target);
    struct stat old;
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (exists && m_newOnly) {
        fail(m_target.c_str(), EEXIST);
        return false;
    }
    if (exists && S_ISDIR(old.st_mode)) {
        fail(m_target.c_str(), EISDIR);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe has no contents to keep and cannot be renamed
        // over: it is written in place.
        m_descriptor = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_descriptor < 0) {
            fail(m_target.c_str(), errno);
            return false;
        }
        return true;
    }
    std::string pattern = folderOf(m_target) + "/." + nameOf(m_target) + ".XXXXXX";
    const int descriptor = ::mkostemp(&pattern[0], O_CLOEXEC);
    if (descriptor < 0) {
        fail(m_target.c_str(), errno);
        return false;
    }
    m_descriptor = descriptor;
    m_temporary = pattern;
    if (exists) {
        // Best effort: a user other than the owner keeps the file as theirs
        // only where allowed; the mode is kept in any case.
        if (::fchown(m_descriptor, old.st_uid, old.st_gid) != 0) {
            // Not allowed: the file becomes the writer's, as a new one would.
        }
        ::fchmod(m_descriptor, old.st_mode & 07777);
    } else {
        ::fchmod(m_descriptor, newFileMode());
    }
    if (keepContents && exists) {
        const int source = ::open(m_target.c_str(), O_RDONLY | O_CLOEXEC);
        if (source < 0) {
            fail(m_target.c_str(), errno);
            return false;
        }
        std::string chunk(kCopyChunk, '\0');
        for (;;) {
            const ssize_t got = ::read(source, &chunk[0], chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                fail(m_target.c_str(), errno);
                break;
            }
            if (got == 0)
                break;
            if (!writeAll(m_descriptor, chunk.data(), static_cast<std::size_t>(got))) {
                fail(m_target.c_str(), errno);
                break;
            }
        }
        ::close(source);
        if (m_failed)
            return false;
    }
    return true;
}

bool DW_SaveFile::write(const void* data, std::size_t length)
{
    if (m_failed)
        return false;
    if (m_descriptor < 0) {
        fail(m_target.c_str(), EBADF);
        return false;
    }
    if (m_stream) {
        errno = 0;
        if (std::fwrite(data, 1, length, m_stream) != length) {
            fail(m_target.c_str(), errno ? errno : EIO);
            return false;
        }
        return true;
    }
    if (!writeAll(m_descriptor, static_cast<const char*>(data), length)) {
        fail(m_target.c_str(), errno);
        return false;
    }
    return true;
}

FILE* DW_SaveFile::stream()
{
    if (!m_stream && m_descriptor >= 0 && !m_failed) {
        // A device is open for writing only; a temporary can be read back.
        const bool writeOnly = (::fcntl(m_descriptor, F_GETFL) & O_ACCMODE) == O_WRONLY;
        m_stream = ::fdopen(m_descriptor, writeOnly ? "wb" : "w+b");
        if (!m_stream)
            fail(m_target.c_str(), errno);
    }
    return m_stream;
}

bool DW_SaveFile::commit()
{
    if (m_descriptor < 0) {
        if (!m_failed)
            fail(m_target.c_str(), EBADF);
        return false;
    }
    if (m_stream) {
        errno = 0;
        if ((std::fflush(m_stream) != 0 || std::ferror(m_stream)))
            fail(m_target.c_str(), errno ? errno : EIO);
    }
    // EINVAL: the file system cannot sync (nothing to lose by going on).
    if (!m_failed && ::fsync(m_descriptor) != 0 && errno != EINVAL)
        fail(m_target.c_str(), errno);
    int closed = 0;
    if (m_stream) {
        closed = std::fclose(m_stream);
        m_stream = nullptr;
    } else {
        closed = ::close(m_descriptor);
    }
    m_descriptor = -1;
    if (closed != 0)
        fail(m_target.c_str(), errno);
    if (m_temporary.empty())
        return !m_failed;
    if (!m_failed && !moveIntoPlace(m_temporary, m_target, m_newOnly))
        fail(m_target.c_str(), errno);
    if (m_failed) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    // Best effort: the rename itself reaches the disk with the folder.
    const int folder = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void DW_SaveFile::discard()
{
    if (m_stream)
        std::fclose(m_stream);
    else if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_stream = nullptr;
    m_descriptor = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}
