// open and overlay-close: plots of data files and what closing them frees.
// Files are opened by the plug-in's file opener.

#include "commands.h"

#include <fakes.h>
#include <ktffile.h>
#include <plot.h>
#include <qtzpapp.h>
#include <slots.h>

namespace {

QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Opens a file into a new view through the plug-in; the view's plot or none.
Zp2d::Plot* openInView(Zp2dTest::PluginFixture& fixture, const QString& file)
{
    Zp5d::CView* view = fixture.plugin->createView(&fixture.manager, 0, 0);
    if (!fixture.plugin->load(file, nullptr, view, nullptr, nullptr)) {
        delete view;
        return nullptr;
    }
    return static_cast<Zp2dTest::FakeView*>(view)->plot();
}

} // namespace

int commandOpen(const ToolOptions& options)
{
    if (options.positional.size() != 1) {
        err(QStringLiteral("open wants one data file"));
        return 2;
    }
    Zp2dTest::PluginFixture fixture;
    Zp2d::Plot* plot = openInView(fixture, options.positional.front());
    if (!plot)
        return 1;
    if (!applyPlotOptions(options, *plot))
        return 2;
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
            QStringList ids;
            for (int i = 0; i < plot->quantityCount(); ++i)
                ids << QStringLiteral("%1:%2").arg(plot->quantityId(i)).arg(plot->quantityScale(i));
            items << QStringLiteral("quantities=%1 x=%2:%3")
                         .arg(ids.join(QLatin1Char(',')))
                         .arg(plot->xQuantity())
                         .arg(plot->valueAxisScale());
        } else if (w == QLatin1String("levels")) {
            for (int i = 0; i < plot->levelCount; ++i)
                items << QStringLiteral("level%1=%2").arg(i).arg(plot->levelName(i));
        } else {
            err(QStringLiteral("nothing to print as %1").arg(w));
            return 2;
        }
    }
    out(items.join(QLatin1Char(' ')));
    return 0;
}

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
        plot->removeAllLevels();
        delete plot->view;
        out(QStringLiteral("close %1: slots_used=%2").arg(i + 1).arg(Zp2dTest::usedSlots()));
    }
    out(QStringLiteral("slots_used=%1").arg(Zp2dTest::usedSlots()));
    return 0;
}
