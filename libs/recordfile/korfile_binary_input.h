#pragma once
// Reader of the binary encoding: after the ASCII header line, records of
// tagged items (one tag byte, a payload), each ended by a line feed.
// Integers are little-endian, floats big-endian. The program never writes it.

#include <recordfile/korfile.h>

#include <cstddef>
#include <string>
#include <vector>

class KorFileBinaryInput : public KorFileInput {
public:
    KorFileBinaryInput(KorFileInputBase* buffer, int32_t firstLine);
    ~KorFileBinaryInput() override;

    const char* nextRecord() override;
    const char* recordComment() override;
    KorFileItem* nextItem() override;
    void finishInput() override;

    // Longest text accepted; a longer one ends the input with a message.
    static constexpr uint32_t kMaxText = 10485760;

    const KorFileLine& line() const { return m_record; }

private:
    // Reads count bytes of text, gathered across refills; false when the
    // text exceeded kMaxText (the input has ended).
    bool readText(uint64_t count, std::string& text);
    uint64_t readLittle(const unsigned char* p, int n) const;
    double readBigDouble(const unsigned char* p) const;
    float readBigFloat(const unsigned char* p) const;

    // An item for the current record, reused from earlier records (a file
    // of millions of items allocates none per item); set to None.
    KorFileItem* freshItem();
    // Gives back the item freshItem handed out last.
    void unusedItem() { --m_itemsUsed; }

    // The bytes are read from a large window of the buffer, which learns of
    // the bytes taken when the window moves (or the input is finished).
    // ensure gives the bytes available from the window's position, at least
    // n unless the data ends.
    int64_t ensure(int64_t n);
    void syncWindow();

    KorFileLine m_record;
    const unsigned char* m_window = nullptr;
    int64_t m_windowBytes = 0;
    int64_t m_windowUsed = 0;
    std::vector<KorFileItem*> m_items;
    std::size_t m_itemsUsed = 0;
};
