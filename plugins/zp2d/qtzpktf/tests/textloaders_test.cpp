// The text loaders: statistics files, HRX tables, user data, CSV files and
// spreadsheets. A miscounted word, a continuation line joined the wrong way,
// a column bound to the wrong quantity, a row tag lost, an error reported at
// the wrong line, or a count from the file that sizes memory before the file
// is read shows users wrong data or takes the application down.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktflines.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/spreadsheet.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

struct Loaded {
    int result = -1;
    std::string err;
    std::string out;
    bool closed = false;
};

struct TextLoaders : ::testing::Test {
    void TearDown() override
    {
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
    }
    // Runs a loader on text in a fresh slot; s is that slot's data set.
    Loaded load(int (*loader)(KTFStructure*, QIODevice*), const std::string& text)
    {
        const int index = ktf_newslot();
        s = ktf_slot(index);
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        Loaded l;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        l.result = loader(s, &buffer);
        l.out = testing::internal::GetCapturedStdout();
        l.err = testing::internal::GetCapturedStderr();
        l.closed = !buffer.isOpen();
        return l;
    }
    KTFStructure* s = nullptr;
};

std::string formatError(const char* message, int line)
{
    return "Structure error (File format, line " + std::to_string(line) + ") : " + message + "\n";
}

// ---- statistics files

TEST_F(TextLoaders, StatisticsHeadersAndColumnCounts)
{
    const std::string columns = "C 1 0 R a\nC 2 0 R b\nC 3 0 R c\n1 1 0.5\n2 2 0.25\n3 3 0.125\n";
    Loaded l = load(ktfstat_load, "STATFILE 7\n" + columns);
    EXPECT_EQ(l.result, 0);
    EXPECT_TRUE(l.closed);
    EXPECT_EQ(l.err, "");
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(s->statColumns.size(), 3u);
    EXPECT_EQ(s->headerNumber, 7);
    EXPECT_EQ(s->loadState, 2);
    EXPECT_EQ(s->packageId, 96);
    EXPECT_EQ(s->statColumns[2].cells[0].value, 0.125);

    // The count from the header: the third descriptor is column 0's data.
    l = load(ktfstat_load, "STATFILE 2 7\n" + columns);
    EXPECT_EQ(l.result, 0);
    ASSERT_EQ(s->statColumns.size(), 2u);
    EXPECT_EQ(s->headerNumber, 7);
    EXPECT_EQ(s->statColumns[0].cellCount, 1); // "C 3 0 R c" is five words
    EXPECT_EQ(l.err, formatError("Missing data?", 4));

    l = load(ktfstat_load, "STATFILE -3 0\nC 1 0 R a\nC 2 0 R b\n1 1 0.5\n2 2 0.25 3 3 1\n");
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(s->statColumns.size(), 2u);
    EXPECT_EQ(l.out, "2 columns\n"
                     "column 0, name \"a\"\n"
                     "column 1, name \"b\"\n"
                     "data line for column 0 was:\n1 1 0.5\n"
                     "column 0, 1 cells\n"
                     "data line for column 1 was:\n2 2 0.25 3 3 1\n"
                     "column 1, 2 cells\n");

    for (const char* header : {"STATFILE\n", "STATFILE 1 2 3\n"}) {
        l = load(ktfstat_load, header + columns);
        EXPECT_EQ(l.result, 2);
        EXPECT_TRUE(l.closed);
        EXPECT_EQ(l.err, formatError("Incorrect arg number", 1));
    }

    l = load(ktfstat_load, "STATFILE 0\nX\n");
    EXPECT_EQ(l.result, 2);
    EXPECT_EQ(l.err, formatError("Bad column count", 1));

    // A count far beyond the file sizes nothing.
    l = load(ktfstat_load, "STATFILE 2000000000 1\nC 1 0 R a\n1 1 1\n");
    EXPECT_EQ(l.result, 2);
    EXPECT_EQ(l.err, formatError("The file ends before the lines of its 2000000000 columns", 1));
    EXPECT_TRUE(s->statColumns.empty());
    EXPECT_EQ(s->loadState, 0);

    l = load(ktfstat_load, "STATFILE 2 1\nC 1 0 R a\nX 2 0 R b\n");
    EXPECT_EQ(l.result, 2);
    EXPECT_EQ(l.err, formatError("Missing 'C' in column line", 3));
    EXPECT_EQ(s->statColumns.size(), 2u); // sized before the descriptors
}

