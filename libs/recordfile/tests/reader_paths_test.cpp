// The readers' fast paths. The ASCII reader takes plain tokens from its
// window in one sweep and reads numbers without the C library; both must give
// exactly what the byte-by-byte tokeniser and strtod / strtoull / strtoll
// give: every record, item type, kept text, value, comment, line number and
// checksum, on well-formed, mutated and window-crossing input. The compressed
// reader reuses a replaced template for its next record.

#include <recordfile/tests/encoders.h>
#include <recordfile/tests/test_support.h>

#include <recordfile/korfile_ascii_input.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

std::string escaped(const char* t)
{
    if (!t)
        return "(null)";
    std::string o;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p; ++p)
        if (*p < 32 || *p > 126)
            o += "\\" + std::to_string(*p);
        else
            o += char(*p);
    return o;
}

// Everything a caller can see of a reading; some records are left with
// unread items and some are asked for their comment.
std::string trace(const std::string& bytes, bool byteByByte)
{
    KorFileAsciiInput::byteByByteOnly = byteByByte;
    std::istringstream in(bytes);
    KorFileIstream s(&in);
    KorFileInput* r = s.reader();
    std::ostringstream out;
    out << "kind " << s.kind() << "\n";
    int records = 0;
    while (const char* keyword = r->nextRecord()) {
        out << "R " << r->lineNumber() << " " << escaped(keyword) << "\n";
        int n = 0;
        for (KorFileItem* it = r->nextItem(); it != KorFileItem_none(); it = r->nextItem()) {
            if (records % 3 == 1 && ++n > 2)
                break;
            double d = it->asDouble();
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            out << "I " << int(it->type()) << " [" << escaped(it->text().text()) << "] " << it->asInt64() << " "
                << it->asUInt64() << " " << bits << " " << it->isZero() << " [" << escaped(it->asString().text())
                << "]\n";
        }
        if (records % 5 == 2)
            out << "C " << escaped(r->recordComment()) << "\n";
        ++records;
    }
    out << "S " << r->checksumStatus() << " " << r->runningSum << " " << escaped(r->producer.text()) << " "
        << r->lineNumber() << "\n";
    KorFileAsciiInput::byteByByteOnly = false;
    return out.str();
}

std::vector<std::string> inputs()
{
    std::vector<std::string> seeds = {
        "v p\n# korvane.file ASCII\n\nk 'a\\n' \"\\101\\x41\" \\\n 1.5D3 #c\n",
        "korvane.file ASCII version=1 contents=KDB\nc 1 0.5 -2.5e-3 +7\nn 0 1 1e15 2E+300 1e400 1e-400 4.9e-324\n"
        "t 65534 65535 4294967294 4294967295 -32767 -32768 +32766 +32767 -2147483648 18446744073709551616\n"
        "x 1/3 -2/4 5. .5 5e 5e+ 1.5e e5 .e5 1.d3 nan inf -0 -0.0 00012 +.5 -.5e-1\n"
        "a#b c # d\n\"\"\n  \t \nq \"multi\nline\" 'x\"y' \\B \"a\\Bb\"\r\nm 1\r\n\rk 2\n\n#\n",
        "v zp\nCopyright \"###\"\nEOF 12345\nnot read\n",
        std::string("k a\0b 1\0 2\n", 12),
        "k 1",
        "k 5 #",
        "k \"unterminated",
    };
    // Records that cross the reader's window, with long tokens.
    std::mt19937 random(7);
    const char* tokens[] = {"1", "-2", "3.5", "1e5", "'q q'", "\"w\\nw\"", "#cm", "abc", "1/2", "\\\n", "\"\"", "5.", "\t"};
    std::string big = "korvane.file ASCII\n";
    for (int line = 0; line < 8000; ++line) {
        big += "k";
        for (int k = int(random() % 12); k > 0; --k) {
            big += random() % 7 == 0 ? "\t" : " ";
            big += tokens[random() % 13];
            if (random() % 60 == 0)
                big += std::string(random() % 700, 'z');
        }
        big += random() % 10 == 0 ? "\r\n" : "\n";
    }
    std::vector<std::string> all = seeds;
    all.push_back(big);
    for (const std::string& seed : seeds)
        for (int round = 0; round < 150; ++round) {
            std::string m = seed;
            for (int e = 1 + int(random() % 6); e > 0 && !m.empty(); --e) {
                const size_t at = random() % m.size();
                switch (random() % 4) {
                case 0: m[at] = char(random()); break;
                case 1: m[at] = char(m[at] ^ (1 << (random() % 8))); break;
                case 2: m.erase(at, 1 + random() % 4); break;
                default: m.insert(at, 1, char(random())); break;
                }
            }
            all.push_back(m);
        }
    return all;
}

