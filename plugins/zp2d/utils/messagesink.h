#pragma once
// Where the 2D plug-in's error reports go: the framework's reporter (a modal
// message box in interactive use) unless a sink is installed (the developer
// tools, the fuzz targets and the tests record them). Its questions are the
// toolkit's question box, run through the one run of modal dialogs, which a
// test or driver answers from its dialog runner.

#include <errorstatus/status.h>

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

// Status kinds of the plug-in's own boxes.
enum BoxKind : int { BoxCritical = 3, BoxWarning = 4, BoxInformation = 6 };
// A box of the kind with the title and text, reported like an error status.
void messageBox(int kind, const QString& title, const QString& text);

// A question with the buttons Yes and No, No the default; true for Yes
// (Zp5d::askYesNo over the view whose run asks it: taken as No with nobody
// there).
bool askQuestion(const QString& title, const QString& text);

} // namespace Zp2d