TEST_F(TextLoaders, StatisticsDescriptorLines)
{
    struct Case {
        const char* descriptor;
        int number1;
        int number2;
        const char* name;
        std::string err;
    };
    const Case cases[] = {
        {"C 5 0 R Drain current", 5, 0, "Drain current", ""},
        {"C 5 0 X Drain current", 5, 0, "Drain current", formatError("Bad column type", 2)},
        {"C 5", 0, 0, "BAD COLUMN 1", formatError("Missing column data", 2)},
        {"C 5 0", 0, 0, "Column 1", formatError("Bad column type", 2)},
        {"C 5 0 R", 0, 0, "", formatError("Bad column type", 2)},
        {"Cx 5 0 R name", 5, 0, "name", ""}, // only the first character is tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const Loaded l = load(ktfstat_load, std::string("STATFILE 1 0\n") + c.descriptor + "\n1 1 1\n");
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.err, c.err);
        const KTFStatColumn& column = s->statColumns[0];
        EXPECT_EQ(column.number1, c.number1);
        EXPECT_EQ(column.number2, c.number2);
        EXPECT_EQ(column.name, QString::fromUtf8(c.name));
    }
}

TEST_F(TextLoaders, StatisticsDataLines)
{
    struct Case {
        const char* name;
        const char* type; // number2 of the column
        const char* data;
        std::vector<KTFStatCell> cells;
        std::string err;
    };
    const float tenth = 0.1f;
    const Case cases[] = {
        {"three words", "0", "1 1 0\n", {{1, 1, 0.0}}, ""},
        {"four words", "0", "1 1 0 9\n", {{1, 1, 0.0}}, formatError("Missing data?", 3)},
        {"continuation", "0", "1 1 0.5\\\n2 2 0.25\n", {{1, 1, 0.5}, {2, 2, 0.25}}, ""},
        {"continuation after a space", "0", "1 1 0.5 \\\n2 2 0.25\n", {{1, 1, 0.5}, {0, 2, 2}}, ""},
        {"single precision", "0", "1 1 0.1\n", {{1, 1, double(tenth)}}, ""},
        {"beyond single precision", "0", "1 1 1e39\n", {{1, 1, 0.0}}, ""},
        {"not a number", "0", "x y z\n", {{0, 0, 0.0}}, ""},
        {"values only", "4", "1.5 2.5\n", {{0, 0, 1.5}, {0, 0, 2.5}}, ""},
        {"a quoted word", "4", "\"a b\" 2\n", {{0, 0, 0.0}, {0, 0, 0.0}}, ""},
        {"an unmatched quote", "4", "1 \"a b\n", {{0, 0, 1.0}, {0, 0, 0.0}}, formatError("Unmatched quote", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded l = load(ktfstat_load, std::string("STATFILE 1 0\nC 1 ") + c.type + " R a\n" + c.data);
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.err, c.err);
        const KTFStatColumn& column = s->statColumns[0];
        ASSERT_EQ(column.cellCount, int(c.cells.size()));
        ASSERT_EQ(column.cells.size(), c.cells.size());
        for (size_t k = 0; k < c.cells.size(); ++k) {
            EXPECT_EQ(column.cells[k].a, c.cells[k].a) << k;
            EXPECT_EQ(column.cells[k].b, c.cells[k].b) << k;
            EXPECT_EQ(column.cells[k].value, c.cells[k].value) << k;
        }
    }

    Loaded l = load(ktfstat_load, "STATFILE 0\nC 1 1 R t\nC 1 1 R u\nlot A,  wafer 7,\tx\r\nlot B\n");
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(s->statColumns[0].text, QStringLiteral("lot A,  wafer 7,\tx"));
    EXPECT_EQ(s->statColumns[0].cellCount, 0);
    EXPECT_EQ(s->statColumns[1].text, QStringLiteral("lot B"));

    // How a file ends. A last line without its line end reads as the same
    // line with it: a short cell is said and left out either way, and an
    // empty last data line may be no more than the line end before it. A
    // file that ends before another data line, after a line without its
    // end, or inside a continued line was cut short: it fails with where.
    const struct {
        const char* text;
        std::string err;
        int result;
        int cells;          // of the last column, when read
        const char* lastText; // of a last text column, when read
    } ends[] = {
        {"STATFILE 1 0\nC 1 0 R a\n1 1 0.5 2 2\n", formatError("Missing data?", 3), 0, 1, nullptr},
        {"STATFILE 1 0\nC 1 0 R a\n1 1 0.5 2 2", formatError("Missing data?", 3), 0, 1, nullptr},
        {"STATFILE 1 0\nC 1 0 R a\n\n", "", 0, 0, nullptr},
        {"STATFILE 1 0\nC 1 0 R a\n", "", 0, 0, nullptr},
        {"STATFILE 0\nC 1 1 R t\nC 1 1 R u\nlot A\n\n", "", 0, 0, " "},
        {"STATFILE 0\nC 1 1 R t\nC 1 1 R u\nlot A\n", "", 0, 0, " "},
        {"STATFILE 1 0\nC 1 0 R a", formatError("The file ends before the data line of column 1 of 1", 2), 2, 0,
         nullptr},
        {"STATFILE 2 0\nC 1 0 R a\nC 1 0 R b\n", formatError("The file ends before the data line of column 1 of 2", 3),
         2, 0, nullptr},
        {"STATFILE 0\nC 1 1 R t\nC 1 1 R u\nlot A", formatError("The file ends before the data line of column 2 of 2", 4),
         2, 0, nullptr},
        {"STATFILE 1 0\nC 1 0 R a\n1 1 0.5\\", formatError("The file ends inside a data line continued by a backslash", 3),
         2, 0, nullptr},
        {"STATFILE 1 0\nC 1 0 R a\n1 1 0.5\\\n", formatError("The file ends inside a data line continued by a backslash", 3),
         2, 0, nullptr},
    };
    for (const auto& c : ends) {
        SCOPED_TRACE(c.text);
        l = load(ktfstat_load, c.text);
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.err, c.err);
        if (l.result != 0)
            continue;
        const KTFStatColumn& last = s->statColumns.back();
        EXPECT_EQ(last.cellCount, c.cells);
        EXPECT_EQ(last.text, QString::fromLatin1(c.lastText ? c.lastText : ""));
    }
}

