#pragma once
// Remote requests on their way from the ORB's worker threads to the GUI
// thread. A worker thread queues a request and waits; the GUI thread takes it
// from the queue, runs it and wakes the worker. At shut-down the requests
// still queued are completed without being run, and so is every request
// posted after that, so no remote call waits forever.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

// Whether the remote requests trace their execution on standard error: set
// before main runs when the environment variable IZP5D_VERBOSE exists,
// whatever its value, and never changed afterwards.
extern const bool IZP5D_VERBOSE;

namespace Zp5d {
namespace Comms {

// The event types the inter-process side posts to the application object.
constexpr int kIpcSetupFailedEventType = 1001;
constexpr int kRemoteRequestEventType = 1002;

// A remote request. It lives in the frame of the call that waits for it, and
// the lock and condition it is completed with are that call's alone.
class CMessage {
public:
    CMessage() = default;
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;
    virtual ~CMessage();

    // GUI thread: runs the request, then complete(); also when the request
    // throws (the exception then goes on, but a failed allocation fails the
    // request with that reason and ends there), so that its caller never
    // waits for ever.
    void process();
    // Wakes the call waiting for this request; on its own (without process)
    // the request is not run and keeps its status.
    void complete();
    // The caller's side: blocks until the request was completed.
    void waitForCompletion();
    bool isCompleted() const;

    // The result code the request's work set (0 until it ran). Read it after
    // waitForCompletion(): the completion orders it after the write.
    std::int32_t status() const { return m_status; }
    // What the request reported while it ran (UTF-8, one line; empty when
    // nothing): the reason a message box would have shown, which goes back
    // to the caller instead. Read it after waitForCompletion().
    const std::string& reason() const { return m_reason; }

protected:
    // The request's work, on the GUI thread; sets the status.
    virtual void execute() = 0;
    void setStatus(std::int32_t status) { m_status = status; }

private:
    std::int32_t m_status = 0;
    std::string m_reason;
    mutable std::mutex m_mutex;
    std::condition_variable m_completed;
    bool m_done = false;
};

class CMessageQueue {
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;
    // Completes every request still queued, oldest first.
    ~CMessageQueue();

    // Appends the request (not owned: its sender waits for it) and posts a
    // remote-request event to the application object. Null does nothing.
    // Once the queue is closed the request is completed at once, unrun.
    void post(CMessage* message);
    bool isEmpty() const;
    // The oldest request, removed; null when none.
    CMessage* take();
    // At shut-down, after the queue was drained: completes whatever is still
    // queued and every request posted from now on, none of them run.
    void close();
    bool isClosed() const;

private:
    mutable std::mutex m_mutex;
    std::deque<CMessage*> m_messages;
    bool m_closed = false;
};

} // namespace Comms
} // namespace Zp5d
