#include <testsupport/group_process.h>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace ZpTest {

GroupProcess::~GroupProcess()
{
    if (state() != NotRunning)
        kill();
}

bool GroupProcess::finishWithin(int limitMs)
{
    if (state() == NotRunning)
        return true;
    if (waitForFinished(limitMs))
        return true;
    kill();
    return false;
}

void GroupProcess::kill()
{
    const pid_t program = pid_t(processId());
    if (program > 0) {
        // The group is the program's own from its fork on; made here too in
        // case the program has not run that far yet.
        setpgid(program, program);
        ::kill(-program, SIGKILL);
        ::kill(program, SIGKILL);
    }
    waitForFinished(kHangBoundMs);
}

void GroupProcess::setupChildProcess()
{
    // In the child, before the program runs: a group of its own, which
    // everything it starts inherits.
    setpgid(0, 0);
}

} // namespace ZpTest
