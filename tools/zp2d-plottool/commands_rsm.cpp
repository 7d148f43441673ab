// Response-surface plots in the plot tool: the technology and measured data
// beside a model file, and the curve, experiment, target and band values of
// the paint.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/render/hrxplot.h>
#include <zp2d/graphics/render/rsmcurves.h>
#include <zp2d/graphics/rsmmodel.h>
#include <zp2d/graphics/render/rsmsurface.h>
#include <zp2d/graphics/transform.h>

#include <QFile>

#include <algorithm>

// Technology and measured data are read into the object that ktf_technology returns, and the
// numbers behind response plots are printed. printRsmItems and printHrxItems each return at once
// for a plot of another type. Curve, experiment and target points are computed from the plot
// passed in and mapped to device points. Surface bands and triangles come from rsm_lastSurface and
// hrx_lastSurface, which take no plot, so the last surface must belong to the plot being printed.
bool readTechnologyFiles(const ToolOptions& options)
{
    KTFTechnology* technology = ktf_technology();
    auto open = [](const QString& name, QFile& file) {
        file.setFileName(name);
        if (!file.open(QIODevice::ReadOnly)) {
            err(QStringLiteral("cannot open %1").arg(name));
            return false;
        }
        return true;
    };
    // An empty name skips its file. The open is tried before the technology pointer is tested, so
    // a file that cannot be opened is named in an error even when there is no technology object.
    if (!options.tech.isEmpty()) {
        QFile file;
        if (!open(options.tech, file) || !technology)
            return false;
        technology->readFile(&file);
    }
    if (!options.measured.isEmpty()) {
        QFile file;
        if (!open(options.measured, file) || !technology)
            return false;
        technology->readMeasuredData(&file);
    }
    return true;
}

