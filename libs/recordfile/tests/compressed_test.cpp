// Compressed record reader: fields, templates, caches and corrupt input,
// against bit sequences made by the test encoder.

#include <recordfile/tests/encoders.h>
#include <recordfile/tests/test_support.h>

#include <recordfile/korfile_compressed_input.h>

#include <cmath>
#include <sstream>

namespace {

const std::string kHeader = "korvane.file compressed version=1.14.23 format=1\n";

std::unique_ptr<KorFileIstream> compressed(const BitWriter& w)
{
    auto s = openBytes(kHeader + w.bytes());
    EXPECT_EQ(s->kind(), 3);
    return s;
}

using Records = std::vector<std::string>;

// Keyword "k" without template, one position of the given class.
BitWriter& oneItem(BitWriter& w, const char* keyword, int cls)
{
    return w.bits(0, 3).stringField(keyword).bit(false).bit(true).bits(1, 6).bits(uint64_t(cls), 4);
}

TEST(KorFileCompressedInput, FieldsAndCodes)
{
    {
        // "v" as the single bit 1 (the initial "v" template), literal "x".
        auto s = openBytes(kHeader + std::string("\x80\x4f\x00", 3));
        EXPECT_EQ(allRecords(s->reader()), Records{"v|x"});
        EXPECT_STREQ(s->reader()->producer.text(), "x");
    }
    {
        BitWriter w;
        w.bit(true).bit(true).bits(5, 3); // "v", copy of the template's empty text
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{"v|"});
    }
    {
        BitWriter w;
        oneItem(w, "j", 0).bit(true).bits(6, 3).bits(63, 6);           // 64: cached position 64
        oneItem(w, "i", 0).bit(false).bit(true).bits(0, 7).bit(false); // literal -1: sign 1, magnitude 0
        oneItem(w, "u", 3).bit(false).unsignedField(uint64_t(1) << 40);
        oneItem(w, "n", 0).bit(false).signedField(-1000000007);
        EXPECT_EQ(allRecords(compressed(w)->reader()),
                  (Records{"j|64", "i|-1", "u|1099511627776", "n|-1000000007"}));
    }
    {
        BitWriter w;
        for (double x : {1.5, -0.0, HUGE_VAL, -1e-310, 1.0 / 3})
            oneItem(w, "d", 2).bit(false).doubleField(x);
        oneItem(w, "d", 2).bit(false).doubleField(std::nan(""));
        auto s = compressed(w);
        KorFileInput* in = s->reader();
        const double expected[] = {1.5, -0.0, HUGE_VAL, -1e-310, 1.0 / 3};
        for (double x : expected) {
            ASSERT_STREQ(in->nextRecord(), "d");
            const double got = in->nextItem()->asDouble();
            EXPECT_EQ(got, x);
            EXPECT_EQ(std::signbit(got), std::signbit(x));
        }
        ASSERT_STREQ(in->nextRecord(), "d");
        EXPECT_TRUE(std::isnan(in->nextItem()->asDouble()));
    }
}

TEST(KorFileCompressedInput, TemplatesAndCaches)
{
    BitWriter w;
    // p 5 "a" 2.5 #c, all literal.
    w.bits(0, 3).stringField("p").bit(false).bit(true).bits(4, 6).bits(0, 4).bits(1, 4).bits(2, 4).bits(4, 4);
    w.bit(false).signedField(5).bit(false).stringField("a").bit(false).doubleField(2.5).bit(false).stringField("c");
    // The same again: repeated keyword and structure, copy everything.
    w.bit(true).bit(true).bits(7, 3);
    // Template by recent position 0 ("p"), structure from it: 5+1, copy, cached 2.5, no comment.
    w.bit(false).bit(true).bits(0, 6).bit(true);
    w.bit(true).bits(2, 3).bit(true).bits(5, 3).bit(true).bits(4, 3).bit(true).bits(0, 3);
    // Template by index in the sorted list ("p" before "v": index 0), zeros everywhere.
    w.bits(1, 3).unsignedField(0).bit(true).bit(true).bits(1, 3);
    // Rational from the cache: 1/3 is at position 1 on a fresh cache.
    oneItem(w, "q", 5).bit(true).bits(6, 3).bits(0, 6);
    oneItem(w, "q", 5).bit(true).bits(4, 3); // now at the front
    auto s = compressed(w);
    EXPECT_EQ(allRecords(s->reader()),
              (Records{"p|5|a|2.5#c", "p|5|a|2.5#c", "p|6|a|2.5", "p|0||0", "q|1/3", "q|1/3"}));
}

