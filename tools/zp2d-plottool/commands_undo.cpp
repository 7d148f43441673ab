// undo-script: plot edits, commits, undo and redo read from standard input,
// with the framework's journal and a stand-in view.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/testsupport/fakes.h>
#include <framework/journal/journal.h>
#include <zp2d/graphics/plot.h>

#include <QTextStream>

#include <cstdio>

namespace {

// Turns an axis name into its index: x is 0, y and y1 are both 1, y2 is 2. Other names give -1,
// which the limits branch tests before using the index.
int axisOf(const QString& name)
{
    if (name == QLatin1String("x"))
        return 0;
    if (name == QLatin1String("y") || name == QLatin1String("y1"))
        return 1;
    if (name == QLatin1String("y2"))
        return 2;
    return -1;
}

} // namespace

// Runs the script one line at a time. The first line that matches no command ends the run with
// exit code 2 and the rest is left unread; reaching the end of input gives 0.
int commandUndoScript(const ToolOptions&)
{
    Zp2dTest::PluginFixture fixture;
    auto* plot = new Zp2d::Plot;
    Zp2dTest::FakeView* view = fixture.show(plot);
    Zp5d::Journal::CJournal* journal = view->journal();
    journal->startRecording();
    const unsigned id = Zp2d::PlotRegistry::idOf(plot);
    QTextStream in(stdin);
    // Blank and # lines raise the count too, so an error names the line as an editor shows it.
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Looked up by id for each line, because destroy deletes the plot and a pointer kept from
        // the start would dangle. With no live plot, title and limits fall through to the last
        // branch and end the run.
        Zp2d::Plot* live = Zp2d::PlotRegistry::plotOf(id);
        if (word == QLatin1String("title") && live) {
            live->setTitle(rest);
        } else if (word == QLatin1String("commit")) {
            journal->commitTransaction(rest);
        } else if (word == QLatin1String("limits") && live && args.size() == 6 && axisOf(args[0]) >= 0) {
            // "limits y2 on 0 5 1 4" passes axis 2, true, 0, 5, 1 and 4. A word that is not a
            // number is passed as 0.
            live->setUserLimits(axisOf(args[0]), args[1] == QLatin1String("on"), args[2].toDouble(),
                                args[3].toDouble(), args[4].toDouble(), args[5].toInt());
        } else if (word == QLatin1String("undo") || word == QLatin1String("redo")) {
            if (!live)
                out(QStringLiteral("%1: no plot").arg(word));
            if (word == QLatin1String("undo"))
                journal->undo();
            else
                journal->redo();
        } else if (word == QLatin1String("destroy")) {
            // The view is detached from the plot before the delete, so it is not left holding a
            // freed plot.
            view->setPlot(nullptr);
            delete live;
        } else if (word == QLatin1String("print")) {
            QStringList items;
            for (const QString& what : args) {
                if (!live) {
                    items << QStringLiteral("%1=none").arg(what);
                } else if (what == QLatin1String("title")) {
                    items << QStringLiteral("title=%1").arg(live->title);
                } else if (what == QLatin1String("limits")) {
                    items << QStringLiteral("limits.x=%1,%2,%3")
                                 .arg(live->limitsOn[0] ? QStringLiteral("on") : QStringLiteral("off"))
                                 .arg(live->limitMin[0], 0, 'g', 10)
                                 .arg(live->limitMax[0], 0, 'g', 10);
                }
            }
            out(items.join(QLatin1Char(' ')));
        } else {
            err(QStringLiteral("line %1: not understood: %2").arg(number).arg(line));
            return 2;
        }
    }
    return 0;
}
