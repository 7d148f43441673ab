#pragma once
// Long work started from a view that keeps the window painting while it runs
// (a print's pages): the event loop turns meanwhile, so remote requests wait
// until it is done, since one served then could change or delete what the
// work and its caller still use.

class QImage;

namespace Zp5d {

class PrintTarget;

// Remote requests that arrive while one of these lives are served when the
// last one goes.
class RemoteRequestsWait {
public:
    RemoteRequestsWait();
    ~RemoteRequestsWait();
    RemoteRequestsWait(const RemoteRequestsWait&) = delete;
    RemoteRequestsWait& operator=(const RemoteRequestsWait&) = delete;

    static bool active();
};

// Prints the image once per copy, each on a page of its own, at the page's
// top left. Compressing a page-wide image into a PDF file or a printer's
// spool takes seconds: it runs off the GUI thread with "Printing..." in the
// status bar while the window keeps repainting. False when the target could
// not be opened or written whole (reported by the target).
bool printImagePages(PrintTarget& target, const QImage& image, int copies);

} // namespace Zp5d
