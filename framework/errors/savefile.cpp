/*
 * Gives Qt writers a write-only, seekable device whose bytes go into a DW_SaveFile. After open(),
 * only commit() keeps the result; close(), discard() and destruction all drop it. Failures are
 * read back from the save's error number through cause().
 */
#include <framework/errors/savefile.h>

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Zp5d {

SaveFile::SaveFile(const QString& fileName) : m_fileName(fileName) {}

SaveFile::~SaveFile() { discard(); }

bool SaveFile::open(OpenMode mode)
{
    // ReadWrite contains the ReadOnly bit and is refused too; the error string is set, but cause()
    // stays empty because the save itself was not touched.
    if ((mode & QIODevice::ReadOnly) || (mode & QIODevice::Append)) {
        setErrorString(QString::fromLocal8Bit(std::strerror(EINVAL)));
        return false;
    }
    m_size = 0;
    if (!m_save.open(QFile::encodeName(m_fileName).constData())) {
        setErrorString(cause());
        return false;
    }
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    // The base class's close is called by name because the override would discard the save. It
    // also makes a second commit() return false.
    QIODevice::close();
    const bool committed = m_save.commit();
    if (!committed)
        setErrorString(cause());
    return committed;
}

void SaveFile::discard()
{
    if (isOpen())
        QIODevice::close();
    m_save.discard();
}

void SaveFile::close() { discard(); }

bool SaveFile::seek(qint64 position)
{
    // Writers that patch what they wrote (e.g. some image formats) go
    // through the stdio stream, which DW_SaveFile checks at commit.
    FILE* stream = m_save.stream();
    // The device's position moves first and the stream follows, so that both agree on where the
    // next write lands.
    if (!stream || position < 0 || !QIODevice::seek(position))
        return false;
    if (::fseeko(stream, off_t(position), SEEK_SET) != 0) {
        m_save.markFailed(errno);
        setErrorString(cause());
        return false;
    }
    return true;
}

QString SaveFile::cause() const
{
    return m_save.errorNumber() ? QString::fromLocal8Bit(std::strerror(m_save.errorNumber())) : QString();
}

qint64 SaveFile::readData(char*, qint64) { return -1; }

qint64 SaveFile::writeData(const char* data, qint64 length)
{
    if (!m_save.write(data, size_t(length))) {
        setErrorString(cause());
        return -1;
    }
    // pos() is still the start of this write. After seeking back to 10 in 100 bytes, writing 4
    // ends at 14 and the size stays 100.
    m_size = qMax(m_size, pos() + length);
    return length;
}

bool saveFileContents(const QString& fileName, const QByteArray& bytes, QString* cause)
{
    SaveFile file(fileName);
    // The first step that fails stops the chain, so a short write is never committed and the
    // destructor drops the temporary.
    const bool saved = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!saved && cause)
        *cause = file.cause();
    return saved;
}

} // namespace Zp5d
