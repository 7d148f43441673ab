#pragma once
// Remote requests on their way from the server thread to the GUI thread. The
// server thread queues a request and waits; the GUI thread takes it from the
// queue, runs it and wakes the server thread. At shut-down the requests still
// queued are completed without being run, so no server call waits forever.

#include <condition_variable>
#include <deque>
#include <mutex>

// Whether the remote requests trace their execution on standard error: set
// before main runs when the environment variable IZP5D_VERBOSE exists,
// whatever its value, and never changed afterwards.
extern const bool IZP5D_VERBOSE;

namespace Zp5d {
namespace Comms {

// The event types the server thread posts to the application object.
constexpr int kIpcSetupFailedEventType = 1001;
constexpr int kRemoteRequestEventType = 1002;

class CMessage {
public:
    CMessage() = default;
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;
    virtual ~CMessage();

    // GUI thread: runs the request, then complete().
    void process();
    // Wakes the server thread waiting for this request; on its own (without
    // process) the request is not run.
    void complete();
    // Server thread: blocks until the request was completed.
    void waitForCompletion();
    bool isCompleted() const;

protected:
    // The request's work, on the GUI thread.
    virtual void execute() = 0;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_completed;
    bool m_done = false;
};

class CMessageQueue {
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;
    // Completes every request still queued.
    ~CMessageQueue();

    // Appends the request (not owned: its sender waits for it) and posts a
    // remote-request event to the application object.
    void push(CMessage* message);
    bool isEmpty() const;
    // The oldest request, removed; null when none.
    CMessage* take();

private:
    mutable std::mutex m_mutex;
    std::deque<CMessage*> m_messages;
};

} // namespace Comms
} // namespace Zp5d
