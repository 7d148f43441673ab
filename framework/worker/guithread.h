#pragma once
// Long work off the GUI thread while the window stays alive: the event loop
// keeps turning (repaints, remote requests, calls the work sends back to the
// GUI thread) and user input waits until the work is done, so no second
// open can start from the menus meanwhile. Whatever the work throws on the
// other thread (a failed allocation) is thrown again to the caller once the
// wait is over, as if the work had run in place (carried_failure.h).

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <type_traits>

namespace Zp5d {

// Whether the caller runs on the application's thread (true without an
// application: there is no other thread to defer to).
inline bool onGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs the work on a thread made for it and returns when it has finished;
// meanwhile the GUI thread turns its event loop without user input and calls
// step (when given) every kStepMilliseconds, for a busy text. Called off the
// GUI thread, it starts the thread and waits.
void runKeepingWindowAlive(const std::function<void()>& work, const std::function<void()>& step = {});

// Runs the work on the process's work thread (made once and kept) as above;
// called off the GUI thread (or without an application) it simply runs the
// work in place. Work handed over while other work runs waits behind it.
void runOffGuiThread(const std::function<void()>& work, const std::function<void()>& step = {});

// Calls step once per turn of the event loop until it returns true, for
// GUI-thread work (GL uploads) cut into pieces short enough to keep the
// window alive; user input waits meanwhile, as for runKeepingWindowAlive.
// Off the GUI thread, without an application, or once the application is
// quitting, the remaining steps run back to back.
void runInTurns(const std::function<bool()>& step);

// How often the step of a busy text is called.
constexpr int kStepMilliseconds = 100;

// Runs the call on the GUI thread through its event loop and returns when it
// has run (callOnGuiThread's way from another thread).
void runOnGuiThreadAndWait(const std::function<void()>& call);

// The result of f computed on the GUI thread: in place when already there,
// otherwise through the GUI thread's event loop while the caller waits
// (runKeepingWindowAlive keeps that loop turning).
template <class F>
auto callOnGuiThread(F f) -> decltype(f())
{
    using Result = decltype(f());
    if (onGuiThread())
        return f();
    if constexpr (std::is_void_v<Result>) {
        runOnGuiThreadAndWait(f);
    } else {
        Result result{};
        runOnGuiThreadAndWait([&] { result = f(); });
        return result;
    }
}

} // namespace Zp5d
