/*
 * Gives a logarithm that is defined for every input, and reads files through descriptors. The log
 * floor is one value for the whole process, 0 until it is set. Both file functions open in binary
 * mode and repeat a read that a signal interrupted.
 */
#include <misc/misc.h>

#include <platform/dw_files.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double g_logFloor = 0.0;

} // namespace

double misc_safeLog10(double x)
{
    // NaN fails the comparison and takes the floor too.
    return x > 0 ? std::log10(x) : g_logFloor;
}

double misc_logFloor() { return g_logFloor; }

void misc_setLogFloor(double floor) { g_logFloor = floor; }

char* misc_readWholeFile(const char* path, long long* sizeOut)
{
    const int fd = DW_open(path, DW_O_RDONLY | DW_O_BINARY);
    if (fd < 0)
        return nullptr;
    // The size of what was opened, not of what the name meant a moment before.
    struct stat st;
    // Refusing the largest size_t value keeps size + 1 below from wrapping to 0.
    if (fstat(fd, &st) != 0 || st.st_size <= 0 || (unsigned long long)st.st_size >= (size_t)-1) {
        close(fd);
        return nullptr;
    }
    const size_t size = size_t(st.st_size);
    // The extra byte, zeroed by calloc, ends the text.
    char* buf = static_cast<char*>(std::calloc(size + 1, 1));
    if (!buf) {
        close(fd);
        return nullptr;
    }
    size_t have = 0;
    while (have < size) {
        const ssize_t n = read(fd, buf + have, size - have);
        if (n < 0 && errno == EINTR)
            continue;
        // An end of file here means that the file shrank after fstat; a partial buffer is never
        // returned.
        if (n <= 0) {
            std::free(buf);
            close(fd);
            return nullptr;
        }
        have += size_t(n);
    }
    close(fd);
    if (sizeOut)
        *sizeOut = (long long)size;
    return buf;
}

MiscTextCheck misc_checkTextFile(const char* path)
{
    MiscTextCheck check;
    const int fd = DW_open(path, DW_O_RDONLY | DW_O_BINARY);
    if (fd < 0)
        return check;
    check.opened = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // One zero byte settles the answer, so the rest is not read.
        if (std::memchr(buffer, 0, size_t(n))) {
            check.zeroByte = true;
            break;
        }
    }
    close(fd);
    return check;
}