void printRsmItems(const ToolOptions& options, const Zp2d::Plot& plot, const std::vector<Zp2d::DrawnText>& texts)
{
    if (plot.type != Zp2d::PlotTypeRsm)
        return;
    // Picks the scale index for a level's mapping: 1 when the log setting of its response is 1,
    // otherwise 0. A level without a model gives response -1, and the e >= 0 test keeps that from
    // being cast to a huge array index.
    auto scaleOf = [&](int level) {
        const KTFRsm* model = Zp2d::rsmLevelModel(plot, level);
        const int e = model ? Zp2d::rsmResponseIndex(plot, *model) : -1;
        return e >= 0 && plot.display.rsm.oneD.yLog[size_t(e)] == 1 ? 1 : 0;
    };
    // Takes the smaller of the stated count and the real vector size, so a level index stays valid
    // for both.
    const int levels = std::min(plot.levelCount, int(plot.levels.size()));
    for (int level = 0; level < levels; ++level) {
        // The mapping is built anew for each level, since two levels can have responses with
        // different scales.
        const Zp2d::GrfMapping m(plot, scaleOf(level), -1);
        if (options.print.contains(QLatin1String("curve"))) {
            const std::vector<QPointF> points = Zp2d::rsm_curve_points(plot, level);
            for (size_t k = 0; k < points.size(); ++k) {
                // Curve vertices go through polygonPoint, while experiments and the target go
                // through point. Keep the two apart when changing either output.
                const QPoint d = m.polygonPoint(points[k].x(), points[k].y());
                out(QStringLiteral("curve level=%1 k=%2 world=%3,%4 device=%5,%6")
                        .arg(level)
                        .arg(k)
                        .arg(points[k].x(), 0, 'g', 10)
                        .arg(points[k].y(), 0, 'g', 10)
                        .arg(d.x())
                        .arg(d.y()));
            }
        }
        if (options.print.contains(QLatin1String("experiments"))) {
            for (const Zp2d::RsmDrawnExperiment& p : Zp2d::rsm_experiment_points(plot, level)) {
                const QPoint d = m.point(p.point.x(), p.point.y());
                // Where a point has no bar in a direction, both ends print as "-", so the fields
                // of the line stay in place.
                out(QStringLiteral("experiment level=%1 world=%2,%3 device=%4,%5 xbar=%6,%7 ybar=%8,%9")
                        .arg(level)
                        .arg(p.point.x(), 0, 'g', 10)
                        .arg(p.point.y(), 0, 'g', 10)
                        .arg(d.x())
                        .arg(d.y())
                        .arg(p.xBar ? QString::number(p.xLow, 'g', 10) : QStringLiteral("-"))
                        .arg(p.xBar ? QString::number(p.xHigh, 'g', 10) : QStringLiteral("-"))
                        .arg(p.yBar ? QString::number(p.yLow, 'g', 10) : QStringLiteral("-"))
                        .arg(p.yBar ? QString::number(p.yHigh, 'g', 10) : QStringLiteral("-")));
            }
        }
        QPointF t;
        // The target is printed for "curve" as well as "target", but only with the RsmTarget flag
        // set. The order of the tests matters: t is read only after rsm_target_point has returned
        // true.
        if ((options.print.contains(QLatin1String("curve")) || options.print.contains(QLatin1String("target"))) &&
            (plot.flags[1] & Zp2d::RsmTarget) && Zp2d::rsm_target_point(plot, level, &t)) {
            const QPoint d = m.point(t.x(), t.y());
            // The text field uses %g with six significant digits, while the world values have ten:
            // 1234.5678 appears in full as world value and as 1234.57 in the text.
            out(QStringLiteral("target level=%1 world=%2,%3 device=%4,%5 text=%6")
                    .arg(level)
                    .arg(t.x(), 0, 'g', 10)
                    .arg(t.y(), 0, 'g', 10)
                    .arg(d.x())
                    .arg(d.y())
                    .arg(QString::asprintf("%g", t.y())));
        }
    }
    if (options.print.contains(QLatin1String("texts")))
        for (const Zp2d::DrawnText& text : texts)
            out(QStringLiteral("text \"%1\" at=%2,%3").arg(text.text).arg(text.at.x()).arg(text.at.y()));
    // In mode 0 a request for bands prints nothing.
    if (options.print.contains(QLatin1String("bands")) && plot.display.rsm.mode != 0) {
        const Zp2d::RsmSurfaceReport& r = Zp2d::rsm_lastSurface();
        out(QStringLiteral("triangles=%1 levelsDrawn=%2 zMin=%3 zMax=%4")
                .arg(r.triangles)
                .arg(r.levelsDrawn)
                .arg(plot.display.rsm.zMin, 0, 'g', 10)
                .arg(plot.display.rsm.zMax, 0, 'g', 10));
        // The colours are shifted by one against the levels, as colours[0] belongs below the first
        // level. With levels 10 and 20, band 1 starts at 10 and takes colours[1], band 2 starts at
        // 20 and takes colours[2]. A missing colour prints as an empty name.
        for (size_t k = 0; k < r.bandLevels.size(); ++k)
            out(QStringLiteral("band %1 from=%2 colour=%3")
                    .arg(k + 1)
                    .arg(r.bandLevels[k], 0, 'g', 10)
                    .arg(k + 1 < r.colours.size() ? r.colours[k + 1].name() : QString()));
    }
}

