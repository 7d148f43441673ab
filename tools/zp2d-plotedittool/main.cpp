// zp2d-plotedittool: one run of a 2D plot dialog from the shell.
//
//   zp2d-plotedittool FILE DIALOG [STEP]...
//
// DIALOG is annotation, levelnames, shift, display (the display dialog of
// the plot's type). The file opens in a selected 2D view that records undo
// steps; the dialog opens through the view's command and the steps run in
// order while it is up:
//   NAME=TEXT       a line edit's or a combo box's text, a button's checked
//                   state ("on"/"off")
//   rows:NAME=R,R   exactly these rows selected in the list NAME
//   click:NAME      a click on the button NAME
// Message boxes print as "BOX ..." lines; then the plot state and the undo
// label print.

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/testsupport/datalayer.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/dialogs/plotedit/plotedit.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/views/actionid.h>
#include <framework/journal/journal.h>
#include <framework/views/viewrun.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

namespace A = Zp5d::ActionIds;

// The view's size in pixels.
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

// Exit code 2 marks a wrong command line; a file that cannot be opened, a missing display dialog
// or a failed step gives 1.
int usage()
{
    std::fprintf(stderr, "usage: zp2d-plotedittool FILE annotation|levelnames|shift|display [NAME=TEXT | "
                         "rows:NAME=R,R | click:NAME]...\n");
    return 2;
}

