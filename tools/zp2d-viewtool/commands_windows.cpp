// zp2d-viewtool's window commands and the cutline movie, on a real view
// without a main window.
//
//   zp2d-viewtool tools FILE [--trigger ID:on|off]... [--dump-toolmgr]
//                 [--dump-actions ID,ID,...]
//       runs the action ids on a view of FILE in order, then prints the tool
//       manager (kind, open flag, attached view, visible tool dialogs) and the
//       checked state of the listed ids.
//   zp2d-viewtool movie FILE --cut X0,Y0:X1,Y1 --steps N --step S [--vertical]
//                 [--dump-frames] [--export-gif FILE] [--export-png NAME] [--repeat] [--speed 0-6]
//       stores the cutline through the cutline tool, then "Create..." on its
//       movie page; prints the movie window's frames (start x and y of each);
//       --export-gif writes the movie through its export dialog, --export-png
//       its series of PNG files NAME_0.png, NAME_1.png...

#include <zp2d/view/tools/cutlinedlg.h>
#include <tools/zp2d-viewtool/session.h>

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/dialogs/movie/moviedlg.h>
#include <zp2d/dialogs/movie/movieexportdlg.h>
#include <zp2d/graphics/plot.h>

#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <zp2d/view/plugin2d.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/tools/viewtools.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/views/actionid.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

// The tool kinds' names as the dump prints them.
const char* const kKindNames[] = {"none",  "labels",    "cutline", "ruler",   "probe",
                                  "movie", "hp4145",    "integrate", "tracers", "poisson"};

