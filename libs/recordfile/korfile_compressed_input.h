#pragma once
// Reader of the compressed encoding: after the ASCII header line, one bit
// stream in which each record is coded against the previous record with the
// same keyword (its template) and against move-to-front caches of recent
// values. The program never writes it.

#include <recordfile/korfile.h>

#include <string>
#include <vector>

// Templates and value caches of the compressed encoding.
class KorFileCache {
public:
    static constexpr int kCacheSize = 65;
    static constexpr int kRecentLines = 64;

    KorFileCache();
    ~KorFileCache();
    KorFileCache(const KorFileCache&) = delete;
    KorFileCache& operator=(const KorFileCache&) = delete;

    // Files the current line as its keyword's template, then starts a new
    // current line (none for a null keyword).
    void beginLine(const char* keyword);
    // Drops the current line without filing it (a record cut short).
    void dropLine();

    // Values at a cache position, moved to the front.
    int64_t takeInt(int position);
    uint64_t takeUnsigned(int position);
    double takeDouble(int position);
    DW_Rational takeRational(int position);
    void insertInt(int64_t v);
    void insertDouble(double v);

    KorFileLine* current() const { return m_current; }
    // Template of the current line's keyword, or null.
    KorFileLine* currentTemplate() const { return m_foundIndex >= 0 ? m_templates[size_t(m_foundIndex)] : nullptr; }
    KorFileLine* recentLine(int position) const
    {
        return position >= 0 && size_t(position) < m_recent.size() ? m_recent[size_t(position)] : nullptr;
    }
    KorFileLine* templateAt(uint64_t index) const { return index < m_templates.size() ? m_templates[size_t(index)] : nullptr; }
    int32_t foundIndex() const { return m_foundIndex; }
    int32_t recentPosition() const { return m_recentPosition; }

private:
    int64_t m_intCache[kCacheSize];
    double m_doubleCache[kCacheSize];
    DW_Rational m_rationalCache[kCacheSize];
    std::vector<KorFileLine*> m_recent; // most recent first, at most 64
    KorFileLine* m_current = nullptr;
    int32_t m_searchPosition = 0;
    int32_t m_foundIndex = -1;
    int32_t m_recentPosition = -1;
    std::vector<KorFileLine*> m_templates; // owned, sorted by keyword bytes
    KorFileLine* m_spareLine = nullptr;    // a replaced template, owned, for the next line
};

class KorFileCompressedInput : public KorFileInput {
public:
    KorFileCompressedInput(KorFileInputBase* buffer, int32_t firstLine);

    const char* nextRecord() override;
    const char* recordComment() override;
    KorFileItem* nextItem() override;
    void finishInput() override;

    // Decodes one whole record into the cache's current line.
    void readRecord();

    static constexpr uint64_t kMaxText = 10485760;

    const KorFileCache& cache() const { return m_cache; }

private:
    uint32_t bits(int n);
    bool bit() { return bits(1) != 0; }
    uint64_t readUnsigned();
    int64_t readSigned();
    bool readString(std::string& text);
    bool readDouble(double* value);
    // The unknown-format message; ends the input.
    void formatError();

    // The bits are read from a large window of the buffer, which learns of
    // the bits taken only when the window moves (or the input is finished):
    // two calls into the buffer per field would cost more than the decoding.
    void syncBits();
    // Fills the accumulator from the window (moving the window when it is
    // used up); true when it then holds at least n bits.
    bool loadBits(int n);

    KorFileCache m_cache;
    int32_t m_nextIndex = 0;
    std::string m_text;
    std::vector<int32_t> m_classes;
    const unsigned char* m_bitWindow = nullptr;
    int64_t m_bitBytes = 0;  // bytes in the window
    int64_t m_bitLoaded = 0; // bytes of the window loaded into the accumulator
    int64_t m_bitFirst = 0;  // bits of the window's first byte taken before it
    uint64_t m_acc = 0;      // the next bits, the first one highest
    int m_accBits = 0;
};
