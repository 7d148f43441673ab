/*
 * Implements what the record-file encodings share: finding and writing the header line, handling
 * banner and closing records, and keeping the checksum. On input, parseHeader picks the stream
 * kind and collects the header words, from which the KorFileInput constructor takes contents and
 * format; readBannerRecord then consumes the library's own records. On output, placeRecord puts
 * the header and banner in front of the right record and writeEofRecord closes the file. Reader
 * and writer both keep their state in KorFileKey and must add the same texts and item counts to
 * runningSum in the same way, or the closing value no longer matches.
 */
#include <recordfile/korfile.h>

#include <recordfile/korfile_ascii_input.h>
#include <recordfile/korfile_banner.h>
#include <recordfile/korfile_services.h>

#include <platform/dw_files.h>
#include <version/dw_version.h>
#include <utility/dw_thread.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kVersion[] = "1.14.23";
const char kMagic[] = "korvane.file";
const char kOldMagic[] = "delmuro.file";
// Bounds the header scan: an old-style header line that starts beyond these bytes is not found.
const int kLookAhead = 1024;

bool isWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "korvane.file" or "delmuro.file" in any case, then white space.
bool startsWithMagic(const unsigned char* p, int64_t length)
{
    // 12 letters plus one white-space character make 13; testing the length first keeps p[12]
    // inside the data.
    if (length < 13 || !isWhite(p[12]))
        return false;
    const char* text = reinterpret_cast<const char*>(p);
    return DW_strncasecmp(text, kMagic, 12) == 0 || DW_strncasecmp(text, kOldMagic, 12) == 0;
}

struct HostLayout {
    int32_t layout[2] = {-1, -1};
};

// Detects the layout once, on first use, with double-checked locking. The acquire load pairs with
// the release store, so a thread that sees made as true also sees the filled layout. The object is
// kept until the process ends.
HostLayout* hostLayout()
{
    static HostLayout* layout = nullptr;
    static std::atomic<bool> made{false};
    if (!made.load(std::memory_order_acquire)) {
        DW_GlobalLockGuard guard;
        // Another thread may have finished while this one waited for the lock; the lock already
        // orders the two, so a relaxed load is enough.
        if (!made.load(std::memory_order_relaxed)) {
            layout = new HostLayout;
            KorFile::detectFloatLayout(layout->layout);
            made.store(true, std::memory_order_release);
        }
    }
    return layout;
}

// Both must stand before g_registered: its initialiser takes their addresses, and objects in one
// unit are initialised in the order they are defined.
DW_VersionRecord g_versionRecord;
DW_VersionRecord* g_versionSlot = nullptr;
// Registered at start-up, in the unit every reader and writer links.
const DW_VersionRecord* const g_registered = DW_registerVersion(
    &g_versionRecord, &g_versionSlot, "libKorFile", kVersion, __DATE__ " " __TIME__, nullptr, nullptr,
    DW_VERSION_LIBRARY, nullptr);

} // namespace

// ---- KorFile

const char* KorFile::libraryVersion()
{
    const char* registered = DW_versionRecordVersion(g_registered);
    return registered ? registered : kVersion;
}

// Compares the host's bytes of two known constants with their big-endian encodings, forwards and
// backwards. A little-endian host stores the float as D0 0F 49 40, which matches only backwards
// and gives 1.
void KorFile::detectFloatLayout(int32_t layout[2])
{
    const float f = 3.14159f;
    const double d = 3.14159;
    // Big-endian encodings of the two constants.
    const unsigned char f32[4] = {0x40, 0x49, 0x0F, 0xD0};
    const unsigned char f64[8] = {0x40, 0x09, 0x21, 0xF9, 0xF0, 0x1B, 0x86, 0x6E};
    unsigned char mf[4];
    unsigned char md[8];
    std::memcpy(mf, &f, 4);
    std::memcpy(md, &d, 8);
    auto match = [](const unsigned char* m, const unsigned char* be, int n) {
        bool big = true, little = true;
        for (int i = 0; i < n; ++i) {
            big = big && m[i] == be[i];
            little = little && m[i] == be[n - 1 - i];
        }
        return big ? 0 : little ? 1 : -1;
    };
    layout[0] = match(mf, f32, 4);
    layout[1] = match(md, f64, 8);
    if (layout[0] < 0)
        DW_exitWithLevel(1, 16, "Can not parse floating point format. (32)");
    if (layout[1] < 0)
        DW_exitWithLevel(1, 16, "Can not parse floating point format. (64)");
}

