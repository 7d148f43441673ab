// open and overlay-close: plots of data files and what closing them frees.
// Files are opened by the plug-in's file opener.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>

#include <QRegularExpression>

namespace {

// Two commands load data files through a test plug-in fixture and print the state of the plots
// that result. openInView turns a file name into a plot in a new view, or null. commandOpen
// applies the options to that plot and gathers the requested items on one line, with the
// coordinate mappings after it. commandOverlayClose holds several plots open together, then closes
// them in order and prints the slot count after each. Both return 1 when a file does not load and
// 2 for unusable arguments.
QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Opens a file into a new view through the plug-in; the view's plot or none.
Zp2d::Plot* openInView(Zp2dTest::PluginFixture& fixture, const QString& file)
{
    // The view has to exist before the load, which fills it. When the load fails the view is
    // deleted here, so a caller that gets null has no view to clean up.
    Zp5d::CView* view = fixture.plugin->createView(&fixture.manager, 0, 0);
    if (!fixture.plugin->load(file, nullptr, view, nullptr, nullptr)) {
        delete view;
        return nullptr;
    }
    // The cast is unchecked and relies on the fixture's plug-in creating FakeView objects.
    return static_cast<Zp2dTest::FakeView*>(view)->plot();
}

// The display fields under a record path, "name=value" each; a contour set
// is printed by its limits.
QString displayFields(const Zp2d::Plot& plot, const QString& path)
{
    // The pattern takes a single digit, so "mesh.contours[12]" does not match and is treated as an
    // ordinary path below.
    static const QRegularExpression contour(QStringLiteral("^mesh\\.contours\\[(\\d)\\]$"));
    const QRegularExpressionMatch m = contour.match(path);
    // The digit is compared with kMeshContourCount before it indexes the array. A digit beyond the
    // last set falls through to the text search instead.
    if (m.hasMatch() && m.captured(1).toInt() < Zp2d::kMeshContourCount) {
        const Zp2d::ContourSet& c = plot.display.mesh.contours[size_t(m.captured(1).toInt())];
        return QStringLiteral("quantity=%1 autoMin=%2 min=%3 autoMax=%4 max=%5 steps=%6 colours=%7")
            .arg(c.quantity)
            .arg(int(c.autoMin))
            .arg(c.minValue, 0, 'g', 10)
            .arg(int(c.autoMax))
            .arg(c.maxValue, 0, 'g', 10)
            .arg(c.steps)
            .arg(c.colours);
    }
    // The match is a plain prefix test on the dumped lines. For a line "a.b=1", path "a" leaves
    // ".b=1", and dropping the leading dot gives "b=1"; path "a.b" leaves "=1". A path that starts
    // no line gives an empty string.
    QStringList fields;
    for (const QString& line : Zp2d::dumpDisplaySet(plot.display)) {
        if (line.startsWith(path))
            fields << line.mid(path.size()).remove(QRegularExpression(QStringLiteral("^\\.")));
    }
    return fields.join(QLatin1Char(' '));
}

} // namespace

// World-to-device conversions come first, then device-to-world ones, each in the order given in
// the options. World values print with up to ten significant digits.
void printMappings(const ToolOptions& options, const Zp2d::Plot& plot)
{
    for (const auto& [x, y] : options.maps) {
        QPoint d;
        Zp2d::grf_worldToDevicePoint(QPointF(x, y), &d, plot, 2);
        out(QStringLiteral("map %1,%2 -> %3,%4").arg(x, 0, 'g', 10).arg(y, 0, 'g', 10).arg(d.x()).arg(d.y()));
    }
    for (const auto& [x, y] : options.unmaps) {
        QPointF w;
        Zp2d::grf_deviceToWorld(QPoint(x, y), &w, plot, 2, -1, false);
        out(QStringLiteral("unmap %1,%2 -> %3,%4").arg(x).arg(y).arg(w.x(), 0, 'g', 10).arg(w.y(), 0, 'g', 10));
    }
}

