// Paint time of an xy graph of one long sweep, as the view paints it on
// every repaint: every point is recomputed from the data. Prints seconds per
// paint for ungrouped curves and for grouped rows with few and with as many
// group values as rows. Run by `make bench`.
//
//   bench_xygraph_paint [--rows N] [--repeat N]

#include <zp2d/testsupport/fakes.h>
#include <zp2d/testsupport/paintharness.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A sweep as long as a fine transient run.
constexpr int kDefaultRows = 100000;
constexpr int kDefaultRepeat = 3;
// Curves drawn over the sweep in the ungrouped case.
constexpr int kCurves = 4;
// Group values in the "few groups" case (a family of gate voltages).
constexpr int kFewGroups = 20;

constexpr int kX = 1000901;
constexpr int kGroup = 1000902;
constexpr int kFirstCurve = 1004901;

double secondsPerPaint(Zp2d::Plot& plot, int repeat)
{
    QImage image(800, 600, QImage::Format_ARGB32);
    Zp2dTest::paintPlot(image, plot); // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeat; ++i)
        Zp2dTest::paintPlot(image, plot);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / repeat;
}

} // namespace

int main(int argc, char** argv)
{
    int rows = kDefaultRows;
    int repeat = kDefaultRepeat;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    QApplication app(argc, argv);
    Zp2dTest::PluginFixture fixture;
    ElectricalInfo::add(kX, QStringLiteral("Bench X"), QStringLiteral("V"));
    ElectricalInfo::add(kGroup, QStringLiteral("Bench Group"), QStringLiteral("V"));

    std::vector<int> ids{kX, kGroup};
    std::vector<std::vector<double>> columns(2 + kCurves, std::vector<double>(size_t(rows)));
    for (int c = 0; c < kCurves; ++c) {
        ElectricalInfo::add(kFirstCurve + c, QStringLiteral("Bench Curve %1").arg(c), QStringLiteral("A"));
        ids.push_back(kFirstCurve + c);
    }
    for (int r = 0; r < rows; ++r) {
        columns[0][size_t(r)] = r;
        for (int c = 0; c < kCurves; ++c)
            columns[size_t(2 + c)][size_t(r)] = (c + 1) * double(r % 977);
    }
    auto plotOf = [&](int groups) {
        for (int r = 0; r < rows; ++r)
            columns[1][size_t(r)] = groups > 0 ? double(r % groups) : 0.1 * r;
        Zp2dTest::SlotBuilder b;
        b.biasSet(ids, columns);
        auto plot = std::make_unique<Zp2d::Plot>();
        plot->setType(Zp2d::PlotTypeXY);
        plot->addLevel(b.slot(), QString());
        Zp2d::Cart& cart = plot->display.xy.cart;
        cart.xQuantity = kX;
        cart.yCount = groups < 0 ? kCurves : 1;
        for (int c = 0; c < cart.yCount; ++c) {
            cart.yQuantity[size_t(c)] = kFirstCurve + c;
            cart.ySide[size_t(c)] = 0;
        }
        cart.group = groups < 0 ? -1 : kGroup;
        return plot;
    };

    auto ungrouped = plotOf(-1);
    std::printf("rows=%d ungrouped curves=%d: %.4f s/paint\n", rows, kCurves, secondsPerPaint(*ungrouped, repeat));
    auto few = plotOf(kFewGroups);
    std::printf("rows=%d grouped groups=%d: %.4f s/paint\n", rows, kFewGroups, secondsPerPaint(*few, repeat));
    auto many = plotOf(0);
    std::printf("rows=%d grouped groups=%d: %.4f s/paint\n", rows, rows, secondsPerPaint(*many, repeat));
    return 0;
}
