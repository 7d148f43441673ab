#include "imagesave.h"

#include "errors.h"
#include "savefailure.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Zp5d {

namespace {

// Why the encoder's writes failed. A write that the disk cut short leaves the
// device's error without the system's reason ("Unknown error"); one more byte
// written to the temporary file (discarded in any case) meets the full disk
// and names it. Without a failing device it is the encoder's own reason (an
// unknown format, an image it cannot encode).
QString writeFailureCause(QSaveFile& file, const QImageWriter& writer)
{
    if (file.handle() >= 0) {
        errno = 0;
        if (::write(file.handle(), "\n", 1) < 0 && errno != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return writer.errorString();
}

} // namespace

QKor::Error::Status saveImageFile(const QImage& image, const QString& fileName, const char* format)
{
    if (image.isNull())
        return Errors::cannotWriteFile(fileName);
    // Unbuffered: a write the disk cuts short is seen by the encoder's next
    // write, not lost in the device's buffer when it closes.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cannotWriteFileBecause(fileName, file.errorString());
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        const QString cause = writeFailureCause(file, writer);
        file.cancelWriting();
        return cannotWriteFileBecause(fileName, cause);
    }
    if (!file.commit())
        return cannotWriteFileBecause(fileName, file.errorString());
    return Errors::success();
}

} // namespace Zp5d