int commandOpen(const ToolOptions& options)
{
    if (options.positional.size() != 1) {
        err(QStringLiteral("open wants one data file"));
        return 2;
    }
    // The fixture stays alive to the end of the command, because the plot is reached through a
    // view made by its plug-in.
    Zp2dTest::PluginFixture fixture;
    Zp2d::Plot* plot = openInView(fixture, options.positional.front());
    if (!plot)
        return 1;
    // The options go in before anything is read, so the printed values and the mappings reflect
    // them.
    if (!applyPlotOptions(options, *plot))
        return 2;
    // Items are collected and printed only after the loop, so an unknown name ends the command
    // without a partial item line.
    QStringList items;
    const QStringList what = options.print.isEmpty()
                                 ? QStringList{QStringLiteral("type"), QStringLiteral("area"), QStringLiteral("margins")}
                                 : options.print;
    for (const QString& w : what) {
        if (w == QLatin1String("type")) {
            items << QStringLiteral("type=%1 levels=%2").arg(plot->type).arg(plot->levelCount);
        } else if (w == QLatin1String("area")) {
            const Zp2d::Plot::Area a = plot->plotArea();
            items << QStringLiteral("area=%1,%2,%3,%4").arg(a.left).arg(a.top).arg(a.right).arg(a.bottom);
        } else if (w == QLatin1String("margins")) {
            items << QStringLiteral("left=%1 right=%2 bottom=%3")
                         .arg(plot->leftMargin())
                         .arg(plot->rightMargin())
                         .arg(plot->bottomMargin());
        } else if (w == QLatin1String("titles")) {
            for (int axis = 0; axis < 3; ++axis)
                items << QStringLiteral("title%1=%2").arg(axis).arg(plot->axisTitle(axis));
        } else if (w == QLatin1String("reversed")) {
            for (int axis = 0; axis < 2; ++axis)
                items << QStringLiteral("reversed%1=%2").arg(axis).arg(yesNo(plot->isAxisReversed(axis)));
        } else if (w == QLatin1String("quantities")) {
            // Each quantity becomes "id:scale". Ids 3 and 7 with scales 0 and 1 print as
            // "quantities=3:0,7:1", followed by the x quantity and its scale.
            QStringList ids;
            for (int i = 0; i < plot->quantityCount(); ++i)
                ids << QStringLiteral("%1:%2").arg(plot->quantityId(i)).arg(plot->quantityScale(i));
            items << QStringLiteral("quantities=%1 x=%2:%3")
                         .arg(ids.join(QLatin1Char(',')))
                         .arg(plot->xQuantity())
                         .arg(plot->valueAxisScale());
        } else if (w == QLatin1String("limits")) {
            Zp2d::WorldPoint min;
            Zp2d::WorldPoint max;
            Zp2d::WorldPoint scale;
            plot->worldLimits(&min, &max, &scale, 2, -1, false);
            auto triple = [](const Zp2d::WorldPoint& p) {
                return QStringLiteral("%1,%2,%3").arg(p.x, 0, 'g', 10).arg(p.y, 0, 'g', 10).arg(p.z, 0, 'g', 10);
            };
            const Zp2d::Plot::Area a = plot->plotArea();
            // The three-string arg call fills %1 to %3 in one pass, which leaves %4 onwards for
            // the single calls after it.
            items << QStringLiteral("min=%1 max=%2 scale=%3 area=%4,%5,%6,%7 zoom=%8,%9,%10,%11")
                         .arg(triple(min), triple(max), triple(scale))
                         .arg(a.left)
                         .arg(a.top)
                         .arg(a.right)
                         .arg(a.bottom)
                         .arg(plot->zoomOffset.x)
                         .arg(plot->zoomOffset.y)
                         .arg(plot->zoomFactor.x)
                         .arg(plot->zoomFactor.y);
        } else if (w.startsWith(QLatin1String("display."))) {
            // Cuts the eight characters of "display." so that the rest is a path as dumpDisplaySet
            // writes it.
            items << displayFields(*plot, w.mid(8));
        } else if (w == QLatin1String("levels")) {
            for (int i = 0; i < plot->levelCount; ++i)
                items << QStringLiteral("level%1=%2").arg(i).arg(plot->levelName(i));
        } else {
            err(QStringLiteral("nothing to print as %1").arg(w));
            return 2;
        }
    }
    out(items.join(QLatin1Char(' ')));
    printMappings(options, *plot);
    return 0;
}

// All files are opened before the first close, so each later slot count shows what that one close
// released.
int commandOverlayClose(const ToolOptions& options)
{
    if (options.positional.isEmpty()) {
        err(QStringLiteral("overlay-close wants data files"));
        return 2;
    }
    Zp2dTest::PluginFixture fixture;
    std::vector<Zp2d::Plot*> plots;
    for (const QString& file : options.positional) {
        // A file that is open already is shown from its slot, as a copy of
        // the plot that shows it is.
        Zp2d::Plot* sharing = nullptr;
        // Only the slot of a plot's first level is compared, as exact text, and the level count is
        // tested before levels[0] is read. There is no break, so the latest matching plot is the
        // one copied.
        for (Zp2d::Plot* p : plots) {
            if (p->levelCount > 0 && ktf_filename(p->levels[0].slot) == file)
                sharing = p;
        }
        Zp2d::Plot* plot = nullptr;
        if (sharing) {
            plot = new Zp2d::Plot();
            plot->copyFrom(*sharing, false);
            fixture.show(plot);
        } else {
            plot = openInView(fixture, file);
        }
        if (!plot)
            return 1;
        plots.push_back(plot);
    }
    out(QStringLiteral("plots=%1 slots_used=%2").arg(plots.size()).arg(Zp2dTest::usedSlots()));
    for (size_t i = 0; i < plots.size(); ++i) {
        Zp2d::Plot* plot = plots[i];
        // The levels are removed while the view still exists, and plot is not touched after its
        // view is deleted. The count is read after both steps.
        plot->removeAllLevels();
        delete plot->view;
        out(QStringLiteral("close %1: slots_used=%2").arg(i + 1).arg(Zp2dTest::usedSlots()));
    }
    out(QStringLiteral("slots_used=%1").arg(Zp2dTest::usedSlots()));
    return 0;
}
