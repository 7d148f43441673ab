/*
 * Writes an image to a file and reports the outcome either as a status or as a line on stderr.
 * Both public functions share one writer, which opens the file, encodes into it and commits last,
 * handing back the cause of a failure as text.
 */
#include <framework/errors/imagesave.h>

#include <framework/errors/errors.h>
#include <framework/errors/savefailure.h>
#include <framework/errors/savefile.h>

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

namespace Zp5d {

namespace {

// Sets *cause only on failure, so cause must not be null and means nothing after true.
bool writeImage(const QImage& image, const QString& fileName, const char* format, QString* cause)
{
    if (image.isNull()) {
        *cause = QImageWriter::tr("Image is empty");
        return false;
    }
    // A null or empty format falls back to the text after the last dot: "a.b.png" gives "png".
    const QByteArray chosen = format && *format ? QByteArray(format) : QFileInfo(fileName).suffix().toLatin1();
    SaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *cause = file.cause();
        return false;
    }
    QImageWriter writer(&file, chosen);
    if (!writer.write(image)) {
        // The disk's reason when a write failed, else the encoder's (an
        // unknown format, an image it cannot encode).
        *cause = file.cause().isEmpty() ? writer.errorString() : file.cause();
        return false;
    }
    // Reached only after a complete encode; the failures above return without committing.
    if (!file.commit()) {
        *cause = file.cause();
        return false;
    }
    return true;
}

} // namespace

QKor::Error::Status saveImageFile(const QImage& image, const QString& fileName, const char* format)
{
    // An empty image gets the plain report, without a cause.
    if (image.isNull())
        return Errors::cannotWriteFile(fileName);
    QString cause;
    if (!writeImage(image, fileName, format, &cause))
        return cannotWriteFileBecause(fileName, cause);
    return Errors::success();
}

// Here an empty image does reach writeImage, so its cause is printed.
bool saveImageFileOrSay(const char* tool, const QImage& image, const QString& fileName, const char* format)
{
    QString cause;
    if (writeImage(image, fileName, format, &cause))
        return true;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, qPrintable(fileName), qPrintable(cause));
    return false;
}

} // namespace Zp5d
