// zp2d-viewtool's set-file commands: a view of a data file saved to a 2D set
// file, or a set file loaded onto a view through the view's Load Set File
// command (one undo step), with the restored state printed.
//   zp2d-viewtool setfile save DATA OUT.setx [--title T] [--zoom fx,fy] [--label TEXT@x,y]...
//                                            [--legend N=CODE]...
//   zp2d-viewtool setfile load DATA IN.setx [--undo] [--dump]
// Errors print as "error: title | text" and give exit status 1.

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/view/view2d.h>

#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>

#include <QStringList>

#include <cstdio>

namespace {

using namespace Zp2d;

// Saves or loads a set file against a view of a data file, with the verb chosen in
// runSetFileCommand. Saving first applies the options to the view's plot, so that they are in
// place when the file is written. Loading first applies the set file and then works through its
// options, which act on or print the resulting state. Errors reach the output by two routes:
// saving catches them through a temporary report sink, while loading checks a returned status.
void out(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Standard output to a pipe or file is normally buffered in blocks; flushing keeps these lines
    // in order with anything written to standard error.
    std::fflush(stdout);
}

int usage()
{
    std::fprintf(stderr, "usage: zp2d-viewtool setfile save DATA OUT.setx [--title T] [--zoom fx,fy] "
                         "[--label TEXT@x,y]... [--legend N=CODE]...\n"
                         "       zp2d-viewtool setfile load DATA IN.setx [--undo] [--dump]\n");
    return 2;
}

// Both parts must parse for a true result. With other than two parts the outputs stay untouched,
// but with two parts they are written even if one is not a number.
bool pair(const QString& text, QChar separator, double* a, double* b)
{
    const QStringList parts = text.split(separator);
    bool okA = false;
    bool okB = false;
    if (parts.size() == 2) {
        *a = parts[0].toDouble(&okA);
        *b = parts[1].toDouble(&okB);
    }
    return okA && okB;
}

// Prints the plot's state as it stands at the call, so its place among the options matters. The
// plot must exist, which load checks beforehand.
void dump(View* view)
{
    const Plot& plot = *view->plot();
    out(QStringLiteral("title: %1").arg(plot.title));
    out(QStringLiteral("subtitle: %1").arg(plot.subTitle));
    out(QStringLiteral("footers: %1 | %2").arg(plot.footers[0], plot.footers[1]));
    out(QStringLiteral("zoom: %1,%2 x %3,%4")
            .arg(plot.zoomOffset.x)
            .arg(plot.zoomOffset.y)
            .arg(plot.zoomFactor.x)
            .arg(plot.zoomFactor.y));
    for (size_t i = 0; i < plot.levels.size(); ++i)
        out(QStringLiteral("level %1: %2 lines %3 marks %4")
                .arg(i)
                .arg(plot.levelName(int(i)))
                .arg(plot.levels[i].linesOn ? "on" : "off")
                .arg(plot.levels[i].symbolsOn ? "on" : "off"));
    QStringList legends;
    // Only legends with code 7 print their coordinates, as in "7(0.5,0.25)"; the others print the
    // bare code.
    for (const LegendPlacement& p : plot.legends)
        legends << (p.code == 7 ? QStringLiteral("7(%1,%2)").arg(p.userX).arg(p.userY) : QString::number(p.code));
    out(QStringLiteral("legends: %1").arg(legends.join(QLatin1Char(' '))));
    for (const ZPLabel& label : plot.labels)
        out(QStringLiteral("label %1: \"%2\" at %3,%4 colour %5")
                .arg(label.index)
                .arg(label.text)
                .arg(label.fromX)
                .arg(label.fromY)
                .arg(label.colour.name()));
    Zp5d::Journal::CJournal* journal = view->journal();
    // Asks canUndo first, so that an empty journal prints "(none)" instead of a label.
    out(QStringLiteral("undo: %1").arg(journal->canUndo() ? journal->undoLabel() : QStringLiteral("(none)")));
}

int save(ViewSession& session, QStringList args)
{
    if (args.size() < 2)
        return usage();
    const QString data = args.takeFirst();
    const QString target = args.takeFirst();
    View* view = session.load(data, 800, 600);
    if (!view || !view->plot()) {
        std::fprintf(stderr, "zp2d-viewtool: cannot open %s\n", data.toLocal8Bit().constData());
        return 1;
    }
    Plot& plot = *view->plot();
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // Each option takes the next argument as its value. A missing value becomes an empty
        // string, which --title accepts as an empty title, while the other options fail their
        // parsing and end in the usage text.
        const QString value = args.isEmpty() ? QString() : args.takeFirst();
        double a = 0.0;
        double b = 0.0;
        if (option == QLatin1String("--title")) {
            plot.setTitle(value);
        } else if (option == QLatin1String("--zoom") && pair(value, QLatin1Char(','), &a, &b)) {
            // Only the factors change; the current offset is passed back in.
            plot.setZoom(plot.zoomOffset, {a, b});
        } else if (option == QLatin1String("--label") && value.contains(QLatin1Char('@'))
                   && pair(value.section(QLatin1Char('@'), -1), QLatin1Char(','), &a, &b)) {
            ZPLabel label;
            // Splits at the last @, so the text may contain that character: "a@b@1,2" gives the
            // text "a@b" at 1,2.
            label.text = value.section(QLatin1Char('@'), 0, -2);
            label.fromX = label.toX = a;
            label.fromY = label.toY = b;
            label.colour = Qt::black;
            plot.addLabel(label);
        } else if (option == QLatin1String("--legend") && pair(value, QLatin1Char('='), &a, &b)) {
            LegendPlacement placement;
            // The pair is read as doubles and cut to integers, so "2=7" puts code 7 at legend
            // index 2.
            placement.code = int(b);
            plot.setLegendPlacement(int(a), placement);
        } else {
            // Returns before anything is written, so a wrong option leaves the target file
            // untouched.
            return usage();
        }
    }
    bool failed = false;
    // saveSetFile is called without using a result, so failures are noticed through the report
    // sink. The replacement prints each report and sets the local flag.
    const Zp5d::ReportSink previous = Zp5d::setReportSink([&failed](const QKor::Error::Status& status) {
        out(QStringLiteral("error: %1 | %2").arg(QString::fromUtf8(status.title()), QString::fromUtf8(status.text())));
        failed = true;
    });
    view->saveSetFile(target);
    // Must happen before the function returns, because the temporary sink refers to the local
    // variable failed.
    Zp5d::setReportSink(previous);
    if (failed)
        return 1;
    out(QStringLiteral("saved %1").arg(target));
    return 0;
}

