#include "conversion_fuzz_read.h"

#include <fuzz_support.h>
#include <ktffile.h>

#include <QFile>
#include <QTemporaryDir>

void ktfConversionFuzzRead(const uint8_t* data, size_t size)
{
    // The conversion reads from an open file's descriptor, as the opener gives it.
    static const QTemporaryDir folder;
    ZpQuietOutput quiet;
    QFile file(folder.filePath(QStringLiteral("input.str")));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.flush();
    file.seek(0);
    const int index = ktf_newslot();
    if (index < 0)
        return;
    ktf_load_structure(ktf_slot(index), &file, nullptr);
    ktf_freeslot(index);
}
