/*
 * Converts attribute values between text and bool, int, double and colour. The parsers take the
 * tag and attribute names solely for the error text, which raiseSyntaxError() throws as a QString
 * when a value is refused. The writers produce texts that the matching parser accepts.
 */
#include <framework/xmlsetfile/xmlvalues.h>

#include <QCoreApplication>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace Zp5d {

QString syntaxErrorText(const QString& tag, const QString& attribute)
{
    // The English text is the lookup key for the translation, so changing it loses the translated
    // message. The two-argument arg() fills both places in one pass, so a "%2" inside the tag name
    // stays as it is.
    return QCoreApplication::translate("Zephrane", "XML Parse error: Syntax error in <%1> tag, \"%2\" attribute")
        .arg(tag, attribute);
}

void raiseSyntaxError(const QString& tag, const QString& attribute)
{
    throw syntaxErrorText(tag, attribute);
}

bool parseBoolAttribute(const QString& value, const QString& tag, const QString& attribute)
{
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1"))
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || value == QLatin1String("0"))
        return false;
    raiseSyntaxError(tag, attribute);
}

QColor parseColorAttribute(const QString& value, const QString& tag, const QString& attribute)
{
    // An empty or unknown name gives an invalid QColor and is refused below.
    QColor colour(value);
    if (!colour.isValid())
        raiseSyntaxError(tag, attribute);
    return colour;
}

int parseIntAttribute(const QString& value, const QString& tag, const QString& attribute)
{
    const QByteArray text = value.toLatin1();
    if (text.isEmpty() || value.size() != text.size())
        raiseSyntaxError(tag, attribute);
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    // For "12x" the end pointer stops at the x, short of the text's end; 2147483648 fits long long
    // but exceeds INT_MAX. Both are refused.
    const long long n = std::strtoll(text.constData(), &end, 10);
    // strtoll skips leading blanks; a value with any is not a number here.
    if (errno != 0 || end != text.constData() + text.size() || n < INT_MIN || n > INT_MAX
        || text.at(0) == ' ' || text.at(0) == '\t')
        raiseSyntaxError(tag, attribute);
    return static_cast<int>(n);
}

double parseDoubleAttribute(const QString& value, const QString& tag, const QString& attribute)
{
    bool ok = false;
    // QString::toDouble reads the C locale whatever the process locale is.
    const double x = value.toDouble(&ok);
    // An empty value and one with a decimal comma, such as "1,5", end here.
    if (!ok)
        raiseSyntaxError(tag, attribute);
    return x;
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString intText(int n)
{
    return QString::number(n);
}

QString doubleText(double x)
{
    // snprintf follows the process locale (Qt sets it from the environment),
    // so the stream is imbued with the classic one instead.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    // Six significant digits: 0.1234567 becomes 0.123457 and 1234567 becomes 1.23457e+06, so a
    // value can lose digits between writing and reading.
    out << x;
    return QString::fromStdString(out.str());
}

QString colorText(const QColor& c)
{
    // Two zero-filled hex digits each: 255, 128, 5 gives "#ff8005".
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

} // namespace Zp5d