TEST(KorFileAsciiPaths, SweepAndByteByByteReadTheSame)
{
    int k = 0;
    for (const std::string& input : inputs()) {
        SCOPED_TRACE(k++);
        ASSERT_EQ(trace(input, false), trace(input, true));
    }
}

TEST(KorFileAsciiPaths, NumbersReadAsTheCLibraryReadsThem)
{
    std::setlocale(LC_NUMERIC, "C");
    std::mt19937_64 random(11);
    auto digits = [&](int n) {
        std::string d;
        for (int i = 0; i < n; ++i)
            d += char('0' + random() % 10);
        return d;
    };
    for (int k = 0; k < 60000; ++k) {
        std::string t;
        const int form = int(random() % 6);
        if (random() % 3 == 0)
            t += random() % 2 ? '-' : '+';
        switch (form) {
        case 0: t += digits(1 + int(random() % 25)); break;
        case 1: t += digits(int(random() % 20)) + "." + digits(1 + int(random() % 20)); break;
        case 2: t += digits(1 + int(random() % 18)) + "e" + std::to_string(int(random() % 700) - 350); break;
        case 3: t += digits(1) + "." + digits(int(random() % 17)) + (random() % 2 ? "D" : "d") + "-" + digits(3); break;
        case 4: t += "0." + std::string(random() % 30, '0') + digits(1 + int(random() % 17)); break;
        default: {
            double v;
            uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v))
                continue;
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", v);
            t = buf;
        }
        }
        SCOPED_TRACE(t);
        KorFileItem item;
        KorFileAsciiInput::parseToken(&item, t.c_str());
        EXPECT_STREQ(item.text().text(), t.c_str());
        if (item.type() == KorFileItemType::Float64) {
            std::string c = t;
            for (char& ch : c)
                if (ch == 'D' || ch == 'd')
                    ch = 'e';
            const double expected = std::strtod(c.c_str(), nullptr);
            double got = item.asDouble();
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
        } else if (t[0] == '-' || t[0] == '+') {
            ASSERT_EQ(item.asInt64(), std::strtoll(t.c_str(), nullptr, 10));
        } else {
            ASSERT_EQ(item.asUInt64(), std::strtoull(t.c_str(), nullptr, 10));
        }
    }
}

// A source that hands over one byte per read, as a pipe may hand over a
// few: the reader's window then ends wherever its request ended.
class OneByteReads : public KorFileReadBuffer {
public:
    explicit OneByteReads(const std::string& bytes)
        : KorFileReadBuffer(KorFileIstream::kBufferCapacity), m_bytes(bytes)
    {
    }
    int64_t readSource(unsigned char* destination, int64_t room) override
    {
        if (m_at >= m_bytes.size() || room <= 0)
            return 0;
        *destination = static_cast<unsigned char>(m_bytes[m_at++]);
        return 1;
    }

private:
    const std::string m_bytes;
    std::size_t m_at = 0;
};

class OneByteReadsStream : public KorFileIstream {
public:
    explicit OneByteReadsStream(const std::string& bytes) { createReader(new OneByteReads(bytes)); }
};

