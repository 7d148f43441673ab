// Kind detection decides which loader reads a file: a wrong answer loads
// data with the wrong reader. The rules look at the simplified first line,
// the tokens of the second line and, for ".csv" names, the first cell of the
// second line. Lines are physical lines: a comment line counts.

#include <zp2d/qtzpktf/ktffile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

struct FileKind : ::testing::Test {
    int kindOf(const char* name, const std::string& text)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        f.close();
        return ktf_filekind(path);
    }
    QTemporaryDir dir;
};

TEST_F(FileKind, RulesInOrder)
{
    struct Case {
        const char* text;
        int kind;
    };
    const Case cases[] = {
        {"korvane.file ASCII contents=KDB\n", 2},
        {"v x\n", 2},
        {"V x\n", 2},
        {"   v \t  x\n", 2},
        {"v\n", 0},
        {"vx\n", 0},
        {"v\n3 2\n", 7},
        {"RSMFILE model\n", 6},
        {"rsmfile model\n", 0},
        {"TECFILE\n", 8},
        {"STATFILE 7\n", 4},
        {"x STATFILE\n", 0},
        {"IdVg\n3 2\n", 7},
        {"IdVg\n+3 -2 run\n", 7},
        {"IdVg\r\n3 2\r\n", 7},
        {"IdVg\n3\n", 0},
        {"IdVg\n3 a\n", 0},
        {"IdVg\n0.5 2\n", 0},
        {"IdVg\n3 99999999999\n", 0},
        {"# a comment\nIdVg\n3 2 2\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kindOf("data.txt", c.text), c.kind);
    }
    EXPECT_EQ(ktf_filekind(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST_F(FileKind, CommaSeparatedNamesDecideByTheFirstCellOfTheSecondLine)
{
    EXPECT_EQ(kindOf("a.CSV", "Vg,Id\n1.5,2\n"), 7);
    EXPECT_EQ(kindOf("a.csv", "Vg,Id\n 1e-3 ,2\n"), 7);
    EXPECT_EQ(kindOf("a.cSv", "L,W,Vt\ninput:D,input:D,output\n"), 11);
    // The ".csv" rule replaces the others.
    EXPECT_EQ(kindOf("b.csv", "STATFILE 2\n3,2\n"), 7);
    EXPECT_EQ(kindOf("c.csv", "v x\n"), 11);
    EXPECT_EQ(kindOf("empty.csv", ""), 11);
    EXPECT_EQ(ktf_filekind(dir.filePath(QStringLiteral("missing.csv"))), 0);
}

// A first line of several megabytes is passed over without being kept.
TEST_F(FileKind, AnOverlongFirstLineIsSkipped)
{
    std::string text(3 << 20, 'a');
    text += "\n3 2\n";
    EXPECT_EQ(kindOf("long.txt", text), 7);
    EXPECT_EQ(kindOf("long2.txt", "v " + std::string(3 << 20, 'b')), 2);
}

} // namespace
