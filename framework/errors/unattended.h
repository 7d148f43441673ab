#pragma once
// Runs that nobody watches: a batch image or cut export, a remote request
// being served, the exit a launcher began. Nothing in them may wait for a
// person, so what they have to say goes through tellUnattended, and the
// modal guard that start-up installs turns any modal window shown in them
// into a fault that ends the run non-zero.

#include <errorstatus/status.h>

class QCoreApplication;
class QString;
class QWidget;

namespace Zp5d {

// Whether nobody is there to answer a box: the command line writes its
// output and ends (or there is no shell: console mode), a remote request is
// being served, or the launcher ended the run (markUnattended).
bool isUnattended();
// From now on nobody answers: the launcher's server ended the run, so what
// the exit has to say goes to standard error.
void markUnattended();

// The one way an unattended run says what went wrong: kept for the remote
// caller that waits for the answer (and shown as a notice that blocks
// nothing), else one entry on standard error.
void tellUnattended(const QKor::Error::Status& status);

// What the guard writes first on standard error for a modal window shown
// while unattended; the process tests look for it in every run.
constexpr char kModalWhileUnattendedMarker[] = "Zephrane: fault: a modal window was shown while unattended";
// How a run ends that met such a window, whatever its own exit code.
constexpr int kModalWhileUnattendedExitCode = 70;

// Watches every window the application shows: a modal one shown while
// unattended is reported (marker, class, title and text), closed at once
// (as if cancelled) and counted; the process then ends with
// kModalWhileUnattendedExitCode however it ends. Installed by start-up for
// the whole run; an application has one guard however often it is installed.
void installModalGuard(QCoreApplication* application);
// Modal windows the guard closed in this process, and what it wrote of each
// (class, title and text, as after the marker on standard error).
int modalWhileUnattendedCount();
QString modalWhileUnattendedWindow(int index);

// For a watch of shown windows (the guard, the runs' watch of their
// runners), a window shown that nobody will answer: writes the marker and
// what the window is (class, title, and a box's text) on standard error,
// returns what it wrote of the window, and closes the window from its own
// event loop, as if cancelled.
QString closeUnanswerable(QWidget* window, const char* marker);

} // namespace Zp5d
