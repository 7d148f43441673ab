#pragma once
// The record-file container shared by every encoding: header line, banner
// records, producer record, closing "EOF" record and checksum, and the
// abstract reader and writer.

#include <recordfile/korfile_buffer.h>
#include <recordfile/korfile_item.h>

#include <utility/dw_string.h>

#include <cstdint>
#include <string>
#include <vector>

// Kinds of record-file streams, from the header scan.
enum KorFileStreamKind : int32_t {
    KorFileStreamUnrecognised = 0,
    KorFileStreamAscii = 1,
    KorFileStreamBinary = 2,
    KorFileStreamCompressed = 3,
    KorFileStreamEmpty = 4,
};

class KorFile {
public:
    // The library's version text, as registered under "libKorFile".
    static const char* libraryVersion();
    // Layout of 32- and 64-bit floats on this host: 0 big-endian, 1
    // little-endian. An unknown layout ends the process.
    static void detectFloatLayout(int32_t layout[2]);
    // True when the exponent bits of a host-order double are all ones.
    static bool isNotFinite(const unsigned char bytes[8]);
};

// Banner and checksum state shared by readers and writers.
//
// The checksum covers keywords and item counts only, not item values: it
// marks a file as written by this library; it is no integrity or security
// check, and status 4 must never be presented as "file intact".
class KorFileKey : public KorFile {
public:
    // Closing value equals the recomputed checksum.
    static constexpr int32_t ChecksumMatch = 4;
    // No closing value, but the full banner was read.
    static constexpr int32_t ChecksumBannerOnly = 3;
    // No closing value and no full banner; the producer is one of the maker's tools.
    static constexpr int32_t ChecksumOwnProducer = 2;
    // No closing value, no banner, foreign producer.
    static constexpr int32_t ChecksumForeign = 1;
    // A non-zero closing value that differs from the checksum.
    static constexpr int32_t ChecksumMismatch = 0;

    bool isBannerLine(const char* text);
    void notePhrases(const char* text);
    // Adds the character codes of text (nothing while a banner record is handled).
    void addToSum(const char* text);
    void setProducerIfUnset(const char* text);
    int32_t computeChecksum() const;
    int32_t checksumStatus() const;

    int32_t producerState = 0;
    int32_t genericBannerSeen = 0;
    int32_t inBanner = 0;
    int32_t omitBanner = 0;
    int32_t omitChecksum = 0;
    int32_t phraseMask = 15;
    int32_t runningSum = 0;
    int32_t closingValue = 0;
    DW_String producer;

protected:
    void addCodes(const char* text);
    // One item passed to or from the caller: counted, producer capture.
    void noteItem(const char* text)
    {
        if (!inBanner)
            runningSum = int32_t(uint32_t(runningSum) + 1u);
        if (producerState != 0)
            captureProducer(text);
    }
    void captureProducer(const char* text);
};

class KorFileInput : public KorFileKey {
public:
    // Takes the buffer (freed with the reader); the header scan has run.
    KorFileInput(KorFileInputBase* buffer, int32_t firstLine);
    virtual ~KorFileInput();
    KorFileInput(const KorFileInput&) = delete;
    KorFileInput& operator=(const KorFileInput&) = delete;

    // Keyword of the next record ("" for comment and empty lines); null at the end.
    virtual const char* nextRecord() = 0;
    // Reads the remaining items; the record's trailing comment or null.
    virtual const char* recordComment() = 0;
    // Next item (owned by the reader), or the shared None item.
    virtual KorFileItem* nextItem() = 0;
    virtual void skipLine();

    // Consumes banner and closing records; true when consumed.
    bool readBannerRecord(const char* keyword);
    // Skips to the next byte boundary and ends the input.
    virtual void finishInput();
    // Counts an item handed to the caller and passes its text form to
    // producer capture (formatted only when the producer is wanted).
    void noteItemValue(KorFileItem* item)
    {
        if (producerState == 1)
            noteProducerValue(item);
        else
            noteItem(nullptr);
    }
    void noteProducerValue(KorFileItem* item);

