// The runs that hold views and the views whose deletion waits. All of it
// lives on the GUI thread, where views are made, run and deleted.

#include <framework/views/viewrun.h>

#include <framework/errors/unattended.h>
#include <framework/views/abstractviewmanager.h>
#include <framework/views/view.h>
#include <framework/views/viewwatch.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace Zp5d {

namespace {

// A closed view is deleted this many milliseconds after it left its
// manager (and after its last run returned): the command that closed it,
// perhaps one of the view's own, has ended by then.
constexpr int kDeferredDeleteMs = 10;

std::vector<CViewRun*>& runs()
{
    static std::vector<CViewRun*> list;
    return list;
}

std::vector<CView*>& waitingViews()
{
    static std::vector<CView*> list;
    return list;
}

bool isWaiting(const CView* view)
{
    const std::vector<CView*>& waiting = waitingViews();
    return std::find(waiting.begin(), waiting.end(), view) != waiting.end();
}

void deleteNow(CView* view)
{
    forgetWaitingView(view);
    // The view's GL objects go with it, in the manager's context.
    if (CAbstractViewManager* manager = view->viewManager())
        manager->makeGLContextCurrent();
    delete view;
}

// The view is only looked up, never read, until it is known to be alive:
// a view deleted another way has left the waiting list in ~CView.
void deleteLaterIfFree(CView* view)
{
    QTimer::singleShot(kDeferredDeleteMs, QCoreApplication::instance(), [view] {
        if (isWaiting(view) && !CViewRun::holds(view))
            deleteNow(view);
    });
}

// The dialogs the runs run now, innermost last, each with its view (null:
// over no view) and the run that holds it.
struct RunningDialog {
    const QDialog* dialog;
    CView* view;
    const CViewRun* run;
    bool ended = false;
};

std::vector<RunningDialog>& runningDialogs()
{
    static std::vector<RunningDialog> list;
    return list;
}

const RunningDialog* runningDialog(const QDialog* dialog)
{
    for (const RunningDialog& running : runningDialogs()) {
        if (running.dialog == dialog)
            return &running;
    }
    return nullptr;
}

// The views of the runs going on whose nested dialogs are theirs (a
// dialog's, a command's), innermost last; null for a run over no view.
std::vector<CView*>& enclosingViews()
{
    static std::vector<CView*> list;
    return list;
}

// For as long as it lives, what is asked over no view is asked over the view.
class Enclosing {
public:
    explicit Enclosing(CView* view) { enclosingViews().push_back(view); }
    ~Enclosing() { enclosingViews().pop_back(); }
    Enclosing(const Enclosing&) = delete;
    Enclosing& operator=(const Enclosing&) = delete;
};

CView* enclosingView() { return enclosingViews().empty() ? nullptr : enclosingViews().back(); }

// Rejects the dialog once: a close reaches a nested dialog through the run
// it is nested in and through its own.
void endDialog(QDialog* dialog)
{
    for (RunningDialog& running : runningDialogs()) {
        if (running.dialog == dialog) {
            if (running.ended)
                return;
            running.ended = true;
            break;
        }
    }
    dialog->reject();
}

DialogRunner& dialogRunner()
{
    static DialogRunner runner;
    return runner;
}

MenuRunner& menuRunner()
{
    static MenuRunner runner;
    return runner;
}

template <class Runner>
Runner& runnerSlot();
template <>
DialogRunner& runnerSlot<DialogRunner>()
{
    return dialogRunner();
}
template <>
MenuRunner& runnerSlot<MenuRunner>()
{
    return menuRunner();
}

// How deep the calls of the runners in place are: what shows inside one is
// the runner's own.
int g_inRunner = 0;

// For as long as it lives, the code runs inside a runner.
class InRunner {
public:
    InRunner() { ++g_inRunner; }
    ~InRunner() { --g_inRunner; }
    InRunner(const InRunner&) = delete;
    InRunner& operator=(const InRunner&) = delete;
};

// What was written of each window shown past the runner in place.
QStringList& shownPastRunners()
{
    static QStringList list;
    return list;
}

// Sees every Show of the application while a runner is in place: a dialog
// that a run runs but shows itself instead of handing it to the runner, or a
// menu shown other than by the runner (code that runs one outside the
// runs), is never answered, and the test or driver that put the runner there
// waits for ever. A modal window that no run runs (the error reporter's box,
// below the views) is the modal guard's.
class PastTheRunnerWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || g_inRunner > 0)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        const auto* dialog = qobject_cast<QDialog*>(widget);
        if ((dialogRunner() && dialog && runningDialog(dialog)) || (menuRunner() && qobject_cast<QMenu*>(widget)))
            closeShownPastTheRunner(widget);
        return false;
    }

