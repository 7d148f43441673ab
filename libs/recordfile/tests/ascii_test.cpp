// ASCII reader and writer: tokeniser, number recognition, quoting, double
// formatting, banner, checksum and round trips.

#include <recordfile/tests/test_support.h>

#include <recordfile/korfile_banner.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

namespace {

std::vector<std::string> records(const std::string& body)
{
    auto stream = openBytes("korvane.file ASCII\n" + body);
    return allRecords(stream->reader());
}

using Records = std::vector<std::string>;

// Fixes how raw bytes split into records and items. A # starts a comment only at the beginning of
// a token, so abc#def stays one keyword, and a second # inside a comment is plain text. Form feed
// and vertical tab end a record like a line end. The pairs CR LF and LF CR count as one end, which
// is why no empty records appear between b, c and d.
TEST(KorFileAsciiInput, TokeniserTable)
{
    // In double quotes \101 is octal 65 and \x41 hexadecimal 65, both A. \477 is octal 319, whose
    // low 8 bits, 63, give ?. \x without digits adds nothing, and \B ends the text, so ab\Bcd
    // gives ab. In single quotes the backslash just drops out, so a\nb gives anb, and 'it''s' is
    // two quoted pieces joined to its. A backslash before a line end continues the record but
    // leaves an empty item, as in k|a||b. An unterminated text keeps the final line feed.
    const struct {
        std::string body;
        Records expected;
    } cases[] = {
        {"\n", {""}},
        {"   \t \n", {""}},
        {"#\n", {""}},
        {"# word\n", {"# word"}},
        {"abc#def\n", {"abc#def"}},
        {"k a # tail # more\n", {"k|a# tail # more"}},
        {"\"\" a b\n", {"|a|b"}},
        {"k \"\\101\" \"\\x41\" \"a\\nb\" 'a\\nb' \"\\x\" \"\\477\"\n", {"k|A|A|a\nb|anb||?"}},
        {"k \"a\\tb\\\\c\\\"d\\#e\" 'it''s'\n", {"k|a\tb\\c\"d#e|its"}},
        {"k \"x'y\" 'x\"y'\n", {"k|x'y|x\"y"}},
        {"k a \\\nb\n", {"k|a||b"}},
        {"k a \\\r\nb\nc\n", {"k|a||b", "c"}},
        {"k 1\f2\n", {"k|1", "2"}},
        {"k 1\v2\n", {"k|1", "2"}},
        {"a\rb\r\nc\n\rd\n", {"a", "b", "c", "d"}},
        {"k \"multi\nline\" z\n", {"k|multi\nline|z"}},
        {"k \"ab\\Bcd\"\n", {"k|ab"}},
        {"k \"unterminated\n", {"k|unterminated\n"}},
        // The last byte of the input is kept even without a line end.
        {"d 1.5", {"d|1.5"}},
        {"d", {"d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(records(c.body), c.expected);
    }
}

// Text no writer makes ends a file's input as damaged where it is met: a
// NUL byte, and a token of more than 10 MB (a quoted text may span lines: a
// file of zeros would otherwise be one token of its size), read from a file
// or from memory alike. A token of 10 MB is still read.
TEST(KorFileAsciiInput, DamagedTextEndsTheInputWhereItIsMet)
{
    const std::string tenMegabytes(10485760, 'x');
    // The NUL case gives its length, 8, because a string built from a plain literal would stop at
    // the NUL. In both damaged cases the keyword k is kept, its items are not, and z is never
    // reached.
    const struct {
        const char* name;
        std::string body;
        Records expected;
        const char* damage; // empty: none
    } cases[] = {
        {"NUL", std::string("k a\0b\nz\n", 8), {"k"}, "(a NUL byte: binary data, not text)"},
        {"10 MB + 1", "k " + tenMegabytes + "x\nz\n", {"k"}, "(a text of more than 10 MB)"},
        {"10 MB", "k " + tenMegabytes + "\nz\n", {"k|10485760 bytes", "z"}, ""},
    };
    for (const auto& c : cases) {
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inMemory ? " in memory" : " as a file"));
            // As a file is read, a window at a time; in memory, all of it
            // in view, where a token ends far inside.
            std::istringstream file("korvane.file ASCII\n" + c.body);
            auto stream = inMemory ? openBytes("korvane.file ASCII\n" + c.body)
                                   : std::make_unique<KorFileIstream>(&file);
            // Long items by their size, so that a failure prints little.
            Records read = allRecords(stream->reader());
            // The 10 MB record has 10485762 bytes with its k| in front; those two are kept and the
            // rest is replaced by its size, which gives k|10485760 bytes.
            for (std::string& r : read)
                if (r.size() > 64)
                    r = r.substr(0, 2) + std::to_string(r.size() - 2) + " bytes";
            EXPECT_EQ(read, c.expected);
            const std::string problem = stream->reader()->endProblem();
            if (*c.damage) {
                EXPECT_EQ(problem.rfind("is damaged at line 2 ", 0), 0u) << problem;
                EXPECT_NE(problem.find(c.damage), std::string::npos) << problem;
            } else {
                EXPECT_EQ(problem.find("damaged"), std::string::npos) << problem;
            }
        }
    }
}

