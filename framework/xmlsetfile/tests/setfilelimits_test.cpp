// The one table of repeatable set-file elements: every kind of every format
// is held to its limit, counted whatever the element does, with what the
// target keeps already; an element of the kind's tag under another parent
// is another thing and does not count. And the decoding of a set file's
// bytes: a file of bytes that are no UTF-8 text is named with its line.
#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/xmlreader.h>

#include <utility/dw_warnings.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using Zp5d::SetFileElementCount;
using Zp5d::SetFileFormat;

namespace {

// The table as it is meant to be, written out apart from the code; a row
// without a name is its format's default.
const struct Row {
    SetFileFormat format;
    const char* parent;
    const char* name;
    int limit;
    const char* refusal;
} kExpected[] = {
    {SetFileFormat::Xml2D, "mesh2d", "cutline", 25, "The set file holds more cutlines than a mesh plot keeps (25)"},
    {SetFileFormat::Xml2D, "plot", "label", 524288, "The set file holds more labels than a plot keeps (524288)"},
    {SetFileFormat::Xml2D, "functions", "impurity function", 64,
     "The set file holds more impurity functions than the function store keeps (64)"},
    {SetFileFormat::Xml2D, "functions", "graph function", 64,
     "The set file holds more graph functions than the function store keeps (64)"},
    {SetFileFormat::Xml2D, "mesh2d", "contours_1", 16,
     "The set file holds more \"contours_1\" elements than a mesh plot takes (16)"},
    {SetFileFormat::Xml2D, "mesh2d", "contours_2", 16,
     "The set file holds more \"contours_2\" elements than a mesh plot takes (16)"},
    {SetFileFormat::Xml2D, "mesh2d", "contours_3", 16,
     "The set file holds more \"contours_3\" elements than a mesh plot takes (16)"},
    {SetFileFormat::Xml2D, nullptr, nullptr, 1024, "The set file holds more than 1024 \"mesh2d\" elements"},
    {SetFileFormat::Lines2D, nullptr, "cutline", 25, "The set file holds more cutlines than a mesh plot keeps (25)"},
    {SetFileFormat::Lines2D, nullptr, "label", 524288, "The set file holds more labels than a plot keeps (524288)"},
    {SetFileFormat::Lines2D, nullptr, "duplicate", 16,
     "The set file holds more copies of the plot than a set file may make (16)"},
    {SetFileFormat::Lines2D, nullptr, "line that is no statement", 1024,
     "The set file holds more lines that are no statement than the reader passes over (1024)"},
    {SetFileFormat::Lines2D, nullptr, nullptr, 1024, "The set file holds more than 1024 \"mesh2d\" statements"},
    {SetFileFormat::Xml3D, "markers", "marker", 16384, "The set file holds more markers than a 3D view keeps (16384)"},
    {SetFileFormat::Xml3D, "marker", "point", 16384,
     "The set file holds more marker points than a 3D view keeps (16384)"},
    {SetFileFormat::Xml3D, "isosurfaces", "isosurface", 512, "The set file holds more than 512 \"isosurface\" elements"},
    {SetFileFormat::Xml3D, "isosurfaces", "isosurface surface", 512,
     "The set file holds more isosurfaces than a 3D view keeps (512)"},
    {SetFileFormat::Xml3D, nullptr, nullptr, 1024, "The set file holds more than 1024 \"mesh2d\" elements"},
    {SetFileFormat::Keyword3D, nullptr, "iso_surf", 64,
     "The set file holds more \"iso_surf\" records than a 3D view keeps (64)"},
    {SetFileFormat::Keyword3D, nullptr, nullptr, 1024, "The set file holds more than 1024 \"mesh2d\" records"},
};

// The name a row is counted by: a default row's stands for any other name.
QString nameOf(const Row& row)
{
    return QString::fromLatin1(row.name ? row.name : "mesh2d");
}

TEST(SetFileElementKinds, TheTableHoldsEveryKindWithItsLimitAndCost)
{
    const auto& kinds = Zp5d::setFileElementKinds();
    ASSERT_EQ(kinds.size(), std::size(kExpected));
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kExpected[i].name ? kExpected[i].name : "default");
        EXPECT_EQ(kinds[i].format, kExpected[i].format);
        EXPECT_STREQ(kinds[i].parent ? kinds[i].parent : "", kExpected[i].parent ? kExpected[i].parent : "");
        EXPECT_STREQ(kinds[i].name ? kinds[i].name : "", kExpected[i].name ? kExpected[i].name : "");
        EXPECT_EQ(kinds[i].limit, kExpected[i].limit);
        EXPECT_NE(std::string(kinds[i].cost), "");
        EXPECT_EQ(Zp5d::setFileElementRefusal(kinds[i], nameOf(kExpected[i])).toStdString(), kExpected[i].refusal);
    }
    // Each format has one default row, for the names no other row holds.
    for (SetFileFormat format :
         {SetFileFormat::Xml2D, SetFileFormat::Lines2D, SetFileFormat::Xml3D, SetFileFormat::Keyword3D}) {
        const auto& fallback = Zp5d::setFileElementKind(format, QStringLiteral("no such name"));
        EXPECT_EQ(fallback.format, format);
        EXPECT_EQ(fallback.name, nullptr);
    }
}

