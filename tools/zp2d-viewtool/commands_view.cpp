// zp2d-viewtool's view commands: the 2D view over a stand-in view manager.
// Message boxes print as "BOX kind: title | text"; the T key's tags go to
// standard output as in the program.
//   zp2d-viewtool keys FILE [--zoom fx,fy] [--rsm-mode N] [--inputs X,Y] [--cursor-world x,y]
//                      [--key [Shift+]K]... [--dump-zoom] [--dump-labels]
//   zp2d-viewtool pointinfo FILE --cursor-world x,y [--all]
//   zp2d-viewtool difference FILE FILE
//   zp2d-viewtool probe FILE --click-world x,y [--mode N] [--inputs X,Y]
//   zp2d-viewtool maxpot FILE --file EXTRACT [--file EXTRACT]...
//   zp2d-viewtool measured FILE --measured MEASURED
// Keys: Left Right Up Down Return Enter and single letters.

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/view/pointinfo.h>
#include <zp2d/view/tools/probedlg.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/tools/viewtools.h>

#include <framework/views/actionid.h>
#include <framework/shell/commandline.h>
#include <framework/journal/journal.h>

#include <framework/testsupport/toolkit_answers.h>
#include <framework/views/viewrun.h>

#include <QFileDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>

#include <cstdio>
#include <memory>

