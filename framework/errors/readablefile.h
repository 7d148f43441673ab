#pragma once
// Reading a user's file is the mirror of saving one: only a regular file is
// opened. A FIFO would hold the open (and the GUI thread, a batch run or a
// remote request) until some writer came; a device or a directory holds no
// data of ours. Every open of a file the user or a caller names goes
// through here, and a refusal carries its reason.

#include <errorstatus/status.h>

#include <QFile>
#include <QString>

#include <functional>

namespace Zp5d {

// Empty for a regular file (or a link to one); otherwise why it is not read,
// one sentence ("It is a FIFO (named pipe), not a regular file.").
QString regularFileProblem(const QString& path);

// Whether nothing at all is at the path. A link that leads nowhere or round
// in a loop is something: opening it fails with the system's own reason,
// which a "not found" would hide.
bool fileIsMissing(const QString& path);

// Opens the file for reading (the mode's other flags, text mode for one,
// are kept) when it is a regular file; never blocks on a FIFO. False with
// the reason otherwise.
bool openRegularFile(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly, QString* problem = nullptr);

// "Can Not Read File" for the file, with the reason on a line of its own.
QKor::Error::Status cannotReadFileBecause(const QString& file, const QString& reason);

// Opening a file may ask for more memory than there is: a failed
// allocation anywhere in the work (std::bad_alloc of the toolkit, the
// standard library or the in-house libraries; on the GUI thread or on any
// thread the work hands over to, which carries it back: framework/worker)
// is a refusal of that file with its reason, never the end of the program.
// This is the one place the program takes it (the structure reader, below
// it, gives it as its read error in the same words). The work owns what it
// builds, so that what a failed open built is freed as the failure leaves
// the work, before the refusal is made (its text, its box).
//
// Runs the work; the reason, one sentence (DW_memoryRanOutReason), when an
// allocation in it failed, else empty.
QString withinMemory(const std::function<void()>& work);
// As withinMemory, the reason reported as the file's refusal ("Can Not Read
// File"); false then. Every open, overlay and list-file load of a file runs
// inside it (a set file's load, CView::openSetFile, inside withinMemory).
bool readWithinMemory(const QString& file, const std::function<void()>& work);

} // namespace Zp5d
