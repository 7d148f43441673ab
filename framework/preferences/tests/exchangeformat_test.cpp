// Exchange files come from outside. The checked reader must read every file
// the settings class writes exactly as the settings class reads it back, and
// must refuse, without decoding them, the "@Variant(" payloads whose counts or
// types would make the settings class's own decoder allocate or recurse
// without bound.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/preferences/exchangeformat.h>

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace Zp5d;

namespace {

// The map starts empty on each call, so nothing read for one case can show up in the next. The
// return value of parseIni goes out through ok, and callers that only test acceptance ignore the
// map.
QSettings::SettingsMap parse(const QByteArray& text, bool* ok)
{
    QSettings::SettingsMap map;
    *ok = Exchange::parseIni(text, map);
    return map;
}

// "@Variant(" with every payload byte written as a hex escape.
QByteArray variantText(const QByteArray& payload)
{
    // The prefix is nine characters long. The cases below that spell it in pieces rely on this and
    // use mid(9) to keep only the escaped payload and the closing bracket.
    QByteArray text = "@Variant(";
    // The cast to uchar keeps a byte such as 0xff at two hex digits; a signed char would widen to
    // a negative number and give more. Escapes vary in length, so the number 11 becomes
    // \x0\x0\x0\xb. That stays unambiguous because each escape is followed by a backslash or the
    // closing bracket, never by a literal hex digit.
    for (char byte : payload)
        text += "\\x" + QByteArray::number(uchar(byte), 16);
    return text + ")";
}

// Builds a binary payload by letting the caller write into a stream over a local byte array.
// Numbers come out big-endian, so quint32(11) gives the bytes 0, 0, 0, 11.
QByteArray stream(std::function<void(QDataStream&)> write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version must be set before write runs, because it decides how types are encoded. It
    // matches the version the settings class uses for its "@Variant(" payloads.
    out.setVersion(QDataStream::Qt_4_0);
    write(out);
    return bytes;
}

TEST(ExchangeFormatTest, ReadsWhatTheSettingsClassWritesAsTheSettingsClassReadsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("all.spf");
    // The values cover text that needs escapes, quotes or a doubled at sign, lists of no, one and
    // several entries, and types stored as binary payloads. The length 7 for the byte array is
    // needed because its first byte is zero and would otherwise end the text. The literal is split
    // before "e" in the unicode value so that the letter is not read as a further hex digit of
    // \x9f.
    const QVariantMap values = {
        {"Sec/bool", true},
        {"Sec/int", -42},
        {"Sec/double", 0.53},
        {"Sec/tiny", 1e-20},
        {"Sec/plain", "plain"},
        {"Sec/at", "@starts with an at"},
        {"Sec/special", "a, b; c = d \"q\" \\ back"},
        {"Sec/spaces", "  padded  "},
        {"Sec/controls", "line1\nline2\ttab\x01"},
        {"Sec/unicode", QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e \xce\xa9 \xe2\x82\xac")},
        {"Sec/empty", ""},
        {"Sec/list", QStringList{"ViewZoomIn", "", "ViewPrevPage"}},
        {"Sec/single", QStringList{"FileOpen"}},
        {"Sec/none", QStringList{}},
        {"Sec/commas", QStringList{"a,b", " c ", "@d"}},
        {"Sec/bytes", QByteArray("\x00\x01geo\xff)", 7)},
        {"Sec/float", 25.0f},
        {"Sec/color", QColor(10, 20, 30, 40)},
        {"Sec/invalidColor", QColor()},
        {"Sec/font", QFont("Sans", 10)},
        {"Materials/000/Name", "Silicon"},
        {"MainWindow/MRU/RecentFiles", QStringList{"/a/b c.tdr"}},
        {"Key With %Odd#Chars", "root level"},
        {"General/x", "a group named General"},
    };
    {
        // The writer lives only in this block. Its destructor writes pending values out, so the
        // file is complete before the two readers open it.
        QSettings out(path, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            out.setValue(it.key(), it.value());
    }
    QSettings expected(path, QSettings::IniFormat);
    QSettings actual(path, Exchange::settingsFormat());
    ASSERT_EQ(actual.status(), QSettings::NoError);
    // Comparing the whole key lists also catches keys that only the checked reader produces, which
    // the loop over the expected keys would miss.
    EXPECT_EQ(actual.allKeys(), expected.allKeys());
    for (const QString& key : expected.allKeys()) {
        const QVariant want = expected.value(key);
        const QVariant got = actual.value(key);
        // The type is compared on its own because QVariant equality can convert between types and
        // so hide a value read as the wrong one.
        EXPECT_EQ(got.userType(), want.userType()) << key.toStdString();
        EXPECT_TRUE(got == want) << key.toStdString() << " read " << got.toString().toStdString();
    }
}

// One input text and whether parseIni must accept it. Harmless texts are included too, so that a
// reader that refuses too much also fails.
struct SHostileCase {
    const char* name;
    QByteArray text;
    bool accepted;
};

TEST(ExchangeFormatTest, RefusesPayloadsTheSettingsClassWouldDecodeWithoutBound)
{
    // In these payloads the first number is the type and, for a list, the second is the count.
    // This one claims 2147483647 entries with no bytes behind them, while the next one has the
    // same type with a count that its data backs up.
    const QByteArray hugeList = stream([](QDataStream& s) { s << quint32(11) << quint32(0x7fffffff); });
    const QByteArray oneString = stream([](QDataStream& s) { s << quint32(11) << quint32(1) << QString("A"); });
    // The count is only one and the element a plain integer, yet refusal is expected: a list of
    // variants can nest further lists, so its type alone rules it out.
    const QByteArray variantList = stream([](QDataStream& s) { s << quint32(9) << quint32(1) << quint32(2) << qint32(5); });
    const QByteArray image = stream([](QDataStream& s) { s << quint32(70) << quint32(0); });
    const QByteArray userType = stream([](QDataStream& s) { s << quint32(127) << QByteArray("QPolygon"); });
    const QByteArray shortColor = stream([](QDataStream& s) { s << quint32(67) << qint8(1); });
    const QByteArray gradient = stream([](QDataStream& s) { s << quint32(66) << quint8(15) << quint32(0xffffffff); });
    // Several rows build "@Variant(" from pieces, such as "@Var" and "iant(" in separate quotes or
    // a line break after "@Vari", since the check must see the joined value. The last two rows
    // carry the same huge list but pass: after a semicolon it is a comment, and a doubled at sign
    // makes it plain text.
    const std::vector<SHostileCase> cases = {
        {"a list count of two thousand million", "[S]\nk=" + variantText(hugeList) + "\n", false},
        {"a list of one string", "[S]\nk=" + variantText(oneString) + "\n", true},
        {"a list of variants", "[S]\nk=" + variantText(variantList) + "\n", false},
        {"an image", "[S]\nk=" + variantText(image) + "\n", false},
        {"a type named in the stream", "[S]\nk=" + variantText(userType) + "\n", false},
        {"a brush with a stop count", "[S]\nk=" + variantText(gradient) + "\n", false},
        {"a cut colour", "[S]\nk=" + variantText(shortColor) + "\n", false},
        {"a huge list inside a string list", "[S]\nk=a, " + variantText(hugeList) + "\n", false},
        {"a prefix joined across quotes and blanks", "[S]\nk=\"@Var\"  \"iant(\"" + variantText(hugeList).mid(9) + "\n",
         false},
        {"a payload after a continued line", "[S]\nk=@Vari\\\nant(" + variantText(hugeList).mid(9) + "\n", false},
        {"an unterminated section header", "[S\nk=v\n", false},
        {"a line without a value", "[S]\njust text\n", false},
        {"comments and blank lines only", "; a comment\n\n   \n;another\n", true},
        {"a comment after a value", "[S]\nk=v ; @Variant(" + variantText(hugeList).mid(9) + "\n", true},
        {"a doubled at sign", "[S]\nk=@@Variant(" + variantText(hugeList).mid(9) + "\n", true},
    };
    for (const SHostileCase& c : cases) {
        bool ok = false;
        parse(c.text, &ok);
        EXPECT_EQ(ok, c.accepted) << c.name;
    }
    // Acceptance alone does not show that the value was decoded, so one good payload is read back.
    // The second key shows that a trailing comment is dropped together with the blank before it.
    bool ok = false;
    const auto map = parse("[S]\nk=" + variantText(oneString) + "\nc=v ; comment\n", &ok);
    EXPECT_EQ(map.value("S/k").toStringList(), QStringList{"A"});
    EXPECT_EQ(map.value("S/c").toString(), QStringLiteral("v"));
}

// A file cut short inside an entry whose end shows (a quoted text, a
// "@Variant(" or "@ByteArray(" payload, a line continued by a backslash)
// is refused with the line where that entry began; the whole file reads.
TEST(ExchangeFormatTest, AFileCutInsideAnEntryIsRefusedWithItsLine)
{
    const QByteArray colour = stream([](QDataStream& s) { s << quint32(67) << QColor(10, 20, 30); });
    const QByteArray whole = "[General]\nplain=text\n[Sec]\nquoted=\"a, b; c\"\ncolour=" + variantText(colour) +
                             "\nbytes=@ByteArray(abc)\nlong=one\\\ntwo\n";
    bool ok = false;
    // The uncut text must parse first; otherwise the refusals below could come from something
    // other than the cut.
    parse(whole, &ok);
    ASSERT_TRUE(ok);
    // Each cut keeps the text up to a point inside one entry. The second keeps 20 characters from
    // "@Variant(", nine of prefix and eleven of payload, and so ends just after the \x of the
    // fourth escape. The last ends right after the backslash, without the line break it continues
    // over.
    const struct {
        int cut;
        const char* says;
    } cases[] = {
        {whole.indexOf("a, b") + 2, "The file ends inside the entry that begins on line 4."},
        {whole.indexOf("@Variant(") + 20, "The file ends inside the value of \"Sec/colour\" on line 5."},
        {whole.indexOf("abc") + 2, "The file ends inside the value of \"Sec/bytes\" on line 6."},
        {whole.indexOf("one") + 4, "The file ends inside the entry that begins on line 7."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        QSettings::SettingsMap map;
        EXPECT_FALSE(Exchange::parseIni(whole.left(c.cut), map));
        // The problem text is read straight after the parse that failed, before another call can
        // replace it.
        EXPECT_EQ(Exchange::lastProblem(), QLatin1String(c.says));
    }
}

TEST(ExchangeFormatTest, RefusesFilesBeyondTheSizeLimit)
{
    QByteArray big;
    big.reserve(int(Exchange::kMaxFileBytes) + 64);
    // Each round adds 14 bytes, so the text ends at most 14 bytes above the limit, well within the
    // 64 spare bytes reserved. The repeated lines are the same ones accepted below, which leaves
    // the size as the reason for refusal.
    while (big.size() <= Exchange::kMaxFileBytes)
        big += "[S]\nkey=value\n";
    QBuffer buffer(&big);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    EXPECT_FALSE(Exchange::readDevice(buffer, map));
    QByteArray small("[S]\nkey=value\n");
    QBuffer smallBuffer(&small);
    smallBuffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(Exchange::readDevice(smallBuffer, map));
    EXPECT_EQ(map.value("S/key").toString(), QStringLiteral("value"));
}

TEST(ExchangeFormatTest, TheSettingsFormatReportsARefusedFileAsAFormatError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.spf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[S]\nk=" + variantText(stream([](QDataStream& s) { s << quint32(11) << quint32(0x7fffffff); })) +
               "\n");
    // Closing flushes the text to disk before the settings object opens the same path.
    file.close();
    QSettings settings(path, Exchange::settingsFormat());
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::FormatError);
}

} // namespace
