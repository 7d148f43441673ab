// zp2d-prodtool: the production-mode window of a 2D view without a screen.
//
//   zp2d-prodtool [--mode N] [--slider INPUT=VALUE]... [--fix]
//                 [--measured FILE] [--target OUTPUT=VALUE]... [--start [--samples N]] [--method M]
//                 MODEL.rsm...
//
// Every model is loaded and shown in a view of its own (along its first
// input); the window of the first view binds its controllers in mode N
// (default 0), then each named controller is put on its slider and moved to
// the value. Printed: the controllers, the technology's current values, the
// views repainted by the last move and the lines of the page's list.
// --start runs the calibration (mode 2, against the measured-data FILE) or
// the synthesis (mode 3, every view selected) with method M of the page and
// prints its status line.
// In modes 1 and 4 --start selects the first view and runs the page's
// analysis (yield: N samples, method M); each result view's histogram is
// printed.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <zp2d/qtzpktf/ktfstructure.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

// Prints the synopsis on standard error and hands back 2, so main can end with "return usage()".
// The other exit codes are 1 for a run that failed and 0 for success.
int usage()
{
    std::fprintf(stderr, "usage: zp2d-prodtool [--mode N] [--slider INPUT=VALUE]... [--fix] [--measured FILE] [--method M] "
                         "[--target OUTPUT=VALUE]... [--start [--samples N]] MODEL.rsm...\n");
    return 2;
}

// The word printed for a controller's mode. Whatever is neither Fixed nor Slider comes out as
// "specify", so a new enum value would also print under that name until it gets its own case.
const char* modeName(Zp2d::ProdControllerMode mode)
{
    switch (mode) {
    case Zp2d::ProdControllerMode::Fixed:
        return "fixed";
    case Zp2d::ProdControllerMode::Slider:
        return "slider";
    default:
        return "specify";
    }
}

} // namespace