// No compressed files from elsewhere exist: these streams are the only
// guard of the caches' starting contents and their move-to-front order.
struct CacheStep {
    int cls;        // class of the position
    char op;        // 'L' literal, 'T' cached value at a position
    double value;   // the literal, or the cache position
};

BitWriter& cacheRecord(BitWriter& w, const std::vector<CacheStep>& steps)
{
    w.bits(0, 3).stringField("k").bit(false).bit(false).unsignedField(steps.size());
    for (const CacheStep& s : steps)
        w.bits(uint64_t(s.cls), 4);
    for (const CacheStep& s : steps) {
        if (s.op == 'L') {
            w.bit(false);
            switch (s.cls) {
            case 0: w.signedField(int64_t(s.value)); break;
            case 2: w.doubleField(s.value); break;
            default: w.unsignedField(uint64_t(s.value)); break;
            }
        } else if (s.value == 0) {
            w.bit(true).bits(4, 3);
        } else {
            w.bit(true).bits(6, 3).bits(uint64_t(s.value) - 1, 6);
        }
    }
    return w;
}

TEST(KorFileCompressedInput, CachesStartFilledAndMoveToFront)
{
    const struct {
        const char* name;
        std::vector<CacheStep> steps;
        const char* record;
    } cases[] = {
        {"fresh int front", {{0, 'T', 0}}, "k|-1"},
        {"fresh unsigned front", {{3, 'T', 0}}, "k|18446744073709551615"},
        {"fresh double front", {{2, 'T', 0}}, "k|-1"},
        {"fresh rational front", {{5, 'T', 0}}, "k|1/2"},
        {"int k then 0", {{0, 'T', 5}, {0, 'T', 0}, {0, 'T', 1}}, "k|5|5|-1"},
        {"unsigned k then 0", {{3, 'T', 40}, {3, 'T', 0}}, "k|40|40"},
        {"double k then 0", {{2, 'T', 7}, {2, 'T', 0}, {2, 'T', 1}}, "k|7|7|-1"},
        {"rational k then 0", {{5, 'T', 3}, {5, 'T', 0}, {5, 'T', 1}}, "k|1/4|1/4|1/2"},
        {"rational order", {{5, 'T', 1}, {5, 'T', 3}, {5, 'T', 3}}, "k|1/3|1/4|1/5"},
        {"signed literal enters", {{0, 'L', -77}, {0, 'T', 0}, {0, 'T', 1}}, "k|-77|-77|-1"},
        {"unsigned literal enters", {{3, 'L', 1000}, {0, 'T', 0}}, "k|1000|1000"},
        {"signed literal, read unsigned", {{0, 'L', 9}, {3, 'T', 0}}, "k|9|9"},
        {"double literal enters", {{2, 'L', 2.5}, {2, 'T', 0}}, "k|2.5|2.5"},
        {"literal drops the last", {{0, 'L', 500}, {0, 'T', 64}}, "k|500|63"},
        {"double literal drops the last", {{2, 'L', 0.5}, {2, 'T', 64}}, "k|0.5|63"},
        {"caches are separate", {{2, 'L', 0.5}, {0, 'T', 0}, {5, 'T', 0}}, "k|0.5|-1|1/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitWriter w;
        cacheRecord(w, c.steps);
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{c.record});
    }
}

