#pragma once
// Reader of the set-file XML dialect. Tags and attribute names become integer
// ids from a keyword table that the caller supplies; syntax errors are thrown
// as a translated QString that the caller shows.

#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace Zp5d {

// Tags and attribute names share one table; lookups are case-sensitive.
using XmlKeywordTable = std::map<QString, int>;

// Deeper nesting than any set file has is taken for a corrupt file; without
// a bound the recursive reader could overflow the stack.
constexpr int kXmlMaxDepth = 256;
// Most set-file elements carry up to four attributes (a label its text and
// two coordinates, a marker's point three).
constexpr int kXmlTypicalAttributes = 4;

class CXmlInNode {
public:
    explicit CXmlInNode(int id) : mId(id) {}
    CXmlInNode(const CXmlInNode&) = delete;
    CXmlInNode& operator=(const CXmlInNode&) = delete;
    ~CXmlInNode();

    int id() const { return mId; }
    const std::vector<CXmlInNode*>& children() const { return mChildren; } // document order
    const std::vector<std::pair<int, QString>>& attributes() const { return mAttributes; }

    void appendChild(CXmlInNode* child); // takes ownership
    void appendAttribute(int id, const QString& value)
    {
        // Room for a typical element's attributes at once: growing one by
        // one costs an allocation per attribute in files of many elements.
        if (mAttributes.empty())
            mAttributes.reserve(kXmlTypicalAttributes);
        mAttributes.emplace_back(id, value);
    }

private:
    int mId;
    std::vector<CXmlInNode*> mChildren;                // owned
    std::vector<std::pair<int, QString>> mAttributes;  // values unescaped
};

class CXmlTokenizer {
public:
    enum Kind {
        TagStart = 0,      // "<"
        CloseTagStart = 1, // "</"
        EmptyTagEnd = 2,   // "/>"
        String = 3,        // text between double quotes
        Name = 4,          // run of name characters
        TagEnd = 5,        // ">"
        Slash = 6,         // "/" alone
        Equals = 7,        // "="
        End = 8            // end of text
    };
    struct Token {
        int kind = End;
        QString value; // names and strings only
        int start = 0; // where in the text it begins
    };

    explicit CXmlTokenizer(const QString& text);

    Token next();
    // The following next() returns the token; pushed tokens come back last in, first out.
    void pushBack(const Token& token);

    // Signs of a document cut short, for the reader: a string whose closing
    // quote never came (everything after it is inside the string); nothing
    // but blanks left; the last token ran up to the very end of the text.
    bool metUnclosedString() const { return mUnclosedString; }
    bool onlyBlanksLeft() const;
    bool textExhausted() const { return mPushedBack.empty() && mPosition >= mLength; }

    // The token that next() returned last: its kind and where it begins.
    int lastKind() const { return mLastKind; }
    int lastStart() const { return mLastStart; }
    const QString& text() const { return mText; }

private:
    Token scan();

    const QString mText;
    const int mLength;
    int mPosition = 0;
    std::vector<Token> mPushedBack;
    bool mUnclosedString = false;
    int mLastKind = End;
    int mLastStart = 0;
};

// "&amp;" last, so that an escaped entity text comes back as that text.
QString unescapeXmlValue(const QString& value);

// A set file's bytes as text: UTF-8 unless a UTF-16 or UTF-32 byte-order
// mark says otherwise, the mark left out. Bytes that are no text in the
// encoding read as U+FFFD: the file is taken, with one warning (through the
// calling thread's warning limiter) naming the file and the first line that
// holds them.
QString decodeSetFileText(const QByteArray& bytes, const QString& fileName);

// The root element, or null when the document holds only its type line.
// The caller owns the tree. A document that ends before its root element is
// closed (inside an element, a tag, a value or the root's closing tag) was
// cut short: an error names the line it ends on and the open element.
CXmlInNode* parseXmlDocument(const QString& text, const XmlKeywordTable& keywords, const QString& documentType);

// Parses one element whose "<" has just been read and appends it to the
// parent; without a parent the caller owns the returned node. Returns null
// when no element follows the "<". depth is that of the new element.
CXmlInNode* parseXmlNode(CXmlTokenizer& tokenizer, const XmlKeywordTable& keywords, CXmlInNode* parent,
                         int depth = 1);

} // namespace Zp5d