// Standard output is UTF-8 whatever the locale, which keeps dumps comparable between machines.
// Error messages use the local encoding instead.
void out(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

// Runs the steps on the dialog; false (with a message) at a step that names
// no widget of a fitting kind.
bool runSteps(QDialog* dialog, const QStringList& steps)
{
    // Stops at the first step that fails; the steps before it keep their effect on the dialog.
    for (const QString& step : steps) {
        // Tested before the search for '=', since a click step has none. The prefix is six
        // characters long, so "click:apply" looks for a button whose object name is "apply", at
        // any depth in the dialog.
        if (step.startsWith(QLatin1String("click:"))) {
            auto* button = dialog->findChild<QAbstractButton*>(step.mid(6));
            if (!button) {
                std::fprintf(stderr, "no button %s\n", step.mid(6).toLocal8Bit().constData());
                return false;
            }
            // Qt ignores click() on a disabled button, and the step still counts as done.
            button->click();
            continue;
        }
        // Splits at the first '=', so the value may contain more of them: "title=a=b" sets "title"
        // to "a=b". An empty value is allowed and clears a line edit.
        const int eq = step.indexOf(QLatin1Char('='));
        if (eq < 0) {
            std::fprintf(stderr, "bad step %s\n", step.toLocal8Bit().constData());
            return false;
        }
        QString name = step.left(eq);
        const QString value = step.mid(eq + 1);
        if (name.startsWith(QLatin1String("rows:"))) {
            auto* list = dialog->findChild<QListWidget*>(name.mid(5));
            if (!list) {
                std::fprintf(stderr, "no list %s\n", name.mid(5).toLocal8Bit().constData());
                return false;
            }
            list->clearSelection();
            // Rows count from 0. With no rows given, as in "rows:NAME=", the loop does nothing and
            // the list stays cleared.
            for (const QString& row : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // item() returns null for a row outside the list, so such a row is skipped without
                // failing the step.
                if (QListWidgetItem* item = list->item(row.toInt())) {
                    list->setCurrentItem(item);
                    item->setSelected(true);
                }
            }
            continue;
        }
        // The widget kinds are tried in this order and the first match wins. setText() emits
        // textChanged() but not textEdited(), so a handler that waits for typing does not run.
        if (auto* edit = dialog->findChild<QLineEdit*>(name)) {
            edit->setText(value);
        } else if (auto* combo = dialog->findChild<QComboBox*>(name)) {
            // On a combo box that is not editable, text matching no entry leaves the choice
            // unchanged, and the step still succeeds.
            combo->setCurrentText(value);
        } else if (auto* button = dialog->findChild<QAbstractButton*>(name)) {
            // Exactly "on" checks the button; other text unchecks it. This emits toggled() but not
            // clicked(), so a button whose work hangs on clicked() needs a click step.
            button->setChecked(value == QLatin1String("on"));
        } else {
            std::fprintf(stderr, "no widget %s\n", name.toLocal8Bit().constData());
            return false;
        }
    }
    return true;
}

// Prints the settings common to the plot types first, then the part of the display data that
// belongs to this type. The shift table may be null, in which case no shift lines appear.
void dumpPlot(const Zp2d::Plot& plot, const Zp2d::CoordShiftTable* shifts)
{
    out(QStringLiteral("type %1").arg(plot.type));
    out(QStringLiteral("title \"%1\" subtitle \"%2\"").arg(plot.title, plot.subTitle));
    // The five texts go into one arg() call, so a label that itself contains something like %2 is
    // printed as typed and not filled in by a later argument.
    out(QStringLiteral("axis labels \"%1\" \"%2\" \"%3\" footers \"%4\" \"%5\"")
            .arg(plot.userAxisLabels[0], plot.userAxisLabels[1], plot.userAxisLabels[2], plot.footers[0],
                 plot.footers[1]));
    out(QStringLiteral("flags %1 %2").arg(plot.flags[0]).arg(plot.flags[1]));
    // The order matches the index used by the limit and flip arrays: 0 is X, 1 is Y1 and 2 is Y2.
    const char* axes[3] = {"X", "Y1", "Y2"};
    for (size_t a = 0; a < 3; ++a) {
        out(QStringLiteral("limits %1 %2 %3 %4 %5 %6 inverted %7")
                .arg(QLatin1String(axes[a]), plot.limitsOn[a] ? QStringLiteral("on") : QStringLiteral("off"))
                .arg(plot.limitMin[a])
                .arg(plot.limitMax[a])
                .arg(plot.limitStep[a])
                .arg(plot.limitTicks[a])
                .arg(plot.axisFlipped[a] ? 1 : 0));
    }
    for (int i = 0; i < int(plot.levels.size()); ++i) {
        const Zp2d::PlotLevel& level = plot.levels[size_t(i)];
        // Shows the stored name beside the one levelName() returns, so a difference between the
        // two is visible. Levels count from 1 here but from 0 in the plot.
        out(QStringLiteral("level %1 name \"%2\" shown \"%3\" points %4 lines %5")
                .arg(i + 1)
                .arg(level.name, plot.levelName(i))
                .arg(level.symbolsOn ? 1 : 0)
                .arg(level.linesOn ? 1 : 0));
    }
    if (plot.type == Zp2d::PlotTypeXSection) {
        QStringList ids;
        for (int id : plot.display.xsection.quantities)
            ids << QString::number(id);
        out(QStringLiteral("section quantities [%1]").arg(ids.join(QLatin1Char(' '))));
    }
    if (plot.type == Zp2d::PlotTypeXY) {
        const Zp2d::Cart& cart = plot.display.xy.cart;
        QStringList ys;
        // yCount says how many entries of the parallel y arrays are in use. Each prints as
        // quantity/log/side, so "12/1/0" means quantity 12 with yLog 1 and ySide 0.
        for (int i = 0; i < cart.yCount; ++i)
            ys << QStringLiteral("%1/%2/%3").arg(cart.yQuantity[size_t(i)]).arg(cart.yLog[size_t(i)]).arg(
                cart.ySide[size_t(i)]);
        out(QStringLiteral("xy system %1 x %2 log %3 scale mode %4 group %5 cie %6 y [%7]")
                .arg(plot.display.xy.coordinates)
                .arg(cart.xQuantity)
                .arg(cart.xLog)
                .arg(cart.yScale)
                .arg(cart.group)
                .arg(cart.cie ? 1 : 0)
                .arg(ys.join(QLatin1Char(' '))));
    }
    if (plot.type == Zp2d::PlotTypeStats) {
        QStringList edges;
        // Bounded by both the bin count and the vector's size: a count of 5 with 3 stored bins
        // prints 3 edges.
        for (int i = 0; i < plot.display.stats.binCount && size_t(i) < plot.display.stats.bins.size(); ++i)
            edges << QString::number(plot.display.stats.bins[size_t(i)].edge);
        out(QStringLiteral("bins [%1] sorted %2").arg(edges.join(QLatin1Char(' '))).arg(plot.display.stats.sortBins));
    }
    if (shifts) {
        for (const Zp2d::CoordShiftEntry& e : shifts->entries()) {
            // The table can hold entries of other plots, so entries are matched by the plot's
            // address.
            if (e.plot == &plot)
                out(QStringLiteral("shift \"%1\" x \"%2\" y \"%3\"").arg(e.name, e.xFormula, e.yFormula));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // An empty variable counts as unset. The choice has to be made before QApplication is
    // constructed, because that is when Qt picks its platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Must follow the QApplication constructor, which on Unix applies the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString file = args.takeFirst();
    const QString which = args.takeFirst();

    Zp2dTest::resetPreferences();
    Zp2d::installViewServices();
    Zp2d::installPlotEditDialogs();
    // Declared before the plug-in, which receives its address, so the manager outlives it.
    Zp2dTest::FakeViewManager manager;
    auto plugin = std::make_unique<Zp2d::CZP2DPlugin>(nullptr, &manager);
    plugin->init();
    Zp2dTest::installDataLayerStandIns();
    // Created before the file is loaded, so message boxes raised by the load are recorded as well
    // as those from the dialog.
    Zp2dTest::MessageRecorder boxes(true);
    int result = 0;
    {
        auto* view = dynamic_cast<Zp2d::View*>(plugin->createView(&manager, kViewWidth, kViewHeight));
        if (!view || !plugin->load(file, nullptr, view, nullptr, nullptr)) {
            // The view has not been handed to the manager yet, so the clean-up loop at the end
            // would not find it. Deleting a null view does nothing.
            delete view;
            std::fprintf(stderr, "zp2d-plotedittool: cannot open %s\n", file.toLocal8Bit().constData());
            return 1;
        }
        manager.addView(view);
        view->setSelected(true);
        // Recording starts after the load, so the undo label printed at the end does not come from
        // opening the file.
        view->journal()->startRecording();
        view->plot()->transformData();

        bool stepsOk = true;
        // Stands in for the user while the triggered commands below run their dialog: it performs
        // the steps and hands back the dialog's result. A click step that accepts the dialog gives
        // Accepted; one that no step closes stays at QDialog's starting value, Rejected. The
        // runner must live until the command returns.
        const Zp5d::DialogRunnerInPlace runner([&](QDialog* dialog) {
            stepsOk = runSteps(dialog, args);
            return dialog->result();
        });
        if (which == QLatin1String("annotation")) {
            view->windows()->trigger(A::ViewAnnotation, false);
        } else if (which == QLatin1String("levelnames")) {
            view->windows()->trigger(A::ViewLevelNames, false);
        } else if (which == QLatin1String("shift")) {
            view->windows()->trigger(A::EditShiftCoords, false);
        } else if (which == QLatin1String("display")) {
            // The display dialog is shown and kept by the view's windows, so the steps run on it
            // directly below instead of through the runner.
            view->windows()->showDisplayDialog();
            // Relies on the display dialog ids following the same order as the plot types. A
            // cross-section plot has offset 0 and gets DisplayXSecDialog; a type numbered one
            // higher gets the next id. Reordering either enumeration alone would fetch the wrong
            // dialog.
            const int kind = Zp2d::DisplayXSecDialog + (view->plot()->type - Zp2d::PlotTypeXSection);
            QDialog* dialog = view->windows()->keptDialog(kind);
            if (!dialog) {
                std::fprintf(stderr, "zp2d-plotedittool: no display dialog for plot type %d\n", view->plot()->type);
                return 1;
            }
            stepsOk = runSteps(dialog, args);
        } else {
            return usage();
        }
        // A failed step sets the exit code, but the plot is still dumped and shows how far the run
        // got.
        if (!stepsOk)
            result = 1;
        dumpPlot(*view->plot(), plugin->monitor() ? plugin->monitor()->shiftTable : nullptr);
        out(QStringLiteral("undo \"%1\"").arg(view->journal()->undoLabel()));
    }
    // Works on a copy, so the loop stays valid even if deleting a view changes the manager's list.
    std::vector<Zp5d::CView*> views = manager.list;
    for (Zp5d::CView* v : views)
        delete v;
    // The tool manager is deleted after the views and before the plug-in, while the monitor that
    // points to it can still be reached.
    if (plugin->monitor())
        delete plugin->monitor()->toolManager;
    plugin.reset();
    Zp2dTest::removeDataLayerStandIns();
    Zp2dTest::freeAllSlots();
    return result;
}