private:
    static void closeShownPastTheRunner(QWidget* widget)
    {
        shownPastRunners() << closeUnanswerable(widget, kShownPastTheRunnerMarker);
    }
};

// One watch for each application, made with the first runner put in place.
void watchPastTheRunners()
{
    static QPointer<QObject> watch;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || (watch && watch->parent() == application))
        return;
    watch = new PastTheRunnerWatch(application);
    application->installEventFilter(watch);
}

// A run's close never loops for ever on a window that refuses to go: menus
// and modal windows are nested far fewer deep than this.
constexpr int kMostNestedWindows = 64;

// What a run was shown over: the modal window on top as it began (none when
// nothing modal was up). Everything shown later on top of it was shown
// inside the run.
class ShownBelow {
public:
    ShownBelow() : m_window(QApplication::activeModalWidget()), m_any(m_window != nullptr) {}

    // Ends the menus and modal windows shown above, innermost first, down to
    // the run's own dialog (none for a command's run): menus are closed,
    // dialogs rejected, other modal windows closed.
    void endWhatIsAbove(const QDialog* own = nullptr) const
    {
        for (int i = 0; i < kMostNestedWindows; ++i) {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                continue;
            }
            QWidget* top = QApplication::activeModalWidget();
            // A window below that went meanwhile leaves no mark to stop at:
            // the windows left may be older than the run.
            if (!top || top == own || top == m_window || (m_any && !m_window))
                return;
            if (auto* dialog = qobject_cast<QDialog*>(top))
                endDialog(dialog);
            else
                top->close();
        }
    }

private:
    QPointer<QWidget> m_window;
    bool m_any;
};

// The one exec() of a modal dialog in the program, or the runner in its
// place.
int execDialog(CView* view, QDialog* dialog, const CViewRun& holding)
{
    runningDialogs().push_back({dialog, view, &holding});
    const Enclosing enclosing(view);
    // The runner is called from a copy: it may put another in its place.
    const int result = runDialogWith(DialogRunner(dialogRunner()), dialog);
    std::vector<RunningDialog>& list = runningDialogs();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [dialog](const RunningDialog& running) { return running.dialog == dialog; }),
               list.end());
    return result;
}

int runDialog(CView* view, QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    QPointer<QDialog> guard(dialog);
    const ShownBelow below;
    // A run over no view is stopped by the program's close alone.
    const CViewRun holding(view, [guard, below] {
        below.endWhatIsAbove(guard);
        if (guard)
            endDialog(guard);
    });
    if (holding.stopRequested() || CViewWatch::isGoing(view))
        return QDialog::Rejected;
    const int result = execDialog(view, dialog, holding);
    // A handler that went on after the close may have accepted it.
    return holding.stopRequested() ? int(QDialog::Rejected) : result;
}

} // namespace

CViewRun::CViewRun(CView* view, std::function<void()> stop) : m_view(view), m_stop(std::move(stop))
{
    runs().push_back(this);
    // A run started on a view that is already going ends at once.
    if (m_view && isWaiting(m_view))
        requestStop();
}

CViewRun::~CViewRun()
{
    std::vector<CViewRun*>& list = runs();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The run's callers are still on the stack above this frame.
    if (m_view && isWaiting(m_view) && !holds(m_view))
        deleteLaterIfFree(m_view);
}

void CViewRun::requestStop()
{
    m_stopRequested = true;
    std::function<void()> stop = std::move(m_stop);
    m_stop = nullptr;
    if (stop)
        stop();
}

