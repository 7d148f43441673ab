#pragma once
// Reader of the ASCII encoding: one record per line, keyword first, items
// separated by blanks, an optional comment after "#". Also parses the header
// line itself.

#include "korfile.h"

#include <cstddef>

class KorFileAsciiInput : public KorFileInput {
public:
    // Token kinds of nextToken.
    enum : int32_t { PlainToken = 0, QuotedToken = 1, CommentToken = 2 };

    KorFileAsciiInput(KorFileInputBase* buffer, int32_t firstLine);
    ~KorFileAsciiInput() override;

    const char* nextRecord() override;
    const char* recordComment() override;
    KorFileItem* nextItem() override;
    void skipLine() override;
    void finishInput() override;

    // Next token of the current line; null at the end of the line or input.
    const char* nextToken(int32_t* kind = nullptr);
    // Number recognition for a plain token; the item keeps the token as text.
    static void parseToken(KorFileItem* item, const char* token);

    const KorFileLine& line() const { return m_line_; }

private:
    // Look-ahead window over the buffer.
    int peek();
    void take();
    void refill();
    void storeByte(char c);
    // Drops tokens to the end of the line, then consumes one line end.
    void finishLine();

    KorFileLine m_line_;
    char* m_token = nullptr;
    std::size_t m_tokenCapacity = 0;
    std::size_t m_tokenLength = 0;
    const unsigned char* m_window = nullptr;
    int64_t m_windowAvailable = 0;
    int64_t m_windowUsed = 0;
};
