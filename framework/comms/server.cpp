#include <framework/comms/server.h>

#include <framework/comms/messagequeue.h>
#include <framework/comms/remoterequests.h>
#include <framework/comms/requesthost.h>

#include <QString>

#include <string>

namespace Zp5d {
namespace Comms {

namespace {

// Queues the message, waits until the GUI thread ran it (or the exit
// completed it unrun) and answers from its status: normally for Done, with
// the operation's error otherwise.
void runOnGuiThread(CMessage& message, RemoteOperation operation)
{
    CRequestHost* host = CRequestHost::instance();
    CMessageQueue* queue = host ? host->requestQueue() : nullptr;
    if (queue) {
        queue->post(&message);
        message.waitForCompletion();
    }
    if (const char* text = answerText(operation, message.status())) {
        // The table's text first (callers may match it), then the reason.
        std::string answer = text;
        if (!message.reason().empty())
            answer += ": " + message.reason();
        throw IZp5d::Zp5dError(0, answer.c_str());
    }
}

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

CORBA::Long CServer::loadFile(const char* fileName, const char* setFileName, const char* subTitle)
{
    CLoadFile message(text(fileName), text(setFileName), text(subTitle));
    runOnGuiThread(message, RemoteOperation::LoadFile);
    return message.get();
}

void CServer::addOverlay(CORBA::Long plotId, const char* fileName)
{
    CAddOverlay message(text(fileName), plotId);
    runOnGuiThread(message, RemoteOperation::AddOverlay);
}

void CServer::destroyPlot(CORBA::Long plotId)
{
    CDestroyPlot message(plotId);
    runOnGuiThread(message, RemoteOperation::DestroyPlot);
}

void CServer::addOverlay2(CORBA::Long plotId, const char* fileName, const char* setFileName)
{
    CAddOverlay2 message(text(fileName), text(setFileName), plotId);
    runOnGuiThread(message, RemoteOperation::AddOverlay2);
}

} // namespace Comms
} // namespace Zp5d
