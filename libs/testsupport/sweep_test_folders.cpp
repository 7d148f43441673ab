// Run by ctest after the last test of a run (CTestCustom.cmake): removes the
// temporary folders of test processes that ended without removing their own
// (a kill at a timeout, a crash, a sanitizer's _exit), which otherwise stay
// until the next test process starts beside them.
#include <testsupport/test_start.h>

#include <cstdlib>
#include <string>

int main()
{
    const char* given = std::getenv("TMPDIR");
    ZpTest::removeFoldersOfEndedTestProcesses(given && *given ? given : "/tmp");
    return 0;
}
