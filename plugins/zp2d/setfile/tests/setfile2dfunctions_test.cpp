// The functions element: the user's impurity and graph functions, in every
// record form the reader accepts, and written back impurities first.

#include <zp2d/setfile/tests/setfileparse.h>

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/setfile/setfile2ddocument.h>

#include <framework/xmlsetfile/xmlwriter.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using namespace Zp2dTest;

// Flattens the attributes to "name=value" strings in the node's own order, so a single list
// comparison checks names, values, order and repeated names together.
QStringList attributesOf(const Zp5d::CXmlOutNode& node)
{
    QStringList list;
    for (const auto& [name, value] : node.attributes())
        list << name + QLatin1Char('=') + value;
    return list;
}

// Turns a written node back into parser input as a self-closing tag, attributes only. The values
// go in verbatim because the node already holds them escaped: escaping again would make "&lt;"
// into "&amp;lt;", and the parser would give back "&lt;" instead of "<".
ParsedElement reparse(const Zp5d::CXmlOutNode& node)
{
    QString text = QLatin1Char('<') + node.name();
    for (const auto& [name, value] : node.attributes())
        text += QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
    return parseElement(text + QStringLiteral("/>"));
}

// ---- functions

class FunctionsElement : public ::testing::Test {
protected:
    // The function lists are static members, so they outlive each fixture object. Clearing on both
    // sides keeps a test from seeing functions left by an earlier one and from leaving its own to
    // a later one.
    FunctionsElement() { clearFunctionStore(); }
    ~FunctionsElement() override { clearFunctionStore(); }
    // Returns the live list by reference, so a call after a read or a clear sees the new contents.
    static const std::vector<UserFunction>& graphs() { return FunctionStore::graphFunctions; }
    static const std::vector<UserFunction>& impurities() { return FunctionStore::impurityFunctions; }
};

TEST_F(FunctionsElement, RecordsOfEveryFormLandAtTheirPositions)
{
    struct Case {
        const char* attributes;
        std::vector<std::vector<QString>> graphs; // name, definition, units
    } cases[] = {
        {"graph_name=\"f\" graph_definition=\"x*2\" graph_units=\"V\"", {{"f", "x*2", "V"}}},
        // A name without a definition is the definition of a numbered function.
        {"graph_name=\"x*2\" graph_units=\"V\" graph_name=\"x*3\" graph_units=\"A\"",
         {{"Function 1", "x*2", "V"}, {"Function 2", "x*3", "A"}}},
        {"graph_1_name=\"x*2\" graph_1_units=\"V\"", {{"Function 1", "x*2", "V"}}},
        {"graph_1_name=\"x*2\" graph_1_units=\"V\" graph_2_name=\"x*5\" graph_2_units=\"mA\"",
         {{"Function 1", "x*2", "V"}, {"Function 2", "x*5", "mA"}}},
        // A record without name and definition is dropped; the next record
        // still counts as the second.
        {"graph_name=\"\" graph_units=\"V\" graph_name=\"g\" graph_definition=\"vg\" graph_units=\"V\"",
         {{"g", "vg", "V"}}},
        // Attributes after the last units do nothing.
        {"graph_name=\"f\" graph_definition=\"x\" graph_units=\"V\" graph_name=\"late\" graph_definition=\"y\"",
         {{"f", "x", "V"}}},
    };
    for (const Case& c : cases) {
        // Reading replaces by position and keeps the rest, so without this the second function of
        // the two-record row, "x*3", would still be there when the one-record row after it is
        // checked.
        clearFunctionStore();
        readFunctionsElement(
            parseElement(QStringLiteral("<functions %1/>").arg(QLatin1String(c.attributes))).element());
        // A fatal check, since the loop below indexes graphs() by the expected count and would run
        // past the end of a shorter list.
        ASSERT_EQ(graphs().size(), c.graphs.size()) << c.attributes;
        for (size_t i = 0; i < c.graphs.size(); ++i) {
            EXPECT_EQ(graphs()[i].name, c.graphs[i][0]) << c.attributes;
            EXPECT_EQ(graphs()[i].definition, c.graphs[i][1]) << c.attributes;
            EXPECT_EQ(graphs()[i].units, c.graphs[i][2]) << c.attributes;
        }
        // Graph records must not reach the impurity list, which is kept apart.
        EXPECT_TRUE(impurities().empty());
    }
}

