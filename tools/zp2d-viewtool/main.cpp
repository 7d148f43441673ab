// zp2d-viewtool: the 2D view's file commands and analysis tools from the shell.
//   zp2d-viewtool fileinfo FILE [--dump-html]        the four File Info pages
//   zp2d-viewtool print FILE --pdf OUT [--copies N] [--dpi D]
//   zp2d-viewtool render FILE --size WxH --out PNG    renderImage at any size
//   zp2d-viewtool hp4145 FILE [--dial +1|-1]... [--skip] [--create-cursor] [--line N]
//                 [--move-cursor up|down|left|right:N] [--jump] [--legend] --dump-readouts
//   zp2d-viewtool tracers FILE --quantity NAME --seed-world X,Y... [--calc fwd|bwd] --dump-paths
//   zp2d-viewtool setfile save|load …                 (commands_setfile.cpp)
// Options act in the order given. Runs on the off-screen platform.
// The keys, pointinfo, difference, probe, maxpot and measured commands are in
// commands_view.cpp, the tools and movie commands in commands_windows.cpp,
// the poisson command in commands_poisson.cpp.

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/fileinfo2d.h>
#include <zp2d/view/tools/hp4145dlg.h>
#include <zp2d/view/tools/hpdial.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/tools/tracersdlg.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/tools/viewtools.h>
#include <zp2d/view/viewoutput.h>

#include <framework/journal/journal.h>

#include <framework/errors/imagesave.h>
#include <platform/dw_gldriver.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTextEdit>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The handlers share one convention with main(): a result of 0 or more is the exit code, and a
// negative one means the command belongs to someone else. Each takes its own copy of the
// arguments.
int runViewCommand(QStringList args);
int runWindowCommand(QStringList args);
int runPoissonCommand(QStringList args);
int runSetFileCommand(QStringList args);

