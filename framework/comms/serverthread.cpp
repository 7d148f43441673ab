#include "serverthread.h"

#include "messagequeue.h"

#include <QCoreApplication>
#include <QEvent>

namespace Zp5d {
namespace Comms {

CServerThread::CServerThread(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

void CServerThread::run()
{
    // No broker to initialise: the launcher cannot be told that the program
    // started, so the user hears that remote control is off.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new QEvent(QEvent::Type(kIpcSetupFailedEventType)));
}

void shutdownOrb()
{
    // run() returns on its own: there is no broker loop to end.
}

} // namespace Comms
} // namespace Zp5d
