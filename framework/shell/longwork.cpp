#include <framework/shell/longwork.h>

#include <framework/errors/printfile.h>
#include <framework/shell/application.h>
#include <framework/shell/fileopening.h>
#include <framework/worker/guithread.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zp5d {

namespace {

// The first band's size in pixels, before any band was timed: a few
// milliseconds of filling on any machine.
constexpr qint64 kFirstBandPixels = 1 << 19;

// RemoteRequestsWait's count, and the request events that came meanwhile.
int g_requestWaits = 0;
int g_requestsWaiting = 0;

} // namespace

RemoteRequestsWait::RemoteRequestsWait() { ++g_requestWaits; }

RemoteRequestsWait::~RemoteRequestsWait()
{
    if (--g_requestWaits > 0)
        return;
    for (; g_requestsWaiting > 0; --g_requestsWaiting)
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Type(RemoteRequestEvent)));
}

bool RemoteRequestsWait::active() { return g_requestWaits > 0; }

bool RemoteRequestsWait::holdRequest()
{
    if (!active())
        return false;
    ++g_requestsWaiting;
    return true;
}

BandSizer::BandSizer(int firstRows) : m_rows(std::max(1, firstRows)) {}

void BandSizer::took(int rows, qint64 milliseconds)
{
    const double x = rows;
    const double y = double(milliseconds);
    if (m_bands++ > 0) {
        m_recent.push_back({x, y});
        if (m_recent.size() > kRecentBands)
            m_recent.pop_front();
        fit();
    }
    // Growing slowly: a large band may cost more per row than the small ones
    // it was reckoned from (its framebuffer no longer in cache).
    double wanted = 0.0;
    if (!m_fitted)
        wanted = y > 0.0 ? x * kBandMilliseconds / y : 2.0 * x;
    else if (m_perRow <= 0.0)
        wanted = 2.0 * x; // rows too cheap to time
    else
        wanted = (std::max(double(kBandMilliseconds), 3.0 * m_fixed) - m_fixed) / m_perRow;
    m_rows = int(std::clamp(wanted, std::max(1.0, x / 4.0), 2.0 * x));
}

void BandSizer::fit()
{
    // The median of the slopes between pairs of bands, which one slow band
    // (the machine busy elsewhere) does not move. Between bands of nearly
    // one height a slope is the clock's rounding: bands of one height alone
    // keep the fit there is.
    std::vector<double> slopes;
    for (size_t i = 0; i < m_recent.size(); ++i) {
        for (size_t j = i + 1; j < m_recent.size(); ++j) {
            const auto& [rowsI, timeI] = m_recent[i];
            const auto& [rowsJ, timeJ] = m_recent[j];
            if (std::abs(rowsJ - rowsI) >= 0.1 * std::max(rowsI, rowsJ))
                slopes.push_back((timeJ - timeI) / (rowsJ - rowsI));
        }
    }
    if (slopes.empty())
        return;
    auto median = [](std::vector<double>& values) {
        const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    m_perRow = median(slopes);
    std::vector<double> fixedParts;
    for (const auto& [rows, milliseconds] : m_recent)
        fixedParts.push_back(milliseconds - m_perRow * rows);
    m_fixed = std::max(0.0, median(fixedParts));
    m_fitted = true;
}

int maxBandRows(int width, int height)
{
    const qint64 rows = std::max<qint64>(1, kMaxBandPixels / std::max(1, width));
    return int(std::min<qint64>(rows, std::max(1, height)));
}

bool paintInBands(QImage& picture, const PaintRows& paintRows, int bandRows)
{
    const int height = picture.height();
    if (height <= 0 || !paintRows)
        return true;
    // The bands write into the picture's own rows: it is detached once here.
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    BandSizer sizer(bandRows > 0 ? bandRows : int(kFirstBandPixels / std::max(1, picture.width())));
    int top = 0;
    bool painted = true;
    runInTurns([&] {
        const int count = std::min({sizer.rows(), height - top, maxBandRows(picture.width(), height)});
        QElapsedTimer clock;
        clock.start();
        QImage band(bits + stride * top, picture.width(), count, int(stride), picture.format());
        band.fill(Qt::white);
        painted = paintRows(band, top);
        if (bandRows <= 0)
            sizer.took(count, clock.elapsed());
        top += count;
        return !painted || top >= height;
    });
    return painted;
}

bool printPicture(PrintTarget& target, QImage& picture, int copies, const PaintRows& paintRows)
{
    QPainter painter;
    if (!target.begin(painter))
        return false;
    bool painted = false;
    {
        RemoteRequestsWait requestsWait;
        BusyStatusMessage busyText(QCoreApplication::translate("FilePrint", "Printing"));
        busyText.step();
        const bool paintedAll = !paintRows || paintInBands(picture, [&](QImage& band, int top) {
            const bool paintedBand = paintRows(band, top);
            busyText.step();
            return paintedBand;
        });
        if (!paintedAll) {
            target.abandon(painter);
            return false;
        }
        // Only the painter, the target and the image are touched off the GUI
        // thread, all of them the caller's for the length of the call.
        runOffGuiThread(
            [&] {
                for (int copy = 0; copy < copies; ++copy) {
                    if (copy > 0)
                        target.newPage();
                    painter.drawImage(0, 0, picture);
                }
                painted = painter.end();
            },
            [&busyText] { busyText.step(); });
    }
    return target.finish(painted);
}

} // namespace Zp5d