namespace {

// Writes UTF-8 whatever the locale, while the file names in error messages go out in the local
// encoding.
void out(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

int usage()
{
    std::fprintf(stderr, "usage: zp2d-viewtool fileinfo|print|render|hp4145|tracers FILE [options] (see the source head)\n");
    return 2;
}

// Adds to the shared session what the commands below need: a view that is already selected, and a
// way to paint it without a window.
struct Session : ViewSession {
    Zp2d::View* open(const QString& file, int width = 800, int height = 600)
    {
        Zp2d::View* view = load(file, width, height);
        // load() returns null for a file it cannot open, and that null is passed on to main(),
        // which reports it.
        if (view)
            view->setSelected(true);
        return view;
    }
    // Paints the view's plot with the tool's overlay, as the view does.
    void paint(Zp2d::View* view)
    {
        // The picture is thrown away; callers paint for what painting leaves behind in the plot
        // and the tool. It has the view's own size, so device positions agree with the view, and
        // it is filled first because a new QImage holds undefined pixels.
        QImage image(view->width(), view->height(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        view->paintPlot(view->plot(), &image);
    }
};

// Prints each page under its window title, as plain text or, with --dump-html, as HTML.
int fileInfo(Zp2d::View* view, const QStringList& args)
{
    const bool html = args.contains(QStringLiteral("--dump-html"));
    std::vector<QWidget*> pages;
    view->fileInfoPages(pages);
    for (QWidget* page : pages) {
        out(QStringLiteral("== %1").arg(page->windowTitle()));
        // A page that is not a text edit gives null here, and its heading is followed by an empty
        // line.
        auto* edit = qobject_cast<QTextEdit*>(page);
        out(edit ? (html ? edit->toHtml() : edit->toPlainText()) : QString());
        // The pages are released here after printing, so nothing may use the pointers left in the
        // vector.
        delete page;
    }
    return 0;
}

// Options are looked up by name, so their order does not matter and the first of two equal ones
// counts. Without --pdf and a value after it the command ends in the usage.
int print(Zp2d::View* view, const QStringList& args)
{
    const int pdf = args.indexOf(QStringLiteral("--pdf"));
    if (pdf < 0 || pdf + 1 >= args.size())
        return usage();
    const int copies = args.indexOf(QStringLiteral("--copies"));
    const int dpi = args.indexOf(QStringLiteral("--dpi"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(args[pdf + 1]);
    // A coarse resolution keeps the page image small; the rule is the same.
    printer.setResolution(dpi >= 0 && dpi + 1 < args.size() ? args[dpi + 1].toInt() : 150);
    if (copies >= 0 && copies + 1 < args.size())
        printer.setCopyCount(args[copies + 1].toInt());
    // Format, file name, resolution and copies have to be on the printer by now, since printing
    // uses its state. The copies line below shows the count after printCopies() has handled it.
    const bool printed = Zp2d::printPlot(*view, printer);
    out(QStringLiteral("printed %1, copies %2").arg(printed ? "yes" : "no").arg(Zp2d::printCopies(printer.copyCount())));
    return printed ? 0 : 1;
}

// Needs both --size and --out, each with a value after it; indexOf() gives -1 for an absent
// option.
int render(Zp2d::View* view, const QStringList& args)
{
    const int size = args.indexOf(QStringLiteral("--size"));
    const int file = args.indexOf(QStringLiteral("--out"));
    if (size < 0 || file < 0 || size + 1 >= args.size() || file + 1 >= args.size())
        return usage();
    // "1200x900" gives "1200" and "900". value() returns empty text for a missing part, and
    // toInt() turns that into 0.
    const QStringList wh = args[size + 1].split(QLatin1Char('x'));
    const QImage image = view->renderImage(wh.value(0).toInt(), wh.value(1).toInt());
    // Prints the size of the image that came back, not the one asked for, next to the view's size,
    // so the two can be compared.
    out(QStringLiteral("image %1x%2 (view %3x%4)").arg(image.width()).arg(image.height()).arg(view->width()).arg(view->height()));
    return Zp5d::saveImageFileOrSay("zp2d-viewtool", image, args[file + 1]) ? 0 : 1;
}

// Turns the dial through a real mouse press rather than a call. Just the sign of step counts:
// above 0 presses at x 80, otherwise at x 20, both at y 40 in the dial's own coordinates. These
// points depend on the dial's layout and must move with it.
void clickDial(Zp2d::Hp4145Dlg& dialog, int step)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(step > 0 ? 80.0 : 20.0, 40.0), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    // sendEvent() delivers before it returns, so the event may live on the stack; postEvent()
    // would need one from the heap.
    QCoreApplication::sendEvent(dialog.mpDial, &e);
}

// Opens the tool on the view, works through the options in order, paints once more and then prints
// the readouts. The printing does not depend on an option: --dump-readouts matches no branch below
// and is passed over.
int hp4145(Session& s, Zp2d::View* view, const QStringList& args)
{
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    if (!tools)
        return 1;
    tools->openTool(view, Zp2d::ToolHp4145);
    // The dialog is asked for after openTool(), and the cast also rejects a dialog of another
    // type.
    auto* dialog = dynamic_cast<Zp2d::Hp4145Dlg*>(tools->dialog(Zp2d::ToolHp4145));
    if (!dialog)
        return 1;
    // Starts at 0 because main() has already taken off the command and the file name.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Read ahead for whichever option needs it; past the end value() gives empty text, which
        // toInt() reads as 0.
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--dial")) {
            clickDial(*dialog, next.toInt());
            // Steps over the value just used. Options without a value leave i alone, or the option
            // after them would be lost.
            ++i;
        } else if (a == QLatin1String("--skip")) {
            dialog->skipCurve();
        } else if (a == QLatin1String("--create-cursor")) {
            dialog->createCursor();
        } else if (a == QLatin1String("--line")) {
            s.paint(view); // the line starts at the marker of the picture
            dialog->toggleLine(next.toInt() - 1);
            ++i;
        } else if (a == QLatin1String("--move-cursor")) {
            // "left:3" gives the direction "left" and n = 3, so moveCursor(-1, 0) is called three
            // times. Without a colon n is 0 and the cursor stays put.
            const QString dir = next.section(QLatin1Char(':'), 0, 0);
            const int n = next.section(QLatin1Char(':'), 1, 1).toInt();
            for (int k = 0; k < n; ++k)
                dialog->moveCursor(dir == QLatin1String("right") ? 1 : dir == QLatin1String("left") ? -1 : 0,
                                   dir == QLatin1String("up") ? 1 : dir == QLatin1String("down") ? -1 : 0);
            ++i;
        } else if (a == QLatin1String("--jump")) {
            dialog->cursorToMarker();
        } else if (a == QLatin1String("--legend")) {
            dialog->toggleLegend();
        }
    }
    // Paints after the last option, so the readouts printed below belong to the final state.
    s.paint(view);
    const Zp2d::Hp4145Core& core = dialog->core;
    out(QStringLiteral("marker point %1 of quantity %2, level %3").arg(core.markerPoint).arg(core.markerQuantity).arg(core.markerLevel));
    out(QStringLiteral("marker: %1 %2").arg(dialog->mpMarkerX->text(), dialog->mpMarkerY->text()));
    out(QStringLiteral("cursor: %1 %2").arg(dialog->mpCursorX->text(), dialog->mpCursorY->text()));
    for (int n = 0; n < 2; ++n) {
        QStringList texts;
        // The line below uses texts[0] to texts[3], so the dialog must keep at least four readouts
        // per line, in the order x intercept, y intercept, gradient, inverse gradient.
        for (QLineEdit* e : dialog->lineReadouts[n])
            texts << e->text();
        out(QStringLiteral("line %1: x int %2, y int %3, grad %4, 1/grad %5").arg(n + 1).arg(texts[0], texts[1], texts[2], texts[3]));
        const int c = core.cursorOfLine(n);
        // A negative index means the line has no cursor as its second point, so there is nothing
        // to compare with the readouts.
        if (c < 0)
            continue;
        // The same values worked out here, from the line's two points.
        const double x0 = core.lines[size_t(n)].x, y0 = core.lines[size_t(n)].y;
        const double x1 = core.cursors[size_t(c)].x, y1 = core.cursors[size_t(c)].y;
        // A vertical line would divide by zero, so it gets no "expected" line.
        if (x1 != x0) {
            // For the points (1, 3) and (3, 7): g = 4 / 2 = 2, b = 7 - 2 * 3 = 1, and the x
            // intercept is -1 / 2 = -0.5. A level line has no x intercept, so that part is left
            // out when g is 0.
            const double g = (y1 - y0) / (x1 - x0);
            const double b = y1 - g * x1;
            out(QStringLiteral("line %1 expected: through (%2, %3) and (%4, %5): grad %6, y int %7%8")
                    .arg(n + 1).arg(x0).arg(y0).arg(x1).arg(y1).arg(g, 0, 'g', 4).arg(b, 0, 'g', 4)
                    .arg(g != 0.0 ? QStringLiteral(", x int %1").arg(-b / g, 0, 'g', 4) : QString()));
        }
    }
    // Labels with a link of 0 are skipped; the others are printed with that number as legend
    // labels.
    for (const Zp2d::ZPLabel& l : view->plot()->labels)
        if (l.link != 0)
            out(QStringLiteral("legend label %1: %2").arg(l.link).arg(l.text));
    return 0;
}

// Places seeds and computes paths in the order of the options, then prints one JSON object over
// several output lines.
int tracers(Session& s, Zp2d::View* view, const QStringList& args)
{
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    if (!tools)
        return 1;
    tools->openTool(view, Zp2d::ToolTracers);
    auto* dialog = dynamic_cast<Zp2d::TracersDlg*>(tools->dialog(Zp2d::ToolTracers));
    if (!dialog)
        return 1;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--quantity")) {
            // In a combo box that cannot be edited, a name that is not in the list leaves the
            // selection as it was. The quantities printed below show the names there are.
            dialog->mpQuantity->setCurrentText(next);
            ++i;
        } else if (a == QLatin1String("--seed-world")) {
            const QPointF world(next.section(QLatin1Char(','), 0, 0).toDouble(), next.section(QLatin1Char(','), 1, 1).toDouble());
            // Painted before the conversion, so the plot's mapping fits a picture of the view's
            // size.
            s.paint(view);
            // The position is in whole pixels, so the seed the dialog receives can lie up to a
            // fraction of a pixel away from the coordinates typed.
            QPoint device;
            grf_worldToDevicePoint(world, &device, *view->plot(), 0);
            // Mirrors a real release: the left button is the one that changed, and no button is
            // still held down.
            QMouseEvent e(QEvent::MouseButtonRelease, QPointF(device), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            dialog->mouseRelease(&e);
            ++i;
        } else if (a == QLatin1String("--calc")) {
            // Calculates at once with the quantity and seeds given so far, so --quantity and
            // --seed-world belong before --calc. Text other than "bwd" means forward.
            dialog->mpCalc->setCurrentIndex(next == QLatin1String("bwd") ? 1 : 0);
            dialog->calculate();
            ++i;
        }
    }
    QStringList quantities;
    for (int k = 0; k < dialog->mpQuantity->count(); ++k)
        quantities << QStringLiteral("\"%1\"").arg(dialog->mpQuantity->itemText(k));
    out(QStringLiteral("{\"quantities\": [%1], \"placed\": \"%2\", \"paths\": [").arg(quantities.join(QStringLiteral(", ")), dialog->mpPlaced->text()));
    Zp2d::WorldPoint lo, hi;
    // Fetched here and printed in the last line, where the object opened above is closed.
    view->plot()->worldLimits(&lo, &hi, nullptr, 0, -1, false);
    const auto& list = dialog->core.tracers;
    for (size_t t = 0; t < list.size(); ++t) {
        QStringList points;
        bool increasing = true;
        for (size_t k = 0; k < list[t].points.size(); ++k) {
            points << QStringLiteral("[%1, %2]").arg(list[t].points[k].x(), 0, 'g', 8).arg(list[t].points[k].y(), 0, 'g', 8);
            // Strict: equal neighbours count as not increasing, so x values 1, 2, 2 give false. A
            // path with one point stays true.
            if (k > 0 && list[t].points[k].x() <= list[t].points[k - 1].x())
                increasing = false;
        }
        const size_t n = list[t].points.size();
        // Worked out from the number of points alone. A path at the limit is "full" and one point
        // means the seed went nowhere; for lengths in between the cause is not known here, so the
        // text lists the possible ones.
        const char* reason = n >= size_t(Zp2d::TracersCore::kMaxPoints) ? "full" : n == 1 ? "seed only" : "mesh edge, world limits, zero field, insulator or repeat";
        // The comma follows each entry but the last, as JSON demands: with three tracers, after
        // the first and the second.
        out(QStringLiteral("  {\"count\": %1, \"x increasing\": %2, \"stop\": \"%3\", \"points\": [%4]}%5")
                .arg(n).arg(increasing ? "true" : "false").arg(QLatin1String(reason)).arg(points.join(QStringLiteral(", ")))
                .arg(t + 1 < list.size() ? QStringLiteral(",") : QString()));
    }
    out(QStringLiteral("], \"world\": [%1, %2, %3, %4]}").arg(lo.x).arg(lo.y).arg(hi.x).arg(hi.y));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, whose constructor picks the platform plug-in. A display
    // or platform set by the user is left in force.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    QStringList args = app.arguments().mid(1);
    // Set after the QApplication, because on Unix its constructor takes the locale from the
    // environment. The C functions then read and write numbers with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    // The handlers are tried one after the other, and the first that knows the command supplies
    // the exit code. What none of them takes falls through to the commands of this file.
    const int windowResult = runWindowCommand(args);
    if (windowResult >= 0)
        return windowResult;
    const int poissonResult = runPoissonCommand(args);
    if (poissonResult >= 0)
        return poissonResult;
    const int setFileResult = runSetFileCommand(args);
    if (setFileResult >= 0)
        return setFileResult;
    const int viewResult = runViewCommand(args);
    if (viewResult >= 0)
        return viewResult;
    // The command and the file are both taken off the list below, so two arguments must be there.
    if (args.size() < 2)
        return usage();
    const QString command = args.takeFirst();
    const QString file = args.takeFirst();
    // Declared after the application object, so it is destroyed first, while Qt can still delete
    // its widgets.
    Session session;
    Zp2d::View* view = session.open(file);
    // The file is opened before the command name is looked at, so an unknown command reaches the
    // usage at the end just when its file loads.
    if (!view) {
        std::fprintf(stderr, "zp2d-viewtool: cannot open %s\n", file.toLocal8Bit().constData());
        return 1;
    }
    if (command == QLatin1String("fileinfo"))
        return fileInfo(view, args);
    if (command == QLatin1String("print"))
        return print(view, args);
    if (command == QLatin1String("render"))
        return render(view, args);
    if (command == QLatin1String("hp4145"))
        return hp4145(session, view, args);
    if (command == QLatin1String("tracers"))
        return tracers(session, view, args);
    return usage();
}
