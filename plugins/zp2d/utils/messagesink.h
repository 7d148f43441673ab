#pragma once
// Where the 2D plug-in's error reports go: the framework's reporter (a modal
// message box in interactive use) unless a sink is installed. Tests and the
// developer tools install a recorder, so that no report ever blocks them.

#include <status.h>

#include <QString>

#include <functional>

namespace Zp2d {

using MessageSink = std::function<void(const QKor::Error::Status& status)>;

// Installs a sink (an empty one restores the reporter); returns the previous.
MessageSink setMessageSink(MessageSink sink);
void reportError(const QKor::Error::Status& status);

// "BOX <kind>: <title> | <text>", the kind being critical (0-3), warning (4)
// or information (5-7), as the recorders print a report.
QString boxLine(const QKor::Error::Status& status);

} // namespace Zp2d
