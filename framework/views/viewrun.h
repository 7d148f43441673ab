#pragma once
// Work that pumps the event loop on a view's behalf (an analysis that calls
// processEvents() at each step) may be inside when a close of that view or
// of the program is served. Such work holds a CViewRun for as long as it
// runs: a close then asks it to stop, and the view is deleted only after the
// last run on it has returned, never under a running loop.

#include <functional>

class QDialog;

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

// Every modal dialog of the program runs through one of the two runs below;
// nothing else calls a dialog's exec() (the error reporter's box, which the
// modal guard watches, is the one exception: it runs below the views, and
// one shown by a view's command is ended by the close of that view through
// runOverView, in which every command routed to a view runs).
//
// Runs a modal dialog that works on the view (run: what replaces its exec;
// unset, exec). Its event loop may serve a close of the view or of the
// program: the close rejects the dialog, and the view is deleted only after
// the dialog has returned. A view whose close was already asked runs no
// dialog. Returns the dialog's result (Rejected when it did not run).
int runDialogOverView(CView* view, QDialog* dialog, const std::function<int(QDialog*)>& run = {});

// Runs a modal dialog that is about no view (the preferences, About, a
// question of the start-up, the chooser of File > Open): nothing it does
// reads a view. A close of the program served in its event loop rejects
// it. A hook that runs a toolkit dialog for a command of a view runs it
// here, inside runOverView, whose close ends the modal dialog on top.
int runDialogOverNoView(QDialog* dialog, const std::function<int(QDialog*)>& run = {});

// The view the running dialog works on: null for one over no view or one
// that no run runs (for a driver that finds each dialog by its route and
// closes its view). Whether the run runs the dialog at all: runsDialog.
CView* viewOfDialog(const QDialog* dialog);
bool runsDialog(const QDialog* dialog);

// Runs work of one of the view's commands: every menu action, key and mouse
// event routed to a view runs here, and so does work inside a command that
// shows a modal dialog it cannot reach (the toolkit's print dialog or file
// chooser, run through a replaceable hook) or a context menu. A close of the
// view or of the program served in an event loop the work turns (a box, a
// dialog, a menu) rejects the modal dialog on top (closes the menu), and the
// view waits for the work: a command is never left running in a deleted
// view. False when the close came (before or during the work): the command
// then leaves the view alone.
bool runOverView(CView* view, const std::function<void()>& work);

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
