#pragma once
// The system's reason why a save's writes failed, for the error a writer of
// a user's file reports. A write that the disk cuts short sets no error on
// the device; one more byte then meets the full disk and names the cause.
// Called before the save file is committed or dropped (the temporary file it
// writes into is discarded in any case).

#include <framework/errors/errors.h>
#include <errorstatus/status.h>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace Zp5d {

inline QString saveFailureCause(QFileDevice& device)
{
    if (device.error() == QFileDevice::NoError && device.isOpen()) {
        device.write("\n", 1);
        device.flush();
    }
    return device.errorString();
}

// The status with the system's reason on a line of its own after its text
// (kind, module, code and title unchanged); the status itself without one.
inline QKor::Error::Status withCause(const QKor::Error::Status& status, const QString& cause)
{
    if (cause.isEmpty())
        return status;
    const QByteArray text = QString::fromUtf8(status.text()).append(QLatin1Char('\n')).append(cause).toUtf8();
    return QKor::Error::Status(status.kind(), status.module(), status.code(), status.title(), text.constData());
}

// "Can Not Write File" for the file, with the cause.
inline QKor::Error::Status cannotWriteFileBecause(const QString& file, const QString& cause)
{
    return withCause(Errors::cannotWriteFile(file), cause);
}

} // namespace Zp5d
