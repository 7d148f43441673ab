#pragma once
// Element round trips for the set-file element tests: an element filled by
// its writer goes through the real XML writer into bytes and back through
// the parser with the 2D keyword map, so a test reads exactly what a file
// would hold. Parsed documents of hand-written element text as well.

#include <zp2d/setfile/setfile2dvocab.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <QBuffer>
#include <QString>

#include <functional>
#include <memory>

namespace Zp2dTest {

const QString kSetFileType = QStringLiteral("SetFile-2D");

// The text of a document whose root holds one element filled by fill.
inline QString writeElement(const QString& tag, const std::function<void(Zp5d::CXmlOutNode&)>& fill)
{
    Zp5d::CXmlOutNode root(QStringLiteral("setfile"));
    fill(*root.addChild(tag));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Zp5d::writeXmlDocument(&buffer, kSetFileType, &root);
    return QString::fromUtf8(buffer.data());
}

// The parsed root of a document text.
inline std::unique_ptr<Zp5d::CXmlInNode> parseDocument(const QString& text)
{
    return std::unique_ptr<Zp5d::CXmlInNode>(
        Zp5d::parseXmlDocument(text, Zp2d::setFile2DKeywords(), kSetFileType));
}

// One element's text (a line such as <xygraph xyg_type="1" />) as a parsed
// document.
inline std::unique_ptr<Zp5d::CXmlInNode> parseElement(const QString& elementText)
{
    return parseDocument(QStringLiteral("<!DOCTYPE SetFile-2D>\n<setfile version=\"1\">\n") + elementText +
                         QStringLiteral("\n</setfile>\n"));
}

// The message a call raises, or an empty text.
inline QString raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QString& text) {
        return text;
    }
    return QString();
}

inline QString syntaxError(const char* tag, const char* attribute)
{
    return QStringLiteral("XML Parse error: Syntax error in <%1> tag, \"%2\" attribute")
        .arg(QLatin1String(tag), QLatin1String(attribute));
}

} // namespace Zp2dTest
