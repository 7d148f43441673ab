#pragma once
// Warnings that ask nothing and stop nothing: a file that opened but changed
// or shows nothing. Reported beside the errors (reporter.cpp), in the form
// of whoever is there.

class QString;

namespace Zp5d {

// With the window there, a notice in its status bar; with nobody there, one
// line "Zephrane: warning: <text>" on standard error. No error: a batch run
// does not fail for it, and a report sink does not see it.
void reportWarning(const QString& text);

} // namespace Zp5d
