// loadlist and canopen: the plug-in's list files and overlay check.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>

// Both commands put questions to the plug-in through a fresh fixture. commandLoadList lets it read
// a list file into the fixture's manager and then walks the manager's views, while commandCanOpen
// asks about each file without calling a load.
int commandLoadList(const ToolOptions& options)
{
    if (options.positional.size() != 1) {
        err(QStringLiteral("loadlist wants one list file"));
        return 2;
    }
    Zp2dTest::PluginFixture fixture;
    fixture.plugin->loadList(&fixture.manager, options.positional.front());
    for (Zp5d::CView* v : fixture.manager.list) {
        const Zp2d::Plot* plot = static_cast<Zp2dTest::FakeView*>(v)->plot();
        if (!plot)
            continue;
        // The file name comes from the first level's slot, so a plot without levels prints an
        // empty name.
        out(QStringLiteral("view %1: file=%2 type=%3 levels=%4")
                .arg(v->id())
                .arg(plot->levelCount > 0 ? ktf_filename(plot->levels[0].slot) : QString())
                .arg(plot->type)
                .arg(plot->levelCount));
    }
    return 0;
}

int commandCanOpen(const ToolOptions& options)
{
    if (options.positional.isEmpty()) {
        err(QStringLiteral("canopen wants a file"));
        return 2;
    }
    Zp2dTest::PluginFixture fixture;
    for (const QString& file : options.positional) {
        const bool yes = fixture.plugin->canOpen(file);
        // One file gives a bare true or false; several give "file=answer" so the answers can be
        // told apart. A false answer still ends with exit code 0.
        out(options.positional.size() == 1 ? (yes ? QStringLiteral("true") : QStringLiteral("false"))
                                           : QStringLiteral("%1=%2").arg(file, yes ? QStringLiteral("true")
                                                                                  : QStringLiteral("false")));
    }
    return 0;
}
