#include <framework/shell/commandlinerequests.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/busycursor.h>
#include <framework/shell/commandline.h>
#include <framework/shell/fileopening.h>

#include <framework/errors/errors.h>
#include <framework/errors/imagesave.h>
#include <framework/journal/journal.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/reporter.h>
#include <framework/errors/savefailure.h>
#include <framework/views/framebuffers.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Zp5d {

namespace {

ProcessExit& exitSlot()
{
    static ProcessExit exit;
    return exit;
}

void endProcess(int code)
{
    if (const ProcessExit& exit = exitSlot())
        exit(code);
    else
        std::exit(code);
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QStringList native(const QStringList& paths)
{
    QStringList out;
    for (const QString& path : paths)
        out << native(path);
    return out;
}

bool exists(const QString& path) { return !fileIsMissing(path); }

// The plot views of the manager: the welcome view is no plot, so it is
// neither drawn into a batch image nor deleted.
std::vector<CView*> plotViews(CViewManager* manager)
{
    std::vector<CView*> all;
    manager->views(all, ViewTypeAny);
    std::vector<CView*> plots;
    for (CView* view : all) {
        if (view->type() != ViewTypeWelcome)
            plots.push_back(view);
    }
    return plots;
}

// Writes the batch image: success, or the error with its cause (an existing
// file is then left as it was).
QKor::Error::Status writeImage(const CommandLineOptions& options, MainWin* window, const std::vector<CView*>& views,
                               const QString& path)
{
    const char* format = batchImageFormat(path);
    if (views.empty() || !format)
        return Errors::cannotWriteFile(path);
    CViewManager* manager = window->viewManager();
    const QSize size = batchImageSize(options, window->isVisible(), QSize(manager->width(), manager->height()));
    // A picture the memory could not hold is no image: the run fails with
    // why, whether the drawing (its legends, a 3D view's first frame) ran
    // out of memory or the picture itself could not be had.
    QImage image;
    const QString reason = withinMemory([&] { image = composeViewImages(views, size.width(), size.height()); });
    if (!reason.isEmpty())
        return cannotWriteFileBecause(path, reason);
    if (image.isNull())
        return cannotWriteFileBecause(path, QCoreApplication::translate("Zephrane", "the picture of %1 by %2 "
                                                                                    "pixels could not be made "
                                                                                    "(out of memory)")
                                                .arg(size.width())
                                                .arg(size.height()));
    return saveImageFile(image, path, format);
}

} // namespace

void setRequestRunnerExit(ProcessExit exit) { exitSlot() = std::move(exit); }

const char* batchImageFormat(const QString& path)
{
    if (path.endsWith(QLatin1String("png"), Qt::CaseInsensitive))
        return "PNG";
    if (path.endsWith(QLatin1String("jpg"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String("jpeg"), Qt::CaseInsensitive))
        return "JPG";
    return nullptr;
}

QSize batchImageSize(const CommandLineOptions& options, bool windowVisible, const QSize& viewArea)
{
    if (options.hasValidGeometry())
        return QSize(options.width, options.height);
    if (windowVisible)
        return viewArea;
    return QSize(kBatchImageWidth, kBatchImageHeight);
}

void runCommandLineRequests()
{
    CAppController* controller = CAppController::instance();
    CommandLineOptions* options = CommandLineOptions::instance();
    MainWin* window = controller ? controller->mainWindow() : nullptr;
    CViewManager* manager = window ? window->viewManager() : nullptr;
    if (!options || !manager)
        return;
    BusyCursor busy;
    bool exitRequested = false;
    bool failed = false;

    // A file, overlay or set file that failed was reported by whoever
    // failed; the run goes on, but a batch run then ends non-zero.
    bool inputFailed = false;
    const int errorsBefore = reportedErrorCount();
    for (CommandLineRequest* request : options->requests) {
        if (!request->file.isEmpty() && !controller->openFile(native(request->file), options, request, false)
            && !controller->lastOpenApplied())
            inputFailed = true;
        if (!request->overlays.isEmpty() && !controller->overlayFiles(native(request->overlays), request))
            inputFailed = true;
        if (!request->setFile.isEmpty()) {
            const QString setFile = native(request->setFile);
            if (!exists(setFile)) {
                reportError(Errors::fileNotFound(setFile));
                inputFailed = true;
            } else if (const QString problem = regularFileProblem(setFile); !problem.isEmpty()) {
                // A FIFO would hold the set file's reader for ever.
                reportError(cannotReadFileBecause(setFile, problem));
                inputFailed = true;
            } else if (request->file.isEmpty()) {
                if (CPlugin2D* plugin = controller->plugin2D())
                    readWithinMemory(setFile, [&] { plugin->loadList(manager, setFile); });
            } else if (CView* view = manager->currentView(ViewTypeAny)) {
                const QKor::Error::Status status = view->openSetFile(setFile);
                if (status.isError()) {
                    reportError(status);
                    inputFailed = true;
                }
                noticeWhenNoData(view);
            }
        }
        bool cutWritten = false;
        const int errorsBeforeCut = reportedErrorCount();
        if (CView* view = manager->currentView(ViewTypeAny)) {
            {
                Journal::CRecordingPause pause(view->journal());
                view->applyRequest(request);
            }
            if (!request->cutFile.isEmpty()) {
                Journal::CRecordingPause pause(view->journal());
                cutWritten = view->exportCut(native(request->cutFile), request);
            }
        }
        // Views that cannot cut (2D plots, the welcome view) refuse without
        // a word, which would leave a failed batch run unexplained.
        if (!request->cutFile.isEmpty() && !cutWritten && reportedErrorCount() == errorsBeforeCut)
            reportError(Errors::customError(
                QStringLiteral("Can Not Export Cut"),
                QStringLiteral("Cut planes are exported from 3D structures only, and no 3D structure is open.\n"
                               "\"%1\" was not written.")
                    .arg(native(request->cutFile))));
        if (!request->cutFile.isEmpty() && !options->noExit()) {
            delete manager->currentView(ViewTypeAny);
            exitRequested = true;
            failed = failed || !cutWritten;
        }
    }
    // A read begun for a first file that no open took ends here.
    EarlyStructureRead::discard();
    // Errors that parts report without telling the runner (a list file's
    // entries, a plug-in's own checks) fail the run as well.
    inputFailed = inputFailed || reportedErrorCount() != errorsBefore;
    failed = failed || inputFailed;

    if (options->hasImageFile()) {
        const QString path = native(options->imageFile);
        const std::vector<CView*> views = plotViews(manager);
        // A run whose inputs failed would draw what it was not asked for (a
        // plot without its set file): no image is written, an older one
        // stays, and the inputs' own reports say why.
        const QKor::Error::Status written = inputFailed ? QKor::Error::Status() : writeImage(*options, window, views, path);
        if (written.isError()) {
            reportError(written);
            failed = true;
        } else if (!inputFailed) {
            // A picture of empty axes is written as asked, yet it is rarely
            // what the run meant: it is named, the exit status stays.
            for (CView* view : views) {
                const QString reason = view->noDataReason();
                if (!reason.isEmpty())
                    std::fprintf(stderr, "Zephrane: warning: %s: %s\n", path.toLocal8Bit().constData(),
                                 reason.toLocal8Bit().constData());
            }
        }
        if (!options->noExit()) {
            for (CView* view : views)
                delete view;
            exitRequested = true;
        }
    }

    if (exitRequested && manager->isWelcomeOnly()) {
        // The process ends here without unwinding the window: the canvas
        // thread must not be left working in a GL context while it goes.
        if (CanvasMaker* maker = manager->canvasMaker())
            maker->stop();
        endProcess(failed ? kBatchFailedExitCode : 0);
    }
}

} // namespace Zp5d
