// render, axes, smith and pixel: a data file painted as the view paints it,
// the axis drawing and the Smith chart on a plot without data, and one
// pixel of a written image.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/graphics/render/axis.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/testsupport/paintharness.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/transform.h>

#include <framework/errors/imagesave.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// An xy graph of the tool's size whose world box is given by user limits.
std::unique_ptr<Zp2d::Plot> emptyGraph(const ToolOptions& options)
{
    // No limits are set here. commandAxes switches them on after the options have been applied,
    // and commandSmith changes the coordinates instead.
    auto plot = std::make_unique<Zp2d::Plot>();
    plot->setType(Zp2d::PlotTypeXY);
    plot->width = options.width;
    plot->height = options.height;
    return plot;
}

QImage whiteImage(const ToolOptions& options)
{
    // At least one pixel each way, because a QImage of zero or negative size is null and cannot be
    // painted on. The plot itself keeps the unclamped size.
    QImage image(std::max(options.width, 1), std::max(options.height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

bool save(const QImage& image, const ToolOptions& options)
{
    // Without an output path there is nothing to write, and that counts as success, so a command
    // can be run for its printed lines alone.
    if (options.out.isEmpty())
        return true;
    if (!Zp5d::saveImageFileOrSay("zp2d-plottool", image, options.out, "PNG"))
        return false;
    out(QStringLiteral("out=%1").arg(options.out));
    return true;
}

// The device point of every row of every Cartesian curve, as the curve
// renderer maps it (logarithms, no shift formulas).
void printCurvePoints(const Zp2d::Plot& plot)
{
    const Zp2d::Cart& cart = plot.display.xy.cart;
    const double logZero = plot.logZeroValue();
    auto logOf = [&](double v) { return std::fabs(v) > 0.0 ? std::log10(std::fabs(v)) : logZero; };
    for (int level = 0; level < plot.levelCount; ++level) {
        const BiasSet* set = Zp2d::levelBiasSet(plot, level);
        if (!set)
            continue;
        // The x column is looked up once per level because the curves of a level share it; the y
        // column and its scale are looked up for each curve below.
        const std::vector<double>* xs = Zp2d::biasColumn(set, cart.xQuantity);
        for (int i = 0; i < std::clamp(cart.yCount, 0, Zp2d::kMaxXYCurves); ++i) {
            const std::vector<double>* ys = Zp2d::biasColumn(set, plot.quantityId(i));
            const int scale = plot.quantityScale(i);
            const Zp2d::GrfMapping m(plot, scale, -1);
            for (int r = 0; r < set->rowCount; ++r) {
                // A column that is absent or shorter than rowCount reads as 0, so a line is still
                // printed for each row. On a logarithmic axis that 0 then becomes logZero.
                double x = xs && size_t(r) < xs->size() ? (*xs)[size_t(r)] : 0.0;
                double y = ys && size_t(r) < ys->size() ? (*ys)[size_t(r)] : 0.0;
                if (cart.xLog == 1)
                    x = logOf(x);
                if (scale == 1)
                    y = logOf(y);
                // The mapping is given values whose logarithm has already been taken, and the line
                // prints those same values: x = 1000 on a logarithmic x axis is shown as world 3.
                const QPoint d = m.polygonPoint(x, y);
                out(QStringLiteral("point level=%1 curve=%2 row=%3 world=%4,%5 device=%6,%7")
                        .arg(level)
                        .arg(i)
                        .arg(r)
                        .arg(x, 0, 'g', 10)
                        .arg(y, 0, 'g', 10)
                        .arg(d.x())
                        .arg(d.y()));
            }
        }
    }
}

} // namespace

int commandAxes(const ToolOptions& options)
{
    Zp2dTest::PluginFixture fixture;
    auto plot = emptyGraph(options);
    if (!applyPlotOptions(options, *plot))
        return 2;
    // These come after applyPlotOptions, so the x and y ranges of the tool's options replace any
    // limits set there. The plot area and the conversions below are computed only once the limits
    // are in place.
    plot->limitsOn[0] = plot->limitsOn[1] = true;
    plot->limitMin[0] = options.xRange[0];
    plot->limitMax[0] = options.xRange[1];
    plot->limitMin[1] = options.yRange[0];
    plot->limitMax[1] = options.yRange[1];
    const Zp2d::Plot::Area a = plot->plotArea();
    // The corners of the plot area as the xy axes take them.
    const QPoint p1(a.left, plot->isAxisReversed(1) ? a.bottom + 1 : a.top);
    // Right and bottom go one pixel past the area: an area from 100 to 499 gives p2.x = 500. With
    // a reversed y axis the two y coordinates change places between p1 and p2, while x stays as it
    // is.
    const QPoint p2(a.right + 1, plot->isAxisReversed(1) ? a.top : a.bottom + 1);
    Zp2d::Axis x;
    Zp2d::Axis y;
    x.log = options.xLog ? 1 : 0;
    y.log = options.yLog ? 1 : 0;
    QPointF w1;
    QPointF w2;
    // Both corners are converted twice because one call takes a single logarithm flag. This pair
    // uses the x flag and only its x results are kept; the pair below does the same for y.
    Zp2d::grf_deviceToWorld(p1, &w1, *plot, x.log, -1, false);
    Zp2d::grf_deviceToWorld(p2, &w2, *plot, x.log, -1, false);
    x.min = w1.x();
    x.max = w2.x();
    Zp2d::grf_deviceToWorld(p1, &w1, *plot, y.log, -1, false);
    Zp2d::grf_deviceToWorld(p2, &w2, *plot, y.log, -1, false);
    y.min = w1.y();
    y.max = w2.y();
    x.title = QStringLiteral("X");
    y.title = QStringLiteral("Y");

    std::vector<Zp2d::DrawnText> texts;
    // The recorder writes into the local vector by reference, so the previous one has to be put
    // back before this function returns.
    const Zp2d::TextRecorder previous =
        Zp2d::setTextRecorder([&](const Zp2d::DrawnText& t) { texts.push_back(t); });
    QImage image = whiteImage(options);
    {
        QPainter painter(&image);
        Zp2d::AxisTicker ticker;
        Zp2d::Axis::drawTexts(ticker, &painter, *plot, &x, &y, nullptr, plot->flags[0]);
    }
    Zp2d::setTextRecorder(previous);
    out(QStringLiteral("area=%1,%2,%3,%4").arg(a.left).arg(a.top).arg(a.right).arg(a.bottom));
    if (options.print.contains(QLatin1String("ticks"))) {
        // Numbers sit T/6 beyond the axis, so taking that off again leads back to the tick. With T
        // = 60 and B = 439 a number is at y = 450, and the probe is 450 - 10 + 1 = 441, just below
        // the axis line. For the left axis, adding 3 recovers the tick's Y and the probe lies two
        // pixels left of the area. The probes can be passed to the pixel command.
        const int xLength = a.top / 6;
        for (const Zp2d::DrawnText& t : texts) {
            if (t.kind != Zp2d::TextAxisNumbers)
                continue;
            // The numbers are anchored at the ticks' outer ends: x numbers
            // at (X, B + 1 + T/6), left numbers at (L - L/6 - 4, Y - 3).
            if (t.anchor == 8)
                out(QStringLiteral("tick x value=%1 X=%2 probe=%2,%3")
                        .arg(t.text.trimmed())
                        .arg(t.at.x())
                        .arg(t.at.y() - xLength + 1));
            else if (t.anchor == 4)
                out(QStringLiteral("tick y value=%1 Y=%2 probe=%3,%2")
                        .arg(t.text.trimmed())
                        .arg(t.at.y() + 3)
                        .arg(a.left - 2));
        }
    }
    return save(image, options) ? 0 : 1;
}

int commandSmith(const ToolOptions& options)
{
    Zp2dTest::PluginFixture fixture;
    auto plot = emptyGraph(options);
    // Set before the options are applied, so that they act on a plot already in these coordinates.
    plot->display.xy.coordinates = 2;
    if (!applyPlotOptions(options, *plot))
        return 2;
    QImage image = whiteImage(options);
    {
        QPainter painter(&image);
        Zp2d::Axis::drawSmithGrid(&painter, *plot);
    }
    ToolOptions mapped = options;
    // Without --map two default points are mapped, so the command still prints something to
    // compare. The options are const, hence the copy.
    if (mapped.maps.empty())
        mapped.maps = {{0.5, 0.5}, {0.0, 1.0}};
    printMappings(mapped, *plot);
    return save(image, options) ? 0 : 1;
}

int commandPixel(const ToolOptions& options)
{
    if (options.positional.size() != 3) {
        err(QStringLiteral("pixel wants FILE X Y"));
        return 2;
    }
    const QImage image(options.positional[0]);
    bool okX = false;
    bool okY = false;
    const int x = options.positional[1].toInt(&okX);
    const int y = options.positional[2].toInt(&okY);
    // A file that cannot be read gives a null image and ends here too, with exit code 1; a wrong
    // argument count gives 2. Coordinates count from 0, so x = 799 is the last column of an image
    // 800 pixels wide.
    if (image.isNull() || !okX || !okY || !image.valid(x, y)) {
        err(QStringLiteral("no pixel %1,%2 in %3").arg(options.positional[1], options.positional[2],
                                                        options.positional[0]));
        return 1;
    }
    out(QStringLiteral("pixel %1,%2 = %3").arg(x).arg(y).arg(QColor(image.pixel(x, y)).name()));
    return 0;
}

int commandRender(const ToolOptions& options)
{
    if (options.positional.size() != 1) {
        err(QStringLiteral("render wants one data file"));
        return 2;
    }
    Zp2dTest::PluginFixture fixture;
    Zp5d::CView* view = fixture.plugin->createView(&fixture.manager, 0, 0);
    if (!fixture.plugin->load(options.positional.front(), nullptr, view, nullptr, nullptr)) {
        delete view;
        return 1;
    }
    Zp2d::Plot* plot = static_cast<Zp2dTest::FakeView*>(view)->plot();
    if (!plot)
        return 2;
    if (!readTechnologyFiles(options))
        return 1;
    ToolOptions rest;
    // The statistics keys are taken out first, and applyPlotOptions sees only the settings left in
    // `rest`.
    applyStatsOptions(options, *plot, rest);
    if (!applyPlotOptions(rest, *plot))
        return 2;
    QImage image = whiteImage(options);
    std::vector<Zp2d::DrawnText> texts;
    const Zp2d::TextRecorder previous =
        Zp2d::setTextRecorder([&](const Zp2d::DrawnText& t) { texts.push_back(t); });
    // Has to exist before the paint, since it records only while it lives. It puts the earlier
    // legend recorders back when the function returns, whereas the text recorder is restored by
    // hand.
    LegendCapture legends;
    // The switch outlives this call, so the earlier value is kept and put back right after the
    // paint.
    const bool previousLegends = Zp2dTest::setPaintLegends(options.legends);
    Zp2dTest::paintPlot(image, *plot);
    Zp2dTest::setPaintLegends(previousLegends);
    Zp2d::setTextRecorder(previous);
    const Zp2d::Plot::Area a = plot->plotArea();
    out(QStringLiteral("type=%1 levels=%2 area=%3,%4,%5,%6")
            .arg(plot->type)
            .arg(plot->levelCount)
            .arg(a.left)
            .arg(a.top)
            .arg(a.right)
            .arg(a.bottom));
    // printCurvePoints reads the xy display settings, so other plot types are left out.
    if (options.print.contains(QLatin1String("points")) && plot->type == Zp2d::PlotTypeXY)
        printCurvePoints(*plot);
    printStatsItems(options, *plot, texts);
    printRsmItems(options, *plot, texts);
    printHrxItems(options, *plot);
    printLegendItems(options, *plot, legends);
    printMappings(options, *plot);
    for (const auto& [x, y] : options.probes) {
        QPoint d;
        Zp2d::grf_worldToDevicePoint(QPointF(x, y), &d, *plot, 2);
        // The colour is read from the finished image, so it is whatever was painted last at that
        // point. A point that maps beyond the image prints "outside".
        out(QStringLiteral("probe %1,%2 -> %3,%4 colour=%5")
                .arg(x, 0, 'g', 10)
                .arg(y, 0, 'g', 10)
                .arg(d.x())
                .arg(d.y())
                .arg(image.valid(d) ? QColor(image.pixel(d)).name() : QStringLiteral("outside")));
    }
    return save(image, options) ? 0 : 1;
}