// The top value of a width moves to the next one: 65534 is UInt16 and 65535 already UInt32, -32767
// is Int16 and -32768 Int32. A sign, even +, selects the signed types, so 32767 is UInt16 but
// +32767 is Int32. An integer too long for 64 bits saturates at 18446744073709551615, while 1e999
// stays a String. A point or an e with no digits behind it is ignored, so 1. and 1e are the
// integer 1.
TEST(KorFileAsciiInput, NumberRecognitionTable)
{
    using T = KorFileItemType;
    const struct {
        const char* token;
        KorFileItemType type;
        double value;
    } cases[] = {
        {"65534", T::UInt16, 65534},
        {"65535", T::UInt32, 65535},
        {"32767", T::UInt16, 32767},
        {"+32767", T::Int32, 32767},
        {"-32768", T::Int32, -32768},
        {"-32767", T::Int16, -32767},
        {"+5", T::Int16, 5},
        {"4294967294", T::UInt32, 4294967294.0},
        {"4294967295", T::UInt64, 4294967295.0},
        {"-2147483647", T::Int32, -2147483647.0},
        {"-2147483648", T::Int64, -2147483648.0},
        {"99999999999999999999999", T::UInt64, 18446744073709551615.0},
        {"1.", T::UInt16, 1},
        {"1e", T::UInt16, 1},
        {".5", T::Float64, 0.5},
        {"-.5e1", T::Float64, -5},
        {"1.5D3", T::Float64, 1500},
        {"2d-1", T::Float64, 0.2},
        {"1e999", T::String, 0},
        {"e5", T::String, 0},
        {"-", T::String, 0},
        {".", T::String, 0},
        {"12abc", T::String, 12},
        {"1/2", T::Rational, 0.5},
        {"-3/4", T::Rational, -0.75},
        {"1/x", T::String, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        KorFileItem item;
        KorFileAsciiInput::parseToken(&item, c.token);
        EXPECT_EQ(item.type(), c.type);
        EXPECT_STREQ(item.text().text(), c.token);
        // The value column is not compared for String rows.
        if (c.type != T::String) {
            EXPECT_DOUBLE_EQ(item.asDouble(), c.value);
        }
    }
    // Items keep their written form; a quoted number stays text.
    auto s = openBytes("korvane.file ASCII\nk 007 \"5\" 1.50\n");
    KorFileInput* in = s->reader();
    in->nextRecord();
    KorFileItem* a = in->nextItem();
    EXPECT_EQ(a->type(), T::UInt16);
    EXPECT_STREQ(a->asString().text(), "007");
    KorFileItem* b = in->nextItem();
    EXPECT_EQ(b->type(), T::String);
    EXPECT_EQ(b->asInt64(), 5);
    EXPECT_STREQ(in->nextItem()->asString().text(), "1.50");
}

// runningSum grows by one for every item read. The first reader reads a, b and c, the second only
// a before it asks for the next record, so the sums differ by 2; the keywords count for both.
TEST(KorFileAsciiInput, UnreadItemsAreSkippedWithoutCounting)
{
    const std::string text = "korvane.file ASCII\nk a b c\nz\n";
    auto all = openBytes(text);
    allRecords(all->reader());
    auto skipped = openBytes(text);
    KorFileInput* in = skipped->reader();
    ASSERT_STREQ(in->nextRecord(), "k");
    in->nextItem();
    ASSERT_STREQ(in->nextRecord(), "z");
    EXPECT_EQ(in->nextRecord(), nullptr);
    EXPECT_EQ(all->reader()->runningSum - in->runningSum, 2);

    auto lines = openBytes("korvane.file ASCII\nk a\nl b\nm\n");
    lines->reader()->nextRecord();
    // After the keyword k, one skipLine also passes over the l record, so m comes next.
    lines->reader()->skipLine();
    EXPECT_STREQ(lines->reader()->nextRecord(), "m");
}

// The written column is the exact file text. Bytes above 127 and control characters without a
// letter escape become three octal digits: 0xE9 is 233, which is 351 in octal. A tab stays as it
// is inside the quotes, and an empty text needs the quoted pair or the item would vanish on
// reading.
TEST(KorFileAsciiOutput, QuotingTable)
{
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {" ", "\" \""},
        {"#", "\"#\""},
        {"'", "\"'\""},
        {"\xe9", "\"\\351\""},
        {"a\nb", "\"a\\nb\""},
        {"a\tb", "\"a\tb\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\b", "\"a\\\\b\""},
        {"\x7f\x01\b\f\r", "\"\\177\\001\\b\\f\\r\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryWriter w;
        w.out.beginRecord("k");
        w.out.writeString(c.text);
        const std::string file = w.finish();
        const std::string expected = std::string("korvane.file ASCII version=1.14.23 format=1\nk ") + c.written + "\nEOF";
        EXPECT_EQ(file.substr(0, expected.size()), expected);
        // And the text reads back unchanged.
        auto s = openBytes(file);
        KorFileInput* in = s->reader();
        ASSERT_STREQ(in->nextRecord(), "k");
        EXPECT_STREQ(in->nextItem()->asString().text(), c.text);
        // The end marker directly after the text proves that no character split it into two items.
        EXPECT_EQ(in->nextItem(), KorFileItem_none());
    }
}

TEST(KorFileAsciiOutput, KeywordsPlaceholdersAndComments)
{
    MemoryWriter w;
    w.out.beginRecord("");
    w.out.writeInt(1234);
    w.out.beginRecord("");
    w.out.writeDouble(2.5);
    w.out.beginRecord("#note here");
    w.out.beginRecord("a b");
    w.out.writeUnsigned(18446744073709551615ull);
    w.out.beginRecord("k");
    w.out.writeInt(1);
    w.out.writeComment("c\nd");
    w.out.beginRecord("");
    w.out.writeComment(" only");
    w.out.beginRecord("r");
    w.out.writeRational(1, 3);
    // A zero numerator drops the denominator, and so does a denominator of 1: 0/5 is written as 0
    // and 2/1 as 2.
    w.out.writeRational(0, 5);
    w.out.writeRational(2, 1);
    w.out.beginRecord("");
    w.out.writeString("s");
    const std::string file = w.finish();
    const std::string expected = "korvane.file ASCII version=1.14.23 format=1\n"
                                 "\"\" 1234\n"
                                 " 2.5\n"
                                 "#note here\n"
                                 "\"a b\" 18446744073709551615\n"
                                 "k 1 #c\\nd\n"
                                 "# only\n"
                                 "r 1/3 0 2\n"
                                 "\"\" s\n"
                                 "EOF ";
    EXPECT_EQ(file.substr(0, expected.size()), expected);
    const Records back = allRecords(openBytes(file)->reader());
    const Records want = {"|1234", "2.5", "#note here", "a b|18446744073709551615", "k|1#c\\nd", "# only",
                          "r|1/3|0|2", "|s"};
    EXPECT_EQ(back, want);
}

// writeItem picks the notation from the type: None becomes an empty quoted text and the Rational
// 2/3. The item parsed from 007 has the value 7 but is written from its kept text.
TEST(KorFileAsciiOutput, WriteItemDispatch)
{
    MemoryWriter w;
    w.out.beginRecord("k");
    KorFileItem none;
    KorFileItem ch;
    ch.setChar('x');
    KorFileItem i32;
    i32.setInt32(-4);
    KorFileItem u16;
    u16.setUInt16(9);
    KorFileItem f32;
    f32.setFloat32(0.5f);
    KorFileItem r;
    r.setRational(DW_Rational{2, 3});
    KorFileItem written;
    KorFileAsciiInput::parseToken(&written, "007");
    for (KorFileItem* item : {&none, &ch, &i32, &u16, &f32, &r, &written})
        w.out.writeItem(item);
    auto* owned = new KorFileItem("owned");
    w.out.writeItemAndFree(owned);
    const std::string file = w.finish();
    EXPECT_NE(file.find("\nk \"\" x -4 9 0.5 2/3 007 owned\n"), std::string::npos) << file;
}

// Seventeen digits would print 0.1 as 0.10000000000000001; the writer trims such texts at the
// price of the last bits, so 0.30000000000000004 becomes 0.3. The rows 1.1 and 1e-6 show values
// whose long form stays. 1000000 ends in six zeros and is shortened to 1e+6, 1500000 has only five
// and is not. The minus of -0.0 is kept, whereas KorFileItem::asString formats that value as 0.
TEST(KorFileAsciiOutput, WriteDoubleTable)
{
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.3, "0.3"},
        {0.2, "0.2"},
        {0.7, "0.7"},
        {0.15, "0.15"},
        {-0.1, "-0.1"},
        {1.0 / 3, "0.33333333333333331"},
        {1e16, "1e+16"},
        {1e-6, "9.9999999999999995e-07"},
        {100, "100"},
        {0, "0"},
        {1.1, "1.1000000000000001"},
        {1000000, "1e+6"},
        {1500000, "1500000"},
        {-2.5, "-2.5"},
        {0.30000000000000004, "0.3"},
        {0.99999999999999989, "1"},
        {0.099999999999999992, "0.1"},
        {80000000000000000.0, "8e+16"},
        {123456789012345680000.0, "1.2345678901234568e+20"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-0.0, "-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[64];
        KorFileAsciiOutput::formatDouble(text, sizeof text, c.x);
        EXPECT_STREQ(text, c.text);
    }
}