bool CViewRun::holds(const CView* view)
{
    const std::vector<CViewRun*>& list = runs();
    return view && std::any_of(list.begin(), list.end(), [view](const CViewRun* run) { return run->m_view == view; });
}

void CViewRun::stopRuns(const CView* view)
{
    // A stop raises a flag that the run reads at its next step; the list is
    // walked as it was, whatever a stop does.
    const std::vector<CViewRun*> list = runs();
    for (CViewRun* run : list) {
        if (!view || run->m_view == view)
            run->requestStop();
    }
}

int runDialogOverView(CView* view, QDialog* dialog)
{
    return view ? runDialog(view, dialog) : runDialogOverNoView(dialog);
}

int runDialogOverNoView(QDialog* dialog) { return runDialog(enclosingView(), dialog); }

CView* viewOfDialog(const QDialog* dialog)
{
    const RunningDialog* running = runningDialog(dialog);
    return running ? running->view : nullptr;
}

bool runsDialog(const QDialog* dialog) { return runningDialog(dialog) != nullptr; }

bool closeEndedDialog(const QDialog* dialog)
{
    const RunningDialog* running = runningDialog(dialog);
    return running && running->run->stopRequested();
}


bool runOverView(CView* view, const std::function<void()>& work)
{
    const ShownBelow below;
    const CViewRun holding(view, [below] { below.endWhatIsAbove(); });
    if (holding.stopRequested() || CViewWatch::isGoing(view))
        return false;
    const Enclosing enclosing(view);
    work();
    return !holding.stopRequested();
}

bool runMenuOverView(CView* view, QMenu* menu, const QPoint& globalPosition)
{
    if (!menu)
        return false;
    return runOverView(view, [&] {
        // The runner is called from a copy: it may put another in its place.
        if (const MenuRunner runner = menuRunner()) {
            const InRunner inside;
            runner(menu, globalPosition);
        } else {
            menu->exec(globalPosition);
        }
    });
}

template <class Runner>
RunnerInPlace<Runner>::RunnerInPlace(Runner runner) : m_previous(std::move(runnerSlot<Runner>()))
{
    runnerSlot<Runner>() = std::move(runner);
    watchPastTheRunners();
}

template <class Runner>
RunnerInPlace<Runner>::~RunnerInPlace()
{
    runnerSlot<Runner>() = std::move(m_previous);
}

template <class Runner>
void RunnerInPlace<Runner>::replace(Runner runner)
{
    runnerSlot<Runner>() = std::move(runner);
}

template class RunnerInPlace<DialogRunner>;
template class RunnerInPlace<MenuRunner>;

bool dialogRunnerInPlace() { return bool(dialogRunner()); }

int runDialogWith(const DialogRunner& runner, QDialog* dialog)
{
    if (!runner)
        return dialog->exec();
    const InRunner inside;
    return runner(dialog);
}

int shownPastTheRunnerCount() { return int(shownPastRunners().size()); }

QString shownPastTheRunner(int index) { return shownPastRunners().value(index); }

void destroyView(CView* view, DeleteView when)
{
    if (!view || isWaiting(view) || CViewWatch::isGoing(view))
        return;
    // The windows that work on the view let go of it first, while it is
    // whole and still in its manager.
    CViewWatch::letGo(view);
    if (when == DeleteView::WhenFree && !CViewRun::holds(view)) {
        deleteNow(view);
        return;
    }
    waitingViews().push_back(view);
    if (CAbstractViewManager* manager = view->viewManager())
        manager->removeView(view);
    CViewRun::stopRuns(view);
    if (!CViewRun::holds(view))
        deleteLaterIfFree(view);
}

bool viewAwaitsDeletion(const CView* view) { return view && isWaiting(view); }

void destroyWaitingViews()
{
    while (!waitingViews().empty())
        deleteNow(waitingViews().back());
}

void forgetWaitingView(const CView* view)
{
    std::vector<CView*>& waiting = waitingViews();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), view), waiting.end());
}

} // namespace Zp5d