namespace {

using namespace Zp2d;

// Exercises a loaded view through its own entry points, such as key events, actions, tool dialogs
// and point drawing, and prints the results as text. runViewCommand takes off the command name and
// hands the rest to one function, each with its own Session. Most functions open their files
// through Session::open, then set plot state, run the operation and read the outcome from the
// plot, the dialog or the view list. User input is replaced on the way: the cursor position comes
// from a callback and file choices from a dialog runner.
void out(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int usage()
{
    std::fprintf(stderr, "usage: zp2d-viewtool keys FILE [--zoom fx,fy] [--rsm-mode N] [--inputs X,Y] "
                         "[--cursor-world x,y] [--key [Shift+]K]... "
                         "[--dump-zoom] [--dump-labels]\n"
                         "       zp2d-viewtool pointinfo FILE --cursor-world x,y [--all]\n"
                         "       zp2d-viewtool difference FILE FILE\n"
                         "       zp2d-viewtool probe FILE --click-world x,y [--mode N] [--inputs X,Y]\n"
                         "       zp2d-viewtool maxpot FILE --file EXTRACT [--file EXTRACT]...\n"
                         "       zp2d-viewtool measured FILE --measured MEASURED\n");
    return 2;
}

// The result is true only when there are exactly two parts and both are numbers; callers must not
// use the outputs otherwise.
bool pair(const QString& text, double* a, double* b)
{
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok1 = false;
    bool ok2 = false;
    if (parts.size() == 2) {
        *a = parts[0].toDouble(&ok1);
        *b = parts[1].toDouble(&ok2);
    }
    return ok1 && ok2;
}

// Tries the named keys first, then a single letter by its distance from A: "c" becomes Qt::Key_A +
// 2, which is Key_C. Case does not matter and adds no Shift; other names give -1.
int keyCode(const QString& name)
{
    static const std::pair<const char*, int> named[] = {{"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},
                                                        {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                                                        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const auto& n : named)
        if (name == QLatin1String(n.first))
            return n.second;
    if (name.size() == 1 && name[0].isLetter())
        return Qt::Key_A + (name[0].toUpper().unicode() - 'A');
    return -1;
}

// Adds to the shared session what the commands here repeat: opening a file at a fixed size with
// the plot's data already transformed, and placing the cursor. open returns null after printing
// the failure, so callers only need to return their status.
struct Session : ViewSession {
    View* open(const QString& file)
    {
        View* view = load(file, 640, 480);
        if (!view) {
            std::fprintf(stderr, "cannot open %s\n", file.toLocal8Bit().constData());
            return nullptr;
        }
        view->plot()->transformData();
        return view;
    }
    // Points the cursor seam at a world point of the view's plot.
    void cursorAt(View* view, QPointF world)
    {
        QPoint device;
        grf_worldToDevicePoint(world, &device, *view->plot(), 2);
        // Adds the view's position to get from plot to host coordinates, then maps to the screen:
        // a view at 10,20 and a device point 100,50 give 110,70 in the host.
        const QPoint global = manager.host.mapToGlobal(device + QPoint(view->x(), view->y()));
        // Captures the finished point by value, so a later zoom does not move the cursor along
        // with the world point.
        setCursorPositionSource([global] { return global; });
    }
};

// Arguments take effect in the order given, so a --zoom or --cursor-world must precede the --key
// that depends on it. The two dump options are the exception: they only set flags and print at the
// end.
int commandKeys(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    Session s;
    View* view = s.open(args[0]);
    if (!view)
        return 1;
    bool dumpZoom = false;
    bool dumpLabels = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        double x = 0;
        double y = 0;
        // If the pair does not parse, no later branch matches either and the usage text follows,
        // because a still refers to the option although i has moved on.
        if (a == QLatin1String("--zoom") && i + 1 < args.size() && pair(args[++i], &x, &y)) {
            view->plot()->setZoom(view->plot()->zoomOffset, XYPair{x, y});
        } else if (a == QLatin1String("--cursor-world") && i + 1 < args.size() && pair(args[++i], &x, &y)) {
            s.cursorAt(view, QPointF(x, y));
        } else if (a == QLatin1String("--key") && i + 1 < args.size()) {
            QString name = args[++i];
            Qt::KeyboardModifiers mods = Qt::NoModifier;
            if (name.startsWith(QLatin1String("Shift+"))) {
                mods = Qt::ShiftModifier;
                // Drops the six characters of "Shift+", so "Shift+T" is sent as the T key with the
                // Shift modifier.
                name = name.mid(6);
            }
            const int code = keyCode(name);
            if (code < 0)
                return usage();
            QKeyEvent e(QEvent::KeyPress, code, mods);
            // A new key event starts out accepted. Clearing that first makes the printed flag show
            // whether the view accepted the key.
            e.setAccepted(false);
            view->keyPressEvent(&e);
            out(QStringLiteral("key=%1 accepted=%2").arg(args[i]).arg(e.isAccepted() ? 1 : 0));
        } else if (a == QLatin1String("--rsm-mode") && i + 1 < args.size()) {
            view->plot()->display.rsm.mode = args[++i].toInt();
        } else if (a == QLatin1String("--inputs") && i + 1 < args.size()) {
            const QStringList names = args[++i].split(QLatin1Char(','));
            if (names.size() != 2)
                return usage();
            view->plot()->display.rsm.twoD.xName = names[0];
            view->plot()->display.rsm.twoD.yName = names[1];
        } else if (a == QLatin1String("--dump-zoom")) {
            dumpZoom = true;
        } else if (a == QLatin1String("--dump-labels")) {
            dumpLabels = true;
        } else {
            return usage();
        }
    }
    // Read only after all arguments are done, so the dumps show the state left by the last key
    // wherever their options stood.
    const Plot& p = *view->plot();
    if (dumpZoom) {
        out(QStringLiteral("zoom.offset=%1,%2 zoom.factor=%3,%4")
                .arg(p.zoomOffset.x, 0, 'g', 10)
                .arg(p.zoomOffset.y, 0, 'g', 10)
                .arg(p.zoomFactor.x, 0, 'g', 10)
                .arg(p.zoomFactor.y, 0, 'g', 10));
        out(QStringLiteral("undo=%1").arg(view->journal()->undoLabel()));
    }
    if (dumpLabels)
        for (const ZPLabel& l : p.labels)
            out(QStringLiteral("label text=\"%1\" anchor=%2 at=%3,%4 to=%5,%6")
                    .arg(l.text)
                    .arg(l.align)
                    .arg(l.fromX)
                    .arg(l.fromY)
                    .arg(l.toX)
                    .arg(l.toY));
    return 0;
}

int commandPointInfo(const QStringList& args)
{
    if (args.size() < 3 || args[1] != QLatin1String("--cursor-world"))
        return usage();
    double x = 0;
    double y = 0;
    if (!pair(args[2], &x, &y))
        return usage();
    Session s;
    View* view = s.open(args[0]);
    if (!view)
        return 1;
    const bool all = args.contains(QStringLiteral("--all"));
    view->renderImage(view->width(), view->height()); // limits as a paint leaves them
    // The area and the cursor mapping below are both taken after the rendering above, because they
    // depend on the limits it sets.
    const Plot::Area area = view->plot()->plotArea();
    out(QStringLiteral("area=%1,%2-%3,%4").arg(area.left).arg(area.top).arg(area.right).arg(area.bottom));
    const QPoint cursor = GrfMapping(*view->plot(), 2, -1).point(x, y);
    QImage image(view->plot()->width, view->plot()->height, QImage::Format_RGB32);
    image.fill(Qt::white);
    PointInfo info;
    {
        // The inner block ends the painter before the results are printed. The image serves only
        // as a drawing surface; the output comes from the info filled in while drawing.
        QPainter painter(&image);
        if (all)
            drawAllPointsInfo(&painter, *view->plot(), info);
        else
            drawNearestPointInfo(&painter, *view->plot(), info, cursor);
    }
    out(QStringLiteral("shown=%1 point=%2 set=%3 x=%4 y=%5 device=%6,%7 anchor=%8 textAt=%9,%10 text=\"%11\"")
            .arg(info.shown)
            .arg(info.point)
            .arg(info.dataSet)
            .arg(info.xQuantity)
            .arg(info.yQuantity)
            .arg(info.devicePoint.x())
            .arg(info.devicePoint.y())
            .arg(info.anchor)
            .arg(info.textPosition.x())
            .arg(info.textPosition.y())
            .arg(info.text));
    return 0;
}

// Selects both views and triggers the difference action on the first. The result is expected as a
// further view at the end of the manager's list.
int commandDifference(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    Session s;
    View* a = s.open(args[0]);
    View* b = s.open(args[1]);
    if (!a || !b)
        return 1;
    a->setSelected(true);
    b->setSelected(true);
    a->triggerAction(Zp5d::ActionIds::EditPlotDifference, false);
    // Two opened views plus the result make three. With another count no difference view is
    // assumed, and the count is printed with status 0.
    if (s.manager.list.size() != 3) {
        out(QStringLiteral("views=%1").arg(s.manager.list.size()));
        return 0;
    }
    auto* made = dynamic_cast<View*>(s.manager.list.back());
    const Plot& p = *made->plot();
    out(QStringLiteral("title=\"%1\" subtitle=\"%2\" levels=%3").arg(p.title, p.subTitle).arg(p.levelCount));
    const KTFStructure* d = ktf_slot(p.levels[0].slot);
    // Testing d in the condition skips the loop when the slot holds no structure.
    for (size_t q = 0; d && q < d->quantityIds.size(); ++q) {
        double largest = 0.0;
        // Takes the largest magnitude over all records of all points, so values of -3 and 2 report
        // 3. Records too short to hold this quantity are passed over.
        for (const auto& point : d->nodeValues)
            for (const KTFNodeValues& node : point)
                if (q < node.values.size())
                    largest = std::max(largest, std::abs(node.values[q]));
        out(QStringLiteral("quantity=%1 max|difference|=%2").arg(d->quantityIds[q]).arg(largest, 0, 'g', 6));
    }
    return 0;
}

int commandProbe(const QStringList& args)
{
    if (args.size() < 3 || args[1] != QLatin1String("--click-world"))
        return usage();
    double x = 0;
    double y = 0;
    if (!pair(args[2], &x, &y))
        return usage();
    Session s;
    View* view = s.open(args[0]);
    if (!view)
        return 1;
    Plot& p = *view->plot();
    // Walks option and value together from index 3, after the file and the click position. The
    // mode and input names are set on the plot before the dialog is given the view, so the probe
    // works with them.
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--mode")) {
            p.display.rsm.mode = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--inputs")) {
            const QStringList names = args[i + 1].split(QLatin1Char(','));
            if (names.size() != 2)
                return usage();
            p.display.rsm.twoD.xName = names[0];
            p.display.rsm.twoD.yName = names[1];
        }
    }
    QWidget parent;
    ProbeDlg dialog(&parent);
    dialog.setView(view);
    dialog.probeAt(QPointF(x, y));
    out(QStringLiteral("x=%1 y=%2 triangle=%3").arg(dialog.mpX->text(), dialog.mpY->text(), dialog.mpTriNum->text()));
    QTableWidget* t = dialog.mpTableWidget;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        out(QStringLiteral("row %1: %2").arg(r).arg(cells.join(QStringLiteral(" | "))));
    }
    return 0;
}

