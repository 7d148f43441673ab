/*
 * Checks the platform layer's file calls on UTF-8 names and its caseless compares. Tables drive
 * the pure functions, conversion and comparison, while the TempDir fixture gives the opening calls
 * a fresh folder on the real file system. Names holding valid non-ASCII UTF-8 must take the wide
 * route; plain ASCII and malformed names stay narrow. Fixture tests take their names from path(),
 * which records them so that teardown can empty the folder.
 */
#include <platform/dw_files.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct WideCase {
    const char* name;
    const char* text;
    std::u16string expected; // empty: no conversion
};

TEST(Utf8ToWide, ValidatesAndConverts)
{
    // Null, empty and malformed text all expect no result, so an empty expected string can stand
    // for each of them. The overlong literal is split before b, since b is a hex digit and would
    // join the escape.
    const WideCase cases[] = {
        {"null", nullptr, u""},
        {"empty", "", u""},
        {"ascii", "model.str", u""},
        {"two-byte", "m\xC3\xBCller", u"m\u00FCller"},
        {"overlong C0 80 accepted", "a\xC0\x80" "b", std::u16string(u"a") + char16_t(0) + u"b"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
        {"E0 needs A0..BF", "\xE0\x9F\x80", u""},
        {"surrogate ED A0 80", "\xED\xA0\x80", u""},
        {"ED 9F BF", "\xED\x9F\xBF", u"\uD7FF"},
        {"four-byte pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"F0 needs 90..BF", "\xF0\x8F\x80\x80", u""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u""},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"F8 lead", "\xF8\x80\x80\x80\x80", u""},
        {"truncated", "x\xC3", u""},
        {"truncated three", "\xE2\x82", u""},
        {"lone continuation", "\x80", u""},
        {"lone FF", "ab\xFF", u""},
    };
    for (const WideCase& c : cases) {
        char16_t* w = DW_utf8ToWide(c.text);
        if (c.expected.empty()) {
            EXPECT_EQ(w, nullptr) << c.name;
        } else {
            ASSERT_NE(w, nullptr) << c.name;
            // The overlong case holds an embedded zero: compare by the expected length.
            EXPECT_EQ(std::u16string(w, c.expected.size()), c.expected) << c.name;
            // The converted text must end in a zero unit right after the expected length, for the
            // overlong case at w[3].
            EXPECT_EQ(w[c.expected.size()], 0) << c.name;
        }
        // The caller owns the result and releases it with free(), which accepts the null of the
        // rejected cases.
        std::free(w);
    }
}

// An ASCII name converts in the table above and still is not wide; a name that fails to convert is
// not wide either.
TEST(Utf8ToWide, RouteFollowsConversion)
{
    EXPECT_FALSE(DW_pathIsWide("model.str"));
    EXPECT_TRUE(DW_pathIsWide("m\xC3\xBCller.str"));
    EXPECT_FALSE(DW_pathIsWide("bad\xFF.str"));
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() overwrites the six X in place, hence the writable string. TempDir needs its
        // qualifier here because the fixture has the same name.
        std::string pattern = testing::TempDir() + "dwfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // Files go first because rmdir() removes only an empty folder. Names that were recorded but
    // never created just make unlink() fail, which is ignored.
    void TearDown() override
    {
        for (const std::string& f : created)
            unlink(f.c_str());
        rmdir(dir.c_str());
    }
    // Records the name before any file exists, so cleanup also covers a test that stops at a
    // failed ASSERT.
    std::string path(const char* leaf)
    {
        created.push_back(dir + "/" + leaf);
        return created.back();
    }
    std::string dir;
    std::vector<std::string> created;
};

TEST_F(TempDir, Utf8NameOpensThroughEveryCall)
{
    const std::string name = path("m\xC3\xBCller.str");
    ASSERT_TRUE(DW_pathIsWide(name.c_str()));

    const int fd = DW_open(name.c_str(), DW_O_WRONLY | DW_O_CREAT | DW_O_TRUNC | DW_O_BINARY,
                           DW_S_IREAD | DW_S_IWRITE);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc\n", 4), 4);
    close(fd);

    FILE* f = DW_fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Zeroed and larger than the four bytes expected, so the text read is already terminated for
    // the string compare.
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(buf, "abc\n");

    {
        // The inner scope closes the stream, and so flushes it, before the file is read again.
        DW_ofstream out(name.c_str(), std::ios_base::app);
        ASSERT_TRUE(out.good());
        out << "def\n";
    }
    DW_ifstream in(name.c_str(), std::ios_base::binary);
    ASSERT_TRUE(in.good());
    std::string a, b;
    in >> a >> b;
    // Both words must come back: finding abc shows that app did not truncate the file.
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "def");

    const int rfd = DW_open(name.c_str(), DW_O_RDONLY);
    EXPECT_GE(rfd, 0);
    close(rfd);
}

TEST_F(TempDir, FailuresReportAsTheRuntimeDoes)
{
    const std::string missing = path("n\xC3\xA4hte/none.str");
    EXPECT_EQ(DW_open(missing.c_str(), DW_O_RDONLY), -1);
    EXPECT_EQ(DW_fopen(missing.c_str(), "r"), nullptr);
    DW_ifstream in(missing.c_str(), std::ios_base::in);
    EXPECT_TRUE(in.fail());
    DW_ofstream out(missing.c_str(), std::ios_base::out);
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(DW_open(nullptr, DW_O_RDONLY), -1);
    EXPECT_EQ(DW_fopen(nullptr, "r"), nullptr);

    // Exclusive create fails on an existing file; without create nothing is made.
    const std::string plain = path("plain.str");
    EXPECT_EQ(DW_open(plain.c_str(), DW_O_WRONLY), -1);
    // Success with exclusive create also proves that the plain write-only open before it left no
    // file behind.
    const int fd = DW_open(plain.c_str(), DW_O_WRONLY | DW_O_CREAT | DW_O_EXCL, DW_S_IWRITE | DW_S_IREAD);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(DW_open(plain.c_str(), DW_O_WRONLY | DW_O_CREAT | DW_O_EXCL, DW_S_IWRITE), -1);
}

TEST_F(TempDir, StrayByteNameTakesTheNarrowRoute)
{
    const std::string name = path("bad\xFF.str");
    ASSERT_FALSE(DW_pathIsWide(name.c_str()));
    FILE* f = DW_fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Looks for the same raw bytes on disk, so the name must have been passed on unchanged.
    EXPECT_EQ(access(name.c_str(), F_OK), 0);
}

TEST_F(TempDir, LongModeIsCutTo79)
{
    // One r and 99 b make 100 characters; 79 are kept and the terminator lands at index 79.
    std::string mode = "r";
    mode.append(99, 'b');
    char16_t wide[DW_FOPEN_MODE_MAX + 1];
    EXPECT_EQ(DW_limitMode(mode.c_str(), wide), 79u);
    EXPECT_EQ(wide[79], 0);
    EXPECT_EQ(wide[0], u'r');
    EXPECT_EQ(DW_limitMode("rb", wide), 2u);
    EXPECT_EQ(DW_limitMode(nullptr, wide), 0u);

    const std::string name = path("\xC3\xBC.txt");
    // The file has to exist before the overlong mode, which starts with r, can open it.
    FILE* w = DW_fopen(name.c_str(), "w");
    ASSERT_NE(w, nullptr);
    std::fclose(w);
    FILE* f = DW_fopen(name.c_str(), mode.c_str());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(CaseCompare, Table)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"ABC", "abd", -1}, {"abc", "ab", 1}, {"ab", "abc", -1}, {"Hello", "hELLO", 0},
        {nullptr, "", -1}, {"", nullptr, 1}, {nullptr, nullptr, 0}, {"", "", 0},
        // In the C locale tolower leaves bytes from 0x80 on as they are.
        {"a\xC9", "a\xE9", -1},
    };
    for (const Case& c : cases) {
        // Only the sign is compared, since the size of the difference is not fixed by the table.
        // Null sorts before the empty string.
        const int r = DW_strcasecmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
    EXPECT_EQ(DW_strcasecmp("a", "B"), 'a' - 'b');
}

TEST(CaseCompare, BoundedTable)
{
    EXPECT_EQ(DW_strncasecmp("Header", "HEADLINE", 4), 0);
    // The first four letters match without case; the fifth pair, e against l, decides. A limit
    // past the end stops at the terminator, and a limit of zero compares nothing.
    EXPECT_LT(DW_strncasecmp("Header", "HEADLINE", 5), 0);
    EXPECT_EQ(DW_strncasecmp("ab", "AB", 10), 0);
    EXPECT_GT(DW_strncasecmp("abc", "AB", 10), 0);
    EXPECT_EQ(DW_strncasecmp("x", "y", 0), 0);
    EXPECT_EQ(DW_strncasecmp(nullptr, nullptr, 3), 0);
    EXPECT_EQ(DW_strncasecmp(nullptr, "a", 3), -1);
    EXPECT_EQ(DW_strncasecmp("a", nullptr, 3), 1);
}

} // namespace
