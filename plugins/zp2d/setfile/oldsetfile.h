#pragma once
// The older line-oriented 2D set file: one command-language statement per
// line, "#" lines skipped, replayed onto a view. Afterwards the view's colour
// and display modes follow the flags the statements set, and the user's
// graph or impurity functions are evaluated again over the plot. Built on
// the stack for one read; the view's Load Set File wraps it in one undo step.

#include <errorstatus/status.h>

#include <QString>

namespace Zp2d {

class View;

class OldSetFile {
public:
    explicit OldSetFile(View& view) : m_view(view) {}
    virtual ~OldSetFile();
    OldSetFile(const OldSetFile&) = delete;
    OldSetFile& operator=(const OldSetFile&) = delete;

    // success, cannotReadFile (missing, unreadable or a folder; nothing run)
    // or cannotReadSetFile (more of a statement kind, or more lines that are
    // no statement, than the set-file table allows, a 3D keyword file, or
    // nothing run; no statement runs; no user function of the plot's kind
    // evaluates). Lines that do not parse or whose statement fails are
    // passed over with a warning naming the file and the line (the warnings
    // of a file are limited).
    QKor::Error::Status read(const QString& fileName);

    // The view's colour mode (0 materials, 1 regions, 2 contours) for a
    // special flag word and region selector; current when neither applies.
    static int colourModeFor(int specialFlags, int regionSelector, int current);
    // The view's display mode (0 solid … 4 point cloud) for a special flag word.
    static int displayModeFor(int specialFlags);

private:
    View& m_view;
};

} // namespace Zp2d
