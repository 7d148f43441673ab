#pragma once
// The system's reason why a save's writes failed, for the error a writer of
// a user's file reports. A write that the disk cuts short sets no error on
// the device; one more byte then meets the full disk and names the cause.
// Called before the save file is committed or dropped (the temporary file it
// writes into is discarded in any case).

#include <QFileDevice>
#include <QString>

namespace Zp5d {

inline QString saveFailureCause(QFileDevice& device)
{
    if (device.error() == QFileDevice::NoError && device.isOpen())
        device.write("\n", 1);
    return device.errorString();
}

} // namespace Zp5d