// Joins the 7 exponent bits of the highest byte, sign masked off, with the 4 upper bits of the
// next. Infinity starts 7F F0 and passes, as does any NaN; the largest finite double starts 7F EF
// and fails, because EF & F0 is E0.
bool KorFile::isNotFinite(const unsigned char bytes[8])
{
    const int32_t little = hostLayout()->layout[1];
    const unsigned char high = bytes[little ? 7 : 0];
    const unsigned char next = bytes[little ? 6 : 1];
    return (high & 0x7F) == 0x7F && (next & 0xF0) == 0xF0;
}

// ---- KorFileKey

void KorFileKey::addCodes(const char* text)
{
    // Summed unsigned so that overflow wraps; signed overflow would be undefined. A null text adds
    // nothing.
    uint32_t sum = uint32_t(runningSum);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        sum += *p;
    runningSum = int32_t(sum);
}

void KorFileKey::addToSum(const char* text)
{
    // Banner texts are added by writeBanner and readBannerRecord through addCodes; counting them
    // here as well would add them twice.
    if (!inBanner)
        addCodes(text);
}

// State 1 means that the next item names the producer. Counting on to 2 makes the later items of
// the same record pass by, until the next record sets the state anew.
void KorFileKey::captureProducer(const char* text)
{
    if (producerState == 1)
        setProducerIfUnset(text ? text : "");
    ++producerState;
}

void KorFileKey::setProducerIfUnset(const char* text)
{
    if (producer.isEmptyHandle())
        producer = DW_String::fromCString(text);
}

void KorFileKey::notePhrases(const char* text)
{
    if (!text)
        return;
    // phraseMask starts at 15 and loses a group's bits when one of its phrases turns up. Zero
    // therefore means that every group was seen; a repeated phrase changes nothing.
    for (const auto& phrase : KorFileBanner::kPhrases)
        if (std::strstr(text, phrase.text))
            phraseMask &= ~phrase.group;
}

bool KorFileKey::isBannerLine(const char* text)
{
    if (!text)
        return false;
    // The leading space is the one after the comment sign: placeRecord writes "# " before a header
    // line that follows a "v" record. Unlike in startsWithMagic, case matters here.
    if (std::strncmp(text, " korvane.file ", 14) == 0 || std::strncmp(text, " delmuro.file ", 14) == 0)
        return true;
    // The marker switches on the comparison with the generic lines below; the same lines ahead of
    // it are not taken for a banner.
    if (std::strcmp(text, KorFileBanner::kGenericMarker) == 0) {
        genericBannerSeen = 1;
        return true;
    }
    if (!genericBannerSeen)
        return false;
    if (phraseMask != 0)
        notePhrases(text);
    // The first character of each table line is left out of the comparison, so text must come
    // without it.
    for (const char* line : KorFileBanner::kGenericLines)
        if (std::strcmp(text, line + 1) == 0)
            return true;
    return false;
}

// Scrambles the running sum, then folds in the producer's bytes at shifts 0, 8, 16, 24 and 0
// again: "AB" is XORed in as 0x4241. It changes no state, but the result is final only when all
// counted texts and items have been added.
int32_t KorFileKey::computeChecksum() const
{
    uint32_t v = ((uint32_t(runningSum) ^ KorFileBanner::kSeed) * KorFileBanner::kMultiplier) ^ KorFileBanner::kMix;
    unsigned shift = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(producer.text()); p && *p; ++p) {
        v ^= uint32_t(*p) << shift;
        shift = (shift + 8) % 32;
    }
    // Clearing the top bit keeps the value non-negative. Zero is replaced because checksumStatus
    // reads a closing value of 0 as none.
    v &= 0x7FFFFFFFu;
    return int32_t(v ? v : KorFileBanner::kZeroFallback);
}

