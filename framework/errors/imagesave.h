#pragma once
// Writing an image file the way every save of a user's file goes: into a
// temporary file beside the target, renamed over it only once the whole
// image was encoded and written.

#include <errorstatus/status.h>

class QImage;
class QString;

namespace Zp5d {

// Writes the image in the format ("PNG", "JPG"...; by the name's suffix when
// none is given) to the file. On success the file holds the image; on any
// failure an existing file is left as it was, no temporary remains, and the
// status is "Can Not Write File" for the name as given, with the cause (the
// system's or the encoder's reason).
QKor::Error::Status saveImageFile(const QImage& image, const QString& fileName, const char* format = nullptr);

// For the drivers under tools/: the same, a failure printed to standard
// error as "<tool>: cannot write <file>: <cause>". True when written.
bool saveImageFileOrSay(const char* tool, const QImage& image, const QString& fileName, const char* format = nullptr);

} // namespace Zp5d
