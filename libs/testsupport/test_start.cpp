#include <testsupport/test_start.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZpTest {

namespace {

std::string& ownTemporaryFolder()
{
    static std::string folder;
    return folder;
}
pid_t g_folderOwner = 0;

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

// Only the process that made the folder removes it: a forked child that
// ends through exit() runs the same handlers.
void removeOwnTemporaryFolder()
{
    if (getpid() == g_folderOwner && !ownTemporaryFolder().empty())
        nftw(ownTemporaryFolder().c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Each test process (and every process it starts) writes its temporary
// files in a folder of its own: the shards of one program, and two runs on
// one machine, run side by side and name their files alike.
void useOwnTemporaryFolder()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zp_test_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("the test's temporary folder");
        std::exit(2);
    }
    // Passable, not listable, by others, as /tmp is: a test that runs the
    // program as another user opens the files it made for it in there.
    chmod(pattern.c_str(), 0711);
    ownTemporaryFolder() = pattern;
    g_folderOwner = getpid();
    setenv("TMPDIR", pattern.c_str(), 1);
    setenv("TEST_TMPDIR", pattern.c_str(), 1);
    std::atexit(&removeOwnTemporaryFolder);
}

} // namespace

void prepareTestProcess()
{
    setenv("DBUS_SESSION_BUS_ADDRESS", ZP_TEST_SESSION_BUS, 1);
    static const bool once = (useOwnTemporaryFolder(), true);
    (void)once;
}

} // namespace ZpTest
