// The runs that hold views and the views whose deletion waits. All of it
// lives on the GUI thread, where views are made, run and deleted.

#include <framework/views/viewrun.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/view.h>
#include <framework/views/viewwatch.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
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

// The dialogs the two runs run now, innermost last, each with its view
// (null: over no view).
struct RunningDialog {
    const QDialog* dialog;
    CView* view;
};

std::vector<RunningDialog>& runningDialogs()
{
    static std::vector<RunningDialog> list;
    return list;
}

// The one exec() of a modal dialog in the program.
int execDialog(CView* view, QDialog* dialog, const std::function<int(QDialog*)>& run)
{
    runningDialogs().push_back({dialog, view});
    const int result = run ? run(dialog) : dialog->exec();
    std::vector<RunningDialog>& list = runningDialogs();
    list.erase(std::remove_if(list.begin(), list.end(), [dialog](const RunningDialog& r) { return r.dialog == dialog; }),
               list.end());
    return result;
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

int runDialogOverView(CView* view, QDialog* dialog, const std::function<int(QDialog*)>& run)
{
    if (!dialog)
        return QDialog::Rejected;
    QPointer<QDialog> guard(dialog);
    const CViewRun holding(view, [guard] {
        if (guard)
            guard->reject();
    });
    if (holding.stopRequested() || CViewWatch::isGoing(view))
        return QDialog::Rejected;
    return execDialog(view, dialog, run);
}

int runDialogOverNoView(QDialog* dialog, const std::function<int(QDialog*)>& run)
{
    if (!dialog)
        return QDialog::Rejected;
    QPointer<QDialog> guard(dialog);
    // Held on no view: only the program's close stops it.
    const CViewRun holding(nullptr, [guard] {
        if (guard)
            guard->reject();
    });
    if (holding.stopRequested())
        return QDialog::Rejected;
    return execDialog(nullptr, dialog, run);
}

CView* viewOfDialog(const QDialog* dialog)
{
    for (const RunningDialog& running : runningDialogs()) {
        if (running.dialog == dialog)
            return running.view;
    }
    return nullptr;
}

bool runsDialog(const QDialog* dialog)
{
    const std::vector<RunningDialog>& list = runningDialogs();
    return std::any_of(list.begin(), list.end(), [dialog](const RunningDialog& r) { return r.dialog == dialog; });
}

bool runOverView(CView* view, const std::function<void()>& work)
{
    const CViewRun holding(view, [] {
        // A context menu's loop ends with its popup.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    if (holding.stopRequested() || CViewWatch::isGoing(view))
        return false;
    work();
    return !holding.stopRequested();
}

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