// Each kind: its limit is taken, one more is refused with the kind's text.
TEST(SetFileElementKinds, EachKindIsHeldToItsLimit)
{
    for (const Row& row : kExpected) {
        const QString name = nameOf(row);
        const QString parent = row.parent ? QString::fromLatin1(row.parent) : QString();
        SCOPED_TRACE(name.toStdString() + " under " + (row.parent ? row.parent : "-"));
        SetFileElementCount count(row.format);
        // All but one taken, the last one by an element.
        count.setHeld(name, row.limit - 1, parent);
        count.add(name, parent);
        EXPECT_EQ(count.count(name, parent), row.limit);
        try {
            count.add(name, parent);
            ADD_FAILURE() << "one past the limit was taken";
        } catch (const QString& refusal) {
            EXPECT_EQ(refusal.toStdString(), row.refusal);
        }
        // The same name under another parent is another kind (XML only),
        // counted apart under the default.
        if (row.parent) {
            SetFileElementCount other(row.format);
            other.add(name, QStringLiteral("annotation"));
            EXPECT_EQ(other.count(name, parent), 0);
            EXPECT_EQ(other.count(name), 1);
        }
    }
}

// What the target keeps counts: a mesh plot with 20 cutlines takes 5 more.
TEST(SetFileElementKinds, WhatTheTargetKeepsCounts)
{
    for (SetFileFormat format : {SetFileFormat::Xml2D, SetFileFormat::Lines2D}) {
        SetFileElementCount count(format);
        const QString parent = format == SetFileFormat::Xml2D ? QStringLiteral("mesh2d") : QString();
        count.setHeld(QStringLiteral("cutline"), 20, parent);
        for (int i = 0; i < 5; ++i)
            count.add(QStringLiteral("cutline"), parent);
        EXPECT_EQ(count.count(QStringLiteral("cutline"), parent), 25);
        EXPECT_THROW(count.add(QStringLiteral("cutline"), parent), QString);
    }
}

