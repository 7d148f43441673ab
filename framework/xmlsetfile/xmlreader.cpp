#include "xmlreader.h"

#include <QCoreApplication>

#include <memory>

namespace Zp5d {

namespace {

QString parseError(const char* text)
{
    return QCoreApplication::translate("Zephrane", text);
}

bool endsName(QChar c)
{
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('/') || c == QLatin1Char('<') ||
           c == QLatin1Char('=') || c == QLatin1Char('>');
}

} // namespace

CXmlInNode::~CXmlInNode()
{
    for (CXmlInNode* child : mChildren)
        delete child;
}

void CXmlInNode::appendChild(CXmlInNode* child)
{
    if (child)
        mChildren.push_back(child);
}

CXmlTokenizer::CXmlTokenizer(const QString& text) : mText(text), mLength(text.length()) {}

void CXmlTokenizer::pushBack(const Token& token)
{
    mPushedBack.push_back(token);
}

CXmlTokenizer::Token CXmlTokenizer::next()
{
    if (!mPushedBack.empty()) {
        Token t = mPushedBack.back();
        mPushedBack.pop_back();
        return t;
    }
    for (;;) {
        if (mPosition >= mLength)
            return {End, QString()};
        const QChar c = mText.at(mPosition++);
        if (c == QLatin1Char('"')) {
            const int close = mText.indexOf(QLatin1Char('"'), mPosition);
            // Unclosed: an empty string, and scanning goes on after the quote.
            if (close < 0 || close >= mLength) {
                mUnclosedString = true;
                return {String, QString("")};
            }
            Token t{String, mText.mid(mPosition, close - mPosition)};
            mPosition = close + 1;
            return t;
        }
        if (c == QLatin1Char('<')) {
            if (mPosition < mLength && mText.at(mPosition) == QLatin1Char('/')) {
                ++mPosition;
                return {CloseTagStart, QString()};
            }
            return {TagStart, QString()};
        }
        if (c == QLatin1Char('/')) {
            if (mPosition < mLength && mText.at(mPosition) == QLatin1Char('>')) {
                ++mPosition;
                return {EmptyTagEnd, QString()};
            }
            return {Slash, QString()};
        }
        if (c == QLatin1Char('='))
            return {Equals, QString()};
        if (c == QLatin1Char('>'))
            return {TagEnd, QString()};
        if (c.isSpace()) {
            while (mPosition < mLength && mText.at(mPosition).isSpace())
                ++mPosition;
            continue;
        }
        const int start = mPosition - 1;
        while (mPosition < mLength && !endsName(mText.at(mPosition)))
            ++mPosition;
        return {Name, mText.mid(start, mPosition - start)};
    }
}

bool CXmlTokenizer::onlyBlanksLeft() const
{
    for (const Token& t : mPushedBack) {
        if (t.kind != End)
            return false;
    }
    for (int i = mPosition; i < mLength; ++i) {
        if (!mText.at(i).isSpace())
            return false;
    }
    return true;
}

QString unescapeXmlValue(const QString& value)
{
    QString text = value;
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

CXmlInNode* parseXmlNode(CXmlTokenizer& tokenizer, const XmlKeywordTable& keywords, CXmlInNode* parent, int depth)
{
    using T = CXmlTokenizer;
    if (depth > kXmlMaxDepth)
        throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (Bad node)"));

    const T::Token tag = tokenizer.next();
    if (tag.kind != T::Name)
        return nullptr; // "<>" or a stray "<"
    const auto known = keywords.find(tag.value);
    // A name that the end of the text cuts off is no unknown tag: the file
    // was cut short, and what was read before it is kept.
    if (known == keywords.end() && tokenizer.textExhausted())
        return nullptr;
    if (known == keywords.end())
        throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (Unknown tag '%1')")).arg(tag.value);

    // Owned here until it has a parent, so an error further down frees it.
    std::unique_ptr<CXmlInNode> root;
    CXmlInNode* node = new CXmlInNode(known->second);
    if (parent)
        parent->appendChild(node);
    else
        root.reset(node);

    for (;;) {
        const T::Token t = tokenizer.next();
        switch (t.kind) {
        case T::TagStart:
            parseXmlNode(tokenizer, keywords, node, depth + 1);
            break;
        case T::CloseTagStart:
        case T::EmptyTagEnd:
        case T::End:
            // A closing tag's name and ">" are not checked: the enclosing
            // element skips them as stray text.
            return root ? root.release() : node;
        case T::Name: {
            const T::Token equals = tokenizer.next();
            const T::Token value = tokenizer.next();
            if (equals.kind == T::Equals && value.kind == T::String) {
                const auto attribute = keywords.find(t.value);
                if (attribute != keywords.end())
                    node->appendAttribute(attribute->second, unescapeXmlValue(value.value));
            } else {
                // Not an attribute: stray text. The two tokens are read again in order.
                tokenizer.pushBack(value);
                tokenizer.pushBack(equals);
            }
            break;
        }
        case T::TagEnd:
            break;
        default:
            // A lone "=" or "/" at the end of the text is the rest of an
            // attribute or a "/>" cut short; after an unclosed quote all text
            // is the value cut short. Either way the file was truncated, and
            // an error would lose everything read so far.
            if (tokenizer.metUnclosedString() || tokenizer.onlyBlanksLeft())
                return root ? root.release() : node;
            throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (Bad node)"));
        }
    }
}

CXmlInNode* parseXmlDocument(const QString& text, const XmlKeywordTable& keywords, const QString& documentType)
{
    using T = CXmlTokenizer;
    CXmlTokenizer tokenizer(text);
    T::Token header[5];
    for (T::Token& t : header)
        t = tokenizer.next();
    if (header[0].kind != T::TagStart || header[1].kind != T::Name || header[2].kind != T::Name ||
        header[3].kind != T::TagEnd || header[1].value != QLatin1String("!DOCTYPE"))
        throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (Bad document header)"));
    if (header[2].value != documentType)
        throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (Incorrect document type)"));
    if (header[4].kind != T::TagStart)
        return nullptr;
    return parseXmlNode(tokenizer, keywords, nullptr);
}

} // namespace Zp5d
