#include <zp2d/qtzpktf/fuzz/conversion_fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <zp2d/qtzpktf/ktffile.h>

#include <QFile>

#include <climits>
#include <sys/mman.h>
#include <unistd.h>

void ktfConversionFuzzRead(const uint8_t* data, size_t size)
{
    // The conversion reads from an open file's descriptor, as the opener
    // gives it: an in-memory file, made once and refilled for each input, so
    // that no input costs a write to disk.
    static const int descriptor = memfd_create("input.str", MFD_CLOEXEC);
    if (descriptor < 0 || size > size_t(INT_MAX))
        return;
    if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, data, size, 0) != ssize_t(size)
        || lseek(descriptor, 0, SEEK_SET) != 0)
        return;
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return;
    // One data set for the whole run, emptied after each input as a reload
    // empties it: a fresh one costs more than most inputs' reading.
    static const int index = ktf_newslot();
    if (index < 0)
        return;
    ZpQuietOutput quiet;
    ktf_load_structure(ktf_slot(index), &file, nullptr);
    ktf_clear(ktf_slot(index));
}
