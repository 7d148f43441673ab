#pragma once
// Reader of the ASCII encoding: one record per line, keyword first, items
// separated by blanks, an optional comment after "#". Also parses the header
// line itself.
//
// Files of millions of records are read with no allocation per record or
// item: plain tokens are taken from the input window in one sweep (anything
// with quotes, escapes or comments goes byte by byte), numbers are read
// straight from the token, the items of a record are reused for the next
// one, and an item's written text becomes a string handle only when asked for.

#include <recordfile/korfile.h>

#include <cstddef>
#include <memory>
#include <vector>

// The numbers of a run of like records (see readNumberRun), in file order:
// each record's integer items in ints and its real items in reals, record
// after record. The storage is kept from call to call.
struct KorFileNumberRun {
    int32_t records = 0;
    const int32_t* ints = nullptr;
    const double* reals = nullptr;
    std::unique_ptr<int32_t[]> intStore;
    std::unique_ptr<double[]> realStore;
    int64_t intRoom = 0;
    int64_t realRoom = 0;
};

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

    // Reads ahead the records that follow the current one while they have
    // the plain form "KEY n1 n2 ...\n": the keyword letter at the start of
    // the line, one number per letter of layout ('i' an integer of at most
    // 9 digits, 'r' any number, read as a double), blanks and tabs between.
    // Stops before the first record of any other form (left to nextRecord),
    // at the latest after one window of input; the records read are as if
    // nextRecord had returned each of them, except that their items are not
    // counted: the caller counts the items it uses with noteItems. Returns
    // the number of records read.
    int32_t readNumberRun(char keyword, const char* layout, KorFileNumberRun* run);
    // Counts n items handed to the caller (records of runs are neither
    // banner nor producer records).
    void noteItems(int64_t n) { runningSum = int32_t(uint32_t(runningSum) + uint32_t(n)); }

    // Next token of the current line; null at the end of the line or input.
    const char* nextToken(int32_t* kind = nullptr);
    // Number recognition for a plain token; the item keeps the token as text.
    static void parseToken(KorFileItem* item, const char* token);

    const KorFileLine& line() const { return m_line_; }
    // Whether the input ended inside a quoted text or right after its
    // escape character: the text was cut short inside a record.
    bool endedInsideQuote() const { return m_endedInsideQuote; }

    // Test switch: every token takes the byte-by-byte path, so that the
    // tests can compare the two paths on the same input.
    static bool byteByByteOnly;
    // The window of readNumberRun; tests make it small so that small inputs
    // are split into many windows. The byte-by-byte switch turns runs off.
    static int64_t runWindow;

protected:
    const char* positionWord() const override { return "line"; }
    int64_t positionNumber() const override { return m_line; }

private:
    // Look-ahead window over the buffer.
    int peek();
    void take();
    // The next bytes of the input in view, up to the given count.
    void refill(int64_t bytes);
    void storeByte(char c);
    // The next token's bytes (not terminated; in the window or in the token
    // store); false at the end of the line or input.
    bool scanToken(int32_t* kind, const char** text, std::size_t* length);
    bool scanTokenByteByByte(int32_t* kind, const char** text, std::size_t* length);
    // Drops tokens to the end of the line, then consumes one line end.
    void finishLine();
    // A zero-terminated copy of a token that lives until the next record.
    const char* keepText(const char* text, std::size_t length);
    // An item for the current record, reused from earlier records.
    KorFileItem* freshItem();
    // The current record's items go back to the pool.
    void startRecord();

    KorFileLine m_line_;
    char* m_token = nullptr;
    std::size_t m_tokenCapacity = 0;
    std::size_t m_tokenLength = 0;
    const unsigned char* m_window = nullptr;
    int64_t m_windowAvailable = 0;
    int64_t m_windowUsed = 0;
    // Texts of the current record's tokens, which its items refer to.
    std::vector<char> m_texts;
    std::size_t m_textsUsed = 0;
    // Items handed out for the current record come first.
    std::vector<KorFileItem*> m_items;
    std::size_t m_itemsUsed = 0;
    // Bytes read by readNumberRun since a run last ended.
    int64_t m_runStreak = 0;
    bool m_endedInsideQuote = false;
};
