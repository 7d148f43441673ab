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

// The table as it is meant to be, written out apart from the code.
const struct Row {
    SetFileFormat format;
    const char* parent;
    const char* name;
    int limit;
    const char* refusal;
} kExpected[] = {
    {SetFileFormat::Xml2D, "mesh2d", "cutline", 25, "The set file holds more cutlines than a mesh plot keeps (25)"},
    {SetFileFormat::Xml2D, "plot", "label", 1048576, "The set file holds more labels than a plot keeps (1048576)"},
    {SetFileFormat::Lines2D, nullptr, "cutline", 25, "The set file holds more cutlines than a mesh plot keeps (25)"},
    {SetFileFormat::Lines2D, nullptr, "label", 1048576, "The set file holds more labels than a plot keeps (1048576)"},
    {SetFileFormat::Xml3D, "markers", "marker", 131072, "The set file holds more markers than a 3D view keeps (131072)"},
    {SetFileFormat::Xml3D, "cutplanes", "cutplane", 1048576,
     "The set file holds more cut planes than a 3D view keeps (1048576)"},
    {SetFileFormat::Xml3D, "region", "label", 1048576,
     "The set file holds more region labels than a 3D view keeps (1048576)"},
    {SetFileFormat::Xml3D, "electrode", "label", 1048576,
     "The set file holds more region labels than a 3D view keeps (1048576)"},
    {SetFileFormat::Xml3D, "isosurfaces", "isosurface", 512,
     "The set file holds more isosurfaces than a 3D view keeps (512)"},
    {SetFileFormat::Keyword3D, nullptr, "iso_surf", 64,
     "The set file holds more \"iso_surf\" records than a 3D view keeps (64)"},
    {SetFileFormat::Keyword3D, nullptr, "region_label", 1048576,
     "The set file holds more region labels than a 3D view keeps (1048576)"},
    {SetFileFormat::Keyword3D, nullptr, "electrode_label", 1048576,
     "The set file holds more region labels than a 3D view keeps (1048576)"},
};

TEST(SetFileElementKinds, TheTableHoldsEveryKindWithItsLimitAndCost)
{
    const auto& kinds = Zp5d::setFileElementKinds();
    ASSERT_EQ(kinds.size(), std::size(kExpected));
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kExpected[i].name);
        EXPECT_EQ(kinds[i].format, kExpected[i].format);
        EXPECT_STREQ(kinds[i].parent ? kinds[i].parent : "", kExpected[i].parent ? kExpected[i].parent : "");
        EXPECT_STREQ(kinds[i].name, kExpected[i].name);
        EXPECT_EQ(kinds[i].limit, kExpected[i].limit);
        EXPECT_NE(std::string(kinds[i].cost), "");
        EXPECT_EQ(Zp5d::setFileElementRefusal(kinds[i]).toStdString(), kExpected[i].refusal);
    }
}

// Each kind: its limit is taken, one more is refused with the kind's text.
TEST(SetFileElementKinds, EachKindIsHeldToItsLimit)
{
    for (const Row& row : kExpected) {
        SCOPED_TRACE(std::string(row.name) + " under " + (row.parent ? row.parent : "-"));
        SetFileElementCount count(row.format);
        const QString name = QString::fromLatin1(row.name);
        const QString parent = row.parent ? QString::fromLatin1(row.parent) : QString();
        // All but one taken, the last one by an element.
        count.setHeld(row.name, row.limit - 1);
        count.add(name, parent);
        EXPECT_GE(count.count(row.name), row.limit);
        try {
            count.add(name, parent);
            ADD_FAILURE() << "one past the limit was taken";
        } catch (const QString& refusal) {
            EXPECT_EQ(refusal.toStdString(), row.refusal);
        }
        // The same name under another parent is something else (XML only).
        if (row.parent) {
            SetFileElementCount other(row.format);
            other.add(name, QStringLiteral("annotation"));
            EXPECT_EQ(other.count(row.name), 0);
        }
    }
}

// What the target keeps counts: a mesh plot with 20 cutlines takes 5 more.
TEST(SetFileElementKinds, WhatTheTargetKeepsCounts)
{
    for (SetFileFormat format : {SetFileFormat::Xml2D, SetFileFormat::Lines2D}) {
        SetFileElementCount count(format);
        count.setHeld("cutline", 20);
        const QString parent = format == SetFileFormat::Xml2D ? QStringLiteral("mesh2d") : QString();
        for (int i = 0; i < 5; ++i)
            count.add(QStringLiteral("cutline"), parent);
        EXPECT_EQ(count.count("cutline"), 25);
        EXPECT_THROW(count.add(QStringLiteral("cutline"), parent), QString);
    }
}

// A parsed document: its elements are counted by their parent wherever they
// stand, a refusal coming before anything would be applied.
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
    const auto document = [](int cutlines) {
        QString text = QStringLiteral("<!DOCTYPE SetFile-2D>\n<setfile><plot><label/><label/></plot>"
                                      "<annotation><label/></annotation><mesh2d>");
        for (int i = 0; i < cutlines; ++i)
            text += QStringLiteral("<cutline/>");
        return text + QStringLiteral("</mesh2d></setfile>\n");
    };
    for (int cutlines : {25, 26}) {
        SCOPED_TRACE(cutlines);
        std::unique_ptr<Zp5d::CXmlInNode> root(
            Zp5d::parseXmlDocument(document(cutlines), keywords, QStringLiteral("SetFile-2D")));
        ASSERT_TRUE(root);
        SetFileElementCount count(SetFileFormat::Xml2D);
        if (cutlines == 25) {
            count.addTree(*root, tagName);
            EXPECT_EQ(count.count("cutline"), 25);
            EXPECT_EQ(count.count("label"), 2);
        } else {
            EXPECT_THROW(count.addTree(*root, tagName), QString);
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