using TextLoadersDeath = TextLoaders;

TEST_F(TextLoadersDeath, ALoaderGivenAFilledDataSetStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int index = ktf_newslot();
    ktf_slot(index)->loadState = 2;
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    EXPECT_DEATH(ktfstat_load(ktf_slot(index), &buffer), "ktfstat_load: structure not empty");
    EXPECT_DEATH(ktfhrx_load(ktf_slot(index), &buffer), "ktfhrx_load: structure not empty");
    EXPECT_DEATH(ktf_load_user(ktf_slot(index), &buffer), "ktf_load_user: structure not empty");
    EXPECT_DEATH(ktf_load_csv(ktf_slot(index), &buffer), "ktf_load_csv: structure not empty");
}

// ---- HRX tables

// Every text loader refuses a file holding a NUL byte: a line is read up to
// it, and a model or table without the rest would show wrong values as if
// whole. A last line without its line end is text like any other: it reads,
// its last value whole (429, not 42 from a line end taken off blindly). A
// file cut inside a declared count or a continued line is refused where its
// loader counts (the tables below of each loader).
TEST_F(TextLoaders, EveryTextLoaderReadsAnUnendedLastLineAndRefusesANulByte)
{
    const auto repeated = [](const std::string& line, int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += line;
        return text;
    };
    using Loader = int (*)(KTFStructure*, QIODevice*);
    // The technology readers keep what they read here, for the last value.
    static KTFTechnology technology;
    const Loader technologyFile = [](KTFStructure*, QIODevice* device) {
        technology = KTFTechnology();
        technology.addInput(QStringLiteral("L"), 0, 1000);
        return technology.readFile(device) ? 0 : 2;
    };
    const Loader measuredData = [](KTFStructure*, QIODevice* device) {
        technology = KTFTechnology();
        return technology.readMeasuredData(device) == 1 ? 0 : 2;
    };
    const auto lastCell = [](const KTFStructure* d) {
        const BiasSet& t = *d->tables.back();
        return t.columns.back().back();
    };
    const struct {
        const char* name;
        Loader loader;
        std::string whole;
        std::function<double(const KTFStructure*)> last;
    } cases[] = {
        {"statistics", ktfstat_load, "STATFILE 1 0\nC 1 0 R a\n1 1 0.5 2 2 429\n",
         [](const KTFStructure* d) { return d->statColumns[0].cells.back().value; }},
        {"HRX", ktfhrx_load, "a,b\ninput,output\n1,429\n",
         [](const KTFStructure* d) {
             const KTFColumn& c = d->columns->columns->back();
             return c.cells[size_t(c.cellCount - 1)].value;
         }},
        {"user data", ktf_load_user, "IV\n2 2\n0 0\n1 429\n", lastCell},
        {"user data, last line of blanks", ktf_load_user, "IV\n2 2\n0 0\n1 429\n  ", lastCell},
        {"CSV", ktf_load_csv, "Vg,Id\n0,0\n1,429\n", lastCell},
        // Longer than any block the check reads at once: the end is looked at too.
        {"CSV of 20,000 rows", ktf_load_csv, "Vg,Id\n" + repeated("0,0.000001\n", 20000) + "1,429\n", lastCell},
        {"response surface", ktfrsm_load, "RSMFILE m\nOUTPUT y 0 1\nINPUT L 0 1\nMODEL POLY\nLINEAR 429\n",
         [](const KTFStructure* d) { return d->rsm->linear[0]; }},
        {"technology", technologyFile, "TECFILE p\nNOMINAL L 429\n",
         [](const KTFStructure*) { return technology.getInputNominal(QStringLiteral("L")); }},
        {"measured data", measuredData, "L Vt\n1 429\n",
         [](const KTFStructure*) { return technology.measured.back().back().value; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& text : {c.whole, c.whole.substr(0, c.whole.size() - 1)}) {
            SCOPED_TRACE(text.substr(text.size() - std::min<size_t>(text.size(), 12)));
            const Loaded l = load(c.loader, text);
            EXPECT_EQ(l.result, 0) << l.err;
            if (l.result == 0) {
                EXPECT_EQ(c.last(s), 429.0);
            }
            // A model's output name is taken while its slot holds it.
            TearDown();
        }
        std::string zeroed = c.whole;
        zeroed[zeroed.rfind("429") + 1] = '\0';
        const Loaded l = load(c.loader, zeroed);
        EXPECT_EQ(l.result, 2);
        EXPECT_NE(l.err.find("(a NUL byte: binary data, not text)"), std::string::npos) << l.err;
    }
}

// The text check reads a file in blocks (64 KiB): a NUL byte at each edge
// of them (the first byte of one, the last of the one before, the very
// first and last) is seen and named with its line, and the device is left
// where it was.
TEST(TextCheck, ANulByteAtTheEdgeOfABlockIsSeen)
{
    std::string lines;
    for (int i = 0; lines.size() < (size_t(3) << 16); ++i)
        lines += "row " + std::to_string(i) + "\n";
    constexpr size_t kBlock = size_t(1) << 16;
    for (const size_t at : {size_t(0), kBlock - 1, kBlock, 2 * kBlock - 1, 2 * kBlock, lines.size() - 1}) {
        SCOPED_TRACE("a NUL byte at " + std::to_string(at));
        std::string text = lines;
        text[at] = '\0';
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(7);
        const long long line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n');
        EXPECT_EQ(ktf_textproblem(&buffer).toStdString(),
                  "The file is damaged at line " + std::to_string(line) + " (a NUL byte: binary data, not text)");
        EXPECT_EQ(buffer.pos(), 7);
    }
    QBuffer clean;
    clean.setData(lines.data(), int(lines.size()));
    clean.open(QIODevice::ReadOnly);
    EXPECT_EQ(ktf_textproblem(&clean), QString());
}

TEST_F(TextLoaders, HrxTables)
{
    Loaded l = load(ktfhrx_load, "L, W ,Vt\ninput:D,inputs,INPUT\n1,2,0.5\n\n1 , 3,   \n  \n2,2,0.7\n");
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.err, "");
    EXPECT_TRUE(l.closed);
    EXPECT_EQ(s->loadState, 2);
    EXPECT_EQ(s->packageId, 98);
    EXPECT_TRUE(s->title.isEmpty());
    ASSERT_TRUE(s->columns->columns);
    const std::vector<KTFColumn>& c = *s->columns->columns;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1].name, QStringLiteral("W"));
    EXPECT_TRUE(c[0].isInput);
    EXPECT_TRUE(c[1].isInput);
    EXPECT_FALSE(c[2].isInput); // the test is case-sensitive
    ASSERT_EQ(c[2].cellCount, 3);
    EXPECT_EQ(c[0].cells[1].value, 1.0);
    EXPECT_EQ(c[2].cells[1].value, 0.0); // a cell of spaces
    EXPECT_EQ(c[2].cells[2].value, 0.7);
    EXPECT_EQ(c[2].cells[2].row, 2);
    EXPECT_TRUE(c[2].cells[2].valid);

    struct Bad {
        const char* text;
        std::string err;
    };
    const Bad bad[] = {
        {"a,b\n1,2\n3,4\n", formatError("Missing input/output tag line.", 2)},
        {"a,b,c\ninput,output\n1,2,3\n", formatError("Incorrectly formatted line.", 2)},
        {"a,b\ninput,output\n1,2\n\n3,4\n5,6,7\n", formatError("Incorrectly formatted line.", 6)},
        {"a,b\ninput,output\n", formatError("Missing row information.", 2)},
        {"a,b\ninput,output\n \n\n", formatError("Missing row information.", 2)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        l = load(ktfhrx_load, b.text);
        EXPECT_EQ(l.result, 2);
        EXPECT_EQ(l.err, b.err);
        EXPECT_TRUE(l.closed);
        EXPECT_EQ(s->loadState, 0);
    }
}

