#pragma once
// The thread that serves the launcher's remote requests. The program starts
// it after the command-line requests when a launcher reference was given and
// inter-process communication is not switched off, and stops it at shut-down
// with shutdownOrb() and a wait.
//
// This build carries no request broker yet: a started thread reports at once
// that inter-process communication could not be set up (event 1001, which the
// application object shows as "Inter-process communications disabled"), as a
// thread whose broker fails to start does.

#include <QThread>

namespace Zp5d {
namespace Comms {

class CServerThread : public QThread {
public:
    CServerThread(int argc, char** argv);

protected:
    void run() override;

private:
    int m_argc;
    char** m_argv;
};

// Shuts the broker down once, ignoring failures; the server thread's run then
// returns. Without a running broker it has nothing to stop.
void shutdownOrb();

} // namespace Comms
} // namespace Zp5d