// The byte array from toLocal8Bit() is a temporary that lives to the end of the printf statement,
// so the pointer from constData() holds just long enough. Don't store it in a variable of its own.
void out(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

// Returns 2, so callers can write "return usage()" and a wrong command line stays apart from exit
// code 1, which stands for a file or tool that failed.
int usage()
{
    std::fprintf(stderr, "usage: zp2d-viewtool tools FILE [--trigger ID:on|off]... [--dump-toolmgr] "
                         "[--dump-actions ID,...]\n"
                         "       zp2d-viewtool movie FILE --cut X0,Y0:X1,Y1 --steps N --step S [--vertical] "
                         "[--dump-frames] [--export-gif FILE] [--export-png NAME] [--repeat] [--speed 0-6]\n");
    return 2;
}

// Fixes the view at 600 by 450 for the commands here, so what they print does not depend on a size
// option.
struct Session : ViewSession {
    Zp2d::View* open(const QString& file) { return load(file, 600, 450); }
};

// Triggers run while the options are being read, but the two dump options are just noted and
// printed after the loop. The dumps therefore show the state after the last trigger, wherever they
// stand on the command line. A bad option later in the line ends the command after earlier
// triggers have already run.
int commandTools(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    Session session;
    Zp2d::View* view = session.open(args[0]);
    if (!view) {
        std::fprintf(stderr, "cannot open %s\n", args[0].toLocal8Bit().constData());
        return 1;
    }
    bool dumpTools = false;
    QStringList dumpIds;
    for (int i = 1; i < args.size(); ++i) {
        // The test for a following argument sends a trailing --trigger with no value to the last
        // branch, which prints the usage.
        if (args[i] == QLatin1String("--trigger") && i + 1 < args.size()) {
            // "12:on" becomes the parts "12" and "on", which gives id 12 and state true. The ++i
            // consumes the value, so the loop does not take it for an option.
            const QStringList parts = args[++i].split(QLatin1Char(':'));
            bool ok = false;
            const int id = parts.value(0).toInt(&ok);
            // The size is checked before parts[1] is read below; value(0) above needs no such
            // check, since it returns an empty string when the entry is absent.
            if (!ok || parts.size() != 2)
                return usage();
            // The comparison is exact: "on" switches the action on and other text counts as off.
            view->triggerAction(id, parts[1] == QLatin1String("on"));
        } else if (args[i] == QLatin1String("--dump-toolmgr")) {
            dumpTools = true;
        } else if (args[i] == QLatin1String("--dump-actions") && i + 1 < args.size()) {
            // A second --dump-actions replaces the list of the first rather than adding to it.
            dumpIds = args[++i].split(QLatin1Char(','));
        } else {
            return usage();
        }
    }
    // Fetched after the triggers, as they may change what the manager holds. It can be null, and
    // then the tool dump prints nothing.
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    if (dumpTools && tools) {
        const int kind = tools->kind;
        // The names table has ten entries, 0 to 9; a kind outside that range prints "?" instead of
        // reading past the table.
        out(QStringLiteral("kind %1 (%2)").arg(kind).arg(QLatin1String(kind >= 0 && kind <= 9 ? kKindNames[kind] : "?")));
        out(QStringLiteral("open %1").arg(tools->isOpen ? "true" : "false"));
        out(QStringLiteral("view %1").arg(tools->view == view ? "this" : tools->view ? "other" : "none"));
        // The table is indexed without a range check here, so a new tool kind needs its name added
        // to kKindNames, at the position of its number.
        for (int k = Zp2d::kFirstToolKind; k <= Zp2d::kLastToolKind; ++k) {
            // A kind whose dialog does not exist gets no line, so "hidden" means a dialog that
            // exists but is not on screen.
            if (QDialog* d = tools->dialog(k))
                out(QStringLiteral("%1 dialog %2").arg(QLatin1String(kKindNames[k]), d->isVisible() ? "visible" : "hidden"));
        }
    }
    for (const QString& id : dumpIds)
        out(QStringLiteral("action %1 %2").arg(id, view->isActionChecked(id.toInt()) ? "checked" : "unchecked"));
    return 0;
}

// Writes the point even when the text is wrong, so callers must go by the result. "1.5,2" gives
// (1.5, 2) and true; "1.5" fails because the missing y reads as empty text, and "1,2,3" fails on
// the size.
bool parsePoint(const QString& text, QPointF& point)
{
    const QStringList xy = text.split(QLatin1Char(','));
    bool okX = false;
    bool okY = false;
    point = QPointF(xy.value(0).toDouble(&okX), xy.value(1).toDouble(&okY));
    return xy.size() == 2 && okX && okY;
}

// Reads all options before loading the file, then drives the cutline dialog as a user would: store
// a cutline, fill in the movie page, press the button, and export from the movie window that
// results.
int commandMovie(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    QPointF from;
    QPointF to;
    // Kept as text because the step size goes into a line edit as typed; the number of steps is
    // converted when it reaches its spin box.
    QString steps = QStringLiteral("10");
    QString step = QStringLiteral("0.01");
    bool vertical = false;
    bool dump = false;
    bool haveCut = false;
    QString gif;
    QString png;
    bool repeat = false;
    int speed = Zp2d::kMovieDefaultSpeed;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--cut") && i + 1 < args.size()) {
            const QStringList ends = args[++i].split(QLatin1Char(':'));
            // "0,0.5:2,0.5" splits into the ends "0,0.5" and "2,0.5". A malformed value leaves
            // haveCut false and is caught after the loop together with a missing --cut.
            haveCut = ends.size() == 2 && parsePoint(ends[0], from) && parsePoint(ends[1], to);
        } else if (args[i] == QLatin1String("--steps") && i + 1 < args.size()) {
            steps = args[++i];
        } else if (args[i] == QLatin1String("--step") && i + 1 < args.size()) {
            step = args[++i];
        } else if (args[i] == QLatin1String("--vertical")) {
            vertical = true;
        } else if (args[i] == QLatin1String("--dump-frames")) {
            dump = true;
        } else if (args[i] == QLatin1String("--export-gif") && i + 1 < args.size()) {
            gif = args[++i];
        } else if (args[i] == QLatin1String("--export-png") && i + 1 < args.size()) {
            png = args[++i];
        } else if (args[i] == QLatin1String("--repeat")) {
            repeat = true;
        } else if (args[i] == QLatin1String("--speed") && i + 1 < args.size()) {
            speed = args[++i].toInt();
        } else {
            return usage();
        }
    }
    if (!haveCut)
        return usage();
    Session session;
    Zp2d::View* view = session.open(args[0]);
    if (!view) {
        std::fprintf(stderr, "cannot open %s\n", args[0].toLocal8Bit().constData());
        return 1;
    }
    // load() does not select the view, so it is done here, before the cutline action is triggered.
    view->setSelected(true);
    view->triggerAction(Zp5d::ActionIds::ToolsCutLine, true);
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    // The cast gives null both for a missing dialog and for one of another type, so one test below
    // covers these and a missing tool manager.
    auto* cutline = tools ? dynamic_cast<Zp2d::CutlineDlg*>(tools->dialog(Zp2d::ToolCutline)) : nullptr;
    if (!cutline)
        return 1;
    cutline->makeSingleCut(from, to, true);
    out(QStringLiteral("cutlines %1").arg(Zp2d::storedCutlineCount(*view->plot())));
    // The number is set to the count of stored cutlines, read after the new one was added: if the
    // file held two, the count is now 3 and so is the number.
    cutline->mpCutNum->setValue(Zp2d::storedCutlineCount(*view->plot()));
    cutline->extension->mpStepSize->setText(step);
    cutline->extension->mpNumSteps->setValue(steps.toInt());
    (vertical ? cutline->extension->mpVertical : cutline->extension->mpHorizontal)->setChecked(true);
    // The fields above must be filled before this. click() runs directly connected slots before it
    // returns, so lastMovie can be read on the next line.
    cutline->extension->mpCreate->click();
    // Null when no movie window came out of the click. The line below then says "none", and the
    // dump and export blocks are skipped.
    auto* movie = dynamic_cast<Zp2d::MovieDlg*>(cutline->lastMovie.data());
    out(QStringLiteral("movie window %1").arg(movie && movie->isVisible() ? "shown" : "none"));
    if (dump && movie) {
        out(QStringLiteral("frames %1").arg(movie->frameCount()));
        for (int k = 0; k < movie->frameCount(); ++k) {
            const Zp2d::Plot* frame = movie->frames()[size_t(k)];
            // Ten significant digits keep small steps between frames visible: 12.34567 would print
            // as 12.3457 with the default six.
            out(QStringLiteral("frame %1 start x=%2 y=%3 flags=%4,%5")
                    .arg(k)
                    .arg(frame->display.xsection.cutStart[0], 0, 'g', 10)
                    .arg(frame->display.xsection.cutStart[1], 0, 'g', 10)
                    .arg(frame->flags[0])
                    .arg(frame->flags[1]));
        }
    }
    if (movie && !png.isEmpty()) {
        // The series NAME_0.png, NAME_1.png...; the question before an
        // existing frame is answered yes.
        movie->exportMovie();
        // Asked for after exportMovie() on the movie window, not before, so that the dialog
        // belongs to this export.
        Zp2d::MovieExportDlg* exporter = movie->exportDlg();
        exporter->mpFileName->setText(QFileInfo(png).absoluteFilePath());
        exporter->mpFileFormat->setCurrentIndex(1);
        session.boxes.answer = true;
        // A failed export ends the command with 1, so a GIF asked for in the same call is not
        // written either.
        if (!exporter->exportMovie())
            return 1;
        out(QStringLiteral("png series %1").arg(png));
    }
    if (movie && !gif.isEmpty()) {
        // Repeat and speed are set on the movie window before its export is started; the loop and
        // delay printed at the end are read back from the export dialog.
        movie->mpRepeat->setChecked(repeat);
        movie->mpSpeed->setValue(speed);
        movie->exportMovie();
        Zp2d::MovieExportDlg* exporter = movie->exportDlg();
        exporter->mpFileName->setText(QFileInfo(gif).absoluteFilePath());
        if (!exporter->exportMovie())
            return 1;
        // Opens the written file again, so the frame count printed comes from the GIF itself and
        // not from the movie in memory.
        QImageReader reader(gif);
        out(QStringLiteral("gif %1 frames %2 delay %3 loop %4")
                .arg(gif)
                .arg(reader.imageCount())
                .arg(exporter->frameDelay)
                .arg(exporter->repeat ? "on" : "off"));
    }
    return 0;
}

} // namespace

// The tools and movie commands; -1 when the command is neither.
int runWindowCommand(QStringList args)
{
    // takeFirst() below must not be called on an empty list.
    if (args.isEmpty())
        return -1;
    // The list was passed by value, so taking the command off leaves the caller's list whole for
    // the next handler.
    const QString command = args.takeFirst();
    // A known command without a file returns 2 from usage(), not -1, so main() stops here instead
    // of offering it to the other handlers.
    if (command == QLatin1String("tools"))
        return args.isEmpty() ? usage() : commandTools(args);
    if (command == QLatin1String("movie"))
        return args.isEmpty() ? usage() : commandMovie(args);
    return -1;
}