    const std::vector<std::string>& contentsWords() const { return m_contentsWords; }
    int32_t format() const { return m_format; }
    int32_t subformat() const { return m_subformat; }
    int32_t lineNumber() const { return m_line; }
    bool ended() const { return m_ended != 0; }
    KorFileInputBase* buffer() const { return m_buffer; }

    // Every record-file writer closes a file with its "EOF" record: records
    // of a file with the header line that end without it are a file cut
    // short (a copy that broke off, a disk that filled) or data no reader
    // can follow; a file of any kind that ends inside a record was cut.
    // Empty once the closing record was read (or a headerless file ended
    // after a whole record); otherwise where and how the input ended, e.g.
    // "ends inside line 312, before its closing "EOF" record". Meaningful
    // once nextRecord has returned null.
    std::string endProblem() const;
    bool closed() const { return m_closed != 0; }
    // The records ended after a whole record, undamaged, and only the
    // closing record is missing: a content reader whose declared counts are
    // all met may take the file (the closing record only carries the
    // checksum).
    bool lacksOnlyItsClosingRecord() const
    {
        return !m_closed && m_damage.empty() && !m_endedInside && m_headerLine && positionNumber() > 1;
    }
    // Where the current record is, e.g. "line 29" or "record 12".
    std::string position() const { return std::string(positionWord()) + " " + std::to_string(positionNumber()); }
    std::string positionName() const { return positionWord(); }
    int64_t recordNumber() const { return positionNumber(); }

protected:
    // Where the records of this encoding are counted ("line" or "record")
    // and the number of the current one.
    virtual const char* positionWord() const { return "record"; }
    virtual int64_t positionNumber() const { return int64_t(m_line) - m_firstLine + 1; }
    // The data ran out inside a record, or could not be followed.
    void noteEndedInside() { m_endedInside = 1; }
    void noteDamaged(const std::string& what);

    int32_t m_floatLayout[2];
    KorFileInputBase* m_buffer;
    int32_t m_line;
    int32_t m_ended = 0;
    int32_t m_format = 1;
    int32_t m_subformat = 0;
    std::vector<std::string> m_contentsWords;
    int32_t m_firstLine = 1;
    int32_t m_headerLine = 0;
    int32_t m_closed = 0;
    int32_t m_endedInside = 0;
    std::string m_damage;
};

class KorFileOutput : public KorFileKey {
public:
    // Takes the buffer.
    explicit KorFileOutput(KorFileOutputBase* buffer);
    // Derived writers close first; this flushes and frees the buffer.
    virtual ~KorFileOutput();
    KorFileOutput(const KorFileOutput&) = delete;
    KorFileOutput& operator=(const KorFileOutput&) = delete;

    virtual void close() = 0;
    virtual void writeComment(const char* text) = 0;
    virtual void writeDouble(double x) = 0;
    virtual void writeInt(int64_t v) = 0;
    virtual void beginRecord(const char* keyword) = 0;
    virtual void writeRational(double numerator, double denominator) = 0;
    virtual void writeString(const char* text) = 0;
    virtual void writeUnsigned(uint64_t v) = 0;
    virtual void writeItemAndFree(KorFileItem* item);
    virtual void writeItem(KorFileItem* item);

    void addContents(const char* name, const char* value);
    void writeBannerIfWanted();
    void writeBanner();
    void writeEofRecord();

    // Closes, flushes and releases the sink (an owned file is closed);
    // false when any output was lost.
    bool finish();
    KorFileOutputBase* buffer() const { return m_buffer; }

protected:
    // Header and banner placement for a new record; returns the separator
    // to write before the keyword (0 or a line feed).
    char placeRecord(const char* keyword);
    int32_t m_floatLayout[2];
    int32_t m_recordState = 0;
    int32_t m_closed = 0;
    int32_t m_format = 1;
    int32_t m_subformat = 0;
    KorFileOutputBase* m_buffer;
};