// Taking the last position 65 times in a row gives a cache's whole starting
// contents, last entry first.
TEST(KorFileCompressedInput, CachesHoldTheirStartingValuesInOrder)
{
    const int denominators[] = {2,      3,      5,      4,      6,      7,      9,      10,     12,     14,
                                15,     18,     20,     21,     25,     30,     36,     45,     50,     60,
                                75,     90,     100,    150,    180,    200,    225,    300,    360,    400,
                                450,    500,    720,    800,    900,    1000,   2000,   3000,   3600,   4000,
                                5000,   6000,   7200,   9000,   10000,  20000,  30000,  36000,  40000,  50000,
                                60000,  72000,  86400,  90000,  100000, 200000, 300000, 360000, 400000, 500000,
                                600000, 604800, 720000, 900000, 1000000};
    static_assert(sizeof denominators / sizeof denominators[0] == 65, "65 cache entries");
    for (int cls : {0, 2, 3, 5}) {
        SCOPED_TRACE(cls);
        std::vector<CacheStep> steps(65, CacheStep{cls, 'T', 64});
        BitWriter w;
        cacheRecord(w, steps);
        std::string want = "k";
        for (int i = 64; i >= 0; --i) {
            if (cls == 5) {
                std::ostringstream denominator; // the default stream notation of a rational's text
                denominator << double(denominators[i]);
                want += "|1/" + denominator.str();
            }
            else if (i == 0)
                want += cls == 3 ? "|18446744073709551615" : "|-1";
            else
                want += "|" + std::to_string(i);
        }
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{want});
    }
}

// The recent-lines list keeps 64 templates: after 65 new keywords the 64th
// position still names the second of them.
TEST(KorFileCompressedInput, RecentLinesHoldSixtyFour)
{
    BitWriter w;
    Records want;
    for (int i = 0; i < 65; ++i) {
        const std::string keyword = "k" + std::to_string(100 + i);
        w.bits(0, 3).stringField(keyword).bit(true); // structure of no template: no items
        want.push_back(keyword);
    }
    w.bit(false).bit(true).bits(63, 6).bit(true);
    want.push_back("k101");
    w.bit(false).bit(true).bits(0, 6).bit(true); // now at the front
    want.push_back("k101");
    w.bit(false).bit(true).bits(1, 6).bit(true);
    want.push_back("k164");
    EXPECT_EQ(allRecords(compressed(w)->reader()), want);
}

TEST(KorFileCompressedInput, CorruptInputEndsWithMessages)
{
    const std::string unknown = "ERROR: KorFile unknown format line=";
    {
        MessageCapture capture;
        BitWriter w;
        oneItem(w, "a", 0).bit(false).signedField(1);
        oneItem(w, "b", 6);
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{"a|1"});
        EXPECT_NE(MessageCapture::all().find(unknown + "3. (File corrupt or newer version?)"), std::string::npos);
    }
    {
        MessageCapture capture;
        BitWriter w;
        w.bits(1, 3).unsignedField(5); // templates[5] with one template
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{});
        EXPECT_NE(MessageCapture::all().find(unknown), std::string::npos);
    }
    {
        MessageCapture capture;
        BitWriter w;
        w.bit(false).bit(true).bits(40, 6); // recent line 40 of 1
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{});
        EXPECT_NE(MessageCapture::all().find(unknown), std::string::npos);
    }
    for (int code : {5, 7, 2}) {
        SCOPED_TRACE(code);
        MessageCapture capture;
        BitWriter w;
        oneItem(w, "k", 0).bit(true).bits(uint64_t(code), 3); // no template to copy from
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{});
        EXPECT_NE(MessageCapture::all().find(unknown), std::string::npos);
    }
    {
        MessageCapture capture;
        BitWriter w;
        oneItem(w, "s", 1).bit(false).unsignedField(KorFileCompressedInput::kMaxText + 1);
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{});
        EXPECT_NE(MessageCapture::all().find("ERROR: KorFile does not support strings > 10MB."), std::string::npos);
    }
    {
        MessageCapture capture;
        BitWriter w;
        oneItem(w, "d", 0).bit(false).signedField(3);
        oneItem(w, "d", 2).bit(false).bit(false).bits(0, 23).bit(true).bits(1, 29).bit(true);
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{"d|3"});
        EXPECT_NE(MessageCapture::all().find("KorFile long double on line 3 not supported.\nIgnoring remainder of file."),
                  std::string::npos);
    }
    {
        // A huge item count: the class list grows only as bits arrive.
        BitWriter w;
        w.bits(0, 3).stringField("k").bit(false).bit(false).unsignedField(~uint64_t(0)).bits(0, 4).bits(0, 4);
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{});
    }
    {
        // Bits running out inside a record drop that record.
        BitWriter w;
        oneItem(w, "a", 0).bit(false).signedField(1);
        w.bits(0, 3).stringField("b").bit(false).bit(true).bits(3, 6).bits(0, 4);
        EXPECT_EQ(allRecords(compressed(w)->reader()), Records{"a|1"});
    }
}

} // namespace