int32_t KorFileKey::checksumStatus() const
{
    // A closing value decides alone; banner and producer count only when there is none.
    if (closingValue != 0)
        return closingValue == computeChecksum() ? ChecksumMatch : ChecksumMismatch;
    if (phraseMask == 0)
        return ChecksumBannerOnly;
    // The producer's first word, without regard to case.
    if (const char* text = producer.text()) {
        std::string name;
        for (const char* p = text; *p && !isWhite(static_cast<unsigned char>(*p)); ++p)
            name += char(std::toupper(static_cast<unsigned char>(*p)));
        // The name was put in upper case, so a product matches only if the table holds it in upper
        // case.
        for (const char* product : KorFileBanner::kProducts)
            if (name == product)
                return ChecksumOwnProducer;
    }
    return ChecksumForeign;
}

// ---- header scan

void KorFileInputBase::parseHeader()
{
    int64_t available = 0;
    const unsigned char* p = reserve(kLookAhead, &available, nullptr);
    if (available > kLookAhead)
        available = kLookAhead;
    // The test below reads p[0] and p[1], so two bytes are needed. A single byte counts as
    // unrecognised, none as an empty stream.
    if (!p || available < 2) {
        m_kind = available == 0 ? KorFileStreamEmpty : KorFileStreamUnrecognised;
        return;
    }
    std::string header;
    bool oldStyle = false;
    if (p[0] == 'v' && isWhite(p[1])) {
        oldStyle = true;
        m_kind = KorFileStreamAscii;
        int64_t i = 0;
        while (i < available && p[i] != '\r' && p[i] != '\n')
            ++i;
        // Tries line after line until one starts with the magic, with or without "# " before it.
        // Nothing is advanced here, so the "v" record and the lines after it remain for the
        // reader.
        while (i < available && header.empty()) {
            while (i < available && isWhite(p[i]))
                ++i;
            int64_t end = i;
            while (end < available && p[end] != '\r' && p[end] != '\n')
                ++end;
            // Takes in the line end, which can then serve as the white space the magic needs after
            // it.
            const int64_t lineEnd = end < available ? end + 1 : end;
            int64_t start = i;
            if (lineEnd - start >= 2) {
                if (p[start] == '#' && p[start + 1] == ' ')
                    start += 2;
                if (lineEnd - start >= 13 && startsWithMagic(p + start, lineEnd - start))
                    header.assign(reinterpret_cast<const char*>(p + start), size_t(lineEnd - start));
            }
            i = lineEnd;
        }
    } else {
        int64_t run = 0;
        while (run < available && ((p[run] >= 32 && p[run] <= 126) || p[run] == '\t'))
            ++run;
        if (run >= 13 && startsWithMagic(p, run)) {
            int64_t end = 0;
            while (end < available && p[end] != '\n')
                ++end;
            if (end < available)
                ++end;
            header.assign(reinterpret_cast<const char*>(p), size_t(end));
            // Consumes the header line with its line feed, so that decoding starts at the first
            // byte after it.
            advance(end, 0);
            m_headerConsumed = 1;
        } else if (run < available && (p[run] == '\n' || (p[run] == '\r' && run + 1 < available && p[run + 1] == '\n'))) {
            m_kind = KorFileStreamAscii;
            return;
        } else {
            m_kind = KorFileStreamUnrecognised;
            return;
        }
    }
    // An old-style input whose header was not found leaves here as ASCII.
    if (header.empty())
        return;

    // The header line is one ASCII record.
    auto* lineBuffer = new KorFileInputBuffer(header.data(), int64_t(header.size()));
    KorFileInputBase* base = lineBuffer;
    // Fills in the scan results by hand: this buffer holds nothing but the header line, which is
    // not to be scanned for a header again.
    base->m_headerScanned = 1;
    base->m_kind = KorFileStreamAscii;
    KorFileAsciiInput reader(lineBuffer, 1);
    const char* keyword = reader.nextToken();
    if (!keyword || (DW_strcasecmp(keyword, kMagic) != 0 && DW_strcasecmp(keyword, kOldMagic) != 0))
        return;
    m_headerLine = 1;
    // An old-style file is text whatever its header says less; a new-style header must name its
    // encoding. "korvane.file binary version=1.14.23" gives the binary kind and leaves
    // "version=1.14.23" in m_headerWords. If several encoding words occur, the last one wins.
    int32_t kind = oldStyle ? KorFileStreamAscii : KorFileStreamUnrecognised;
    while (const char* word = reader.nextToken()) {
        if (DW_strcasecmp(word, "compressed") == 0 || DW_strcasecmp(word, "compress") == 0)
            kind = KorFileStreamCompressed;
        else if (DW_strcasecmp(word, "binary") == 0)
            kind = KorFileStreamBinary;
        else if (DW_strcasecmp(word, "ASCII") == 0)
            kind = KorFileStreamAscii;
        else
            m_headerWords.put(word);
    }
    m_kind = kind;
}