// Checks two promises over some 100000 values: a text that was not trimmed reads back as the same
// double, and a trimmed one differs by at most 1e-15 of the value. The fixed seed makes every run
// use the same numbers.
TEST(KorFileAsciiOutput, WriteDoubleReadsBackClosely)
{
    std::mt19937_64 random(2024);
    std::vector<double> values = {0.0, -0.0, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 1.0, 1e300};
    while (values.size() < 100000) {
        uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, 8);
        if (std::isfinite(x))
            values.push_back(x);
        // Short decimals and sums of them are where the trimming applies.
        const double a = double(int64_t(random() % 2000001) - 1000000) / double(1 + random() % 1000);
        values.push_back(a);
        values.push_back(a / 1000 + double(random() % 100) / 10);
        values.push_back(double(random() % 1000000) / 1e6);
        values.push_back(double(random() % 1000) / 1e4 + double(random() % 1000) / 1e5);
    }
    int trimmed = 0;
    int changed = 0;
    for (double x : values) {
        char text[64];
        KorFileAsciiOutput::formatDouble(text, sizeof text, x);
        KorFileItem item;
        KorFileAsciiInput::parseToken(&item, text);
        const double back = item.asDouble();
        char plain[64];
        // Seventeen significant digits identify a double exactly, so plain serves as the untrimmed
        // reference.
        std::snprintf(plain, sizeof plain, "%.17g", x);
        // Without trimming the text is "%.17g" (at most with zeros as "e+N").
        if (std::strcmp(plain, text) == 0 || (std::strchr(text, 'e') && !std::strchr(plain, 'e'))) {
            ASSERT_EQ(back, x) << text;
        } else {
            ++trimmed;
            ASSERT_LE(std::fabs(back - x), 1e-15 * std::fabs(x)) << plain << " -> " << text;
            changed += back != x;
        }
    }
    // Without these counts the test could pass with no text trimmed at all. Some trimmed values
    // must also come back changed, which shows that the tolerance is needed.
    EXPECT_GT(trimmed, 1000);
    EXPECT_GT(changed, 10);
}

