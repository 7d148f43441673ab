#pragma once
// Writer of the ASCII encoding, the only encoding the program writes.

#include <recordfile/korfile.h>

class KorFileAsciiOutput : public KorFileOutput {
public:
    // Takes the buffer.
    explicit KorFileAsciiOutput(KorFileOutputBase* buffer);
    ~KorFileAsciiOutput() override;

    void close() override;
    void writeComment(const char* text) override;
    void writeDouble(double x) override;
    void writeInt(int64_t v) override;
    void beginRecord(const char* keyword) override;
    void writeRational(double numerator, double denominator) override;
    void writeString(const char* text) override;
    void writeUnsigned(uint64_t v) override;

    // separator: 0, '\n' or ' '.
    void writeText(char separator, const char* text);

    // The text writeDouble writes: "%-.17g" with the representation noise
    // of the last digits removed.
    static int formatDouble(char* out, std::size_t room, double x);

private:
    void writePlaceholder();

    int32_t m_keywordWritten = 0;
};