void KorFileOutputBase::writeHeaderLine(int32_t kind, int32_t format, int32_t subformat)
{
    // The numbers are those of KorFileStreamKind, and parseHeader reads the words back.
    const char* word = kind == 1 ? "ASCII" : kind == 2 ? "binary" : kind == 3 ? "compressed" : "Unknown";
    char text[128];
    int n = std::snprintf(text, sizeof text, "korvane.file %s version=%s", word, KorFile::libraryVersion());
    // Zero values are left out, and a subformat appears only along with a format: kind 1, format 1
    // and subformat 0 end in "format=1".
    if (format != 0) {
        n += std::snprintf(text + n, sizeof text - size_t(n), " format=%d", format);
        if (subformat != 0)
            n += std::snprintf(text + n, sizeof text - size_t(n), " subformat=%d", subformat);
    }
    writeBytes(text, size_t(n));
    for (const std::string& w : m_headerWords.words()) {
        writeBytes(" ", 1);
        writeBytes(w.data(), w.size());
    }
    writeBytes("\n", 1);
}

// ---- KorFileInput

KorFileInput::KorFileInput(KorFileInputBase* buffer, int32_t firstLine)
    : m_buffer(buffer), m_line(firstLine), m_firstLine(firstLine), m_headerLine(buffer && buffer->hasHeaderLine())
{
    std::memcpy(m_floatLayout, hostLayout()->layout, sizeof m_floatLayout);
    // Without a buffer the reader starts out ended, with the default format.
    if (!buffer) {
        m_ended = 1;
        return;
    }
    const KorFileHeaderWords& words = buffer->headerWords();
    if (const char* contents = words.value("contents")) {
        std::string piece;
        for (const char* p = contents;; ++p) {
            // The terminating zero also acts as a separator, so the last piece is stored before
            // the loop ends. Empty pieces are dropped: "a=1,,b" gives "a=1" and "b".
            if (*p == 0 || *p == ',' || isWhite(static_cast<unsigned char>(*p))) {
                if (!piece.empty())
                    m_contentsWords.push_back(piece);
                piece.clear();
                if (*p == 0)
                    break;
            } else {
                piece += *p;
            }
        }
    }
    if (const char* format = words.value("format")) {
        m_format = int32_t(std::strtol(format, nullptr, 10));
        if (const char* subformat = words.value("subformat"))
            m_subformat = int32_t(std::strtol(subformat, nullptr, 10));
    }
    // The unsigned cast turns negative numbers into large ones, so one comparison lets only 0 and
    // 1 through.
    if (uint32_t(m_format) > 1u)
        DW_message(16, "KorFile format=%d not supported.", m_format);
    else if (m_format == 1 && m_subformat != 0)
        DW_message(1, "KorFile format=%d subformat=%d is higher than current library. Reading may be incomplete.",
                   m_format, m_subformat);
}

KorFileInput::~KorFileInput()
{
    delete m_buffer;
}

void KorFileInput::skipLine() {}

void KorFileInput::noteDamaged(const std::string& what)
{
    // Keeps the first damage, since later ones may merely follow from it.
    if (m_damage.empty())
        m_damage = what;
    m_ended = 1;
}