// Only the value is asserted, not the item's type, because asDouble also reads the words for
// infinity from a String. NaN is left out since it would compare unequal to itself.
TEST(KorFileAsciiOutput, NonFiniteValuesReadBackThroughAsDouble)
{
    for (double x : {HUGE_VAL, -HUGE_VAL}) {
        char text[64];
        KorFileAsciiOutput::formatDouble(text, sizeof text, x);
        KorFileItem item;
        KorFileAsciiInput::parseToken(&item, text);
        EXPECT_EQ(item.asDouble(), x) << text;
    }
}

// ---- container: banner, header placement, checksum

std::string writeSample(bool withProducer, const char* producer = "demo")
{
    MemoryWriter w;
    if (withProducer) {
        w.out.beginRecord("v");
        w.out.writeString(producer);
    }
    w.out.beginRecord("c");
    w.out.writeInt(1);
    w.out.writeDouble(0.1);
    w.out.writeUnsigned(2);
    w.out.beginRecord("x");
    w.out.writeString("a b");
    w.out.writeComment("note");
    return w.finish();
}

TEST(KorFileContainer, BannerLinesAreFramed)
{
    for (const char* line : KorFileBanner::kLines) {
        EXPECT_EQ(std::strlen(line), size_t(KorFileBanner::kLineWidth)) << line;
        EXPECT_EQ(line[0], '#');
        EXPECT_EQ(line[KorFileBanner::kLineWidth - 1], '#');
    }
    // Every phrase group occurs in the written banner.
    KorFileKey key;
    for (const char* line : KorFileBanner::kLines)
        key.notePhrases(line);
    // A file without banner leaves the mask at 15, so 0 means that each of the four bits was
    // cleared by some banner line.
    EXPECT_EQ(key.phraseMask, 0);
}