// What a caller of number runs sees: every record with its line and its
// numbers as the caller reads them (integers of 'i' items, the bits of the
// doubles of 'r' items), then the checksum, its sum and the line count.
// Records of "c" and "T" are followed by runs when runs is set.
std::string runTrace(const std::string& bytes, bool runs, int64_t window, bool oneByteReads = false)
{
    const int64_t defaultWindow = KorFileAsciiInput::runWindow;
    KorFileAsciiInput::runWindow = window;
    std::istringstream in(bytes);
    const std::unique_ptr<KorFileIstream> stream(oneByteReads ? new OneByteReadsStream(bytes)
                                                               : new KorFileIstream(&in));
    auto* r = dynamic_cast<KorFileAsciiInput*>(stream->reader());
    if (!r)
        return "not the ASCII encoding";
    KorFileNumberRun run;
    std::ostringstream out;
    auto real = [&](double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        out << " r" << bits;
    };
    while (const char* keyword = r->nextRecord()) {
        const char key = keyword[0] && !keyword[1] ? keyword[0] : 0;
        const char* layout = key == 'c' ? "irrr" : key == 'T' ? "iiiii" : nullptr;
        out << "R " << r->lineNumber() << " " << escaped(keyword);
        const char* kind = layout ? layout : "";
        for (KorFileItem* it = r->nextItem(); it != KorFileItem_none(); it = r->nextItem()) {
            if (*kind == 'i')
                out << " i" << it->asInt64();
            else
                real(it->asDouble());
            kind += *kind ? 1 : 0;
        }
        out << "\n";
        if (!runs || !layout)
            continue;
        for (int32_t n; (n = r->readNumberRun(key, layout, &run)) > 0;) {
            int32_t line = r->lineNumber() - n;
            for (int32_t k = 0, ints = 0, reals = 0; k < run.records; ++k) {
                out << "R " << line++ << " " << key;
                for (const char* c = layout; *c; ++c)
                    if (*c == 'i')
                        out << " i" << run.ints[ints++];
                    else
                        real(run.reals[reals++]);
                out << "\n";
            }
            r->noteItems(int64_t(n) * int64_t(std::strlen(layout)));
        }
    }
    out << "S " << r->checksumStatus() << " " << r->runningSum << " " << r->lineNumber() << "\n";
    KorFileAsciiInput::runWindow = defaultWindow;
    return out.str();
}

