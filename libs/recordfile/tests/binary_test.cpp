// Binary record reader: tags, byte orders, texts, comments and corrupt input.

#include <recordfile/tests/encoders.h>
#include <recordfile/tests/test_support.h>

#include <recordfile/korfile_binary_input.h>

#include <cmath>

namespace {

// Needs a name because big() takes an address, where little() takes the value itself.
const float kOneAndHalf = 1.5f;
const std::string kHeader = "korvane.file binary version=1.14.23 format=1\n";

// Puts the text header before the encoded body and checks that the stream is taken as kind 2
// before a record is read. Callers hold the returned stream in a local while they use the raw
// pointer from reader().
std::unique_ptr<KorFileIstream> binary(const std::string& body)
{
    auto s = openBytes(kHeader + body);
    EXPECT_EQ(s->kind(), 2);
    return s;
}

TEST(KorFileBinaryInput, RecordTable)
{
    const std::string comment200(200, 'c');
    // Expected records join the keyword and its items with '|', put '#' before a comment, and are
    // empty for a record without a keyword. Width and sign come from the tag: the two bytes of
    // uint16_t(-5) must come back as -5 after '"', while 65535 after '&' stays positive. The tag '
    // ' carries no payload and shows as the empty field in "1.5||abc".
    const struct {
        std::string body;
        std::vector<std::string> records;
    } cases[] = {
        {BinaryEncoder().text("c").int32(1).float64(1.5).end().bytes(), {"c|1|1.5"}},
        {BinaryEncoder().text("u").uint64(0x0102030405060708ull).int32(-2).text("zz").end().bytes(),
         {"u|72623859790382856|-2|zz"}},
        {BinaryEncoder().text("r").rational(1, 3).int32(4).end().bytes(), {"r|1/3|4"}},
        {BinaryEncoder().text("k").text(comment200, true).end().bytes(), {"k#" + comment200}},
        {BinaryEncoder().text("note", true).end().text("k").end().bytes(), {"#note", "k"}},
        {BinaryEncoder().end().text("k").end().bytes(), {"", "k"}},
        // Every fixed-size tag.
        {BinaryEncoder()
             .text("t").tag('!').raw("A").tag('"').little(uint16_t(-5), 2).tag('$').little(uint64_t(-7), 8)
             .tag('%').raw("\xff").tag('&').little(65535, 2).tag('\'').little(4000000000u, 4)
             .tag(')').big(&kOneAndHalf, 4).tag(' ').tag('-').little(3, 2).raw("abc")
             .end().bytes(),
         {"t|A|-5|-7|\xff|65535|4000000000|1.5||abc"}},
        // A missing final line feed still gives the last record.
        {BinaryEncoder().text("a").int32(1).end().text("b").int32(2).bytes(), {"a|1", "b|2"}},
        // A keyword given by a number takes its text form.
        {BinaryEncoder().int32(42).int32(1).end().bytes(), {"42|1"}},
    };
    for (const auto& c : cases) {
        // Names the failing case by its first expected record, cut at 30 characters so that the
        // 200-character comment doesn't flood the log.
        SCOPED_TRACE(c.records.empty() ? "" : c.records[0].substr(0, 30));
        auto s = binary(c.body);
        EXPECT_EQ(allRecords(s->reader()), c.records);
    }
}

TEST(KorFileBinaryInput, NoneItemStopsACallerButNotTheRecord)
{
    auto s = binary(BinaryEncoder().text("k").tag(' ').int32(3).end().text("z").end().bytes());
    KorFileInput* in = s->reader();
    ASSERT_STREQ(in->nextRecord(), "k");
    KorFileItem* none = in->nextItem();
    EXPECT_EQ(none->type(), KorFileItemType::None);
    // The type alone can't tell an empty item inside a record from KorFileItem_none(), but the
    // pointer can. A caller that loops until type None stops here with the 3 still unread.
    EXPECT_NE(none, KorFileItem_none());
    EXPECT_EQ(in->nextItem()->asInt64(), 3);
    ASSERT_STREQ(in->nextRecord(), "z");
}

TEST(KorFileBinaryInput, UnknownTagEndsInput)
{
    MessageCapture capture;
    auto s = binary(BinaryEncoder().text("a").int32(1).end().text("b").tag('\t').int32(2).end().text("c").end().bytes());
    // The keyword "b" is complete before the bad tag, so it is still reported, but without items,
    // and "c" is never reached. The extra parentheses keep the comma in the braces from splitting
    // the macro arguments.
    EXPECT_EQ(allRecords(s->reader()), (std::vector<std::string>{"a|1", "b"}));
    EXPECT_NE(MessageCapture::all().find("ERROR: KorFile binary format unknown type=9. (File corrupt or newer version?)"),
              std::string::npos);
    MessageCapture capture2;
    auto high = binary(BinaryEncoder().text("a").tag('\xf0').end().bytes());
    // The records don't matter here, but reading them is what raises the message. The tag is
    // reported as a signed char: 0xf0 is 240, and 240 - 256 = -16.
    allRecords(high->reader());
    EXPECT_NE(MessageCapture::all().find("unknown type=-16."), std::string::npos);
}

TEST(KorFileBinaryInput, DeclaredLengthsNeverSizeAllocations)
{
    // 4 GiB declared, 10 bytes present: the text is cut at the end of the data.
    auto cut = binary(BinaryEncoder().text("k").tag('.').little(0xFFFFFFFFu, 4).raw("0123456789").bytes());
    KorFileInput* in = cut->reader();
    ASSERT_STREQ(in->nextRecord(), "k");
    EXPECT_STREQ(in->nextItem()->asString().text(), "0123456789");
    EXPECT_EQ(in->nextRecord(), nullptr);

    // More than 10 MB of text present: refused.
    MessageCapture capture;
    const std::string big(KorFileBinaryInput::kMaxText + 1, 'x');
    auto refused = binary(BinaryEncoder().text("k").text(big).int32(1).end().bytes());
    // The refused text also drops the rest of its record, so the int32 behind it doesn't appear.
    EXPECT_EQ(allRecords(refused->reader()), std::vector<std::string>{"k"});
    EXPECT_NE(MessageCapture::all().find("ERROR: KorFile does not support strings > 10MB."), std::string::npos);

    // Truncated fixed payloads end the input without reading past the data.
    auto truncated = binary(BinaryEncoder().text("k").tag('*').raw("\x3f\xf8").bytes());
    EXPECT_EQ(allRecords(truncated->reader()), std::vector<std::string>{"k"});
}

TEST(KorFileBinaryInput, HostFloatLayout)
{
    // The -1 presets prove that detection fills both entries.
    int32_t layout[2] = {-1, -1};
    KorFile::detectFloatLayout(layout);
    EXPECT_EQ(layout[0], 1);
    EXPECT_EQ(layout[1], 1);
    const double values[] = {1.0, 0.0, -HUGE_VAL, HUGE_VAL, std::nan("")};
    const bool notFinite[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        unsigned char bytes[8];
        // Copies the bytes in host order, which is the form isNotFinite() examines.
        std::memcpy(bytes, &values[i], 8);
        EXPECT_EQ(KorFile::isNotFinite(bytes), notFinite[i]) << values[i];
    }
}

} // namespace