TEST(KorFileContainer, HeaderPlacementWithAndWithoutProducer)
{
    const std::string withV = writeSample(true);
    EXPECT_EQ(withV.rfind("v demo\n# korvane.file ASCII version=1.14.23 format=1\n\nCopyright \"####", 0), 0u);
    size_t copyrights = 0;
    for (size_t at = 0; (at = withV.find("\nCopyright \"#", at)) != std::string::npos; ++at)
        ++copyrights;
    EXPECT_EQ(copyrights, 14u);
    EXPECT_EQ(withV.back(), '\n');

    const std::string withoutV = writeSample(false);
    EXPECT_EQ(withoutV.rfind("korvane.file ASCII version=1.14.23 format=1\nc 1 0.1 2\n", 0), 0u);
    EXPECT_EQ(withoutV.find("Copyright"), std::string::npos);

    MemoryWriter nothing;
    EXPECT_EQ(nothing.finish(), "");

    // A "v" record followed by a comment: header comment, empty line, banner, comment.
    MemoryWriter w;
    w.out.beginRecord("v");
    w.out.writeString("p");
    w.out.beginRecord("");
    w.out.writeComment("first");
    const std::string text = w.finish();
    EXPECT_LT(text.find("\n\nCopyright"), text.find("\n#first\n"));
}

