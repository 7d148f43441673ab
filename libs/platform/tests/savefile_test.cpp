// The safe replacement of a file. The danger is the user's old file: a save
// that fails at any step (creating the temporary, a write, the flush, the
// rename) must leave it byte for byte and leave nothing beside it.
#include <platform/dw_savefile.h>

#include <testsupport/file_size_limit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test its own folder and the means to look into it. entries() shows whether a
// temporary is present beside the target, and get() whether the target's bytes changed.
class SaveFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "dw_savefile_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // Deletes whatever the folder holds, not a recorded list, so a temporary left by a failing
    // test goes too. unlink() removes a symbolic link itself, not its target.
    void TearDown() override
    {
        for (const std::string& name : entries())
            ::unlink((m_folder + "/" + name).c_str());
        ::rmdir(m_folder.c_str());
    }
    std::string path(const char* name) const { return m_folder + "/" + name; }
    // The unnamed stream is destroyed at the end of the statement, so the text is written and the
    // file closed when this returns.
    static void put(const std::string& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string get(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(m_folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        // readdir() promises no order; sorting lets the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_folder;
};

TEST_F(SaveFile, ReplacesOnlyOnCommitAndKeepsTheMode)
{
    const std::string target = path("t.dat");
    put(target, "old");
    ::chmod(target.c_str(), 0640);
    {
        DW_SaveFile save(target.c_str());
        ASSERT_TRUE(save.isOpen());
        ASSERT_TRUE(save.write("new data", 8));
        // Before the commit the new bytes live only in the second entry, the temporary; the target
        // still reads as old.
        EXPECT_EQ(get(target), "old");
        EXPECT_EQ(entries().size(), 2u);
        ASSERT_TRUE(save.commit()) << save.errorString();
    }
    EXPECT_EQ(get(target), "new data");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits. 0640 was set by hand so that a mode taken from the
    // defaults would show up.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"t.dat"});

    // Dropped without a commit: the old file stays.
    {
        // Leaving the block destroys the object without a commit, which must also remove its
        // temporary.
        DW_SaveFile save(target.c_str());
        save.write("lost", 4);
    }
    EXPECT_EQ(get(target), "new data");
    EXPECT_EQ(entries(), std::vector<std::string>{"t.dat"});
}

TEST_F(SaveFile, AFailureAtAnyStepKeepsTheOldFileAndNamesTheCause)
{
    const std::string target = path("t.dat");
    const std::string old(4096, 'o');
    put(target, old);
    struct Case {
        const char* name;
        bool viaStream;
    };
    for (const Case& c : {Case{"write", false}, Case{"stream", true}}) {
        SCOPED_TRACE(c.name);
        DW_SaveFile save(target.c_str());
        {
            // Writing 1000 bytes under a limit of 100 fails partway. The block ends the limit's
            // scope before the results are checked.
            ScopedFileSizeLimit full(100);
            ASSERT_TRUE(full.active());
            const std::string data(1000, 'n');
            if (c.viaStream)
                std::fwrite(data.data(), 1, data.size(), save.stream());
            else
                EXPECT_FALSE(save.write(data.data(), data.size()));
            // The fwrite() result is not looked at in the stream case, since stdio may hold bytes
            // back; the commit has to notice the failure.
            EXPECT_FALSE(save.commit());
        }
        EXPECT_EQ(save.errorString(), target + ": " + std::strerror(EFBIG));
        EXPECT_EQ(get(target), old);
        // save is still alive here, so the failed commit itself must have removed the temporary,
        // not the destructor.
        EXPECT_EQ(entries(), std::vector<std::string>{"t.dat"});
    }

    // The parent folder is missing, so opening fails at once. The later commit must fail too and
    // keep the first cause in the message.
    DW_SaveFile gone(path("no/such/folder").c_str());
    EXPECT_FALSE(gone.isOpen());
    EXPECT_FALSE(gone.commit());
    EXPECT_NE(gone.errorString().find(std::strerror(ENOENT)), std::string::npos) << gone.errorString();
}

TEST_F(SaveFile, LinksAreFollowedAppendsStartFromTheOldDataNewFilesStayNewAndDevicesAreWrittenInPlace)
{
    const std::string target = path("real.dat");
    put(target, "head,");
    ASSERT_EQ(::symlink(target.c_str(), path("link.dat").c_str()), 0);
    DW_SaveFile save;
    // The second argument starts the new file from the old data: "head," plus "tail" gives
    // "head,tail" in the link's target.
    ASSERT_TRUE(save.open(path("link.dat").c_str(), true));
    ASSERT_TRUE(save.write("tail", 4));
    ASSERT_TRUE(save.commit()) << save.errorString();
    EXPECT_EQ(get(target), "head,tail");
    struct stat st;
    // lstat() looks at the link itself; stat() would follow it and hide a link that had been
    // replaced by a file.
    ASSERT_EQ(::lstat(path("link.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A file that must be new is never put over one, not even over one
    // that appeared while it was written.
    {
        DW_SaveFile fresh;
        // Set before open(), because an existing target must already be refused there.
        fresh.setNewOnly(true);
        EXPECT_FALSE(fresh.open(target.c_str()));
        EXPECT_EQ(fresh.errorString(), target + ": " + std::strerror(EEXIST));
        EXPECT_EQ(fresh.errorNumber(), EEXIST);
    }
    const std::string late = path("late.dat");
    DW_SaveFile fresh;
    fresh.setNewOnly(true);
    ASSERT_TRUE(fresh.open(late.c_str())) << fresh.errorString();
    ASSERT_TRUE(fresh.write("mine", 4));
    // The rival file appears after a successful open, so only the commit can detect it. It must
    // fail with EEXIST and leave the other text alone.
    put(late, "theirs");
    EXPECT_FALSE(fresh.commit());
    EXPECT_EQ(fresh.errorNumber(), EEXIST);
    EXPECT_EQ(get(late), "theirs");
    EXPECT_EQ(entries(), (std::vector<std::string>{"late.dat", "link.dat", "real.dat"}));
    // The same setting with no rival, to show that a new file does get through.
    DW_SaveFile first;
    first.setNewOnly(true);
    ASSERT_TRUE(first.open(path("first.dat").c_str()));
    ASSERT_TRUE(first.write("new", 3));
    ASSERT_TRUE(first.commit()) << first.errorString();
    EXPECT_EQ(get(path("first.dat")), "new");

    // A device is not renamed over; a full one reports why.
    DW_SaveFile device("/dev/full");
    ASSERT_TRUE(device.isOpen()) << device.errorString();
    // The result of fputs() is ignored because the byte may sit in the stdio buffer. /dev/full
    // refuses it with ENOSPC when it is written out, and the commit must report that.
    std::fputs("x", device.stream());
    EXPECT_FALSE(device.commit());
    EXPECT_EQ(device.errorString(), std::string("/dev/full: ") + std::strerror(ENOSPC));
    EXPECT_TRUE(::access("/dev/full", F_OK) == 0);
}

} // namespace
