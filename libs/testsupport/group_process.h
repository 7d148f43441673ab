#pragma once
// A process that a test starts and waits for under the hang bound, in a
// process group of its own: when the bound ends the wait, it ends every
// process the program started, not only the program. A child that the
// program forked (one stuck in its allocator's lock, say) is otherwise left
// running after the test, an orphan holding a processor.

#include <testsupport/hang_bound.h>

#include <QProcess>

namespace ZpTest {

class GroupProcess : public QProcess {
public:
    using QProcess::QProcess;
    // A program still running ends with its group.
    ~GroupProcess() override;

    // Waits at most limitMs for the program to end; when it does not, ends
    // its group and returns false.
    bool finishWithin(int limitMs = kHangBoundMs);
    // Ends every process of the group and waits for the program. Hides
    // QProcess::kill, which ends only the program.
    void kill();

protected:
    void setupChildProcess() override;
};

} // namespace ZpTest
