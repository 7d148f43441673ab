#pragma once

#include <status.h>

namespace Zp5d {

// The one place where a status reaches the user: a modal message box when the
// program runs interactively, otherwise one entry on standard error.
void reportError(const QKor::Error::Status& status);

} // namespace Zp5d
