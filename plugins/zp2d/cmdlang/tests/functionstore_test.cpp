// The user's macros live in a per-user file and the functions define new
// quantities: a save that loses or garbles a macro, a load that drops the
// good macros after a bad line, or a function whose quantity is registered
// under the wrong id would silently change what users see.

#include <zp2d/cmdlang/tests/recordingview.h>

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zp2d::FunctionStore;
using Zp2d::UserFunction;
using Zp2d::UserMacro;

struct Message {
    std::string title;
    std::string text;
    bool operator==(const Message& o) const { return title == o.title && text == o.text; }
};

std::ostream& operator<<(std::ostream& os, const Message& m)
{
    return os << "[" << m.title << ": " << m.text << "]";
}

// A fresh store, a home directory of its own and recorded message boxes.
struct Store : ::testing::Test {
    QTemporaryDir home;
    QByteArray oldHome;
    std::vector<Message> messages;

    void SetUp() override
    {
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        ElectricalInfo::clear(); // function quantities of earlier cases
        FunctionStore::graphFunctions.clear();
        FunctionStore::impurityFunctions.clear();
        FunctionStore::userMacros.clear();
        FunctionStore::graphFunctionCount = FunctionStore::impurityFunctionCount = FunctionStore::macroCount = 0;
        FunctionStore::setMessageSink([this](QWidget*, const QString& title, const QString& text) {
            messages.push_back({title.toStdString(), text.toStdString()});
        });
    }
    void TearDown() override
    {
        FunctionStore::setMessageSink(nullptr);
        qputenv("HOME", oldHome);
    }

