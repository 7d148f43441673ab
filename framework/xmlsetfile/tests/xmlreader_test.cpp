/*
 * Runs set file text through the parser and the tokenizer and compares the results with plain
 * values. The parsing tests share one keyword table: parse() builds a tree and dump() flattens it
 * to one line, so a wrong name, order or nesting shows up as a text difference, and a thrown
 * message becomes a string as well. Two tests take their input from the writer, one to cut it at
 * successive lengths and one to check that values survive the trip. The tokenizer tests work one
 * level lower, on lists of token kinds and texts.
 */
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using Zp5d::CXmlInNode;
using Zp5d::CXmlTokenizer;

namespace {

// Used in both directions: the parser turns names into ids, and dump() searches it for the name of
// an id, so the ids must stay unique. Names left out, such as q, z and ccc, serve as unknown ones
// in the cases below; adding them here would change what those cases expect.
const Zp5d::XmlKeywordTable kKeywords = {
    {"a", 1}, {"b", 2}, {"c", 3}, {"x", 10}, {"y", 11}, {"\xC3\xA9t\xC3\xA9", 12},
};

// The tree as one line: a(x=1)[b,c(y=2)].
std::string dump(const CXmlInNode* node)
{
    // The parser returns null for a document that has a valid type line but no root element.
    if (!node)
        return "null";
    std::string s;
    // A node keeps only its id, so the name is looked up backwards. An id that is not in the table
    // would leave the name empty.
    for (const auto& k : kKeywords)
        if (k.second == node->id())
            s = k.first.toStdString();
    if (!node->attributes().empty()) {
        s += '(';
        bool first = true;
        for (const auto& a : node->attributes()) {
            if (!first)
                s += ',';
            first = false;
            for (const auto& k : kKeywords)
                if (k.second == a.first)
                    s += k.first.toStdString();
            s += '=' + a.second.toStdString();
        }
        s += ')';
    }
    if (!node->children().empty()) {
        s += '[';
        bool first = true;
        for (const CXmlInNode* child : node->children()) {
            if (!first)
                s += ',';
            first = false;
            // Recursion is as deep as the tree, which the parser limits to kXmlMaxDepth levels.
            s += dump(child);
        }
        s += ']';
    }
    return s;
}

// The tree, or "error: " and the thrown text.
std::string parse(const QString& text, const QString& type = "SetFile-2D")
{
    try {
        // The caller owns the returned tree; the unique_ptr frees it, children included, once the
        // line is made. Only a thrown QString is turned into text, so an exception of another type
        // would still fail the test.
        std::unique_ptr<CXmlInNode> root(Zp5d::parseXmlDocument(text, kKeywords, type));
        return dump(root.get());
    } catch (const QString& error) {
        return "error: " + error.toStdString();
    }
}

struct ReadCase {
    const char* name;
    const char* text; // after the document type line
    const char* expected;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name.
std::ostream& operator<<(std::ostream& os, const ReadCase& c)
{
    return os << c.name;
}

// Stray text shows how the parser looks ahead. In "<a> some words <b/>" the name "some" is
// followed by "words" and "<", which is no attribute, so both tokens are pushed back and read
// again, and <b/> is still found. Close tags work the same way: "</" alone ends an element, and
// its name and ">" are then skipped as stray text by the enclosing element, which is why a wrong
// closing name gives no error.
const ReadCase kReadCases[] = {
    {"attributesAndChildrenInOrder", "<a x=\"1\" y=\"2\" ><b/><c y=\"3\"/><b/></a>", "a(x=1,y=2)[b,c(y=3),b]"},
    {"valuesUnescaped", "<a x=\"&lt;&amp;&gt;&quot;\"/>", "a(x=<&>\")"},
    {"escapedEntityTextKept", "<a x=\"&amp;amp;&amp;lt;\"/>", "a(x=&amp;&lt;)"},
    {"unknownEntityKept", "<a x=\"&apos;&#65;\"/>", "a(x=&apos;&#65;)"},
    {"nonAsciiNames", "<a \xC3\xA9t\xC3\xA9=\"\xC2\xB5\"/>", "a(\xC3\xA9t\xC3\xA9=\xC2\xB5)"},
    {"attributeSpacing", "<a x = \"1\"\ty\n=\n\"2\"/>", "a(x=1,y=2)"},
    {"namesAreCaseSensitive", "<a X=\"1\"/>", "a"},
    {"unknownAttributeSkipped", "<a z=\"9\" x=\"1\" zz=\"\"/>", "a(x=1)"},
    {"unknownTagNamed", "<a><b/><q x=\"1\"/></a>", "error: XML Parse error (Unknown tag 'q')"},
    {"unknownRootTagNamed", "<A/>", "error: XML Parse error (Unknown tag 'A')"},
    {"mismatchedCloseNotReported", "<a><b></c><c/></a>", "a[b,c]"},
    {"closeNameNotChecked", "<a><b x=\"1\"></a></b>", "a[b(x=1)]"},
    {"strayTextSkipped", "<a> some words <b/> more x y </a>", "a[b]"},
    {"emptyTagSkipped", "<a><><b/></a>", "a[b]"},
    {"nothingAfterRootRead", "<a/><b/> \"junk", "a"},
    // A file cut short is refused wherever the cut falls, naming the line the
    // text ends on and the element left open: after "=", inside "/>", inside
    // a value (whose "/" or "=" would otherwise read as stray tokens), inside
    // a tag name or inside the root's closing tag.
    {"truncatedAfterOpenTag", "<a x=\"1\">\n <b y=\"2\" />\n <c \n  ",
     "error: XML Parse error (The file ends on line 5 inside the element <c> opened on line 4: it was cut short)"},
    {"truncatedAfterAttributeName", "<a x=\"1\"><b y",
     "error: XML Parse error (The file ends on line 2 inside the element <b> opened on line 2: it was cut short)"},
    {"truncatedAfterEquals", "<a x=\"1\"><b y=",
     "error: XML Parse error (The file ends on line 2 inside the element <b> opened on line 2: it was cut short)"},
    {"truncatedAfterEqualsAndBlanks", "<a x= \n ",
     "error: XML Parse error (The file ends on line 3 inside the element <a> opened on line 2: it was cut short)"},
    {"truncatedInsideEmptyTagEnd", "<a><b x=\"1\" /",
     "error: XML Parse error (The file ends on line 2 inside the element <b> opened on line 2: it was cut short)"},
    {"truncatedInsideValueWithSlash", "<a><b/><c y=\"C:/data/run",
     "error: XML Parse error (The file ends on line 2 inside the element <c> opened on line 2: it was cut short)"},
    {"truncatedInsideValueWithEquals", "<a x=\"p=q",
     "error: XML Parse error (The file ends on line 2 inside the element <a> opened on line 2: it was cut short)"},
    {"truncatedInsideTagName", "<a><b/><ccc",
     "error: XML Parse error (The file ends on line 2 inside a tag: it was cut short)"},
    {"truncatedAfterLessThan", "<a><b/><", "error: XML Parse error (The file ends on line 2 inside a tag: it was cut short)"},
    {"truncatedAfterChildren", "<a>\n<b/>\n",
     "error: XML Parse error (The file ends on line 4 inside the element <a> opened on line 2: it was cut short)"},
    {"truncatedInsideRootCloseTag", "<a>\n<b/>\n</a",
     "error: XML Parse error (The file ends on line 4 inside the element <a> opened on line 2: it was cut short)"},
    {"truncatedAfterRootCloseStart", "<a><b/></",
     "error: XML Parse error (The file ends on line 2 inside the element <a> opened on line 2: it was cut short)"},
    {"wholeWithBlanksAfter", "<a><b/></a>\n\n  ", "a[b]"},
    {"unclosedStringAsValue", "<a y=\"2\" x=\"1/>",
     "error: XML Parse error (The file ends on line 2 inside the element <a> opened on line 2: it was cut short)"},
    {"unclosedStringInNode", "<a \"oops/>",
     "error: XML Parse error (The file ends on line 2 inside the element <a> opened on line 2: it was cut short)"},
    {"unclosedStringInChildOfWholeRoot", "<a><b x=\"1/></a>",
     "error: XML Parse error (The file ends on line 2 inside the element <b> opened on line 2: it was cut short)"},
    {"unknownTagBeforeTheEnd", "<a><ccc ", "error: XML Parse error (Unknown tag 'ccc')"},
    {"strayEqualsBeforeTheEnd", "<a = x", "error: XML Parse error (Bad node)"},
    {"stringInNode", "<a \"s\"/>", "error: XML Parse error (Bad node)"},
    {"equalsInNode", "<a = \"1\"/>", "error: XML Parse error (Bad node)"},
    {"slashInNode", "<a / ></a>", "error: XML Parse error (Bad node)"},
    {"nameThenTwoEquals", "<a x==\"1\"/>", "error: XML Parse error (Bad node)"},
    {"noRoot", "", "null"},
    {"noRootOnlyText", " words ", "null"},
};

class XmlReaderCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmlReaderCase, GivesTreeOrError)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(parse(QString::fromUtf8("<!DOCTYPE SetFile-2D>\n") + QString::fromUtf8(c.text)), c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Xml, XmlReaderCase, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The parser always reads five tokens first: "<", "!DOCTYPE", the type, ">" and the "<" of the
// root. Reading past the end just gives End again, so short texts need no special care. The form
// is checked before the type, hence "Bad document header" for "<!DOCTYPE>" and "Incorrect document
// type" only for a well-formed line. Both names are compared with case.
TEST(XmlReader, DocumentHeader)
{
    const struct {
        const char* text;
        const char* type;
        const char* expected;
    } cases[] = {
        {"<!DOCTYPE SetFile-2D>", "SetFile-2D", "null"},
        {"  <!DOCTYPE\n SetFile-3D  >\n<a/>", "SetFile-3D", "a"},
        {"<!doctype SetFile-2D>", "SetFile-2D", "error: XML Parse error (Bad document header)"},
        {"", "SetFile-2D", "error: XML Parse error (Bad document header)"},
        {"<?xml version=\"1.0\"?><!DOCTYPE SetFile-2D>", "SetFile-2D", "error: XML Parse error (Bad document header)"},
        {"<!DOCTYPE SetFile-2D", "SetFile-2D", "error: XML Parse error (Bad document header)"},
        {"<!DOCTYPE>", "SetFile-2D", "error: XML Parse error (Bad document header)"},
        {"<!DOCTYPE SetFile-2D>", "SetFile-3D", "error: XML Parse error (Incorrect document type)"},
        {"<!DOCTYPE setfile-3d>", "SetFile-3D", "error: XML Parse error (Incorrect document type)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(QString::fromUtf8(c.text), c.type), c.expected) << c.text;
}

TEST(XmlReader, NestingIsBounded)
{
    // Builds depth elements inside one another, the root counting as the first level.
    auto nested = [](int depth) {
        QString text = "<!DOCTYPE SetFile-2D>\n";
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    const std::string deepest = parse(nested(Zp5d::kXmlMaxDepth));
    // rfind with position 0 can match only at the start, so this is a prefix check. An error text
    // would fail it.
    EXPECT_EQ(deepest.rfind("a[a[", 0), 0u);
    // One level more is refused before the name of that element is read.
    EXPECT_EQ(parse(nested(Zp5d::kXmlMaxDepth + 1)), "error: XML Parse error (Bad node)");
    // A crafted file far deeper than the stack could take.
    EXPECT_EQ(parse(nested(200000)), "error: XML Parse error (Bad node)");
}

// A set file cut at any point after its type line and before its closing ">"
// is refused with the line it ends on (the whole text, blanks after it
// included, reads back).
TEST(XmlReader, EveryCutShortOfTheEndIsRefused)
{
    Zp5d::CXmlOutNode root("a");
    // The values hold "/", "=", "<" and ">" on purpose: a cut inside one leaves characters that
    // could pass for tokens if the open quote were not noticed.
    root.setAttribute("x", "C:/data/run=1 <&>");
    Zp5d::CXmlOutNode* b = root.addChild("b");
    b->setAttribute("y", "2");
    b->addChild("c")->setAttribute("x", "a/b");
    root.addChild("c");
    root.addChild("b")->setAttribute("\xC3\xA9t\xC3\xA9", "=/=");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Zp5d::writeXmlDocument(&buffer, "SetFile-2D", &root));
    const QString full = QString::fromUtf8(buffer.data());
    const std::string whole = "a(x=C:/data/run=1 <&>)[b(y=2)[c(x=a/b)],c,b(\xC3\xA9t\xC3\xA9==/=)]";
    // The full text must read back first, or refusing its cuts would prove nothing.
    ASSERT_EQ(parse(full), whole);
    EXPECT_EQ(parse(full + " \n\t\n"), whole);

    // The cuts start one character after the type line, because the type line alone is a valid
    // document without a root and gives "null". They stop before the last ">", because with it the
    // root is complete and only the final newline is missing.
    const int header = full.indexOf(QLatin1Char('\n')) + 1;
    const int closed = full.lastIndexOf(QLatin1Char('>')) + 1;
    for (int length = header + 1; length < closed; ++length) {
        const QString cut = full.left(length);
        // Counts as the parser does, one more than the newlines: a cut just after a newline
        // already ends on the next line.
        const std::string lastLine = std::to_string(cut.count(QLatin1Char('\n')) + 1);
        const std::string read = parse(cut);
        // Only the start is compared, since what follows "inside" is either "a tag" or an element
        // with its line, depending on the cut.
        EXPECT_EQ(read.rfind("error: XML Parse error (The file ends on line " + lastLine + " inside ", 0), 0u)
            << "cut after " << length << ": " << read;
    }
}

// What the writer makes, the reader gives back unchanged.
TEST(XmlReader, RoundTripOfWrittenValues)
{
    // Values that already look escaped check the order of replacement. "&quot;" is written as
    // "&amp;quot;"; the reader replaces "&amp;" last and gets "&quot;" back, while replacing it
    // first would end in a bare quote. Blanks inside quotes must survive, also the non-ASCII one.
    const char* values[] = {"<&>\"", "&amp;", "&quot;&lt;&gt;", "", "  blanks  ", "\xC2\xB5m\xE2\x80\x83wide", "a=b/c>"};
    Zp5d::CXmlOutNode root("a");
    // One child for each value, so that the child index matches the array index below.
    for (const char* v : values)
        root.addChild("b")->setAttribute("x", QString::fromUtf8(v));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Zp5d::writeXmlDocument(&buffer, "SetFile-3D", &root));

    std::unique_ptr<CXmlInNode> read(
        Zp5d::parseXmlDocument(QString::fromUtf8(buffer.data()), kKeywords, "SetFile-3D"));
    ASSERT_TRUE(read);
    // Stops the test here on a wrong count, because the loop indexes the children by the size of
    // the array.
    ASSERT_EQ(read->children().size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const CXmlInNode* b = read->children()[i];
        // Holds for the empty value too: x="" still gives an attribute, with an empty text.
        ASSERT_EQ(b->attributes().size(), 1u);
        EXPECT_EQ(b->attributes()[0].second.toStdString(), values[i]);
    }
}

using Tok = std::pair<int, std::string>;

// Reads tokens up to and including End, so a complete list closes with {8, ""}.
std::vector<Tok> tokens(const QString& text)
{
    CXmlTokenizer tokenizer(text);
    std::vector<Tok> out;
    // The limit turns a tokenizer that never reaches End into a failed comparison instead of an
    // endless loop.
    for (int guard = 0; guard < 100; ++guard) {
        const CXmlTokenizer::Token t = tokenizer.next();
        out.emplace_back(t.kind, t.value.toStdString());
        if (t.kind == CXmlTokenizer::End)
            break;
    }
    return out;
}

TEST(XmlTokenizer, Kinds)
{
    // Kinds are compared as numbers, so reordering the enum breaks these lists: 0 is "<", 1 "</",
    // 2 "/>", 3 a string, 4 a name, 5 ">", 6 "/", 7 "=" and 8 the end. The blank in "/ >" keeps
    // the two apart, giving 6 and 5 instead of 2.
    EXPECT_EQ(tokens("<a x=\"1 2\"/></a>/ >"),
              (std::vector<Tok>{{0, ""}, {4, "a"}, {4, "x"}, {7, ""}, {3, "1 2"}, {2, ""}, {1, ""}, {4, "a"},
                                {5, ""}, {6, ""}, {5, ""}, {8, ""}}));
    // Names end at blanks and at any of " / < = >; a string takes everything to its quote.
    EXPECT_EQ(tokens("n1\"<=>/\"n2/n3<n4=n5>n6"),
              (std::vector<Tok>{{4, "n1"}, {3, "<=>/"}, {4, "n2"}, {6, ""}, {4, "n3"}, {0, ""}, {4, "n4"}, {7, ""},
                                {4, "n5"}, {5, ""}, {4, "n6"}, {8, ""}}));
    EXPECT_EQ(tokens(""), (std::vector<Tok>{{8, ""}}));
    EXPECT_EQ(tokens(" \t\n "), (std::vector<Tok>{{8, ""}}));
    // After the end, the end again.
    CXmlTokenizer t("x");
    t.next();
    EXPECT_EQ(t.next().kind, CXmlTokenizer::End);
    EXPECT_EQ(t.next().kind, CXmlTokenizer::End);
}

TEST(XmlTokenizer, UnclosedStringIsEmptyAndScanningGoesOn)
{
    // The string comes out empty and "abc" follows as a name. The parser does not take this for an
    // attribute: it asks metUnclosedString() and reports the file as cut short.
    EXPECT_EQ(tokens("x=\"abc />"),
              (std::vector<Tok>{{4, "x"}, {7, ""}, {3, ""}, {4, "abc"}, {2, ""}, {8, ""}}));
    EXPECT_EQ(tokens("\""), (std::vector<Tok>{{3, ""}, {8, ""}}));
}

TEST(XmlTokenizer, WhiteSpaceSeparatesNames)
{
    const char16_t spaces[] = {9, 10, 11, 12, 13, 32, 133, 160, 0x1680, 0x2003, 0x2028, 0x2029, 0x202F, 0x3000};
    for (char16_t space : spaces) {
        // Two blanks in a row check that a run separates the names without a token of its own.
        const QString text = QString("a") + QChar(space) + QChar(space) + "b";
        EXPECT_EQ(tokens(text), (std::vector<Tok>{{4, "a"}, {4, "b"}, {8, ""}})) << int(space);
    }
    // Not white space: part of the name.
    const char16_t others[] = {0x200B, 0x00AD, '-', '!', '?'};
    for (char16_t other : others) {
        const QString text = QString("a") + QChar(other) + "b";
        EXPECT_EQ(tokens(text), (std::vector<Tok>{{4, text.toStdString()}, {8, ""}})) << int(other);
    }
}

TEST(XmlTokenizer, PushedBackTokensComeBackInOrder)
{
    CXmlTokenizer t("a = \"v\" b");
    const CXmlTokenizer::Token a = t.next();
    const CXmlTokenizer::Token eq = t.next();
    const CXmlTokenizer::Token v = t.next();
    // Pushed back tokens form a stack, so they go in last first. The parser relies on this when it
    // returns the value before the equals sign.
    t.pushBack(v);
    t.pushBack(eq);
    t.pushBack(a);
    EXPECT_EQ(t.next().value.toStdString(), "a");
    EXPECT_EQ(t.next().kind, CXmlTokenizer::Equals);
    const CXmlTokenizer::Token again = t.next();
    EXPECT_EQ(again.kind, CXmlTokenizer::String);
    EXPECT_EQ(again.value.toStdString(), "v");
    // With the stack empty, scanning goes on where it had stopped, after the string.
    EXPECT_EQ(t.next().value.toStdString(), "b");
    EXPECT_EQ(t.next().kind, CXmlTokenizer::End);
}

} // namespace
