#pragma once
// Set-file documents for the limits tests of the 2D and 3D readers: one
// element repeated where it stands in a saved view.

#include <QString>
#include <QStringList>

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

// An attribute value as a file holds it.
inline QString escapedValue(QString value)
{
    return value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

} // namespace Zp5dTest