    QString path() const { return home.path() + QStringLiteral("/.config/korvane/zpfunctions"); }
    void writeFile(const QByteArray& text)
    {
        QDir().mkpath(home.path() + QStringLiteral("/.config/korvane"));
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readFile()
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    std::vector<std::string> macroTexts() const
    {
        std::vector<std::string> out;
        for (const UserMacro& m : FunctionStore::userMacros)
            out.push_back(m.name.toStdString() + "=" + m.definition.toStdString());
        EXPECT_EQ(FunctionStore::macroCount, int(out.size()));
        return out;
    }
};

const QByteArray kHeader = "# Zephrane\n# Function & Function Macro Information\n#\n# DO NOT EDIT BY HAND!\n#\n";
const QByteArray kTrailer = "# end of function-macro information\n";

TEST_F(Store, MacrosAreInsertedReplacedAndRenamed)
{
    FunctionStore store;
    UserMacro a{QStringLiteral("a"), QStringLiteral("1\n+2")};
    EXPECT_EQ(store.setMacro(QStringLiteral("a"), a), 0);
    EXPECT_EQ(a.definition, QStringLiteral("1 +2")); // changed in place
    UserMacro b{QStringLiteral("b"), QStringLiteral("x")};
    EXPECT_EQ(store.setMacro(QString(), b), 1);
    UserMacro a2{QStringLiteral("a"), QStringLiteral("3")};
    EXPECT_EQ(store.setMacro(QString(), a2), 0);
    UserMacro renamed{QStringLiteral("c"), QStringLiteral("4")};
    EXPECT_EQ(store.setMacro(QStringLiteral("b"), renamed), 1);
    UserMacro empty{QStringLiteral("d"), QString()};
    EXPECT_EQ(store.setMacro(QString(), empty), 1);
    EXPECT_EQ(macroTexts(), (std::vector<std::string>{"a=3", "c=4"}));
    store.removeMacro(0);
    store.removeMacro(5);
    EXPECT_EQ(macroTexts(), (std::vector<std::string>{"c=4"}));
}

TEST_F(Store, FunctionsRegisterTheirQuantitiesWhenCreated)
{
    FunctionStore store;
    EXPECT_EQ(store.setFunction(1, 0, {QStringLiteral("Power"), QString(), QStringLiteral("W")}), 1);
    EXPECT_TRUE(FunctionStore::graphFunctions.empty());
    EXPECT_EQ(store.setFunction(1, 0, {QStringLiteral("Power"), QStringLiteral("vd*id"), QStringLiteral("W")}), 1);
    EXPECT_EQ(store.setFunction(0, 0, {QStringLiteral("Doubled"), QStringLiteral("2*q"), QStringLiteral("cm")}), 1);
    EXPECT_EQ(FunctionStore::graphFunctionCount, 1);
    EXPECT_EQ(FunctionStore::impurityFunctionCount, 1);
    ElectricalInfo e;
    e.name = QStringLiteral("Power");
    e.resolve(ByName);
    EXPECT_EQ(e.id, 5001);
    EXPECT_EQ(e.units, QStringLiteral("W"));
    ImpurityInfo i;
    i.name = QStringLiteral("Doubled");
    i.resolve(ByName);
    EXPECT_EQ(i.id, -100);
    EXPECT_EQ(i.units, QStringLiteral("cm"));

    // Overwriting keeps the registration; a second function of a known name
    // only brings its units to the quantity.
    EXPECT_EQ(store.setFunction(1, 0, {QStringLiteral("Renamed"), QStringLiteral("vd"), QString()}), 1);
    e.name = QStringLiteral("Renamed");
    e.resolve(ByName);
    EXPECT_EQ(e.id, -1);
    EXPECT_EQ(store.setFunction(1, 1, {QStringLiteral("Power"), QStringLiteral("vd*id*2"), QStringLiteral("mW")}), 1);
    e.name = QStringLiteral("Power");
    e.resolve(ByName);
    EXPECT_EQ(e.id, 5001);
    EXPECT_EQ(e.units, QStringLiteral("mW"));
    // An index beyond the end appends at the end.
    EXPECT_EQ(store.setFunction(0, 7, {QStringLiteral("Late"), QStringLiteral("1"), QString()}), 1);
    EXPECT_EQ(FunctionStore::impurityFunctionCount, 2);
    i.name = QStringLiteral("Late");
    i.resolve(ByName);
    EXPECT_EQ(i.id, -101);
    EXPECT_EQ(store.functionName(0, 1), QStringLiteral("Late"));
    EXPECT_EQ(store.functionDefinition(1, 1), QStringLiteral("vd*id*2"));
    EXPECT_EQ(store.functionUnits(1, 1), QStringLiteral("mW"));
}

// A 2D set file saves every function of the store and refuses more of a
// kind than the store keeps: a list that grew past the bound would make the
// program write files it then refuses. Each list stops at the bound, the
// other list and replacements go on, and what Apply would leave is measured
// by the same rule.
TEST_F(Store, EachListKeepsAtMostTheBoundAndStillReplaces)
{
    ASSERT_EQ(Zp2d::kMaxUserFunctions, Zp5d::kUserFunctionsPerKind);
    FunctionStore store;
    for (const int type : {Zp2d::Impurity, Zp2d::Graph}) {
        SCOPED_TRACE(type);
        const std::vector<UserFunction>& list =
            type == Zp2d::Impurity ? FunctionStore::impurityFunctions : FunctionStore::graphFunctions;
        const QString prefix = QStringLiteral("Full%1_").arg(type);
        for (int i = 0; i < Zp2d::kMaxUserFunctions; ++i)
            ASSERT_EQ(store.setFunction(type, i, {prefix + QString::number(i), QStringLiteral("1"), QString()}), 1);
        const UserFunction extra{prefix + QStringLiteral("extra"), QStringLiteral("2"), QString()};
        // At the length and beyond it: both would append.
        for (const int index : {Zp2d::kMaxUserFunctions, Zp2d::kMaxUserFunctions + 5}) {
            EXPECT_EQ(store.setFunction(type, index, extra), 0);
            EXPECT_EQ(list.size(), size_t(Zp2d::kMaxUserFunctions));
        }
        EXPECT_EQ(type == Zp2d::Impurity ? FunctionStore::impurityFunctionCount : FunctionStore::graphFunctionCount,
                  Zp2d::kMaxUserFunctions);
        // The refused function's quantity was not registered.
        if (type == Zp2d::Graph) {
            ElectricalInfo e;
            e.name = extra.name;
            e.resolve(ByName);
            EXPECT_EQ(e.id, -1);
        } else {
            ImpurityInfo i;
            i.name = extra.name;
            i.resolve(ByName);
            EXPECT_EQ(i.id, -1);
        }
        EXPECT_EQ(store.setFunction(type, 3, extra), 1);
        EXPECT_EQ(list[3].name, extra.name);
    }
    EXPECT_NE(FunctionStore::fullListText(Zp2d::Impurity).indexOf(QStringLiteral("64 impurity functions")), -1);
    EXPECT_NE(FunctionStore::fullListText(Zp2d::Graph).indexOf(QStringLiteral("64 graph functions")), -1);
}

// Apply checks its table with lengthAfter before it stores a row: the
// length it gives is the one storing the rows leaves.
TEST_F(Store, LengthAfterIsWhatStoringTheRowsLeaves)
{
    FunctionStore store;
    const UserFunction f{QStringLiteral("f"), QStringLiteral("1"), QString()};
    const UserFunction empty{QStringLiteral("e"), QString(), QString()};
    const struct {
        const char* name;
        std::vector<UserFunction> rows;
        int graphs;     // over two graph functions
        int impurities; // over none
    } cases[] = {
        {"no rows", {}, 2, 0},
        {"two rows", {f, f}, 2, 2},
        {"one more", {f, f, f}, 3, 3},
        {"an empty row is skipped", {f, f, empty, f}, 3, 3},
        {"empty rows first", {empty, empty, f, f}, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionStore::graphFunctions = {f, f};
        FunctionStore::impurityFunctions.clear();
        EXPECT_EQ(FunctionStore::lengthAfter(Zp2d::Graph, c.rows), c.graphs);
        EXPECT_EQ(FunctionStore::lengthAfter(Zp2d::Impurity, c.rows), c.impurities);
        for (int type : {Zp2d::Graph, Zp2d::Impurity})
            for (size_t r = 0; r < c.rows.size(); ++r)
                store.setFunction(type, int(r), c.rows[r]);
        EXPECT_EQ(int(FunctionStore::graphFunctions.size()), c.graphs);
        EXPECT_EQ(int(FunctionStore::impurityFunctions.size()), c.impurities);
    }
}

TEST_F(Store, RemovingAFunctionMovesTheLaterOnesDown)
{
    Zp2d::FunctionStore setup;
    for (const char* name : {"G0", "G1", "G2"})
        setup.setFunction(1, FunctionStore::graphFunctionCount,
                          {QString::fromLatin1(name), QStringLiteral("1"), QString()});
    ZpcsTest::RecordingView xy;
    xy.type = Zp2d::XYGraphPlot;
    FunctionStore store(&xy); // an xy graph's view works on the graph list
    EXPECT_EQ(FunctionStore::currentFunctionType, Zp2d::Graph);
    store.removeFunction(-1);
    store.removeFunction(0);
    EXPECT_EQ(FunctionStore::graphFunctionCount, 2);
    EXPECT_EQ(store.functionName(1, 0), QStringLiteral("G1"));
    EXPECT_EQ(store.functionName(1, 1), QStringLiteral("G2"));
    ElectricalInfo e;
    e.name = QStringLiteral("G0");
    e.resolve(ByName);
    EXPECT_EQ(e.id, -1);
    e.name = QStringLiteral("G2");
    e.resolve(ByName);
    EXPECT_EQ(e.id, 5003); // the functions after it keep their ids
    FunctionStore plain;
    EXPECT_EQ(FunctionStore::currentFunctionType, Zp2d::Impurity);
}

TEST_F(Store, SavingWritesTheHeaderTheMacrosAndTheTrailer)
{
    FunctionStore store;
    store.saveDefinitions();
    EXPECT_EQ(readFile(), kHeader + kTrailer);
    UserMacro a{QStringLiteral("a b"), QStringLiteral("1  +   2\n*3")};
    store.setMacro(QString(), a);
    UserMacro w{QStringLiteral("w"), QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
    store.setMacro(QString(), w);
    store.saveDefinitions();
    EXPECT_EQ(readFile(), kHeader + "m 1\nn a b\nd 1  +   2 *3\ne\nm 2\nn w\nd \xc3\xa9t\xc3\xa9\ne\n" + kTrailer);
    EXPECT_EQ(messages.back(), (Message{"Function Information", "Functions saved."}));

    FunctionStore::userMacros.clear();
    store.loadDefinitions();
    // Runs of blanks come back as one; line feeds were blanks already.
    EXPECT_EQ(macroTexts(), (std::vector<std::string>{"a b=1 + 2 *3", "w=\xc3\xa9t\xc3\xa9"}));
}

TEST_F(Store, LoadingMergesAndReportsEachBadLineOnce)
{
    FunctionStore store;
    UserMacro keep{QStringLiteral("keep"), QStringLiteral("1")};
    UserMacro same{QStringLiteral("same"), QStringLiteral("old")};
    store.setMacro(QString(), keep);
    store.setMacro(QString(), same);
    writeFile(kHeader + "m 1\nn new\nd 7\ne\n" + "\n" + "m 2\nn same\nd fresh\nx bad line\ne\n" +
              "m 3\nn\nd 9\ne\n" + kTrailer);
    store.loadDefinitions();
    EXPECT_EQ(macroTexts(), (std::vector<std::string>{"keep=1", "same=fresh", "new=7", "n=9"}));
    EXPECT_EQ(messages, (std::vector<Message>{{"Function Error", "Unknown section encountered.\n\n"},
                                              {"Function Error", "Unknown line in function-macro section.\nx bad line"},
                                              {"Function Information", "Functions loaded."}}));
}

TEST_F(Store, LoadingOddFiles)
{
    FunctionStore store;
    // A blank line inside a section; a line longer than a read.
    const QByteArray longName(600, 'z');
    writeFile("m\n\nn short\nd 1\ne\nm\nn " + longName + "\nd 2\ne\n" + kTrailer);
    store.loadDefinitions();
    // The long line's first 511 bytes name the macro; the rest is a line of its own.
    EXPECT_EQ(macroTexts(), (std::vector<std::string>{"short=1", std::string(509, 'z') + "=2"}));
    EXPECT_EQ(messages,
              (std::vector<Message>{{"Function Error", "Unknown line in function-macro section.\n"},
                                    {"Function Error", "Unknown line in function-macro section.\n" + std::string(91, 'z')},
                                    {"Function Information", "Functions loaded."}}));
    EXPECT_EQ(FunctionStore::macroCount, 2);

    // A missing file is reported and changes nothing.
    QFile::remove(path());
    messages.clear();
    testing::internal::CaptureStderr();
    store.loadDefinitions();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The file: " + path().toStdString() + " could not be read."), std::string::npos) << err;
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(FunctionStore::macroCount, 2);
}

// A definitions file cut short (inside a line, inside a section, or before
// the closing comment every save writes last) stores nothing of it and says
// where it ended: at a quarter, half and nine tenths, and at line ends.
TEST_F(Store, AFileCutShortStoresNothingAndSaysWhereItEnded)
{
    FunctionStore store;
    const QByteArray whole = kHeader + "m 1\nn one\nd 1\ne\nm 2\nn two\nd 2\ne\n" + kTrailer;
    const int firstSection = int(kHeader.size()) + 16;
    std::vector<int> cuts = {int(kHeader.size()), firstSection, firstSection + 6, int(whole.size()) - int(kTrailer.size()),
                             int(whole.size()) - 1};
    for (int percent : {25, 50, 90})
        cuts.push_back(whole.size() * percent / 100);
    for (int cut : cuts) {
        SCOPED_TRACE(cut);
        writeFile(whole.left(cut));
        FunctionStore::userMacros.clear();
        FunctionStore::macroCount = 0;
        messages.clear();
        testing::internal::CaptureStderr();
        store.loadDefinitions();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(FunctionStore::userMacros.empty());
        EXPECT_NE(err.find("The file: " + path().toStdString() + " ends "), std::string::npos) << err;
        EXPECT_NE(err.find("no macro of it was loaded"), std::string::npos) << err;
        for (const Message& m : messages)
            EXPECT_NE(m.text, "Functions loaded.");
    }
    writeFile(whole);
    store.loadDefinitions();
    EXPECT_EQ(macroTexts(), (std::vector<std::string>{"one=1", "two=2"}));
}

TEST_F(Store, SavingWhereTheDirectoryCannotBeMade)
{
    // The home directory's ".config" is a plain file.
    QFile blocker(home.path() + QStringLiteral("/.config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FunctionStore store;
    testing::internal::CaptureStderr();
    store.saveDefinitions();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Directory " + home.path().toStdString() + "/.config/korvane could not be created."),
              std::string::npos)
        << err;
    EXPECT_TRUE(messages.empty());
}

TEST_F(Store, FunctionStatementDefinesFunctions)
{
    ZpcsTest::RecordingView view;
    ZpcsTest::runOn(&view, "function 2 \"\" \"x\"; function 3 \"vd*id\" \"W\"; function 5 \"1\" \"\"\n");
    EXPECT_TRUE(FunctionStore::impurityFunctions.empty());
    ASSERT_EQ(FunctionStore::graphFunctionCount, 1);
    EXPECT_EQ(FunctionStore::graphFunctions[0].name, QStringLiteral("Function 1"));
    EXPECT_EQ(FunctionStore::graphFunctions[0].definition, QStringLiteral("vd*id"));
    EXPECT_EQ(FunctionStore::graphFunctions[0].units, QStringLiteral("W"));
    ZpcsTest::runOn(&view, "function 2 \"q*2\" \"\"\n");
    ASSERT_EQ(FunctionStore::impurityFunctionCount, 1);
    EXPECT_EQ(FunctionStore::impurityFunctions[0].name, QStringLiteral("Function 2"));
}

// The statement defines functions 1 and 2 of a list, never a third: with
// both lists at the store's bound it replaces and the lists stay as long.
TEST_F(Store, FunctionStatementOnFullListsReplaces)
{
    const UserFunction f{QStringLiteral("kept"), QStringLiteral("1"), QString()};
    FunctionStore::impurityFunctions.assign(size_t(Zp2d::kMaxUserFunctions), f);
    FunctionStore::graphFunctions.assign(size_t(Zp2d::kMaxUserFunctions), f);
    FunctionStore::impurityFunctionCount = FunctionStore::graphFunctionCount = Zp2d::kMaxUserFunctions;
    ZpcsTest::RecordingView view;
    ZpcsTest::runOn(&view, "function 1 \"a\" \"\"; function 2 \"b\" \"\"; function 3 \"c\" \"\"; "
                           "function 4 \"d\" \"\"\n");
    for (const auto* list : {&FunctionStore::impurityFunctions, &FunctionStore::graphFunctions}) {
        ASSERT_EQ(list->size(), size_t(Zp2d::kMaxUserFunctions));
        EXPECT_EQ((*list)[0].name, QStringLiteral("Function 1"));
        EXPECT_EQ((*list)[1].name, QStringLiteral("Function 2"));
        EXPECT_EQ((*list)[2].name, QStringLiteral("kept"));
    }
    EXPECT_EQ(FunctionStore::impurityFunctions[1].definition, QStringLiteral("b"));
    EXPECT_EQ(FunctionStore::graphFunctions[1].definition, QStringLiteral("d"));
}

} // namespace