TEST(KorFileContainer, RoundTripChecksumStatus)
{
    for (bool withV : {true, false}) {
        SCOPED_TRACE(withV);
        const std::string file = writeSample(withV);
        auto s = openBytes(file);
        KorFileInput* in = s->reader();
        Records got = allRecords(in);
        // The empty line behind the header comes back as an empty record and is removed before
        // comparing.
        got.erase(std::remove(got.begin(), got.end(), std::string()), got.end());
        Records want = {"c|1|0.1|2", "x|a b#note"};
        if (withV)
            want.insert(want.begin(), "v|demo");
        EXPECT_EQ(got, want);
        EXPECT_EQ(in->checksumStatus(), KorFileKey::ChecksumMatch);
        EXPECT_EQ(in->phraseMask, withV ? 0 : 15);
        EXPECT_STREQ(in->producer.text(), withV ? "demo" : nullptr);
    }

    auto status = [](const std::string& file) {
        auto s = openBytes(file);
        allRecords(s->reader());
        return s->reader()->checksumStatus();
    };
    const std::string file = writeSample(true);
    std::string renamed = file;
    // This copy changes one keyword letter, the next two the number of items and the producer.
    // Each touches something the checksum covers, while the file stays well formed.
    renamed.replace(renamed.find("\nx "), 3, "\ny ");
    EXPECT_EQ(status(renamed), KorFileKey::ChecksumMismatch);
    std::string dropped = file;
    dropped.replace(dropped.find(" 0.1 "), 5, " ");
    EXPECT_EQ(status(dropped), KorFileKey::ChecksumMismatch);
    std::string producer = file;
    producer.replace(0, 6, "v dema");
    EXPECT_EQ(status(producer), KorFileKey::ChecksumMismatch);
    // Values are not covered: the checksum marks origin, not integrity.
    std::string changed = file;
    changed.replace(changed.find(" 0.1 "), 5, " 0.2 ");
    EXPECT_EQ(status(changed), KorFileKey::ChecksumMatch);
}

