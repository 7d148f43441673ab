// Runs the program's start-up with the real plug-ins, starts one analysis
// of a 2D view's production window, and at the analysis's first turn of the
// event loop closes the view or the program one way. Prints "key=value"
// lines; the run ends with code 0 only when the analysis stopped at the
// close and the view went after the analysis had returned. An open of a
// structure file stands for an analysis as well: it turns the event loop
// once its view is listed (freeing the read, a 3D view's first frame), and
// the close comes at the first turn that lists it.
// A run begun after the close must end at once: "late-PAGE" runs another
// page's analysis, and at the first turn after the close presses PAGE's
// start, whose analysis must not run; "late-print" prints the view right
// after a close that deletes it on a later turn, and the deletion must wait
// for the print. The way "close-then-exit" closes the view and ends the
// program at the same turn: the view, still waiting for its run when the
// event loop ends, must be deleted by the end of the program.
//
//   closerun_driver SAMPLES_DIR ANALYSIS WAY
//     ANALYSIS: yield failure calibration synthesis open2d open3d
//               late-yield late-failure late-calibration late-synthesis late-print
//     WAY: window-close view-close remote-destroy file-exit main-window-close remote-shutdown
//          close-then-exit

#include <framework/main/programinstall.h>
#include <framework/shell/tests/testprogram.h>

#include <framework/comms/messagequeue.h>
#include <framework/comms/remoterequests.h>
#include <framework/comms/requesthost.h>
#include <framework/preferences/saveonexit.h>
#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/shell/commandlinerequests.h>
#include <framework/shell/mainwin.h>
#include <framework/views/actionid.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewoutput.h>
#include <zp2d/utils/messagesink.h>
#include <testsupport/test_paths.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace Zp5d;
namespace A = Zp5d::ActionIds;

// Exit codes besides 0 and the sanitizer's own.
constexpr int kSetupFailed = 2;
constexpr int kRunNotStopped = 3;
constexpr int kViewNotDeleted = 4;
constexpr int kLateRunRan = 5;
// Turns of the event loop the analysis may take after the close: a stopped
// run ends at its next step. Each analysis below takes far more when it is
// not stopped.
constexpr int kTurnsAfterCloseAtMost = 50;
// Checks, 20 ms apart, for the closed view to be gone: a bound on a hang.
constexpr int kDeletionChecks = 1500;
constexpr int kDeletionCheckMs = 20;

void print(const char* key, const std::string& value)
{
    std::printf("%s=%s\n", key, value.c_str());
    std::fflush(stdout);
}

[[noreturn]] void fail(int code, const char* why)
{
    print("failed", why);
    std::fflush(stderr);
    _exit(code);
}

Zp2d::ProdModeDialog* productionWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Zp2d::ProdModeDialog*>(w))
            return dialog;
    return nullptr;
}

void toSlider(Zp2d::ProdModeDialog* dialog, int i)
{
    Zp2d::ProdControllerWidget* c = dialog->controllerAt(i);
    if (c->mode() != Zp2d::ProdControllerMode::Slider)
        c->findChild<QPushButton*>(QStringLiteral("mpArrow"))->click();
}

// Opens the analysis's page and sets it up for a long run; its start button.
// With openPage false the page is set up where it is (the pages share their
// input controllers, and opening a page resets them).
QPushButton* prepare(const std::string& analysis, Zp2d::View* view, bool openPage = true)
{
    Zp2d::ProdModeDialog* dialog = nullptr;
    auto open = [&](int action) {
        if (openPage)
            view->triggerAction(action, false);
        dialog = productionWindow();
        if (!dialog)
            fail(kSetupFailed, "no production window");
    };
    if (analysis == "yield") {
        open(A::ProductionYieldAnalysis);
        toSlider(dialog, 1);
        dialog->mpYAMethod->setCurrentIndex(1); // Slider Update: a turn per sample
        dialog->mpYANumSamples->setText(QStringLiteral("100000"));
        return dialog->mpYAStart;
    }
    if (analysis == "failure") {
        open(A::ProductionFailureAnalysis);
        for (int i = 0; i < 3; ++i)
            toSlider(dialog, i);
        return dialog->mpFAStart;
    }
    if (analysis == "calibration") {
        open(A::ProductionCalibration);
        toSlider(dialog, 1);
        dialog->mpCalMethod->setCurrentIndex(1); // Matrix: a turn per grid point
        dialog->controllerAt(1)->setCalibrationCount(100000);
        return dialog->mpCalStart;
    }
    if (analysis == "synthesis") {
        open(A::ProductionSynthesis);
        toSlider(dialog, 1);
        toSlider(dialog, 2);
        dialog->mpSynthMethod->setCurrentIndex(1); // ASA: a turn per state
        if (dialog->mpSynthList->count() > 0)
            dialog->mpSynthList->setCurrentRow(0);
        return dialog->mpSynthStart;
    }
    fail(kSetupFailed, "unknown analysis");
}

