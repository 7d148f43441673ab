/*
 * Writes each input to disk under a chosen name, has its kind detected by path, then deletes it.
 */
#include <zp2d/qtzpktf/fuzz/filekind_fuzz_read.h>

#include <zp2d/qtzpktf/ktffile.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <climits>

namespace {

// Names whose endings the detection looks at.
const char* const kNames[] = {"data.csv", "DATA.CSV", "data.dat", "data.log", "data", "data.str", "data.tdr.csv"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

// Made on first use and shared by later inputs until exit.
const QTemporaryDir& folder()
{
    static const QTemporaryDir dir;
    return dir;
}

} // namespace

void ktfFileKindFuzzRead(const uint8_t* data, size_t size)
{
    if (size < 1 || size > size_t(INT_MAX))
        return;
    // A first byte of 9 gives 9 % 7 = 2, so data.dat.
    const QString path = folder().filePath(QString::fromLatin1(kNames[data[0] % kNameCount]));
    {
        // The inner scope closes the file, flushing its bytes before the detection runs.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    ktf_filekind(path);
    QFile::remove(path);
}
