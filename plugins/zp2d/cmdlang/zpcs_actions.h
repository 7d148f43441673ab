#pragma once
// Shared helpers of the statement actions: their values by position, the
// target view, name lookups and the colour-scheme table.

#include <zp2d/cmdlang/qtzpcs.h>
#include <zp2d/cmdlang/zpcs_parser.h>

#include <QString>

#include <vector>

namespace Zp2d {

using ZpcsArgs = std::vector<ZpcsArg>;

// A material list longer than this comes from a broken or hostile file: a
// structure has far fewer materials, and the list is allocated at once.
constexpr int kMaxListedMaterials = 1000;
// Palette entries of label colours.
constexpr int kLabelPaletteSize = 82;
// Drawing line widths: edge, vector, junction, cutline, graph, mask line.
constexpr int kLineWidthCount = 6;

inline int intArg(const ZpcsArgs& v, size_t i)
{
    return v[i].value.intValue;
}

inline double exprArg(const ZpcsArgs& v, size_t i)
{
    return v[i].value.doubleValue;
}

// Texts of the language are 8-bit; they are taken as Latin-1.
inline QString textArg(const ZpcsArgs& v, size_t i)
{
    return QString::fromLatin1(v[i].value.text.c_str());
}

inline bool onArg(const ZpcsArgs& v, size_t i)
{
    return v[i].value.text == "on";
}

// An expression truncated toward zero; NaN gives 0 and values beyond the
// 32-bit range the nearest end of it.
int truncateToInt(double v);

// The target plot's type, NoPlot without a target view.
int targetPlotType();

// The colour-scheme code of a colour statement's number.
int colourScheme(int k);

// The display form of a quantity or material name (beam names shortened).
QString displayForm(const QString& name);

// Statement groups; each returns false for a rule it does not handle.
bool zpcs_meshStatement(int rule, const ZpcsArgs& v);
bool zpcs_plotStatement(int rule, const ZpcsArgs& v);
bool zpcs_viewStatement(int rule, const ZpcsArgs& v);

} // namespace Zp2d