// ---- user data

struct UserData : TextLoaders {
    const BiasSet& table(size_t k) const { return *s->tables.at(k); }
};

QString nameOf(int id)
{
    ElectricalInfo e;
    e.id = id;
    e.resolve(ById);
    return e.name;
}

TEST_F(UserData, CountsNamesAndRows)
{
    Loaded l = load(ktf_load_user, "Curve\n3 2\n0 1\n1 2\n2 4\n");
    EXPECT_EQ(l.result, 0);
    ASSERT_EQ(s->tables.size(), 1u);
    EXPECT_EQ(table(0).columnCount, 2);
    EXPECT_EQ(table(0).rowCount, 3);
    EXPECT_EQ(table(0).columns[1], (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(table(0).columnMin[1], 1.0);
    EXPECT_EQ(table(0).columnMax[1], 4.0);
    EXPECT_EQ(table(0).colour, -1);
    EXPECT_EQ(nameOf(table(0).columnIds[0]), QStringLiteral("User data 01"));
    EXPECT_EQ(nameOf(table(0).columnIds[1]), QStringLiteral("User data 02"));
    EXPECT_EQ(s->title, QStringLiteral("Curve"));
    EXPECT_EQ(s->loadState, 2);
    EXPECT_EQ(s->packageId, 97);

    // A known quantity in another case keeps its id and takes the file's name.
    ElectricalInfo::add(1000004, QStringLiteral("Gate Bias"), QStringLiteral("V"));
    l = load(ktf_load_user, "\"IV\"\n3 2 2 run7\nGATE BIAS\nDrain Flow\n0 1\n1 2\n2 3\n");
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(table(0).columnIds[0], 1000004);
    ElectricalInfo gate;
    gate.id = 1000004;
    gate.resolve(ById);
    EXPECT_EQ(gate.name, QStringLiteral("GATE BIAS"));
    EXPECT_EQ(gate.units, QStringLiteral("V"));
    EXPECT_EQ(nameOf(table(0).columnIds[1]), QStringLiteral("Drain Flow"));
    EXPECT_EQ(s->title, QStringLiteral(" IV "));
    EXPECT_EQ(s->comment, QStringLiteral("run7"));

    // The same new name maps to the same id in every file.
    const int flow = table(0).columnIds[1];
    l = load(ktf_load_user, "Again\n1 1 1\nDrain Flow\n5\n");
    EXPECT_EQ(table(0).columnIds[0], flow);

    l = load(ktf_load_user, "Two functions\n1 2 2\nFunction 1\nFunction 2\n1 2\n");
    EXPECT_EQ(table(0).columnIds, (std::vector<int>{5001, 5002}));
}

TEST_F(UserData, InferredCountsBlocksTagsAndColours)
{
    Loaded l = load(ktf_load_user, "# header\nInferred\n0 0\n1 2 3\n4 5 6\n  # 7 8\n10 11 12\n# trailing comment\n\n");
    EXPECT_EQ(l.result, 0);
    ASSERT_EQ(s->tables.size(), 1u);
    EXPECT_EQ(table(0).columnCount, 3);
    EXPECT_EQ(table(0).rowCount, 4); // the indented "#" line is data, the last comment is not
    EXPECT_EQ(table(0).columns[0], (std::vector<double>{1, 4, 0, 10}));
    EXPECT_EQ(table(0).columns[1], (std::vector<double>{2, 5, 7, 11}));

    l = load(ktf_load_user, "First\n2 1\n1\n2\n# Color 4\nSecond\n1 2\n3 4\n");
    EXPECT_EQ(l.result, 0);
    ASSERT_EQ(s->tables.size(), 2u);
    EXPECT_EQ(s->title, QStringLiteral("First"));
    EXPECT_EQ(table(0).colour, 4);
    EXPECT_EQ(table(1).colour, 4);
    EXPECT_EQ(table(1).columnCount, 2);

    l = load(ktf_load_user, "# Color x\nT\n1 1\n5\n");
    EXPECT_EQ(table(0).colour, -1);

    l = load(ktf_load_user, "ZYDB Tagged Data\n2 2\n1 2 wafer 7\n3 4\nPlain\n1 1\n9 lot\n");
    EXPECT_EQ(l.result, 0);
    ASSERT_EQ(s->tables.size(), 2u);
    EXPECT_EQ(table(0).rowTags, (std::vector<QString>{QStringLiteral("wafer 7"), QString()}));
    EXPECT_EQ(table(1).rowTags, (std::vector<QString>{QStringLiteral("lot")})); // tagged stays on

    l = load(ktf_load_user, "# only comments\n\n   \n");
    EXPECT_EQ(l.result, 0);
    EXPECT_TRUE(s->tables.empty());
    EXPECT_EQ(s->loadState, 0);
}

TEST_F(UserData, BadBlocks)
{
    const auto error = [](const char* text) { return "Structure error (File format) : " + std::string(text) + "\n"; };
    const struct {
        const char* text;
        std::string err;
    } bad[] = {
        {"Short row\n2 2\n1 2\n3\n", error("Row 2 of block \"Short row\" holds 1 of its 2 values")},
        {"No rows\n2 2\n1 2\n", error("The file ends before the 2 rows of 2 values its block \"No rows\" declares")},
        {"Zero columns\n1 -1\n1\n", ""},
        {"Good then bad\n1 1\n1\nBad\n1 2\n1\n", ""},
        {"A missing name\n1 2 2\nOnly one\n",
         error("The file ends before the 1 rows of 2 values its block \"A missing name\" declares")},
        {"Counts far beyond the file\n1000000000 1000000000\n1 2\n", ""},
        {"Cut in its last row\n2 2\n1 2\n3", error("Row 2 of block \"Cut in its last row\" holds 1 of its 2 values")},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        const Loaded l = load(ktf_load_user, c.text);
        EXPECT_EQ(l.result, 2);
        EXPECT_EQ(l.err, c.err);
    }
}

TEST_F(UserData, SignificantLinesAndBlockCounts)
{
    QBuffer buffer;
    buffer.setData("# c\n\n  Title  x \nP 1\n3 2 1 note\nname\n1 2\n");
    buffer.open(QIODevice::ReadOnly);
    QString line;
    EXPECT_EQ(ktf_userline(&buffer, &line), 7);
    EXPECT_EQ(line, QStringLiteral("Title x"));
    ktf_userline(&buffer, nullptr);
    const qint64 at = buffer.pos();
    int rows = -1, columns = -1, names = -1;
    QString comment;
    ktf_userblocksize(&buffer, &rows, &columns, &names, &comment);
    EXPECT_EQ(buffer.pos(), at);
    // From "3 2 1 note" on: it is the block's title and "name" its count line,
    // which gives no counts: the columns come from "1 2", the rows from the rest.
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(names, 0);
    buffer.seek(0);
    ktf_userline(&buffer, &line);
    ktf_userblocksize(&buffer, &rows, &columns, &names, &comment);
    EXPECT_EQ(rows, 3); // "P 1" is the title, "3 2 1 note" the counts
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(names, 1);
    EXPECT_EQ(comment, QStringLiteral("note"));
    ktf_userblocksize(&buffer, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ktf_userline(&buffer, &line), 3);
    EXPECT_EQ(ktf_userline(&buffer, &line), 10);
    EXPECT_EQ(ktf_userline(&buffer, &line), 4);
    EXPECT_EQ(ktf_userline(&buffer, &line), 3);
    EXPECT_EQ(ktf_userline(&buffer, &line), 0);
    EXPECT_TRUE(line.isEmpty());
}

// ---- CSV files

TEST_F(UserData, CsvFiles)
{
    Loaded l = load(ktf_load_csv, "Vg, Id ,Ig\n0,1,2\n1,2,3\n2,x,4\n3,5,5\n");
    EXPECT_EQ(l.result, 0);
    ASSERT_EQ(s->tables.size(), 1u);
    EXPECT_EQ(table(0).columnCount, 3);
    EXPECT_EQ(table(0).rowCount, 4);
    EXPECT_EQ(table(0).colour, -1);
    EXPECT_EQ(s->title, QStringLiteral("Spreadsheet Data"));
    EXPECT_EQ(s->packageId, 97);
    EXPECT_EQ(table(0).columns[1], (std::vector<double>{1, 2, 0, 5}));
    EXPECT_EQ(table(0).columnMin[1], 1.0); // the word is not a value
    EXPECT_EQ(table(0).columnMax[1], 5.0);
    EXPECT_EQ(nameOf(table(0).columnIds[1]), QStringLiteral("Id"));

    for (const char* text : {"a,b\n1,2\n3,4,5\n", "a,b\n1,2\n3\n", "a,b\n1,2\n\n", "a,b\n", "a,b\n1\n"}) {
        SCOPED_TRACE(text);
        l = load(ktf_load_csv, text);
        EXPECT_EQ(l.result, 2);
    }
}

// ---- spreadsheets

struct Spreadsheets : ::testing::Test {
    void SetUp() override
    {
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        QDir(dir.path()).mkdir(QStringLiteral("in"));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString write(const QString& name, const char* text)
    {
        const QString path = dir.filePath(QStringLiteral("in/") + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Converts; the output's text, or "(none)".
    std::string convert(const QString& path, QString* next, QString* error)
    {
        testing::internal::CaptureStdout();
        *next = spreadsheetToCsv(path, error);
        printed = testing::internal::GetCapturedStdout();
        QFile f(*next);
        if (!f.open(QIODevice::ReadOnly))
            return "(none)";
        return f.readAll().toStdString();
    }

    QTemporaryDir dir;
    QString previous;
    std::string printed;
};

TEST_F(Spreadsheets, OneAndTwoInputs)
{
    QString next, error;
    const QString one = write(QStringLiteral("a.b.c.xls"), "\n#spreadsheet\nVg , Id\n0,0.000012345678\n\n1, 2\n");
    EXPECT_EQ(convert(one, &next, &error), "Vg,Id\ninput:D,output\n0,1.23457e-05\n1,2\n");
    EXPECT_EQ(next, QStringLiteral("a.spr.csv"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.spr.csv"))));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(printed, "converting spreadsheet " + one.toStdString() +
                           " to CSV a.spr.csv\nspreadsheet header:1D file,axis1:Vg,output:Id\n");

    const QString two = write(QStringLiteral("sheet.csv"), "#spreadsheet\n#columns,Vd\n3,0.1,0.5,1.0\nVg,Id\n0,1,2,3\n1,4,5,6\n");
    EXPECT_EQ(convert(two, &next, &error),
              "Vg,Vd,Id\ninput:D,input:D,output\n0,0.1,1\n0,0.5,2\n0,1,3\n1,0.1,4\n1,0.5,5\n1,1,6\n");
    EXPECT_TRUE(error.isEmpty());
    EXPECT_NE(printed.find("spreadsheet header:2D file,axis1:Vg,axis2:Vd,output:Id,3 columns\n"), std::string::npos);
}

TEST_F(Spreadsheets, ErrorsNameTheLineAndTheFile)
{
    struct Case {
        const char* text;
        const char* error; // %f is the input's path
    };
    const Case cases[] = {
        {"#spreadsheet\nVg\n", "Error in line 2 of %f, expecting 2 tokens"},
        {"#spreadsheet\n#columns,Vd\n3\n", "Error in line 3 of %f, expecting 2 or more tokens"},
        {"#spreadsheet\n#columns,Vd\nx,1\n", "Error in line 3 of %f, expecting integer value"},
        {"#spreadsheet\n#columns,Vd\n2,1,y\n", "Error in line 3 of %f, expecting floating point value"},
        {"#spreadsheet\n#columns,Vd\n3,0.1,0.5\nVg,Id\n",
         "Error in file %f, expecting 3 floating point values, only 2 were read from file"},
        {"#spreadsheet\n#columns,Vd\n1,0.1\nVg\n", "Error in line 4 of %f, expecting 2 tokens"},
        {"#spreadsheet\nVg,Id\n0,1\n\n1,two\n", "Illegal line 5 in file %f"},
        {"#spreadsheet\nVg,Id\n0,1\n1,2,3\n", "Illegal number of values (3) in line 4 of file %f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = write(QStringLiteral("bad.txt"), c.text);
        QString next, error;
        convert(path, &next, &error);
        EXPECT_EQ(next, QStringLiteral("bad.spr.csv"));
        EXPECT_EQ(error, QString::fromUtf8(c.error).replace(QStringLiteral("%f"), path));
    }

    QString next, error;
    const QString missing = dir.filePath(QStringLiteral("in/missing.xls"));
    EXPECT_EQ(convert(missing, &next, &error), "(none)");
    EXPECT_EQ(next, missing);
    EXPECT_EQ(error, QStringLiteral("Cannot open input file %1 for reading").arg(missing));
}

// The output goes into the working directory under the input's base name. A
// file of that name that is not a conversion output is the user's and stays;
// so does the output of another input of the same base name converted in
// this run, which a watched plot may still be reading.
TEST_F(Spreadsheets, TheOutputNeverReplacesAFileItDidNotWrite)
{
    QFile mine(dir.filePath(QStringLiteral("run.spr.csv")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("my notes\n");
    mine.close();

    QString next, error;
    const QString first = write(QStringLiteral("run.xls"), "#spreadsheet\nVg,Id\n0,1\n");
    EXPECT_EQ(convert(first, &next, &error), "Vg,Id\ninput:D,output\n0,1\n");
    EXPECT_EQ(next, QStringLiteral("run_1.spr.csv"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("my notes\n"));
    mine.close();

    // The same input again reuses its output.
    convert(first, &next, &error);
    EXPECT_EQ(next, QStringLiteral("run_1.spr.csv"));

    // Another input of the same base name gets a name of its own.
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    const QString second = dir.filePath(QStringLiteral("other/run.xls"));
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#spreadsheet\nVg,Id\n5,6\n");
    f.close();
    EXPECT_EQ(convert(second, &next, &error), "Vg,Id\ninput:D,output\n5,6\n");
    EXPECT_EQ(next, QStringLiteral("run_2.spr.csv"));
    EXPECT_TRUE(error.isEmpty());
    QFile firstOutput(dir.filePath(QStringLiteral("run_1.spr.csv")));
    ASSERT_TRUE(firstOutput.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstOutput.readAll(), QByteArray("Vg,Id\ninput:D,output\n0,1\n"));
}

TEST(SpreadsheetLines, NonBlankLinesCountEveryPhysicalLine)
{
    QString text = QStringLiteral("\n  \n a   b \nc\n");
    QTextStream in(&text);
    int line = 0;
    EXPECT_EQ(nextNonBlankLine(in, &line), QStringLiteral("a b"));
    EXPECT_EQ(line, 3);
    EXPECT_EQ(nextNonBlankLine(in, nullptr), QStringLiteral("c"));
    EXPECT_EQ(nextNonBlankLine(in, &line), QString());
}

} // namespace