// The analysis pages' status lines: an analysis that starts writes its own.
QStringList statusTexts(Zp2d::ProdModeDialog* dialog)
{
    QStringList texts;
    for (QLabel* label : {dialog->mpFAStatLbl, dialog->mpCalStatLbl, dialog->mpSynthStatLbl, dialog->mpYAStatLbl})
        texts << (label ? label->text() : QString());
    return texts;
}

// The long analysis that holds the view while a late one is pressed.
std::string holdingAnalysis(const std::string& late)
{
    return late == "yield" ? "calibration" : "yield";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return kSetupFailed;
    const QString samples = QFile::decodeName(argv[1]) + QLatin1Char('/');
    const std::string analysis = argv[2];
    const std::string way = argv[3];

    installProgram();
    ZpTest::TestProgram program("closerun_driver");
    CAppController* controller = program.controller();
    MainWin* window = program.window();
    window->resize(900, 700);
    window->show();
    QCoreApplication::processEvents();
    setSaveOnExitEnabled(false);

    CommandLineRequest request;
    auto* view = dynamic_cast<Zp2d::View*>(
        controller->openFile(samples + QStringLiteral("mosfet_vt.rsm"), CommandLineOptions::instance(), &request,
                             false));
    if (!view)
        fail(kSetupFailed, "mosfet_vt.rsm did not open");
    CommandLineRequest technology;
    controller->openFile(samples + QStringLiteral("mosfet.tec"), CommandLineOptions::instance(), &technology, false);
    view->readMeasuredDataForRequest(samples + QStringLiteral("mosfet_measured.txt"));
    QCoreApplication::processEvents();
    const bool opening = analysis == "open2d" || analysis == "open3d";
    const bool latePrint = analysis == "late-print";
    // For a late start: the analysis that runs while the close comes, and
    // the late page set up beside it.
    const std::string late = analysis.rfind("late-", 0) == 0 && !latePrint ? analysis.substr(5) : std::string();
    const std::string running = late.empty() ? analysis : holdingAnalysis(late);
    if (!late.empty())
        prepare(late, view); // its page filled for the plot
    QPushButton* start = opening || latePrint ? nullptr : prepare(running, view);
    QPushButton* lateStart = late.empty() ? nullptr : prepare(late, view, false);

    // The view the close is aimed at: for an open, the one it lists.
    CView* target = view;
    QPointer<QObject> watched(view);
    int plotId = target->id();
    std::unique_ptr<Comms::CDestroyPlot> destroy;
    int turnsAfterClose = -1;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (++turnsAfterClose > kTurnsAfterCloseAtMost)
            fail(kRunNotStopped, "the analysis went on after the close");
    });

    auto close = [&] {
        print("close", way);
        turnsAfterClose = 0;
        // An open ends its wait for a thread however many turns it takes,
        // and a late print its pages.
        if (!opening && !latePrint)
            turns.start();
        if (way == "window-close") {
            window->updateActions();
            window->action(A::WindowClose)->trigger();
        } else if (way == "view-close") {
            target->triggerAction(A::WindowClose, false);
        } else if (way == "remote-destroy") {
            destroy = std::make_unique<Comms::CDestroyPlot>(plotId);
            controller->requestQueue()->post(destroy.get());
        } else if (way == "file-exit") {
            window->updateActions();
            window->action(A::FileExit)->trigger();
        } else if (way == "main-window-close") {
            window->close();
        } else if (way == "remote-shutdown") {
            // As the server thread does when the ORB's loop has ended.
            Comms::CRequestHost::instance()->closeMainWindow();
        } else if (way == "close-then-exit") {
            window->updateActions();
            window->action(A::WindowClose)->trigger();
            window->action(A::FileExit)->trigger();
        } else {
            fail(kSetupFailed, "unknown way");
        }
    };

    QTimer listed;
    listed.setInterval(0);
    QObject::connect(&listed, &QTimer::timeout, [&] {
        for (CView* shown : controller->allViews()) {
            if (shown != view && shown->type() != ViewTypeWelcome) {
                listed.stop();
                target = shown;
                watched = dynamic_cast<QObject*>(shown);
                plotId = shown->id();
                close();
                return;
            }
        }
    });

    QTimer::singleShot(0, [&] {
        if (opening) {
            listed.start();
            CommandLineRequest structure;
            const QString file = analysis == "open2d" ? samples + QStringLiteral("mosfet2d.str")
                                                      : QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str"));
            CView* opened = controller->openFile(file, CommandLineOptions::instance(), &structure, false);
            listed.stop();
            print("opened", opened ? "1" : "0");
            // A view closed during its open is not handed back.
            if (opened && (way == "window-close" || way == "view-close" || way == "remote-destroy"))
                fail(kViewNotDeleted, "the open handed back the view it closed");
        } else if (latePrint) {
            // The close deletes the view on a later turn; the print, begun
            // before that turn, turns the event loop a band at a time.
            close();
            QTemporaryDir written;
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(written.path() + QStringLiteral("/late.pdf"));
            const bool printed = Zp2d::printPlot(*view, printer);
            print("printed", printed ? "1" : "0");
        } else {
            QTimer::singleShot(0, [&] {
                close();
                if (!lateStart)
                    return;
                // The view closing, held by the running analysis: the late
                // page's start.
                // Its analysis must not run: no status line changes and
                // nothing is reported (a refusal is a run of its checks).
                Zp2d::ProdModeDialog* dialog = productionWindow();
                const QStringList before = statusTexts(dialog);
                int reports = 0;
                Zp2d::MessageSink previous = Zp2d::setMessageSink(nullptr);
                Zp2d::setMessageSink([&](const QKor::Error::Status& status) {
                    ++reports;
                    print("reported", Zp2d::boxLine(status).toStdString());
                });
                print("late_start", late);
                lateStart->click();
                Zp2d::setMessageSink(previous);
                if (statusTexts(dialog) != before || reports > 0)
                    fail(kLateRunRan, "an analysis started on a view that was closing");
            });
            start->click();
        }
        turns.stop();
        print("returned", std::to_string(turnsAfterClose));
        if (turnsAfterClose < 0)
            fail(kSetupFailed, "the analysis never turned the event loop");
        if (way == "window-close" || way == "view-close" || way == "remote-destroy") {
            static int checks = 0;
            auto* poll = new QTimer(QCoreApplication::instance());
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                if (!watched) {
                    poll->stop();
                    QCoreApplication::quit();
                } else if (++checks > kDeletionChecks) {
                    fail(kViewNotDeleted, "the closed view was never deleted");
                }
            });
            poll->start(kDeletionCheckMs);
        }
    });
    controller->application()->exec();

    if (destroy)
        print("destroy_status", std::to_string(destroy->status()));
    print("view_deleted", watched ? "0" : "1");
    // A view closed while its run held it is deleted by the program's own
    // shut-down, however the program ended: not left for the main window's
    // teardown to take with it, nor never.
    bool windowGone = false;
    bool outlivedShutDown = false;
    QObject::connect(window, &QObject::destroyed, [&] { windowGone = true; });
    if (watched)
        QObject::connect(watched.data(), &QObject::destroyed, [&] { outlivedShutDown = windowGone; });
    program.end();
    if (way == "close-then-exit" && (watched || outlivedShutDown))
        fail(kViewNotDeleted, "the closed view outlived the program's shut-down");
    print("ended", "1");
    return 0;
}
