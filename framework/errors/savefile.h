#pragma once
// The save of a user's file for Qt code: a device over DW_SaveFile, so that a
// text stream, an image or PDF writer or plain bytes go to a temporary file
// beside the target, which replaces it only on commit(). On any failure the
// old file stays byte for byte, no temporary remains and cause() gives the
// system's reason (e.g. "No space left on device").

#include <platform/dw_savefile.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace Zp5d {

class SaveFile : public QIODevice {
public:
    explicit SaveFile(const QString& fileName);
    // Drops the temporary unless commit() succeeded.
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    const QString& fileName() const { return m_fileName; }
    // For a file that must be new (see DW_SaveFile::setNewOnly); before open().
    void setNewOnly(bool newOnly) { m_save.setNewOnly(newOnly); }

    // Write-only; Text is accepted and changes nothing (line ends stay as
    // written). False with the cause when the temporary cannot be made.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // Flushes to disk and renames over the target; false with the cause when
    // anything failed since open(), the target then untouched.
    bool commit();
    // Abandons the save: the temporary goes, the target stays.
    void discard();
    // Closing without a commit abandons the save.
    void close() override;

    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;
    qint64 size() const override { return m_size; }

    // The system's reason of the first failure; empty while nothing failed.
    QString cause() const;

protected:
    qint64 readData(char* data, qint64 length) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    QString m_fileName;
    DW_SaveFile m_save;
    qint64 m_size = 0;
};

// Replaces the file with the bytes; false (with the cause when asked) when
// the file could not be written whole, the old file then kept as it was.
bool saveFileContents(const QString& fileName, const QByteArray& bytes, QString* cause = nullptr);

} // namespace Zp5d