// What the target allows of a kind (a structure's regions, a plot's levels)
// is taken past the row's limit, and no more; an allowance below the row's
// limit leaves the row's; each count is its own file's.
TEST(SetFileElementKinds, WhatTheTargetAllowsIsTakenAndNoMore)
{
    const struct {
        const char* name;
        const char* parent;
        long long allowed;
        long long limit;
        const char* refusal;
    } rows[] = {
        {"region", nullptr, 2200, 2200, "The set file holds more than 2200 \"region\" elements"},
        {"region", nullptr, 5, 1024, "The set file holds more than 1024 \"region\" elements"},
        {"isosurface", "isosurfaces", 1536, 1536, "The set file holds more than 1536 \"isosurface\" elements"},
        {"marker", "markers", 200000, 200000, "The set file holds more markers than a 3D view keeps (200000)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " allowed " + std::to_string(row.allowed));
        const QString name = QLatin1String(row.name);
        const QString parent = row.parent ? QString(QLatin1String(row.parent)) : QString();
        SetFileElementCount count(SetFileFormat::Xml3D);
        count.allow(name, row.allowed, parent);
        EXPECT_EQ(count.limit(name, parent), row.limit);
        EXPECT_EQ(SetFileElementCount(SetFileFormat::Xml3D).limit(name, parent),
                  Zp5d::setFileElementKind(SetFileFormat::Xml3D, name, parent).limit);
        count.add(name, parent, row.limit);
        try {
            count.add(name, parent);
            ADD_FAILURE() << "one past the allowance was taken";
        } catch (const QString& refusal) {
            EXPECT_EQ(refusal.toStdString(), row.refusal);
        }
    }
}

// A parsed document: every element is counted, by its parent where the
// table says so and by its name alone under the default, a refusal coming
// before anything would be applied.
TEST(SetFileElementKinds, ADocumentIsCountedByParentAndTag)
{
    const Zp5d::XmlKeywordTable keywords = {{"setfile", 1}, {"mesh2d", 2}, {"cutline", 3}, {"plot", 4},
                                            {"label", 5}, {"annotation", 6}};
    const auto tagName = [&](int id) {
        for (const auto& k : keywords)
            if (k.second == id)
                return k.first;
        return QString();
    };
    const auto document = [](int cutlines, int meshes) {
        QString text = QStringLiteral("<!DOCTYPE SetFile-2D>\n<setfile><plot><label/><label/></plot>"
                                      "<annotation><label/></annotation>");
        for (int m = 0; m < meshes; ++m) {
            text += QStringLiteral("<mesh2d>");
            for (int i = 0; i < cutlines; ++i)
                text += QStringLiteral("<cutline/>");
            text += QStringLiteral("</mesh2d>");
        }
        return text + QStringLiteral("</setfile>\n");
    };
    const struct {
        const char* name;
        int cutlines;
        int meshes;
        const char* refusal;
    } rows[] = {
        {"25 cutlines", 25, 1, ""},
        {"26 cutlines", 26, 1, "The set file holds more cutlines than a mesh plot keeps (25)"},
        {"13 and 13 cutlines", 13, 2, "The set file holds more cutlines than a mesh plot keeps (25)"},
        {"1024 meshes", 0, 1024, ""},
        {"1025 meshes", 0, 1025, "The set file holds more than 1024 \"mesh2d\" elements"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Zp5d::CXmlInNode> root(Zp5d::parseXmlDocument(document(row.cutlines, row.meshes), keywords,
                                                                      QStringLiteral("SetFile-2D")));
        ASSERT_TRUE(root);
        SetFileElementCount count(SetFileFormat::Xml2D);
        if (!*row.refusal) {
            count.addTree(*root, tagName);
            EXPECT_EQ(count.count(QStringLiteral("cutline"), QStringLiteral("mesh2d")), row.cutlines * row.meshes);
            EXPECT_EQ(count.count(QStringLiteral("label"), QStringLiteral("plot")), 2);
            EXPECT_EQ(count.count(QStringLiteral("label")), 3);
            EXPECT_EQ(count.count(QStringLiteral("mesh2d")), row.meshes);
            EXPECT_EQ(count.count(QStringLiteral("setfile")), 1);
        } else {
            try {
                count.addTree(*root, tagName);
                ADD_FAILURE() << "the document was taken";
            } catch (const QString& refusal) {
                EXPECT_EQ(refusal.toStdString(), row.refusal);
            }
        }
    }
}

// The warning for bytes that are no UTF-8 text names the file and the first
// line that holds them; clean text gives none.
TEST(SetFileText, BytesThatAreNoTextAreNamedWithTheirLine)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* warning;
    } rows[] = {
        {"clean", QByteArray("<a>\n<b x=\"\xc3\xa9\"/>\n</a>\n"), ""},
        {"line 1", QByteArray("<a x=\"\xff\">\n<b/>\n</a>\n"),
         "Warning: view.setx: line 1 holds bytes that are no UTF-8 text; they read as replacement characters\n"},
        {"line 3", QByteArray("<a>\n<b/>\n<c x=\"\xc3\"/>\n</a>\n"),
         "Warning: view.setx: line 3 holds bytes that are no UTF-8 text; they read as replacement characters\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::ostringstream out;
        {
            DW_WarningScope scope("view.setx", out);
            const QString text = Zp5d::decodeSetFileText(row.bytes, QStringLiteral("view.setx"));
            EXPECT_EQ(text.count(QChar(QChar::ReplacementCharacter)), std::string(row.warning).empty() ? 0 : 1);
        }
        EXPECT_EQ(out.str(), row.warning);
    }
}

} // namespace