void printHrxItems(const ToolOptions& options, const Zp2d::Plot& plot)
{
    if (plot.type != Zp2d::PlotTypeHrx)
        return;
    const Zp2d::HrxDisplay& hrx = plot.display.hrx;
    // Curves are printed only in mode 0, and this branch returns, so triangles and bands named in
    // the same request are not reached.
    if (hrx.mode == 0 && (options.print.contains(QLatin1String("curves")) ||
                          options.print.contains(QLatin1String("curve")))) {
        const int levels = std::min(plot.levelCount, int(plot.levels.size()));
        for (int level = 0; level < levels; ++level) {
            // The curve count is clamped to 0 up to kMaxResponseCurves, so a negative count prints
            // nothing and a large one stops at the limit.
            for (int i = 0; i < std::clamp(hrx.oneD.yCount, 0, Zp2d::kMaxResponseCurves); ++i) {
                // Each response quantity has its own scale, so the mapping is made per curve index
                // and not once per level.
                const Zp2d::GrfMapping m(plot, plot.quantityScale(i), -1);
                const std::vector<std::vector<QPointF>> curves = Zp2d::hrx_curve_points(plot, level, i);
                // One response can yield several point lists. The family number c tells them
                // apart, and k starts again at 0 in each.
                for (size_t c = 0; c < curves.size(); ++c)
                    for (size_t k = 0; k < curves[c].size(); ++k) {
                        const QPoint d = m.polygonPoint(curves[c][k].x(), curves[c][k].y());
                        out(QStringLiteral("curve level=%1 y=%2 family=%3 k=%4 world=%5,%6 device=%7,%8")
                                .arg(level)
                                .arg(i)
                                .arg(c)
                                .arg(k)
                                .arg(curves[c][k].x(), 0, 'g', 10)
                                .arg(curves[c][k].y(), 0, 'g', 10)
                                .arg(d.x())
                                .arg(d.y()));
                    }
            }
        }
        return;
    }
    const Zp2d::HrxSurfaceReport& r = Zp2d::hrx_lastSurface();
    if (options.print.contains(QLatin1String("triangles"))) {
        for (size_t i = 0; i < r.triangles.size(); ++i) {
            const Zp2d::HrxTriangle& t = r.triangles[i];
            // The centroid and the mean value are plain averages over the three corners. The
            // centroid is also mapped to a device point, which ties the printed band to a place on
            // the plot.
            const double cx = (t.corners[0].x + t.corners[1].x + t.corners[2].x) / 3;
            const double cy = (t.corners[0].y + t.corners[1].y + t.corners[2].y) / 3;
            const double mean = (t.values[0] + t.values[1] + t.values[2]) / 3;
            // The band is the number of levels strictly below the mean. With levels 1, 2 and 3, a
            // mean of 2.5 gives band 2, while a mean of exactly 2 gives band 1. The same number
            // indexes the colours, so band 0 takes the colour below the first level.
            size_t band = 0;
            for (double l : r.bandLevels)
                band += l < mean ? 1 : 0;
            QPoint d;
            Zp2d::grf_worldToDevicePoint(QPointF(cx, cy), &d, plot, 2);
            out(QStringLiteral("triangle %1 (%2,%3) (%4,%5) (%6,%7) centroid=%8,%9 meanz=%10 band=%11 colour=%12")
                    .arg(i)
                    .arg(t.corners[0].x)
                    .arg(t.corners[0].y)
                    .arg(t.corners[1].x)
                    .arg(t.corners[1].y)
                    .arg(t.corners[2].x)
                    .arg(t.corners[2].y)
                    .arg(d.x())
                    .arg(d.y())
                    .arg(mean, 0, 'g', 10)
                    .arg(band)
                    .arg(band < r.colours.size() ? r.colours[band].name() : QString()));
        }
    }
    if (options.print.contains(QLatin1String("bands"))) {
        out(QStringLiteral("zMin=%1 zMax=%2").arg(hrx.zMin, 0, 'g', 10).arg(hrx.zMax, 0, 'g', 10));
        for (size_t k = 0; k < r.bandLevels.size(); ++k)
            out(QStringLiteral("band %1 from=%2").arg(k + 1).arg(r.bandLevels[k], 0, 'g', 10));
        // The scatter and raster lines appear only when their counts are not zero.
        if (r.scatterPoints)
            out(QStringLiteral("scatter=%1").arg(r.scatterPoints));
        if (r.rasterCells)
            out(QStringLiteral("raster cells=%1 columns=%2").arg(r.rasterCells).arg(r.rasterColumns));
    }
}
