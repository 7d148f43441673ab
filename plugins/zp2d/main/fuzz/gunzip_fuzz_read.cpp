#include <zp2d/main/fuzz/gunzip_fuzz_read.h>

#include <zp2d/main/fileload.h>
#include <zp2d/utils/messagesink.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <climits>

namespace {

// In memory where the system offers a folder there: every inflated file is
// flushed to its disk before it replaces anything, which on a real disk costs
// more than the inflation. A test process (the replay of the saved inputs)
// writes in its own temporary folder, which goes with it however it ends.
const QTemporaryDir& folder()
{
    const bool inMemory =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() && !qEnvironmentVariableIsSet("TEST_TMPDIR");
    static const QTemporaryDir dir(inMemory ? QStringLiteral("/dev/shm/zp2d_gunzip_fuzz-XXXXXX")
                                            : QDir::tempPath() + QStringLiteral("/zp2d_gunzip_fuzz-XXXXXX"));
    return dir;
}

// Inflates the input written under the name, with the compression of that kind.
void inflateAs(const uint8_t* data, size_t size, const QString& name, int kind)
{
    if (size > size_t(INT_MAX))
        return;
    // The failure boxes go nowhere.
    const Zp2d::MessageSink previous = Zp2d::setMessageSink([](const QKor::Error::Status&) {});
    const QString path = folder().filePath(name);
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The inflated file, and the input when the inflation failed: the
    // folder is empty again for the next input.
    const QString inflated = Zp2d::QtZpFileLoad::uncompress(path, kind);
    if (!inflated.isEmpty())
        QFile::remove(inflated);
    QFile::remove(path);
    Zp2d::setMessageSink(previous);
}

} // namespace

void zp2dGunzipFuzzRead(const uint8_t* data, size_t size)
{
    inflateAs(data, size, QStringLiteral("data.log.gz"), 1);
}

void zp2dUnlzwFuzzRead(const uint8_t* data, size_t size)
{
    inflateAs(data, size, QStringLiteral("data.log.Z"), 2);
}
