#pragma once
// Work that pumps the event loop on a view's behalf (an analysis that calls
// processEvents() at each step) may be inside when a close of that view or
// of the program is served. Such work holds a CViewRun for as long as it
// runs: a close then asks it to stop, and the view is deleted only after the
// last run on it has returned, never under a running loop.

#include <functional>

class QDialog;
class QMenu;
class QPoint;
class QString;

namespace Zp5d {

class CView;

class CViewRun {
public:
    // stop asks the work to end at its next step; it is called at most once.
    CViewRun(CView* view, std::function<void()> stop);
    CViewRun(const CViewRun&) = delete;
    CViewRun& operator=(const CViewRun&) = delete;
    ~CViewRun();

    // Whether this run was asked to stop (a run started on a view that is
    // already going is, at once).
    bool stopRequested() const { return m_stopRequested; }
    // Whether some run holds the view.
    static bool holds(const CView* view);
    // The runs on the view (on every view when null: the program is
    // closing) are asked to stop.
    static void stopRuns(const CView* view = nullptr);

private:
    void requestStop();

    CView* m_view;
    std::function<void()> m_stop;
    bool m_stopRequested = false;
};

// Every modal dialog and context menu of the program runs through the runs
// below; nothing else calls a dialog's or a menu's exec() (the error
// reporter's box, which the modal guard watches, is the one exception: it
// runs below the views, and a run's close ends it with everything else shown
// above the run).
//
// A close of a view or of the program served in the event loop of a run
// that holds the view ends the run, and with it every menu and modal window
// shown inside it, innermost first (a box or chooser a dialog asks, the
// toolkit's own question inside a chooser, the error reporter's box): the
// whole stack goes, and the view is deleted only after the run has returned.

// Runs a modal dialog that works on the view. A view whose close was already
// asked runs no dialog. Returns the dialog's result: Rejected when it did not
// run or a close ended it, whatever its handlers did afterwards. A null view
// is runDialogOverNoView.
int runDialogOverView(CView* view, QDialog* dialog);

// Runs a modal dialog about no view of its own (the preferences, About, a
// question of the start-up, a chooser or box of a command or of a dialog).
// Asked inside a run over a view (a dialog's, a command's: runOverView), it
// runs over that view, which its close ends with the run it is part of; a
// close of the program ends it in any case.
int runDialogOverNoView(QDialog* dialog);

// The view the running dialog works on: null for one over no view or one
// that no run runs (for a driver that finds each dialog by its route and
// closes its view). Whether the run runs the dialog at all: runsDialog.
CView* viewOfDialog(const QDialog* dialog);
bool runsDialog(const QDialog* dialog);
// Whether a close ended the dialog's run: what its handlers still do on the
// stack (an export going on to the next file) stops.
bool closeEndedDialog(const QDialog* dialog);

// What runs a modal dialog: its exec() unless a runner is in place (a test
// or a driver that answers the dialogs itself: DialogRunnerInPlace). Every
// run above calls it.
using DialogRunner = std::function<int(QDialog* dialog)>;

// Runs work of one of the view's commands: every menu action, key and mouse
// event routed to a view runs here, and so does work inside a command that
// shows a modal dialog it cannot reach (the toolkit's print dialog). A close
// of the view or of the program served in an event loop the work turns (a
// box, a dialog, a menu) ends what the work shows, and the view waits for
// the work: a command is never left running in a deleted view. False when
// the close came (before or during the work): the command then leaves the
// view alone.
bool runOverView(CView* view, const std::function<void()>& work);

// Runs a context menu of the view (null: of no view) at the global position,
// inside runOverView, through the menu runner. False when a close came.
bool runMenuOverView(CView* view, QMenu* menu, const QPoint& globalPosition);

// What runs a context menu: its exec() unless a runner is in place
// (MenuRunnerInPlace).
using MenuRunner = std::function<void(QMenu* menu, const QPoint& globalPosition)>;

// Puts a runner in the place of exec() for as long as it lives, and the one
// before it back when it goes, whichever way its scope is left (an assertion
// of a test that returns early, an exception): a runner that captured a
// test's locals never outlives them. An empty runner is exec() itself.
// The one way to put a runner in place; holders nest, innermost in force.
//
// While a dialog runner is in place, a dialog that a run runs and shows
// other than by the runner (a run that ran its exec() all the same) is a
// fault, since whoever put the runner there answers nothing else and waits
// for ever; a menu shown other than by the menu runner in place (a menu
// run outside the runs), likewise. It is said on standard error
// (kShownPastTheRunnerMarker), closed at once and counted; the test start-up
// fails the test it was shown in. What a runner shows itself (a runner may
// run the dialog's exec()) is its own.
template <class Runner>
class RunnerInPlace {
public:
    explicit RunnerInPlace(Runner runner = nullptr);
    ~RunnerInPlace();
    RunnerInPlace(const RunnerInPlace&) = delete;
    RunnerInPlace& operator=(const RunnerInPlace&) = delete;

    // Another runner in this holder's place; the one before the holder still
    // comes back at its end.
    void replace(Runner runner);
    // The runner this holder took the place of (empty: exec()), for a runner
    // that answers some dialogs and passes the others on.
    const Runner& previous() const { return m_previous; }

private:
    Runner m_previous;
};
using DialogRunnerInPlace = RunnerInPlace<DialogRunner>;
using MenuRunnerInPlace = RunnerInPlace<MenuRunner>;
extern template class RunnerInPlace<DialogRunner>;
extern template class RunnerInPlace<MenuRunner>;

// Whether a dialog runner is in place: a test or a driver answers the
// dialogs, nobody else does.
bool dialogRunnerInPlace();
// For a runner that answers some dialogs and passes the others on to the
// runner before it (RunnerInPlace::previous): runs the dialog through that
// runner, or through its exec() when it is empty.
int runDialogWith(const DialogRunner& runner, QDialog* dialog);

// What is written first on standard error for a dialog or menu shown past
// the runner in place.
constexpr char kShownPastTheRunnerMarker[] = "Zephrane: fault: shown past the runner in place";
// The dialogs and menus shown past a runner in this process, and what was
// written of each (class and title).
int shownPastTheRunnerCount();
QString shownPastTheRunner(int index);

// Deletes a view that no run holds at once, unless asked to wait for a
// later turn of the event loop (a close from one of the view's own
// commands, which is still on the stack). A view that a run holds is taken
// out of its manager, its runs are asked to stop, and it is deleted on a
// later turn after the last of them has returned. Every close of a view
// goes through here.
enum class DeleteView { WhenFree, Later };
void destroyView(CView* view, DeleteView when = DeleteView::WhenFree);

// Whether the view was closed and waits for its runs to return: work that
// held it hands it to nobody and touches it no more. (A window learns that
// its view is going through its watch, viewwatch.h.)
bool viewAwaitsDeletion(const CView* view);

// Deletes the views still waiting for their runs (at program end, when no
// run is left and no event will be served).
void destroyWaitingViews();

// For ~CView: a view deleted another way is no longer waited for.
void forgetWaitingView(const CView* view);

} // namespace Zp5d
