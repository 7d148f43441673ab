#pragma once
// The fixed vocabulary of the 2D set file and the value encodings every
// element reader and writer shares (the 3D set file uses the boolean and
// colour parsers, the syntax error and the number texts too). A rejected
// value is raised as a translated QString, the form the shared XML reader
// raises its own errors in; only the document reader catches it.

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlvalues.h>

#include <QColor>
#include <QString>

namespace Zp2d {

// One id per keyword, in the order of the vocabulary (0 to 260).
enum class SetFile2DKeyword : int {
#define ZP_SETFILE2D_KEYWORD(name) name,
#include <zp2d/setfile/setfile2dvocab_names.inc>
#undef ZP_SETFILE2D_KEYWORD
    count
};
constexpr int kSetFile2DKeywordCount = static_cast<int>(SetFile2DKeyword::count);

// The keyword's text as it stands in files ("mesh2d", "cont_min").
const QString& setFile2DKeywordName(SetFile2DKeyword keyword);
inline const QString& kwName(SetFile2DKeyword keyword) { return setFile2DKeywordName(keyword); }

// Name to id, case-sensitive, for the shared XML reader; built on first use
// and read-only afterwards.
const Zp5d::XmlKeywordTable& setFile2DKeywords();

// The keyword of a parsed node's or attribute's id.
inline SetFile2DKeyword keywordOf(int id) { return static_cast<SetFile2DKeyword>(id); }
inline int idOf(SetFile2DKeyword keyword) { return static_cast<int>(keyword); }

// The shared value texts and their syntax error (xmlvalues.h).
using Zp5d::raiseSyntaxError;
using Zp5d::syntaxErrorText;
using Zp5d::parseBoolAttribute;
using Zp5d::parseColorAttribute;
using Zp5d::parseIntAttribute;
using Zp5d::parseDoubleAttribute;
using Zp5d::boolText;
using Zp5d::intText;
using Zp5d::doubleText;
using Zp5d::colorText;

// Parsers: value, then the element's and the attribute's names for the error.
int parseFillStyle(const QString& value, const QString& tag, const QString& attribute);
int parsePalette(const QString& value, const QString& tag, const QString& attribute);

// Mesh display mode ("solid" 0 … "point_cloud" 4) and colour mode
// ("materials" 0, "regions" 1, "contours" 2), case-insensitive; the error
// names the given tag and attribute.
int parseDisplayModeText(const QString& value, const QString& tag, const QString& attribute);
int parseColorModeText(const QString& value, const QString& tag, const QString& attribute);

// Writers.
QString alignText(int n);
QString scaleText(int n);
QString fillStyleText(int n);
QString paletteText(int n);
QString displayModeText(int n);
QString colorModeText(int n);

// The number of palettes the set file names (0 to 10).
constexpr int kSetFilePaletteCount = 11;

} // namespace Zp2d