// Every file the writer makes reads back with a matching checksum, also when
// the banner is written by the closing record or the "v" record is empty.
TEST(KorFileContainer, OwnFilesMatchInEveryRecordOrder)
{
    // The producer comes from the first v record that has an item: an empty v gives none, and in
    // the row with two v records the second one supplies it.
    const struct {
        const char* name;
        bool omitBanner;
        std::vector<std::vector<std::string>> records; // keyword, then string items
        const char* producer;
    } cases[] = {
        {"v only", false, {{"v", "demo"}}, "demo"},
        {"v only, no banner", true, {{"v", "demo"}}, "demo"},
        {"empty v only", false, {{"v"}}, nullptr},
        {"empty v, then items", false, {{"v"}, {"k", "x", "y"}}, nullptr},
        {"empty v, then items, no banner", true, {{"v"}, {"k", "x"}}, nullptr},
        {"empty v twice, no banner", true, {{"v"}, {"v", "second"}, {"k", "x"}}, "second"},
        {"v then comment record", false, {{"v", "p"}, {""}}, "p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryWriter w;
        w.out.omitBanner = c.omitBanner ? 1 : 0;
        for (const auto& record : c.records) {
            w.out.beginRecord(record[0].c_str());
            for (size_t i = 1; i < record.size(); ++i)
                w.out.writeString(record[i].c_str());
        }
        const std::string file = w.finish();
        EXPECT_STREQ(w.out.producer.text(), c.producer);
        auto s = openBytes(file);
        allRecords(s->reader());
        EXPECT_STREQ(s->reader()->producer.text(), c.producer);
        EXPECT_EQ(s->reader()->checksumStatus(), KorFileKey::ChecksumMatch) << file;
        EXPECT_EQ(s->reader()->phraseMask, c.omitBanner ? 15 : 0);
    }
}

// Without a usable closing value the status rests on other signs. The banner alone gives
// ChecksumBannerOnly; with no banner the text of the v record decides between own and foreign. EOF
// 0 counts as no closing value, and with no v record either the file is foreign.
TEST(KorFileContainer, StatusWithoutClosingValue)
{
    auto status = [](const std::string& file) {
        auto s = openBytes(file);
        allRecords(s->reader());
        return s->reader()->checksumStatus();
    };
    // Written without checksum but with banner: 3.
    MemoryWriter w;
    w.out.omitChecksum = 1;
    w.out.beginRecord("v");
    w.out.writeString("anything");
    w.out.beginRecord("k");
    const std::string noChecksum = w.finish();
    EXPECT_NE(noChecksum.find("\nEOF\n"), std::string::npos);
    EXPECT_EQ(status(noChecksum), KorFileKey::ChecksumBannerOnly);
    // No banner: the producer decides.
    EXPECT_EQ(status("v korsim 2.1\nk\n"), KorFileKey::ChecksumOwnProducer);
    EXPECT_EQ(status("v other\nk\n"), KorFileKey::ChecksumForeign);
    EXPECT_EQ(status("korvane.file ASCII\nk\nEOF 0\n"), KorFileKey::ChecksumForeign);

    MemoryWriter both;
    both.out.omitBanner = 1;
    both.out.omitChecksum = 1;
    both.out.beginRecord("v");
    both.out.writeString("x");
    both.out.beginRecord("k");
    const std::string plain = both.finish();
    EXPECT_EQ(plain.find("Copyright"), std::string::npos);
    EXPECT_EQ(plain, "v x\n# korvane.file ASCII version=1.14.23 format=1\n\nk\nEOF\n");
}

TEST(KorFileContainer, ChecksumRangeAndEofHandling)
{
    KorFileKey key;
    std::mt19937 random(5);
    for (int i = 0; i < 10000; ++i) {
        key.runningSum = int32_t(random());
        const int32_t c = key.computeChecksum();
        // The checksum must be positive, because 0 stands for no closing value.
        ASSERT_GE(c, 1);
    }
    // Nothing after "EOF" is read; a 64-bit closing value is kept as 32 bits.
    auto s = openBytes("korvane.file ASCII\na\nEOF 4294967297 extra\nb\n");
    EXPECT_EQ(allRecords(s->reader()), Records{"a"});
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    EXPECT_EQ(s->reader()->closingValue, 1);
    EXPECT_TRUE(s->reader()->ended());
}

// The closing values below were worked out by hand from the checksum rule
// (((sum ^ seed) * multiplier) ^ mix, the producer's bytes folded in at
// shifts 0, 8, 16, 24, 0, ..., low 31 bits, the fallback for 0), not with
// the library: reader and writer share one function, so only fixed values
// notice a change to it, which would make every file written before read
// back as a mismatch.
TEST(KorFileContainer, ChecksumHasFixedValues)
{
    // Sums above 2147483647 reach runningSum as negative numbers with the same bits; 4294967295
    // becomes -1. The rows from a to abcde each add one byte, so a change in the order or shift of
    // the producer's bytes shows at the row where it begins.
    const struct {
        uint32_t sum;
        const char* producer;
        int32_t checksum;
    } cases[] = {
        {0, "", 1091213684},
        {1, "", 1107992551},
        {4294967295u, "", 1073047421},
        {12345, "a", 1242676014},
        {12345, "ab", 1242683694},
        {12345, "abc", 1249040686},
        {12345, "abcd", 779278638},   // fourth byte at shift 24
        {12345, "abcde", 779278667},  // fifth byte back at shift 0
        {1000, "", 959807596},
        {1000, "\xE9\xE9\xE9\xE9", 1356622213}, // bytes above 127 are unsigned
        {3923313436u, "", 489438026}, // all 32 bits zero: the fallback
        {1775829788u, "", 489438026}, // only the top bit set: the fallback
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sum) + " " + c.producer);
        KorFileKey key;
        key.runningSum = int32_t(c.sum);
        if (*c.producer)
            key.setProducerIfUnset(c.producer);
        EXPECT_EQ(key.computeChecksum(), c.checksum);
    }

    // Whole files: "v" 118 + 1 item, "k" 107 + 2 items gives the sum 228;
    // the banner adds 65782.
    const std::string plain =
        "v abcde\n# korvane.file ASCII version=1.14.23 format=1\n\nk 1 2\nEOF 1500010140\n";
    // Both runs write the same records. Without banner the sum is 118 + 1 + 107 + 2 = 228, with it
    // 228 + 65782 = 66010, so the closing values differ.
    for (bool banner : {false, true}) {
        SCOPED_TRACE(banner);
        MemoryWriter w;
        w.out.omitBanner = banner ? 0 : 1;
        w.out.beginRecord("v");
        w.out.writeString("abcde");
        w.out.beginRecord("k");
        w.out.writeInt(1);
        w.out.writeInt(2);
        const std::string file = w.finish();
        if (banner)
            EXPECT_EQ(file.substr(file.rfind("\nk 1 2\n")), "\nk 1 2\nEOF 50163362\n");
        else
            EXPECT_EQ(file, plain);
    }
    auto s = openBytes(plain);
    EXPECT_EQ(allRecords(s->reader()), (Records{"v|abcde", "", "k|1|2"}));
    EXPECT_EQ(s->reader()->checksumStatus(), KorFileKey::ChecksumMatch);
}