// Goes from the most to the least specific cause: a closing record settles the matter, damage
// comes before a cut record, and a missing closing record is reported last.
std::string KorFileInput::endProblem() const
{
    if (m_closed)
        return std::string();
    const std::string where = std::string(positionWord()) + " " + std::to_string(positionNumber());
    if (!m_damage.empty())
        return "is damaged at " + where + " (" + m_damage + ")";
    if (m_endedInside)
        return "ends inside " + where + (m_headerLine ? ", before its closing \"EOF\" record" : "");
    // A file without the header line was not made by a record-file writer
    // (an old-style export, a hand-written file): it has no closing record
    // to miss.
    if (!m_headerLine)
        return std::string();
    // The position is that of the record that was due next, so 1 means that none was read; at 13
    // the text below names record 12.
    if (positionNumber() <= 1)
        return "holds no records and no closing \"EOF\" record";
    return "ends after " + std::string(positionWord()) + " " + std::to_string(positionNumber() - 1) +
           " without its closing \"EOF\" record";
}

void KorFileInput::finishInput()
{
    if (m_buffer) {
        int32_t bit = 0;
        // Asks for the bit offset within the current byte. At offset 3 the remaining 5 bits are
        // skipped; at 0 nothing is, or a whole byte would be lost.
        m_buffer->reserve(1, nullptr, &bit);
        if (bit)
            m_buffer->advance(0, 8 - bit);
    }
    m_ended = 1;
}

void KorFileInput::noteProducerValue(KorFileItem* item)
{
    const DW_String text = item->asString();
    noteItem(text.text() ? text.text() : "");
}

// Called with each record's keyword. The resets come first, so that producer capture from an
// earlier "v" record cannot reach into this one.
bool KorFileInput::readBannerRecord(const char* keyword)
{
    producerState = 0;
    inBanner = 0;
    if (!keyword || !*keyword)
        return false;
    // Most records are none of the three.
    if (keyword[0] != 'v' && keyword[0] != 'C' && keyword[0] != 'E')
        return false;
    // Returns false although the keyword is known: the record belongs to the caller, and its first
    // item is captured as it is read.
    if (std::strcmp(keyword, "v") == 0) {
        producerState = 1;
        return false;
    }
    if (std::strcmp(keyword, "Copyright") == 0) {
        // Keeps nextItem from counting the text as an ordinary item. Keyword and text are then
        // added by their character codes, just as writeBanner does.
        inBanner = 1;
        KorFileItem* item = nextItem();
        DW_String text = item->asString();
        const char* t = text.text() ? text.text() : "";
        notePhrases(t);
        inBanner = 0;
        addCodes("Copyright");
        addCodes(t);
        return true;
    }
    if (std::strcmp(keyword, "EOF") == 0) {
        inBanner = 1;
        KorFileItem* item = nextItem();
        // A record without an item, as written with omitChecksum, gives 0 and so counts as having
        // no closing value.
        closingValue = item == KorFileItem_none() ? 0 : int32_t(item->asInt64());
        while (!ended() && nextItem() != KorFileItem_none()) {
        }
        finishInput();
        m_closed = 1;
        return true;
    }
    return false;
}

// ---- KorFileOutput

KorFileOutput::KorFileOutput(KorFileOutputBase* buffer) : m_buffer(buffer)
{
    std::memcpy(m_floatLayout, hostLayout()->layout, sizeof m_floatLayout);
}

KorFileOutput::~KorFileOutput()
{
    // Only flushes: the derived part is already destroyed here and close() is pure virtual in this
    // class, so it cannot be called.
    if (m_buffer)
        m_buffer->flush();
    delete m_buffer;
}

bool KorFileOutput::finish()
{
    // Must come before the buffer is finished, so that whatever the derived writer still puts out
    // reaches the sink.
    close();
    return m_buffer ? m_buffer->finish() : false;
}

void KorFileOutput::writeItemAndFree(KorFileItem* item)
{
    writeItem(item);
    delete item;
}