int commandMaxPot(const QStringList& args)
{
    if (args.size() < 3)
        return usage();
    Session s;
    View* view = s.open(args[0]);
    if (!view)
        return 1;
    QString answer;
    // Answers file choosers without a user. It holds answer by reference, so each --file changes
    // what the next chooser receives; dialogs of other kinds go to the runner that was in place
    // before.
    const Zp5d::DialogRunnerInPlace runner([&answer, &runner](QDialog* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        if (!chooser)
            return Zp5d::runDialogWith(runner.previous(), dialog);
        return ZpTest::chooseFiles(*chooser, answer.isEmpty() ? QStringList() : QStringList(answer));
    });
    // Each --file runs one extraction on the same view, in order, so the report below shows their
    // combined result.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] != QLatin1String("--file"))
            return usage();
        answer = args[i + 1];
        view->extractMaximumPotential();
    }
    const Plot& p = *view->plot();
    out(QStringLiteral("special-flags=0x%1").arg(p.flags[1], 0, 16));
    // Without levels, or with an empty slot, only the flags line is printed and the status is
    // still 0.
    if (const KTFStructure* data = p.levels.empty() ? nullptr : ktf_slot(p.levels[0].slot)) {
        for (const KTFLine& line : data->lines) {
            QStringList points;
            for (const KTFPoint& q : line.points)
                points << QStringLiteral("%1,%2").arg(q.x).arg(q.y);
            out(QStringLiteral("line kind=%1 value=%2 points=%3: %4")
                    .arg(line.kind)
                    .arg(line.value)
                    .arg(line.pointCount)
                    .arg(points.join(QLatin1Char(' '))));
        }
    }
    return 0;
}

