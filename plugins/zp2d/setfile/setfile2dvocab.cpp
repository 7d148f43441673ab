#include "setfile2dvocab.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace Zp2d {

namespace {

const std::array<QString, kSetFile2DKeywordCount>& keywordNames()
{
    static const std::array<QString, kSetFile2DKeywordCount> names = {
#define ZP_SETFILE2D_KEYWORD(name) QStringLiteral(#name),
#include "setfile2dvocab_names.inc"
#undef ZP_SETFILE2D_KEYWORD
    };
    return names;
}

// Written names by palette number; reading also knows the older names below.
const char* const kPaletteNames[kSetFilePaletteCount] = {
    "bluetored", "redtoblue", "rainbow", "grays", "reds", "greens", "blues", "single", "fix", "random", "custom"};

struct ExtraPaletteName {
    const char* name;
    int palette;
};
const ExtraPaletteName kExtraPaletteNames[] = {
    {"spec30", 2}, {"spec10", 2}, {"temp", 1}, {"red", 4}, {"green", 5}, {"blue", 6}, {"gray", 3}};

const char* const kDisplayModeNames[] = {"solid", "meshed", "edges", "solid_and_meshed", "point_cloud"};
const char* const kColorModeNames[] = {"materials", "regions", "contours"};

template <std::size_t N>
int indexOfName(const char* const (&names)[N], const QString& value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (value.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

const QString& setFile2DKeywordName(SetFile2DKeyword keyword)
{
    static const QString none;
    const int id = static_cast<int>(keyword);
    if (id < 0 || id >= kSetFile2DKeywordCount)
        return none;
    return keywordNames()[static_cast<std::size_t>(id)];
}

const Zp5d::XmlKeywordTable& setFile2DKeywords()
{
    static const Zp5d::XmlKeywordTable table = [] {
        Zp5d::XmlKeywordTable built;
        const auto& names = keywordNames();
        for (int id = 0; id < kSetFile2DKeywordCount; ++id)
            built.emplace(names[static_cast<std::size_t>(id)], id);
        return built;
    }();
    return table;
}

QString syntaxErrorText(const QString& tag, const QString& attribute)
{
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
    QColor colour(value);
    if (!colour.isValid())
        raiseSyntaxError(tag, attribute);
    return colour;
}

int parseFillStyle(const QString& value, const QString& tag, const QString& attribute)
{
    if (value.compare(QLatin1String("lines"), Qt::CaseInsensitive) == 0)
        return 0;
    if (value.compare(QLatin1String("fill"), Qt::CaseInsensitive) == 0)
        return 1;
    raiseSyntaxError(tag, attribute);
}

int parsePalette(const QString& value, const QString& tag, const QString& attribute)
{
    const int written = indexOfName(kPaletteNames, value);
    if (written >= 0)
        return written;
    for (const ExtraPaletteName& extra : kExtraPaletteNames) {
        if (value.compare(QLatin1String(extra.name), Qt::CaseInsensitive) == 0)
            return extra.palette;
    }
    raiseSyntaxError(tag, attribute);
}

int parseIntAttribute(const QString& value, const QString& tag, const QString& attribute)
{
    const QByteArray text = value.toLatin1();
    if (text.isEmpty() || value.size() != text.size())
        raiseSyntaxError(tag, attribute);
    errno = 0;
    char* end = nullptr;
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
    if (!ok)
        raiseSyntaxError(tag, attribute);
    return x;
}

int parseDisplayModeText(const QString& value, const QString& tag, const QString& attribute)
{
    const int mode = indexOfName(kDisplayModeNames, value);
    if (mode < 0)
        raiseSyntaxError(tag, attribute);
    return mode;
}

int parseColorModeText(const QString& value, const QString& tag, const QString& attribute)
{
    const int mode = indexOfName(kColorModeNames, value);
    if (mode < 0)
        raiseSyntaxError(tag, attribute);
    return mode;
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
    // The C library's %g is the format the files carry; snprintf follows the
    // process locale, so the stream is imbued with the classic one instead.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << x;
    return QString::fromStdString(out.str());
}

QString colorText(const QColor& c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

QString alignText(int n)
{
    return (n >= 0 && n <= 8) ? QString::number(n) : QStringLiteral("1");
}

QString scaleText(int n)
{
    return (n == 1 || n == 2) ? QString::number(n) : QStringLiteral("0");
}

QString fillStyleText(int n)
{
    return n == 0 ? QStringLiteral("lines") : QStringLiteral("fill");
}

QString paletteText(int n)
{
    if (n < 0 || n >= kSetFilePaletteCount)
        return QStringLiteral("rainbow");
    return QLatin1String(kPaletteNames[n]);
}

QString displayModeText(int n)
{
    if (n < 1 || n > 4)
        return QStringLiteral("solid");
    return QLatin1String(kDisplayModeNames[n]);
}

QString colorModeText(int n)
{
    if (n < 1 || n > 2)
        return QStringLiteral("materials");
    return QLatin1String(kColorModeNames[n]);
}

} // namespace Zp2d
