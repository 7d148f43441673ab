#include <framework/comms/serverthread.h>

#include <framework/comms/messagequeue.h>
#include <framework/comms/requesthost.h>
#include <framework/comms/server.h>

#include <framework/errors/unattended.h>

#include <Kipc2/kipc.h>
#include <Kipc2/kipcholders.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <cstdio>

namespace Zp5d {
namespace Comms {

namespace {

using Korvane::LibKipc2::Client2;
using Korvane::LibKipc2::Kipc;
using Korvane::LibKipc2::KipcException;
using Korvane::LibKipc2::Server2;
using Korvane::LibKipc2::StartupCallback;

// The application object shows the inter-process error for it.
void postSetupFailed()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new QEvent(QEvent::Type(kIpcSetupFailedEventType)));
}

// The launcher ended the run (or the ORB failed): nobody at the window asked
// for this exit, so nothing on the way out may wait for an answer.
void closeMainWindow()
{
    markUnattended();
    if (CRequestHost* host = CRequestHost::instance())
        host->closeMainWindow();
}

} // namespace

CServerThread::CServerThread(int argc, char** argv) : QThread(nullptr)
{
    // The ORB takes its own words out of the vector it is given: a copy, so
    // that main's stays as the rest of the program saw it.
    for (int i = 0; i < argc && argv; ++i)
        m_arguments.push_back(argv[i]);
    m_arguments.push_back(nullptr);
    int count = int(m_arguments.size()) - 1;
    Kipc::init(count, m_arguments.data());
    try {
        m_server.reset(new Server2<CServer>(new CServer));
    } catch (...) {
        try {
            Kipc::destroy();
        } catch (const KipcException&) {
            // The activation failure is the one to report.
        }
        throw;
    }
    m_ownReference = QByteArray::fromStdString(m_server->reference());
    // Emitted on the server thread, run on the GUI thread (the thread object
    // lives there): queued calls.
    connect(this, &QThread::started, this, [this] { notifyParent(); });
    connect(this, &QThread::finished, this, &closeMainWindow);
}

CServerThread::~CServerThread()
{
    // After the ORB's shutdown the holder deactivates nothing.
    m_server.reset();
    m_ownReference.clear();
    try {
        Kipc::destroy();
    } catch (const KipcException& e) {
        std::fprintf(stderr, "Zp5d: destroying the ORB failed: %s\n", e.message().c_str());
    }
}

void CServerThread::run()
{
    try {
        Kipc::instance().runOrb();
    } catch (...) {
        postSetupFailed();
    }
}

void CServerThread::notifyParent()
{
    CRequestHost* host = CRequestHost::instance();
    const QString parent = host ? host->parentReference() : QString();
    if (parent.isEmpty())
        return;
    try {
        const QByteArray reference = parent.toLatin1();
        Client2<StartupCallback> callback(reference.constData());
        // Two-way: the GUI thread waits for the launcher's answer.
        callback->ProgramStarted(m_ownReference.constData());
    } catch (...) {
        postSetupFailed();
    }
}

void shutdownOrb()
{
    try {
        Kipc::instance().shutdownOrb();
    } catch (...) {
        // Nothing to stop, or the ORB is going anyway.
    }
}

CServerThread* startServerThread(int argc, char** argv)
{
    CServerThread* thread = nullptr;
    try {
        thread = new CServerThread(argc, argv);
    } catch (const KipcException& e) {
        std::fprintf(stderr, "Zp5d: the CORBA server could not start: %s\n", e.message().c_str());
        std::fflush(stderr);
        postSetupFailed();
        return nullptr;
    }
    thread->start(QThread::InheritPriority);
    return thread;
}

} // namespace Comms
} // namespace Zp5d
