#pragma once
// The thread that runs the ORB of the viewer's CORBA server. Building it
// initialises the ORB singleton and puts the servant into service; when it
// starts, the GUI thread hands the viewer's reference to the launcher named
// on the command line; when the ORB's loop ends (a launcher's remote
// shutdown), the main window is closed and the program exits normally. The
// shell builds it after the command-line requests when a launcher reference
// was given and inter-process communication is on, and at exit stops it with
// shutdownOrb() and a wait after the request queue was drained and closed.

#include <QByteArray>
#include <QThread>

#include <memory>
#include <vector>

namespace Korvane {
namespace LibKipc2 {
class ServerBase;
}
} // namespace Korvane

namespace Zp5d {
namespace Comms {

class CServerThread : public QThread {
public:
    // argc/argv: the process's command line as main received it (the ORB
    // reads its own options from a copy of the vector). Throws
    // Korvane::LibKipc2::KipcException (or a derived one) when the ORB or
    // the servant cannot be set up; the ORB singleton is then gone again.
    CServerThread(int argc, char** argv);
    // Takes the servant's holder down and destroys the ORB singleton; a
    // failure is written to standard error.
    ~CServerThread() override;

    // The viewer's stringified reference.
    const QByteArray& ownReference() const { return m_ownReference; }

    // GUI thread, once the thread started: calls ProgramStarted on the
    // launcher's start-up callback with the own reference. Any failure posts
    // event 1001; the server stays in service.
    void notifyParent();

protected:
    // Runs the ORB's loop until the ORB has shut down; a failure posts 1001.
    void run() override;

private:
    std::vector<char*> m_arguments;
    std::unique_ptr<Korvane::LibKipc2::ServerBase> m_server;
    QByteArray m_ownReference;
};

// Shuts the ORB down once, ignoring every failure (also when there is no
// ORB); the server thread's run then returns.
void shutdownOrb();

// The shell's start of the server: builds and starts the thread; when the
// ORB or the servant cannot be set up, writes the reason to standard error,
// posts event 1001 and returns null.
CServerThread* startServerThread(int argc, char** argv);

} // namespace Comms
} // namespace Zp5d