void KorFileOutput::writeItem(KorFileItem* item)
{
    if (!item) {
        writeString("");
        return;
    }
    // An item that carries its own text is written as that text, whatever its type, instead of
    // being formatted again.
    if (item->text().length() > 0) {
        writeString(item->text().text());
        return;
    }
    switch (item->type()) {
    case KorFileItemType::Char:
    case KorFileItemType::UChar: {
        DW_String text = item->asString();
        writeString(text.text() ? text.text() : "");
        break;
    }
    case KorFileItemType::Int16:
    case KorFileItemType::Int32:
    case KorFileItemType::Int64: writeInt(item->asInt64()); break;
    // Kept apart from the signed types, as the upper half of the UInt64 range does not fit
    // int64_t.
    case KorFileItemType::UInt16:
    case KorFileItemType::UInt32:
    case KorFileItemType::UInt64: writeUnsigned(item->asUInt64()); break;
    case KorFileItemType::Float32:
    case KorFileItemType::Float64: writeDouble(item->asDouble()); break;
    case KorFileItemType::Rational: {
        const DW_Rational r = item->asRational();
        writeRational(r.numerator, r.denominator);
        break;
    }
    // Still writes an item, so the ones after it keep their place in the record.
    default: writeString(""); break;
    }
}

// Appends to the comma-separated contents word: ("a", "1") and then ("b", null) give
// "contents=a=1,b". Call it before placeRecord writes the header. A comma or white space inside a
// name or value would make the reader split it.
void KorFileOutput::addContents(const char* name, const char* value)
{
    const char* old = m_buffer->headerWords().value("contents");
    std::string now = old ? old : "";
    if (!now.empty())
        now += ',';
    now += name ? name : "";
    if (value && *value) {
        now += '=';
        now += value;
    }
    m_buffer->headerWords().put("contents=" + now);
}

void KorFileOutput::writeBannerIfWanted()
{
    if (!omitBanner)
        writeBanner();
}

void KorFileOutput::writeBanner()
{
    // The banner may be placed by the closing record, which is itself not
    // counted: keep the caller's inBanner.
    const int32_t outer = inBanner;
    for (const char* line : KorFileBanner::kLines) {
        inBanner = 1;
        beginRecord("Copyright");
        writeString(line);
        inBanner = 0;
        // Must match what readBannerRecord adds for each banner record, or the two sums drift
        // apart.
        addCodes("Copyright");
        addCodes(line);
    }
    inBanner = outer;
}

void KorFileOutput::writeEofRecord()
{
    inBanner = 1;
    // Begun first: after a lone "v" record this places the banner, which the
    // checksum covers.
    beginRecord("EOF");
    // inBanner is still set, so writing the checksum does not count as an item.
    if (!omitChecksum)
        writeInt(computeChecksum());
    inBanner = 0;
}

// m_recordState is 0 before the first record, 1 after a leading "v" record, 3 while the header has
// just been placed behind it, and 2 from then on.
char KorFileOutput::placeRecord(const char* keyword)
{
    const bool isV = keyword && std::strcmp(keyword, "v") == 0;
    switch (m_recordState) {
    case 0:
        // A leading "v" record goes out ahead of the header, which waits for the next record. That
        // gives the old-style layout parseHeader looks for.
        if (isV) {
            m_recordState = 1;
            producerState = 1;
        } else {
            m_buffer->writeHeaderLine(1, m_format, m_subformat);
            m_recordState = 2;
            producerState = 0;
        }
        // No separator: the file is either still empty or ends with the header's line feed.
        return 0;
    case 1:
        m_buffer->writeBytes("\n# ", 3);
        m_buffer->writeHeaderLine(1, m_format, m_subformat);
        // Set before the banner is written; a banner record that arrived here in state 1 would
        // place the header and banner once more.
        m_recordState = 3;
        writeBannerIfWanted();
        break;
    default: break;
    }
    if (m_recordState == 3)
        m_recordState = 2;
    // As in the reader, only the first item of a "v" record names the
    // producer (never a banner line or an item of a later record).
    producerState = isV ? 1 : 0;
    return '\n';
}
