#pragma once
// Long work started from a view that keeps the window painting while it runs
// (a print's picture and pages): the event loop turns meanwhile, so remote
// requests wait until it is done, since one served then could change or
// delete what the work and its caller still use.

#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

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
    // For the request event at hand: while one lives, the event is counted
    // and posted again when the last one goes (true: it is not to be served
    // now); otherwise false.
    static bool holdRequest();
};

// Paints the rows [top, top + band.height()) of a picture into band, which
// holds those rows of the picture, white; false when they could not be
// painted (the painter has said why), which ends the painting.
using PaintRows = std::function<bool(QImage& band, int top)>;

// Paints a picture a band of rows at a time, one band per turn of the event
// loop (user input waits, as for other long work), so that a page-sized
// picture, seconds of painting on the GUI thread, leaves the window
// painting. bandRows fixes the bands' height; 0 sizes each band to take
// about kBandMilliseconds from how long the one before took. False when a
// band could not be painted.
bool paintInBands(QImage& picture, const PaintRows& paintRows, int bandRows = 0);
constexpr int kBandMilliseconds = 50;

// A band holds at most this many pixels, a row at the least, whatever its
// time or the height asked for: a 3D band is rendered into multisampled
// framebuffers of its size, which a picture's first band, tried before the
// print starts, must stand for.
constexpr qint64 kMaxBandPixels = qint64(1) << 22;
// The rows of the tallest band of a picture of this size.
int maxBandRows(int width, int height);

// Sizes each band from the times of those before. A band costs a part per
// row and a fixed part (a 3D scene's geometry is drawn whatever the rows),
// fitted to the last bands; the first band, which also pays for what a first
// paint sets up, is left out. A band aims at kBandMilliseconds, or at three
// times the fixed part when that is more: a fixed part of a turn's length
// would otherwise shrink the bands to a row each and multiply the whole
// picture's time by its rows.
class BandSizer {
public:
    explicit BandSizer(int firstRows);
    // The next band's rows.
    int rows() const { return m_rows; }
    // The band just painted, of rows, took this long.
    void took(int rows, qint64 milliseconds);

private:
    static constexpr size_t kRecentBands = 16;
    void fit();

    int m_rows;
    int m_bands = 0;
    std::deque<std::pair<double, double>> m_recent;
    bool m_fitted = false;
    double m_perRow = 0.0;
    double m_fixed = 0.0;
};

// Prints the picture once per copy, each on a page of its own, at the page's
// top left, with "Printing..." in the status bar and the window repainting
// throughout: when paintRows is given the picture is painted first, in bands
// as above, after the target has opened (a file that cannot be written is
// said before seconds of painting); then the pages, whose compression into a
// PDF file or a printer's spool takes seconds, are written off the GUI
// thread. False when the target could not be opened or written whole
// (reported by the target), or the picture could not be painted (nothing is
// then printed, a file left as it was).
bool printPicture(PrintTarget& target, QImage& picture, int copies, const PaintRows& paintRows = {});

} // namespace Zp5d
