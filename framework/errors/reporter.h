#pragma once

#include <status.h>

#include <functional>

namespace Zp5d {

// The one place where a status reaches the user: a modal message box when the
// program runs interactively, otherwise one entry on standard error.
void reportError(const QKor::Error::Status& status);

// Takes every report in place of the message box and standard error (tests
// record what would be shown). Returns the previous sink; null restores the
// reporter's own output.
using ReportSink = std::function<void(const QKor::Error::Status& status)>;
ReportSink setReportSink(ReportSink sink);

} // namespace Zp5d
