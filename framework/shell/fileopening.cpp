// Files into views: recognition of structure files, the reader thread with
// the wait that keeps the window alive, and the controller's open,
// show and overlay operations.

#include <framework/shell/fileopening.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/busycursor.h>
#include <framework/shell/commandline.h>
#include <framework/worker/guithread.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/reporter.h>
#include <framework/errors/shellservices.h>
#include <framework/errors/warning.h>
#include <framework/settings/settings.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <memory>
#include <system_error>

namespace Zp5d {

namespace {

// How much of a file the recognition looks at.
constexpr qint64 kHeaderBytes = 80;

// The read begun at the start of the process and not yet taken or dropped.
EarlyStructureRead* g_earlyRead = nullptr;

KDBFileReader::ReadFunction& readFunctionSlot()
{
    static KDBFileReader::ReadFunction read;
    return read;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Every run of white space one blank, none at either end.
QByteArray simplified(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    bool pendingBlank = false;
    for (char c : bytes) {
        if (isBlank(c)) {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank)
            out.append(' ');
        pendingBlank = false;
        out.append(c);
    }
    return out;
}

QStatusBar* mainWindowStatusBar()
{
    CAppController* controller = CAppController::instance();
    MainWin* window = controller ? controller->mainWindow() : nullptr;
    return window ? window->statusBar() : nullptr;
}

} // namespace

bool isStructureFile(const QString& path)
{
    QFile file(path);
    if (!openRegularFile(file))
        return false;
    const QByteArray head = simplified(file.read(kHeaderBytes));
    const int zero = head.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? head : head.left(zero));
    return text.startsWith(QLatin1String("korvane.file")) || text.startsWith(QLatin1String("v "))
        || text.startsWith(QLatin1String("V "));
}

void KDBFileReader::setReadFunction(ReadFunction read) { readFunctionSlot() = std::move(read); }

void KDBFileReader::readKeepingWindowAlive(KDBStructure* structure, const QString& path,
                                           const std::function<void()>& step)
{
    runKeepingWindowAlive([structure, &path] { read(structure, path); }, step);
}

void KDBFileReader::read(KDBStructure* structure, const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (const ReadFunction& read = readFunctionSlot())
        read(structure, bytes);
    else
        structure->readFile(bytes.constData());
}

EarlyStructureRead::EarlyStructureRead(const QStringList& words)
{
    if (g_earlyRead)
        return;
    const QString file = CommandLineOptions::firstFileOfUnattendedRun(words);
    // Only a regular file: the recognition reads the first bytes, which a
    // pipe would not give a second time.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !isStructureFile(file))
        return;
    // The application sets the C library's locale from the environment as
    // it starts; set here first, the read sees the same locale throughout.
    std::setlocale(LC_ALL, "");
    m_path = QDir::toNativeSeparators(file);
    m_structure = std::make_unique<KDBStructure>();
    // What the read throws waits for the open that takes it. Without a
    // thread (no memory for its stack) the open reads the file itself.
    try {
        m_thread = std::thread([this, structure = m_structure.get(), path = m_path] {
            m_failure.run([&] { KDBFileReader::read(structure, path); });
        });
    } catch (const std::system_error&) {
        m_structure.reset();
        return;
    }
    g_earlyRead = this;
}

EarlyStructureRead::~EarlyStructureRead()
{
    if (g_earlyRead == this)
        discard();
}

std::unique_ptr<KDBStructure> EarlyStructureRead::take(const QString& path, const std::function<void()>& step)
{
    EarlyStructureRead* early = g_earlyRead;
    if (!early)
        return nullptr;
    g_earlyRead = nullptr;
    runOffGuiThread([early] { early->m_thread.join(); }, step);
    std::unique_ptr<KDBStructure> structure = std::move(early->m_structure);
    if (path != early->m_path)
        return nullptr;
    if (early->m_failure.failed()) {
        structure.reset();
        early->m_failure.rethrow();
    }
    return structure;
}

void EarlyStructureRead::discard()
{
    EarlyStructureRead* early = g_earlyRead;
    if (!early)
        return;
    g_earlyRead = nullptr;
    early->m_thread.join();
    early->m_structure.reset();
}

bool EarlyStructureRead::pending() { return g_earlyRead != nullptr; }

BusyStatusMessage::BusyStatusMessage(const QString& text, Clock clock, StatusBarSource statusBar)
    : m_text(text),
      m_clock(clock ? std::move(clock) : Clock(&BusyStatusMessage::steadyTicks)),
      m_statusBarSource(statusBar ? std::move(statusBar) : StatusBarSource(&mainWindowStatusBar))
{
    m_nextUpdate = m_clock();
}

BusyStatusMessage::~BusyStatusMessage()
{
    if (m_statusBar)
        m_statusBar->clearMessage();
}

void BusyStatusMessage::step()
{
    const std::int64_t now = m_clock();
    if (now < m_nextUpdate)
        return;
    if (!m_fetched) {
        m_statusBar = m_statusBarSource();
        m_fetched = true;
    }
    if (m_statusBar)
        m_statusBar->showMessage(m_text + QString(m_count % kDotCycle, QLatin1Char('.')), 0);
    ++m_count;
    m_nextUpdate = now + kUpdateTicks;
}

std::int64_t BusyStatusMessage::steadyTicks()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void noticeWhenNoData(CView* view)
{
    CShellServices* shell = CShellServices::instance();
    if (!view || !shell || !shell->interactive())
        return;
    const QString reason = view->noDataReason();
    if (!reason.isEmpty())
        reportWarning(reason);
}

CView* CAppController::openFile(const QString& path, const CommandLineOptions* options,
                                const CommandLineRequest* request, bool remote)
{
    BusyCursor busy;
    m_lastOpenApplied = false;
    CViewManager* manager = viewManager();
    if (!manager)
        return nullptr;
    CView* view = nullptr;
    // Only a regular file is read: a FIFO would hold the open for ever.
    // (A missing file goes on to the readers, which say so in their words.)
    if (QFileInfo::exists(path)) {
        const QString problem = regularFileProblem(path);
        if (!problem.isEmpty()) {
            reportError(cannotReadFileBecause(path, problem));
            return nullptr;
        }
    }
    // The whole open runs within memory and owns what it builds: a failed
    // allocation anywhere in it (the read, the plug-in's load, on whatever
    // thread) frees the structure and the view as it leaves the work, before
    // the refusal is made.
    if (!readWithinMemory(path, [&] {
            view = isStructureFile(path) ? openStructureFile(path, options, request)
                                         : openDataFile(path, options, request);
        }) || !view)
        return nullptr;
    manager->updateView(view);
    // A set file still to come may choose what the view shows; the runner
    // looks after it.
    if (!request || request->setFile.isEmpty())
        noticeWhenNoData(view);
    if (!remote) {
        Settings::CMainWindow::instance().recentFiles().addFile(path);
        Settings::CGeneral::instance().setWorkingDirectory(QFileInfo(path).absolutePath());
    }
    view->journal()->startRecording();
    return view;
}

CView* CAppController::openStructureFile(const QString& path, const CommandLineOptions* options,
                                         const CommandLineRequest* request)
{
    // Freed whatever happens, after the view: a plug-in copies what it keeps.
    std::unique_ptr<KDBStructure> structure;
    {
        // Remote requests and repaints run meanwhile; user input waits,
        // so no second open can start from the menus.
        BusyStatusMessage busyText(QCoreApplication::translate("FileOpen", "Opening"));
        const auto step = [&busyText] { busyText.step(); };
        structure = EarlyStructureRead::take(path, step);
        if (!structure) {
            structure = std::make_unique<KDBStructure>();
            KDBFileReader::readKeepingWindowAlive(structure.get(), path, step);
        }
    }
    // A structure with a format error, or one cut short, is not the
    // file's structure: drawing it would show an empty or partial plot
    // as if the file were fine. The reader said why on standard error.
    // What it read goes before the refusal is made.
    if (structure->formatError || structure->truncated) {
        const std::string reason = std::move(structure->readError);
        structure.reset();
        reportError(cannotReadFileBecause(path, QString::fromStdString(reason)));
        return nullptr;
    }
    // Neither points nor data tables: whatever the file holds (a header
    // and binary noise), there is nothing to draw, and an empty plot
    // would pass for success.
    if (structure->pointCount() == 0 && structure->tableCount() == 0) {
        structure.reset();
        reportError(Errors::customError(
            QCoreApplication::translate("Error Messages", "Nothing To Draw"),
            QCoreApplication::translate("Error Messages", "The file \"%1\"\nholds no points and no data to draw.\n")
                .arg(path)));
        return nullptr;
    }
    CPlugin* plugin = structure->dimension() == 3 ? m_plugin3D : static_cast<CPlugin*>(m_plugin2D);
    if (!plugin)
        return nullptr;
    std::unique_ptr<CView> made(plugin->createView(viewManager(), 0, 0));
    {
        // The load lists the view and then turns the event loop (a 3D view's
        // first frame, the structure freed below), where a remote request
        // may close it: the view stays until the open has let it go. A view
        // the open does not keep goes while the run still holds it.
        const CViewRun opening(made.get(), [] {});
        std::unique_ptr<CView> view(made.release());
        structure->consumable = true;
        if (!plugin->load(path, structure.get(), view.get(), options, request))
            return nullptr;
        // A large structure takes a while to free: not on the GUI thread either.
        runOffGuiThread([&structure] { structure.reset(); });
        if (viewAwaitsDeletion(view.get())) {
            // Deleted by the close once the run lets it go.
            view.release();
            return nullptr;
        }
        return view.release();
    }
}

CView* CAppController::openDataFile(const QString& path, const CommandLineOptions* options,
                                    const CommandLineRequest* request)
{
    if (!m_plugin2D)
        return nullptr;
    std::unique_ptr<CView> made(m_plugin2D->createView(viewManager(), 0, 0));
    // As for a structure: a view not kept goes while the run holds it.
    const CViewRun opening(made.get(), [] {});
    std::unique_ptr<CView> view(made.release());
    if (!m_plugin2D->load(path, nullptr, view.get(), options, request)) {
        m_lastOpenApplied = view->appliedWithoutPlot();
        return nullptr;
    }
    if (viewAwaitsDeletion(view.get())) {
        view.release();
        return nullptr;
    }
    return view.release();
}

CView* CAppController::openStructure(KDBStructure* structure, const CommandLineOptions* options,
                                     const CommandLineRequest* request)
{
    BusyCursor busy;
    CViewManager* manager = viewManager();
    CPlugin* plugin = structure->dimension() == 3 ? m_plugin3D : static_cast<CPlugin*>(m_plugin2D);
    if (!manager || !plugin)
        return nullptr;
    CView* view = plugin->createView(manager, 0, 0);
    // As in openFile: a close served during the load waits for it.
    const CViewRun opening(view, [] {});
    if (!plugin->openStructure(structure, view, options, request)) {
        delete view;
        return nullptr;
    }
    if (viewAwaitsDeletion(view))
        return nullptr;
    manager->updateView(view);
    view->journal()->startRecording();
    return view;
}

bool CAppController::overlayFiles(const QStringList& files, const CommandLineRequest* request)
{
    CViewManager* manager = viewManager();
    if (!m_plugin2D || !manager)
        return false;
    for (const QString& file : files) {
        const QString problem = QFileInfo::exists(file) ? regularFileProblem(file) : QString();
        if (!problem.isEmpty()) {
            reportError(cannotReadFileBecause(file, problem));
            return false;
        }
        if (!m_plugin2D->canOpen(file))
            return false;
    }
    std::vector<CView*> selected;
    manager->selectedViews(selected, ViewType2D);
    CView* target = selected.size() == 1 ? selected.front() : nullptr;
    const bool created = !target;
    if (created)
        target = m_plugin2D->createView(manager, 0, 0);
    bool overlaid = false;
    const QString named = files.join(QLatin1String("\", \""));
    const bool read = readWithinMemory(named, [&] {
        // A new view that the plug-in placed stays; one it never placed
        // would belong to nobody. It goes however the overlay fails, before
        // the refusal is made.
        struct Unplaced {
            CViewManager* manager;
            CView*& target;
            const bool created;
            const bool& overlaid;
            ~Unplaced()
            {
                const std::vector<CView*>& placed = manager->views();
                if (created && !overlaid && std::find(placed.begin(), placed.end(), target) == placed.end()) {
                    delete target;
                    target = nullptr;
                }
            }
        } unplaced{manager, target, created, overlaid};
        overlaid = m_plugin2D->overlay(files, target, request);
    });
    if (!read || !overlaid)
        return false;
    manager->updateView(target);
    target->journal()->startRecording();
    return true;
}

} // namespace Zp5d
