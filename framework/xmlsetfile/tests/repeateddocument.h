#pragma once
// Set-file documents for the limits tests of the 2D and 3D readers: one
// element repeated where it stands in a saved view, and the attributes of
// an element taken apart and given other values.

#include <framework/xmlsetfile/xmlreader.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Zp5dTest {

// A document of the type whose root holds the path of bare elements, the
// innermost holding the element's text n times.
inline QString repeatedDocument(const QString& documentType, const QStringList& path, const QString& element,
                                long long n)
{
    QString text = QStringLiteral("<!DOCTYPE %1>\n<setfile version=\"1\">\n").arg(documentType);
    for (const QString& tag : path)
        text += QStringLiteral("<%1>\n").arg(tag);
    text.reserve(text.size() + int(n) * element.size() + 64);
    for (long long i = 0; i < n; ++i)
        text += element;
    for (int i = int(path.size()); i-- > 0;)
        text += QStringLiteral("</%1>\n").arg(path[i]);
    return text + QStringLiteral("</setfile>\n");
}

// The attributes of an element as "<name a="1" b="x" />" gives them, in
// order, their values as the file holds them.
inline std::vector<std::pair<QString, QString>> attributesOf(const QString& element)
{
    std::vector<std::pair<QString, QString>> attributes;
    static const QRegularExpression attribute(QStringLiteral("\\s([A-Za-z0-9_]+)=\"([^\"]*)\""));
    auto it = attribute.globalMatch(element);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        attributes.emplace_back(m.captured(1), m.captured(2));
    }
    return attributes;
}

// The element with the attribute's value replaced (a value of letters and
// blanks, as the file would hold it).
inline QString withAttributeValue(const QString& element, const QString& name, const QString& value)
{
    const QString key = QLatin1Char(' ') + name + QStringLiteral("=\"");
    const int start = element.indexOf(key);
    if (start < 0)
        return element;
    const int from = start + key.size();
    const int end = element.indexOf(QLatin1Char('"'), from);
    return element.left(from) + value + element.mid(end);
}

// Whether a value may be a text a picture shows: none of a number, a truth
// value or a colour.
inline bool mayBeText(const QString& value)
{
    bool number = false;
    value.toDouble(&number);
    return !number && value != QLatin1String("true") && value != QLatin1String("false") &&
           !value.startsWith(QLatin1Char('#'));
}

// A text of so many characters, of words and blanks.
inline QString longText(int characters)
{
    QString text;
    text.reserve(characters);
    while (text.size() < characters)
        text += QStringLiteral("Wide text ");
    return text.left(characters);
}

// The element with its attributes given over and over, to a file of at
// least this many bytes: what each attribute sets is kept by the file's
// size, not by the count of its kind.
inline constexpr int kRepeatedAttributesBytes = 1 << 16;

// "<name a="1" b="2" a="1" b="2" ... />" from "<name a="1" b="2" />"; null
// for an element without attributes.
inline QString withAttributesRepeated(const QString& element, const QString& name)
{
    const QString open = QLatin1Char('<') + name;
    const QString close = QStringLiteral(" />\n");
    if (!element.startsWith(open) || !element.endsWith(close) || element.size() == open.size() + close.size())
        return QString();
    const QString attributes = element.mid(open.size(), element.size() - open.size() - close.size());
    QString text = open;
    while (text.size() < kRepeatedAttributesBytes)
        text += attributes;
    return text + close;
}

// Visits every element below the root with the names of the elements above
// it (the root's left out) and its own, as name gives them.
inline void forEachElement(
    const Zp5d::CXmlInNode& root, const std::function<QString(const Zp5d::CXmlInNode&)>& name,
    const std::function<void(const Zp5d::CXmlInNode&, const QStringList& path, const QString& name)>& visit)
{
    std::vector<std::pair<const Zp5d::CXmlInNode*, QStringList>> pending{{&root, {}}};
    while (!pending.empty()) {
        const auto [node, path] = pending.back();
        pending.pop_back();
        for (const Zp5d::CXmlInNode* child : node->children()) {
            const QString childName = name(*child);
            visit(*child, path, childName);
            pending.emplace_back(child, QStringList(path) << childName);
        }
    }
}

// A walk's case name for a kind (an element's or a statement's name): its
// letters and digits, every other character as '_', as a test name holds it.
inline std::string kindCaseName(const QString& kind)
{
    std::string name = kind.toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// An attribute value as a file holds it.
inline QString escapedValue(QString value)
{
    return value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

} // namespace Zp5dTest