TEST_F(FunctionsElement, ReplacesByPositionKeepsTheRestAndRoundTripsImpuritiesFirst)
{
    FunctionStore store;
    store.setFunction(Graph, 0, {QStringLiteral("old0"), QStringLiteral("1"), QStringLiteral("V")});
    store.setFunction(Graph, 1, {QStringLiteral("old1"), QStringLiteral("2"), QStringLiteral("V")});
    // One record read onto two functions: position 0 becomes "new0", while position 1 has no
    // record in the element and stays "old1".
    readFunctionsElement(parseElement(QStringLiteral(
                                          "<functions graph_name=\"new0\" graph_definition=\"3\" graph_units=\"A\"/>"))
                             .element());
    ASSERT_EQ(graphs().size(), 2u);
    EXPECT_EQ(graphs()[0].name, "new0");
    EXPECT_EQ(graphs()[1].name, "old1");

    // Drops "new0" and "old1", which would otherwise be written out with the functions stored
    // next.
    clearFunctionStore();
    store.setFunction(Impurity, 0, {QStringLiteral("n1"), QStringLiteral("a+b"), QStringLiteral("cm-3")});
    // The definition holds the characters that need escaping in an attribute, and the units are
    // empty: they must still be written, as "impurity_units=", because the units attribute closes
    // a record.
    store.setFunction(Impurity, 1, {QStringLiteral("n2"), QStringLiteral("a<b & \"q\""), QString()});
    store.setFunction(Graph, 0, {QStringLiteral("g1"), QStringLiteral("vg*2"), QStringLiteral("V")});
    Zp5d::CXmlOutNode node(QStringLiteral("functions"));
    writeFunctionsElement(node);
    EXPECT_EQ(attributesOf(node),
              QStringList({"impurity_name=n1", "impurity_definition=a+b", "impurity_units=cm-3",
                           "impurity_name=n2", "impurity_definition=a&lt;b &amp; &quot;q&quot;", "impurity_units=",
                           "graph_name=g1", "graph_definition=vg*2", "graph_units=V"}));
    // Emptied so that whatever is found afterwards came from the reparsed element and not from the
    // store.
    clearFunctionStore();
    readFunctionsElement(reparse(node).element());
    ASSERT_EQ(impurities().size(), 2u);
    EXPECT_EQ(impurities()[0].name, "n1");
    EXPECT_EQ(impurities()[1].definition, "a<b & \"q\"");
    ASSERT_EQ(graphs().size(), 1u);
    EXPECT_EQ(graphs()[0].definition, "vg*2");

    // Without functions the element has no attributes.
    clearFunctionStore();
    Zp5d::CXmlOutNode empty(QStringLiteral("functions"));
    writeFunctionsElement(empty);
    EXPECT_TRUE(empty.attributes().empty());
}

// Onto a full list a record numbered past the store's bound would make the
// list longer than a saved file could give back: the element is refused
// with the store's reason, and the records before it replace as usual.
TEST_F(FunctionsElement, ARecordNumberedPastAFullListsBoundIsRefused)
{
    for (const FunctionType type : {Impurity, Graph}) {
        SCOPED_TRACE(type);
        clearFunctionStore();
        FunctionStore store;
        // Fills positions 0 to kMaxUserFunctions - 1; setFunction answers 1 for each one it takes,
        // so the list is known to be full before the read.
        for (int i = 0; i < kMaxUserFunctions; ++i)
            ASSERT_EQ(store.setFunction(type, i, {QStringLiteral("old%1").arg(i), QStringLiteral("1"), {}}), 1);
        const QLatin1String kind(type == Graph ? "graph" : "impurity");
        QString attributes;
        // The "<=" makes one record more than the bound: "new0" up to "new" plus
        // kMaxUserFunctions, whose last record has no position left.
        for (int i = 0; i <= kMaxUserFunctions; ++i)
            attributes += QStringLiteral(" %1_name=\"new%2\" %1_definition=\"2\" %1_units=\"\"").arg(kind).arg(i);
        // Stays null if the read throws nothing. The reader reports a refusal by throwing a
        // QString, and an exception of another type would not be caught here.
        QString refusal;
        try {
            readFunctionsElement(parseElement(QStringLiteral("<functions%1/>").arg(attributes)).element());
        } catch (const QString& reason) {
            refusal = reason;
        }
        EXPECT_EQ(refusal, FunctionStore::fullListText(type));
        const std::vector<UserFunction>& list = type == Graph ? graphs() : impurities();
        ASSERT_EQ(list.size(), size_t(kMaxUserFunctions));
        // This position held an "old" name before the read, so the new name shows that records
        // stored ahead of the refused one are not rolled back.
        EXPECT_EQ(list.back().name, QStringLiteral("new%1").arg(kMaxUserFunctions - 1));
    }
}

} // namespace
