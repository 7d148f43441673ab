#include <framework/comms/messagequeue.h>

#include <framework/errors/errors.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>

const bool IZP5D_VERBOSE = std::getenv("IZP5D_VERBOSE") != nullptr;

namespace Zp5d {
namespace Comms {

CMessage::~CMessage() = default;

void CMessage::process()
{
    // Nobody sits at the screen for a remote request: what it reports goes
    // back to its caller (and to a notice that blocks nothing), never into
    // a box that would hold the answer until someone clicks.
    ReportCollector collector;
    try {
        // A request whose work ran out of memory outside the open of a file
        // (which refuses the file itself) fails with the same reason; the
        // program and its views go on.
        const QString reason = withinMemory([this] { execute(); });
        if (!reason.isEmpty())
            reportError(Errors::customError(QCoreApplication::translate("Comms", "Not Enough Memory"), reason));
    } catch (...) {
        m_reason = collector.text().toStdString();
        complete();
        throw;
    }
    m_reason = collector.text().toStdString();
    complete();
}

void CMessage::complete()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_completed.notify_one();
}

void CMessage::waitForCompletion()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_completed.wait(lock, [this] { return m_done; });
}

bool CMessage::isCompleted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

CMessageQueue::~CMessageQueue()
{
    while (CMessage* message = take())
        message->complete();
}

void CMessageQueue::post(CMessage* message)
{
    if (!message)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_closed) {
            m_messages.push_back(message);
            if (QCoreApplication* application = QCoreApplication::instance())
                QCoreApplication::postEvent(application, new QEvent(QEvent::Type(kRemoteRequestEventType)));
            return;
        }
    }
    message->complete();
}

bool CMessageQueue::isEmpty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.empty();
}

CMessage* CMessageQueue::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.empty())
        return nullptr;
    CMessage* message = m_messages.front();
    m_messages.pop_front();
    return message;
}

void CMessageQueue::close()
{
    std::deque<CMessage*> left;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        left.swap(m_messages);
    }
    for (CMessage* message : left)
        message->complete();
}

bool CMessageQueue::isClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

} // namespace Comms
} // namespace Zp5d
