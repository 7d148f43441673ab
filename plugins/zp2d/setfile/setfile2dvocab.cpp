/*
 * Turns the keywords and coded values of the 2D set file into text and back. One list of names,
 * expanded from the same include as the enum, gives both the id-to-name lookup and the name-to-id
 * table for the XML reader, so the two directions agree. The parse functions match text without
 * regard to case and raise a syntax error for an unknown value, while the text functions replace a
 * number out of range with a default.
 */
#include <zp2d/setfile/setfile2dvocab.h>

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

// The include is expanded in the same order as in SetFile2DKeyword, so a name's index is its
// keyword's id.
const std::array<QString, kSetFile2DKeywordCount>& keywordNames()
{
    static const std::array<QString, kSetFile2DKeywordCount> names = {
#define ZP_SETFILE2D_KEYWORD(name) QStringLiteral(#name),
#include <zp2d/setfile/setfile2dvocab_names.inc>
#undef ZP_SETFILE2D_KEYWORD
    };
    return names;
}

// Written names by palette number; reading also knows the older names below.
const char* const kPaletteNames[kSetFilePaletteCount] = {
    "bluetored", "redtoblue", "rainbow", "grays", "reds", "greens", "blues", "single", "fix", "random", "custom"};

// Names accepted on reading only: "temp" gives palette 1, which paletteText writes back as
// "redtoblue".
struct ExtraPaletteName {
    const char* name;
    int palette;
};
const ExtraPaletteName kExtraPaletteNames[] = {
    {"spec30", 2}, {"spec10", 2}, {"temp", 1}, {"red", 4}, {"green", 5}, {"blue", 6}, {"gray", 3}};

// A name's position is its mode number, used by both the parser and the writer, so reordering
// changes what files mean.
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

// The count value is out of range too and gives the shared empty string.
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

int parseFillStyle(const QString& value, const QString& tag, const QString& attribute)
{
    if (value.compare(QLatin1String("lines"), Qt::CaseInsensitive) == 0)
        return 0;
    if (value.compare(QLatin1String("fill"), Qt::CaseInsensitive) == 0)
        return 1;
    // Raising leaves the function, which is why no return follows.
    raiseSyntaxError(tag, attribute);
}

int parsePalette(const QString& value, const QString& tag, const QString& attribute)
{
    // Written names are tried first, the extra names only when none matches.
    const int written = indexOfName(kPaletteNames, value);
    if (written >= 0)
        return written;
    for (const ExtraPaletteName& extra : kExtraPaletteNames) {
        if (value.compare(QLatin1String(extra.name), Qt::CaseInsensitive) == 0)
            return extra.palette;
    }
    raiseSyntaxError(tag, attribute);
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

QString alignText(int n)
{
    return (n >= 0 && n <= 8) ? QString::number(n) : QStringLiteral("1");
}

QString scaleText(int n)
{
    return (n == 1 || n == 2) ? QString::number(n) : QStringLiteral("0");
}

// Every number but 0 is written as "fill".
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
    // Mode 0 shares the fallback: both 0 and 5 give "solid".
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
