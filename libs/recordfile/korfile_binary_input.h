#pragma once
// Reader of the binary encoding: after the ASCII header line, records of
// tagged items (one tag byte, a payload), each ended by a line feed.
// Integers are little-endian, floats big-endian. The program never writes it.

#include "korfile.h"

#include <string>

class KorFileBinaryInput : public KorFileInput {
public:
    KorFileBinaryInput(KorFileInputBase* buffer, int32_t firstLine);

    const char* nextRecord() override;
    const char* recordComment() override;
    KorFileItem* nextItem() override;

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

    KorFileLine m_record;
};
