#include "gunzip_fuzz_read.h"

#include <fileload.h>
#include <messagesink.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <climits>

namespace {

const QTemporaryDir& folder()
{
    static const QTemporaryDir dir;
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
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Zp2d::QtZpFileLoad::uncompress(path, kind);
    QDir dir(folder().path());
    for (const QString& left : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(left);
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
