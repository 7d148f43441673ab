// Linux side of the UTF-8 file front. The Linux file system takes the UTF-8
// bytes of a name as they are, so the wide route opens the original bytes
// with the narrow calls; only the runtime's open flags need translating.

#include <platform/dw_files.h>
#include <platform/dw_platform_layer.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

int hostFlags(int flags)
{
    int host = 0;
    switch (flags & 0x3) {
    case DW_O_WRONLY: host = O_WRONLY; break;
    case DW_O_RDWR: host = O_RDWR; break;
    default: host = O_RDONLY; break;
    }
    if (flags & DW_O_APPEND)
        host |= O_APPEND;
    if (flags & DW_O_CREAT)
        host |= O_CREAT;
    if (flags & DW_O_TRUNC)
        host |= O_TRUNC;
    if (flags & DW_O_EXCL)
        host |= O_EXCL;
    // Text and binary modes make no difference here.
    return host | O_CLOEXEC;
}

mode_t hostPermission(int permission)
{
    mode_t mode = 0;
    if (permission & DW_S_IREAD)
        mode |= S_IRUSR | S_IRGRP | S_IROTH;
    if (permission & DW_S_IWRITE)
        mode |= S_IWUSR | S_IWGRP | S_IWOTH; // narrowed by the umask
    return mode;
}

} // namespace

namespace DW_platform {

int openNarrow(const char* path, int flags, int permission)
{
    if (!path)
        return -1;
    if (flags & DW_O_CREAT)
        return ::open(path, hostFlags(flags), hostPermission(permission));
    return ::open(path, hostFlags(flags));
}

FILE* fopenNarrow(const char* path, const char* mode) { return std::fopen(path, mode); }

bool openBufNarrow(std::filebuf& buf, const char* path, std::ios_base::openmode mode)
{
    return buf.open(path, mode) != nullptr;
}

int openWide(const char16_t*, const char* utf8Path, int flags, int permission)
{
    return openNarrow(utf8Path, flags, permission);
}

FILE* fopenWide(const char16_t*, const char* utf8Path, const char16_t* wideMode)
{
    // The mode was widened byte by byte; narrow it back the same way.
    std::string mode;
    for (const char16_t* m = wideMode; *m; ++m)
        mode.push_back(static_cast<char>(*m));
    return std::fopen(utf8Path, mode.c_str());
}

bool openBufWide(std::filebuf& buf, const char16_t*, const char* utf8Path, std::ios_base::openmode mode)
{
    return buf.open(utf8Path, mode) != nullptr;
}

} // namespace DW_platform

namespace {

// Why a file of this mode is not read; empty for a regular file.
std::string kindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return std::string();
    if (S_ISFIFO(mode))
        return "is a FIFO (named pipe), not a regular file";
    if (S_ISDIR(mode))
        return "is a directory, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

std::string systemProblem(int error)
{
    if (error == ENOENT)
        return "does not exist";
    return std::string("cannot be opened: ") + std::strerror(error);
}

} // namespace

std::string DW_regularFileProblem(const char* path)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0)
        return systemProblem(path ? errno : ENOENT);
    return kindProblem(st.st_mode);
}

int DW_openRegularFile(const char* path, std::string* reason)
{
    std::string problem = DW_regularFileProblem(path);
    int fd = -1;
    if (problem.empty()) {
        // Non-blocking, so that a path swapped for a FIFO after the check
        // still cannot hold the open; the descriptor's own kind decides.
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st;
        if (fd < 0)
            problem = systemProblem(errno);
        else if (::fstat(fd, &st) != 0)
            problem = systemProblem(errno);
        else
            problem = kindProblem(st.st_mode);
        if (problem.empty()) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
                problem = systemProblem(errno);
        }
        if (!problem.empty() && fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (reason)
        *reason = problem;
    return fd;
}