// Runs of number records, read ahead in windows, give the caller what
// reading their items gives: every value to the bit, every line number, the
// checksum; a record of another form ends a run wherever it lies (a "\n\r"
// line end too, also where a window ends between its two bytes), and the
// records after it are read item by item.
TEST(KorFileAsciiPaths, NumberRunsReadWhatItemsRead)
{
    std::mt19937 random(5);
    const char* numbers[] = {"0", "7", "-12", "65535", "999999999", "-999999999", "3.25", "-0", "-0.0", "1e5",
                             "2.5E-3", "-7.125e+2", ".5", "123456789012345678", "4.9e-324", "1.7976931348623157e308"};
    const char* odds[] = {"+1", "1d3", "1e999", "5.", "1e", "1234567890", "x", "'1'", "#c", "1/2",
                         "1234567890123456789", "\\\n", "--1", "0x10", "1.5e"};
    // Records of every form, or (odd 0) long runs that a record of another
    // form ends far in.
    auto records = [&](int odd) {
        std::string text = "korvane.file ASCII version=1 contents=KDB\nv zptest\n";
        for (int line = 0; line < 6000; ++line) {
            const int form = int(random() % 100);
            const char key = form < 45 ? 'c' : form < 90 || !odd ? 'T' : 'k';
            std::string record(1, key);
            const int items = (key == 'c' ? 4 : key == 'T' ? 5 : 2) + (odd && random() % 40 == 0 ? int(random() % 3) - 1 : 0);
            for (int k = 0; k < items; ++k) {
                record += odd && random() % 9 == 0 ? "\t " : " ";
                const bool integer = key == 'T' || k == 0;
                if ((odd && random() % odd == 0) || (!odd && line == 4200 && k == 1))
                    record += odds[random() % 15];
                else
                    record += numbers[integer ? random() % 6 : random() % 16];
            }
            if (odd && random() % 60 == 0)
                record += random() % 2 ? " \t" : " # note";
            const int end = odd ? int(random() % 100) : 100;
            record += end == 0 ? "\r\n" : end == 1 ? "\n\r" : end == 2 ? "\n\n" : "\n";
            text += odd && random() % 200 == 0 ? " " + record : record;
        }
        return text + "EOF 1\n";
    };
    std::string text;
    for (int odd : {0, 50}) {
        text = records(odd);
        const std::string one = runTrace(text, false, 512 << 10);
        EXPECT_GT(std::count(one.begin(), one.end(), '\n'), 6000); // every record was read
        for (const int64_t window : {512 << 10, 16384, 700, 40}) {
            SCOPED_TRACE(std::to_string(odd) + " " + std::to_string(window));
            EXPECT_EQ(one, runTrace(text, true, window));
        }
    }
    // Records ending in "\n\r" (one line end to the item reading) where a
    // window's last byte is the "\n": the record is left to the next window,
    // whether the window ends there or only the bytes viewed do. Past the
    // first 64 KiB (the item reading's own request) every eighth record has
    // that end, at each of the eight places; read one byte at a time, the
    // windows of 96 bytes end on such a "\n" for one of the places.
    for (int place = 0; place < 8; ++place) {
        SCOPED_TRACE("place " + std::to_string(place));
        std::string ends = "korvane.file ASCII version=1 contents=KDB\nv zptest\n";
        for (int line = 0; line < 6000; ++line)
            ends += "T " + std::to_string(line % 10) + " 1 2 3 4" +
                    (line >= 5600 && line % 8 == place ? "\n\r" : "\n");
        ends += "EOF 1\n";
        ASSERT_EQ(runTrace(ends, false, 512 << 10), runTrace(ends, true, 96, true));
    }
    // Mutated pieces of the input, in windows of a few records.
    const std::string bytes = "0123456789 \t\n\r-+.eEcT#";
    for (int round = 0; round < 60; ++round) {
        std::string m = text.substr(random() % 2000, 3000);
        for (int e = 1 + int(random() % 6); e > 0 && !m.empty(); --e) {
            const size_t at = random() % m.size();
            switch (random() % 3) {
            case 0: m[at] = bytes[random() % bytes.size()]; break;
            case 1: m.erase(at, 1 + random() % 4); break;
            default: m.insert(at, 1, bytes[random() % bytes.size()]); break;
            }
        }
        m = "korvane.file ASCII\n" + m;
        SCOPED_TRACE(round);
        ASSERT_EQ(runTrace(m, false, 512 << 10), runTrace(m, true, 300));
    }
}

TEST(KorFileCompressedReuse, RecordCodedAgainstTheTemplateThatItsPredecessorReplaces)
{
    // Records 1 and 2 are "d"; record 3 names the "d" template by its index,
    // the template that record 2 replaces as record 3 begins.
    BitWriter w;
    w.bits(0, 3).stringField("d").bit(false).bit(true).bits(1, 6).bits(2, 4).bit(false).doubleField(1.5);
    w.bit(true).bit(false).doubleField(2.5);
    w.bit(false).bit(false).bit(true).unsignedField(0).bit(true).bit(false).doubleField(3.5);
    auto s = openBytes("korvane.file compressed\n" + w.bytes());
    EXPECT_EQ(allRecords(s->reader()), (std::vector<std::string>{"d|1.5", "d|2.5", "d|3.5"}));
}

} // namespace