// The generic banner is a second known set of lines: the reader leaves them out of the records,
// ends with a phrase mask of 0 as for the usual banner, and notes them in genericBannerSeen.
TEST(KorFileContainer, OldGenericBannerIsSkipped)
{
    std::string body = "v tool\n";
    for (const char* line : KorFileBanner::kGenericLines)
        body += std::string(line) + "\n";
    body += "k 1\n";
    auto s = openBytes(body);
    EXPECT_EQ(allRecords(s->reader()), (Records{"v|tool", "k|1"}));
    EXPECT_EQ(s->reader()->phraseMask, 0);
    EXPECT_EQ(s->reader()->genericBannerSeen, 1);
}

// Contents entries are joined by commas in the order added. A value follows an equals sign, and
// null or an empty value leaves the name alone. The free word custom goes behind the list and is
// not returned by contentsWords.
TEST(KorFileContainer, ContentsAndHeaderWords)
{
    MemoryWriter w;
    w.out.addContents("grid", nullptr);
    w.out.addContents("data", "2");
    w.out.addContents("x", "");
    w.out.buffer()->headerWords().put("custom");
    w.out.beginRecord("k");
    const std::string file = w.finish();
    EXPECT_EQ(file.substr(0, file.find('\n')),
              "korvane.file ASCII version=1.14.23 format=1 contents=grid,data=2,x custom");
    auto s = openBytes(file);
    EXPECT_EQ(s->reader()->contentsWords(), (std::vector<std::string>{"grid", "data=2", "x"}));
}

// Only the first item counts, and a later v record changes nothing: second and other are both
// ignored.
TEST(KorFileContainer, ProducerFromFirstVRecordOnly)
{
    auto s = openBytes("v first second\nv other\nk\n");
    allRecords(s->reader());
    EXPECT_STREQ(s->reader()->producer.text(), "first");
}

// On a path that cannot be opened the writer still takes records as usual; the loss shows in the
// result of finish, so callers have to check it.
TEST(KorFileContainer, WriterToFileReportsLostOutput)
{
    KorFileAsciiOfstream missing("/nonexistent-dir/out.rec");
    missing.writer()->beginRecord("k");
    EXPECT_FALSE(missing.finish());
    const std::string path = testing::TempDir() + "korfile-out.rec";
    KorFileAsciiOfstream ok(path.c_str());
    ok.writer()->beginRecord("k");
    // finish closes the file, so it has to come before the file is read back.
    EXPECT_TRUE(ok.finish());
    KorFileIfstream back(path.c_str());
    EXPECT_EQ(allRecords(back.reader()), Records{"k"});
    EXPECT_EQ(back.reader()->checksumStatus(), KorFileKey::ChecksumMatch);
    std::remove(path.c_str());
}

} // namespace
