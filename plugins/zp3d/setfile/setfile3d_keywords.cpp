/*
 * Answers id to name from an array and name to id from a table built by walking that same array,
 * so both directions follow the order of the one keyword list.
 */
#include <zp3d/setfile/setfile3d.h>

#include <array>

namespace Zp3d {

namespace {

const std::array<QString, kSetFile3DKeywordCount>& keywordNames()
{
    static const std::array<QString, kSetFile3DKeywordCount> names = {
#define ZP_SETFILE3D_KEYWORD(name) QStringLiteral(#name),
#include <zp3d/setfile/setfile3d_keywords.inc>
#undef ZP_SETFILE3D_KEYWORD
    };
    return names;
}

} // namespace

const QString& setFile3DKeywordName(SetFile3DKeyword keyword)
{
    static const QString none;
    const int id = static_cast<int>(keyword);
    // The count entry, equal to the size, is turned away like a negative id, so neither can index
    // past the array.
    if (id < 0 || id >= kSetFile3DKeywordCount)
        return none;
    return keywordNames()[static_cast<std::size_t>(id)];
}

const Zp5d::XmlKeywordTable& SetFile3DKeywords()
{
    static const Zp5d::XmlKeywordTable table = [] {
        Zp5d::XmlKeywordTable built;
        const auto& names = keywordNames();
        for (int id = 0; id < kSetFile3DKeywordCount; ++id)
            built.emplace(names[static_cast<std::size_t>(id)], id);
        return built;
    }();
    return table;
}

} // namespace Zp3d
