#include <testsupport/test_start.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZpTest {

namespace {

// The name every test process's folder starts with: a folder of that name
// that no process holds locked belongs to a process that ended. (The folders
// of earlier test start-ups, which held no lock, had another name and are
// never taken for ended ones.)
constexpr char kFolderPrefix[] = "zp_testproc_";

std::string& ownTemporaryFolder()
{
    static std::string folder;
    return folder;
}
pid_t g_folderOwner = 0;

// Removes what the folder open at `folder` holds, below a folder a test made
// unwritable too; false when something stays.
bool removeContents(int folder)
{
    fchmod(folder, 0700);
    DIR* listing = fdopendir(dup(folder));
    if (!listing)
        return false;
    bool removed = true;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
            continue;
        if (unlinkat(folder, name, 0) == 0)
            continue;
        const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            removed = false;
            continue;
        }
        removed = removeContents(inner) && removed;
        close(inner);
        removed = unlinkat(folder, name, AT_REMOVEDIR) == 0 && removed;
    }
    closedir(listing);
    return removed;
}

void removeFolderAt(int base, const char* name, int folder)
{
    if (removeContents(folder))
        unlinkat(base, name, AT_REMOVEDIR);
}

// Only the process that made the folder removes it: a forked child that
// ends through exit() runs the same handlers.
void removeOwnTemporaryFolder()
{
    if (getpid() != g_folderOwner || ownTemporaryFolder().empty())
        return;
    const int folder = open(ownTemporaryFolder().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    removeFolderAt(AT_FDCWD, ownTemporaryFolder().c_str(), folder);
    close(folder);
}

// Makes the process's folder in `base` and holds it locked for the
// process's life: the kernel lets go of the lock however the process ends,
// a kill included, so a folder nobody holds is an ended process's. The lock
// is on a descriptor that no program it starts inherits; a forked child
// shares it, and the folder stays held while that child lives.
std::string makeHeldFolder(const std::string& base)
{
    for (;;) {
        std::string folder = base + "/" + kFolderPrefix + "XXXXXX";
        if (!mkdtemp(folder.data()))
            return std::string();
        const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0)
            return std::string();
        // Between the folder's making and its lock another process's start
        // may take it for an ended one and remove it: then make another.
        struct stat heldStat{};
        struct stat named{};
        if (flock(held, LOCK_EX) == 0 && fstat(held, &heldStat) == 0 && stat(folder.c_str(), &named) == 0
            && heldStat.st_ino == named.st_ino && heldStat.st_dev == named.st_dev)
            return folder; // the descriptor stays open to the process's end
        close(held);
    }
}

// Each test process (and every process it starts) writes its temporary
// files in a folder of its own: the shards of one program, and two runs on
// one machine, run side by side and name their files alike.
void useOwnTemporaryFolder()
{
    const char* given = getenv("TMPDIR");
    const std::string base = given && *given ? given : "/tmp";
    removeFoldersOfEndedTestProcesses(base);
    const std::string folder = makeHeldFolder(base);
    if (folder.empty()) {
        std::perror("the test's temporary folder");
        std::exit(2);
    }
    // Passable, not listable, by others, as /tmp is: a test that runs the
    // program as another user opens the files it made for it in there.
    chmod(folder.c_str(), 0711);
    ownTemporaryFolder() = folder;
    g_folderOwner = getpid();
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("TEST_TMPDIR", folder.c_str(), 1);
    std::atexit(&removeOwnTemporaryFolder);
}

} // namespace

void removeFoldersOfEndedTestProcesses(const std::string& base)
{
    DIR* listing = opendir(base.c_str());
    if (!listing)
        return;
    const int baseFd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        if (std::strncmp(entry->d_name, kFolderPrefix, sizeof kFolderPrefix - 1) != 0)
            continue;
        const int folder = openat(baseFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat st{};
        // Another user's folder is theirs to remove; a held one is in use.
        if (fstat(folder, &st) == 0 && st.st_uid == geteuid() && flock(folder, LOCK_EX | LOCK_NB) == 0)
            removeFolderAt(baseFd, entry->d_name, folder);
        close(folder);
    }
    closedir(listing);
}

std::string temporaryFolder() { return ownTemporaryFolder(); }

void prepareTestProcess()
{
    setenv("DBUS_SESSION_BUS_ADDRESS", ZP_TEST_SESSION_BUS, 1);
    static const bool once = (useOwnTemporaryFolder(), true);
    (void)once;
}

} // namespace ZpTest
