#include <framework/xmlsetfile/xmlreader.h>

#include <utility/dw_warnings.h>

#include <QCoreApplication>
#include <QTextCodec>

#include <algorithm>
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
    Token t;
    if (!mPushedBack.empty()) {
        t = mPushedBack.back();
        mPushedBack.pop_back();
    } else {
        t = scan();
    }
    mLastKind = t.kind;
    mLastStart = t.start;
    return t;
}

CXmlTokenizer::Token CXmlTokenizer::scan()
{
    for (;;) {
        if (mPosition >= mLength)
            return {End, QString(), mLength};
        const int start = mPosition;
        const QChar c = mText.at(mPosition++);
        if (c == QLatin1Char('"')) {
            const int close = mText.indexOf(QLatin1Char('"'), mPosition);
            // Unclosed: an empty string, and scanning goes on after the quote.
            if (close < 0 || close >= mLength) {
                mUnclosedString = true;
                return {String, QString(""), start};
            }
            Token t{String, mText.mid(mPosition, close - mPosition), start};
            mPosition = close + 1;
            return t;
        }
        if (c == QLatin1Char('<')) {
            if (mPosition < mLength && mText.at(mPosition) == QLatin1Char('/')) {
                ++mPosition;
                return {CloseTagStart, QString(), start};
            }
            return {TagStart, QString(), start};
        }
        if (c == QLatin1Char('/')) {
            if (mPosition < mLength && mText.at(mPosition) == QLatin1Char('>')) {
                ++mPosition;
                return {EmptyTagEnd, QString(), start};
            }
            return {Slash, QString(), start};
        }
        if (c == QLatin1Char('='))
            return {Equals, QString(), start};
        if (c == QLatin1Char('>'))
            return {TagEnd, QString(), start};
        if (c.isSpace()) {
            while (mPosition < mLength && mText.at(mPosition).isSpace())
                ++mPosition;
            continue;
        }
        while (mPosition < mLength && !endsName(mText.at(mPosition)))
            ++mPosition;
        return {Name, mText.mid(start, mPosition - start), start};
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

namespace {

// The line (from 1) that the text position lies on.
int lineAt(const QString& text, int position)
{
    int line = 1;
    const int end = std::min(position, text.size());
    for (int i = 0; i < end; ++i)
        if (text.at(i) == QLatin1Char('\n'))
            ++line;
    return line;
}

// The text ended before the element that starts at tagPosition was closed:
// the file was cut short, and nothing of it may count as read.
[[noreturn]] void endedInside(const CXmlTokenizer& tokenizer, const QString& tag, int tagPosition)
{
    const QString& text = tokenizer.text();
    const int lastLine = lineAt(text, text.size());
    if (tag.isEmpty())
        throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (The file ends on line %1 inside a tag: "
                                                       "it was cut short)"))
            .arg(lastLine);
    throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (The file ends on line %1 inside the element "
                                                   "<%2> opened on line %3: it was cut short)"))
        .arg(lastLine)
        .arg(tag)
        .arg(lineAt(text, tagPosition));
}

} // namespace

CXmlInNode* parseXmlNode(CXmlTokenizer& tokenizer, const XmlKeywordTable& keywords, CXmlInNode* parent, int depth)
{
    using T = CXmlTokenizer;
    if (depth > kXmlMaxDepth)
        throw parseError(QT_TRANSLATE_NOOP("Zephrane", "XML Parse error (Bad node)"));

    // Where the "<" was, for the message of a file cut short.
    const int tagPosition = tokenizer.lastStart();
    const T::Token tag = tokenizer.next();
    if (tag.kind == T::End)
        endedInside(tokenizer, QString(), tagPosition);
    if (tag.kind != T::Name)
        return nullptr; // "<>" or a stray "<"
    const auto known = keywords.find(tag.value);
    // A name that the end of the text cuts off is no unknown tag: the file
    // was cut short.
    if (known == keywords.end() && tokenizer.textExhausted())
        endedInside(tokenizer, QString(), tagPosition);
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
        // After a quote that no other closes, all the rest of the text is
        // that value: the text ended inside it.
        if (tokenizer.metUnclosedString())
            endedInside(tokenizer, tag.value, tagPosition);
        switch (t.kind) {
        case T::TagStart:
            parseXmlNode(tokenizer, keywords, node, depth + 1);
            break;
        case T::CloseTagStart:
        case T::EmptyTagEnd:
            // A closing tag's name and ">" are not checked: the enclosing
            // element skips them as stray text.
            return root ? root.release() : node;
        case T::End:
            endedInside(tokenizer, tag.value, tagPosition);
        case T::Name: {
            const T::Token equals = tokenizer.next();
            const T::Token value = tokenizer.next();
            if (equals.kind == T::Equals && value.kind == T::String && !tokenizer.metUnclosedString()) {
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
            // attribute or a "/>" cut short.
            if (tokenizer.onlyBlanksLeft())
                endedInside(tokenizer, tag.value, tagPosition);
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
    const int rootPosition = tokenizer.lastStart();
    std::unique_ptr<CXmlInNode> root(parseXmlNode(tokenizer, keywords, nullptr));
    if (!root)
        return nullptr;
    // An element with children ends with "</", its name and ">": a text that
    // stops before that ">" was cut inside the root's closing tag.
    if (tokenizer.lastKind() == T::CloseTagStart) {
        T::Token t = tokenizer.next();
        if (t.kind == T::Name)
            t = tokenizer.next();
        if (t.kind == T::End) {
            QString name;
            for (const auto& keyword : keywords)
                if (keyword.second == root->id())
                    name = keyword.first;
            endedInside(tokenizer, name, rootPosition);
        }
    }
    return root.release();
}

QString decodeSetFileText(const QByteArray& bytes, const QString& fileName)
{
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, utf8);
    QTextCodec::ConverterState state;
    QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0) {
        const int at = text.indexOf(QChar(QChar::ReplacementCharacter));
        const int line = 1 + (at < 0 ? 0 : int(text.leftRef(at).count(QLatin1Char('\n'))));
        DW_warn(QStringLiteral("Warning: %1: line %2 holds bytes that are no %3 text; they read as replacement "
                               "characters\n")
                    .arg(fileName)
                    .arg(line)
                    .arg(QString::fromLatin1(codec->name()))
                    .toStdString());
    }
    // The mark chose the encoding; it is not part of the document.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

} // namespace Zp5d