// The steps depend on each other: parse, load every model into a view, open the dialog on the
// first view, replay the moves, fill the technology, start the run, print. Reports of moves
// already made stay on standard output even when a later step returns 1.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes after QApplication, whose constructor can take over the environment's locale on Unix.
    // With a comma locale %g would print 0,5 instead of 0.5.
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = app.arguments().mid(1);
    int mode = 0;
    bool fix = false;
    bool start = false;
    int method = 0;
    QString measuredFile;
    std::vector<std::pair<QString, double>> targets;
    QString samples;
    std::vector<std::pair<QString, double>> moves;
    QStringList files;
    // Arguments are consumed from the front. An option that needs a value matches only when
    // something follows it, so a trailing "--mode" falls through to the "--" branch and ends in
    // the usage text.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--mode") && !args.isEmpty()) {
            mode = args.takeFirst().toInt();
        } else if (a == QLatin1String("--slider") && !args.isEmpty()) {
            // Exactly one "=" is accepted: "a=0.5" splits into two parts, while "a" gives one and
            // "a=b=1" gives three, and both end in the usage text.
            const QStringList kv = args.takeFirst().split(QLatin1Char('='));
            if (kv.size() != 2)
                return usage();
            // A list rather than a map: moves are replayed in command-line order, and the same
            // input may be moved more than once.
            moves.emplace_back(kv[0], kv[1].toDouble());
        } else if (a == QLatin1String("--measured") && !args.isEmpty()) {
            measuredFile = args.takeFirst();
        } else if (a == QLatin1String("--method") && !args.isEmpty()) {
            method = args.takeFirst().toInt();
        } else if (a == QLatin1String("--target") && !args.isEmpty()) {
            const QStringList kv = args.takeFirst().split(QLatin1Char('='));
            if (kv.size() != 2)
                return usage();
            targets.emplace_back(kv[0], kv[1].toDouble());
        } else if (a == QLatin1String("--start")) {
            start = true;
        } else if (a == QLatin1String("--fix")) {
            fix = true;
        } else if (a == QLatin1String("--samples") && !args.isEmpty()) {
            samples = args.takeFirst();
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            files << a;
        }
    }
    if (files.isEmpty())
        return usage();

    // Lives until main returns, because the last loop searches the lines it has gathered for
    // critical boxes.
    Zp2dTest::MessageRecorder boxes(true);
    Zp2dTest::PluginFixture fixture;
    std::vector<Zp2dTest::FakeView*> views;
    // One slot, one plot and one view per model. The views keep the order of the files, so the
    // view numbers printed later are positions on the command line.
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "zp2d-prodtool: cannot open %s\n", name.toLocal8Bit().constData());
            return 1;
        }
        const int slot = ktf_newslot();
        // A zero status is not enough: the slot must also hold a response surface, since the
        // reference taken below dereferences it.
        if (ktfrsm_load(ktf_slot(slot), &file) != 0 || !ktf_slot(slot)->rsm) {
            std::fprintf(stderr, "zp2d-prodtool: %s is not a response-surface file\n", name.toLocal8Bit().constData());
            return 1;
        }
        ktf_slot(slot)->loadType = KTFLoadResponseSurface;
        const KTFRsm& model = *ktf_slot(slot)->rsm;
        auto* plot = new Zp2d::Plot;
        plot->setType(Zp2d::PlotTypeRsm);
        plot->addLevel(slot, QString());
        // The curve runs along the model's first input. A model without inputs gets a null name,
        // as inputs[0] must not be read then.
        plot->display.rsm.oneD.xName = model.inputCount > 0 ? model.inputs[0].name : QString();
        plot->display.rsm.oneD.yNames[0] = model.outputName;
        plot->display.rsm.oneD.yCount = 1;
        views.push_back(fixture.show(plot));
    }

    // front() is valid because an empty file list has already ended in the usage text, and each
    // file either added a view or ended the run.
    Zp2d::ProdModeDialog dialog(nullptr, views.front());
    dialog.setMode(mode);
    dialog.mpFixYAxis->setChecked(fix);
    for (const auto& [input, value] : moves) {
        // Null when no controller carries that input name; the run then stops, leaving the
        // remaining moves undone.
        Zp2d::ProdControllerWidget* c = dialog.findController(input);
        if (!c) {
            std::fprintf(stderr, "zp2d-prodtool: no controller for %s\n", input.toLocal8Bit().constData());
            return 1;
        }
        // Done before the flags are cleared below, so a repaint requested by the mode change is
        // not counted as an effect of the move.
        if (c->mode() != Zp2d::ProdControllerMode::Slider)
            c->setMode(int(Zp2d::ProdControllerMode::Slider));
        // With every flag cleared here, a flag found set after setControllerValue comes from that
        // move. If the first and third of three views are flagged, the line ends in "repainted
        // views: 1 3".
        for (Zp2dTest::FakeView* v : views)
            v->setRerender(false);
        dialog.setControllerValue(input, value);
        std::printf("moved %s to %g; repainted views:", input.toLatin1().constData(), value);
        for (size_t i = 0; i < views.size(); ++i)
            if (views[i]->needsRerender())
                std::printf(" %zu", i + 1);
        std::printf("\n");
    }

    if (!measuredFile.isEmpty()) {
        QFile file(measuredFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "zp2d-prodtool: cannot open %s\n", measuredFile.toLocal8Bit().constData());
            return 1;
        }
        ktf_technology()->readMeasuredData(&file);
    }
    // Targets, like the measured data above, must be in the technology before a Start button is
    // clicked, so that the run can find them.
    for (const auto& [output, value] : targets)
        ktf_technology()->setOutputTarget(output, value);
    if (start && mode == Zp2d::ProdModeDlg::Calibration) {
        // The method is selected before the click, since click() runs directly connected slots
        // before it returns. That is also why the status label can be read on the next line.
        dialog.mpCalMethod->setCurrentIndex(method);
        dialog.mpCalStart->click();
        std::printf("calibration: %s\n", dialog.mpCalStatLbl->text().toLatin1().constData());
    } else if (start && mode == Zp2d::ProdModeDlg::Synthesis) {
        // Synthesis gets every view selected, whereas the analyses below select just the first
        // one.
        for (Zp2dTest::FakeView* v : views)
            v->setSelected(true);
        dialog.mpSynthMethod->setCurrentIndex(method);
        dialog.mpSynthStart->click();
        std::printf("synthesis: %s, current value %s\n", dialog.mpSynthStatLbl->text().toLatin1().constData(),
                    dialog.mpSynthCurVal->text().toLatin1().constData());
    } else if (start && (mode == 1 || mode == 4)) {
        views.front()->setSelected(true);
        // Remembers where the result views will begin. If the manager lists 2 views now and 3
        // after the click, the loop below visits index 2 alone.
        const size_t before = fixture.manager.list.size();
        if (mode == 1) {
            dialog.mpFAStart->click();
        } else {
            // Without --samples the page's own number stays in the field.
            if (!samples.isEmpty())
                dialog.mpYANumSamples->setText(samples);
            dialog.mpYAMethod->setCurrentIndex(method);
            dialog.mpYAStart->click();
        }
        std::printf("status: %s\n", (mode == 1 ? dialog.mpFAStatLbl : dialog.mpYAStatLbl)->text().toLatin1().constData());
        for (size_t v = before; v < fixture.manager.list.size(); ++v) {
            const Zp2d::Plot* plot = dynamic_cast<Zp2d::CView*>(fixture.manager.list[v])->plot();
            std::printf("result view: %s\n", plot->subTitle.toLatin1().constData());
            const Zp2d::StatsDisplay& stats = plot->display.stats;
            const KTFStructure* data = ktf_slot(plot->levels.front().slot);
            // The display holds only column names, so each one is looked up in the slot's data; a
            // name with no match there prints nothing.
            for (int c = 0; c < stats.columnCount; ++c)
                for (const KTFStatColumn& column : data->statColumns)
                    if (column.name == stats.columns[size_t(c)]) {
                        // The first cell replaces both zeros, otherwise 0 would always belong to
                        // the range. Cells 3, 5, 2 give lo 3, 3, 2 and hi 3, 5, 5, printed as 2 to
                        // 5. A column without cells prints 0 values from 0 to 0.
                        double lo = 0.0, hi = 0.0;
                        for (int k = 0; k < column.cellCount; ++k) {
                            const double x = column.cells[size_t(k)].value;
                            lo = k == 0 ? x : std::min(lo, x);
                            hi = k == 0 ? x : std::max(hi, x);
                        }
                        std::printf("  column %s: %d values from %g to %g\n", column.name.toLatin1().constData(),
                                    column.cellCount, lo, hi);
                    }
            for (const Zp2d::ZPLabel& label : plot->labels)
                std::printf("  label: %s\n", label.text.toLatin1().constData());
        }
    }

    const KTFTechnology& t = *ktf_technology();
    // Controllers with no input bound are skipped but still counted, so the printed numbers are
    // positions in the dialog and may have gaps.
    for (int i = 0; i < Zp2d::kProdControllerCount; ++i) {
        const Zp2d::ProdControllerWidget* c = dialog.controllerAt(i);
        if (c->inputName().isEmpty())
            continue;
        // The controller's own value stands beside the technology's current one, which shows
        // whether a move has reached the technology.
        std::printf("controller %d: %s %s value %g, current %g, nominal %g\n", i + 1,
                    c->inputName().toLatin1().constData(), modeName(c->mode()), c->value(),
                    t.getInputRValue(c->inputName()), t.getInputNominal(c->inputName()));
    }
    // Indexed by mode. Entry 0 is null because mode 0 has no list, and the range test below keeps
    // both that entry and modes outside 1 to 4 from being used.
    QListWidget* lists[] = {nullptr, dialog.mpFAList, dialog.mpCalList, dialog.mpSynthList, dialog.mpYAList};
    if (mode > 0 && mode < 5) {
        for (int i = 0; i < lists[mode]->count(); ++i)
            std::printf("line: %s\n", lists[mode]->item(i)->text().toLatin1().constData());
    }
    // An error on the way (a result or samples file that could not be
    // written) fails the run, as it would the program's.
    for (const QString& line : boxes.lines)
        if (line.startsWith(QLatin1String("BOX critical")))
            return 1;
    return 0;
}