int load(ViewSession& session, QStringList args)
{
    if (args.size() < 2)
        return usage();
    const QString data = args.takeFirst();
    const QString source = args.takeFirst();
    View* view = session.load(data, 800, 600);
    if (!view || !view->plot()) {
        std::fprintf(stderr, "zp2d-viewtool: cannot open %s\n", data.toLocal8Bit().constData());
        return 1;
    }
    const QKor::Error::Status status = view->loadSetFile(source);
    if (status.isError()) {
        out(QStringLiteral("error: %1 | %2").arg(QString::fromUtf8(status.title()), QString::fromUtf8(status.text())));
        return 1;
    }
    // Options run in the order given: "--undo --dump" prints the state after the undo, "--dump
    // --undo" the state before it. An unknown option is found only when its turn comes, after the
    // load and the options ahead of it.
    for (const QString& option : args) {
        if (option == QLatin1String("--undo"))
            view->journal()->undo();
        else if (option == QLatin1String("--dump"))
            dump(view);
        else
            return usage();
    }
    out(QStringLiteral("loaded %1").arg(source));
    return 0;
}

} // namespace

int runSetFileCommand(QStringList args)
{
    if (args.isEmpty() || args.first() != QLatin1String("setfile"))
        return -1;
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString verb = args.takeFirst();
    // The session is created here and passed by reference, so it outlives all use of the view
    // inside save or load.
    ViewSession session;
    if (verb == QLatin1String("save"))
        return save(session, args);
    if (verb == QLatin1String("load"))
        return load(session, args);
    return usage();
}
