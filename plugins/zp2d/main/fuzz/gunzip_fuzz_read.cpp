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

} // namespace

void zp2dGunzipFuzzRead(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX))
        return;
    // The failure boxes go nowhere.
    const Zp2d::MessageSink previous = Zp2d::setMessageSink([](const QKor::Error::Status&) {});
    const QString path = folder().filePath(QStringLiteral("data.log.gz"));
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Zp2d::QtZpFileLoad::uncompress(path, 1);
    QDir dir(folder().path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    Zp2d::setMessageSink(previous);
}