// Creates and loads the view through the plugin itself instead of Session::open, because the
// measured file has to travel in the command line request passed to load.
int commandMeasured(const QStringList& args)
{
    if (args.size() != 3 || args[1] != QLatin1String("--measured"))
        return usage();
    Session s;
    Zp5d::CommandLineRequest request;
    request.measuredFile = args[2];
    auto* view = dynamic_cast<View*>(s.plugin->createView(&s.manager, 640, 480));
    if (!view || !s.plugin->load(args[0], nullptr, view, nullptr, &request)) {
        // The view was created here and must be deleted when loading fails. If it is null, delete
        // does nothing.
        delete view;
        return 1;
    }
    return 0;
}

} // namespace

// The keys, pointinfo, difference, probe, maxpot and measured commands;
// -1 when the command is none of them.
int runViewCommand(QStringList args)
{
    // No command at all is a wrong command line and gets the usage text, whereas an unknown
    // command returns -1.
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("keys"))
        return commandKeys(args);
    if (command == QLatin1String("pointinfo"))
        return commandPointInfo(args);
    if (command == QLatin1String("difference"))
        return commandDifference(args);
    if (command == QLatin1String("probe"))
        return commandProbe(args);
    if (command == QLatin1String("maxpot"))
        return commandMaxPot(args);
    if (command == QLatin1String("measured"))
        return commandMeasured(args);
    return -1;
}
