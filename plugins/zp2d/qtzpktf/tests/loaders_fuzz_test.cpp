// Every loader reads files from outside. These cases replay bounded random
// mutations of small good files (digits changed, numbers blown up, lines cut,
// duplicated or dropped, the file truncated) through each loader under the
// sanitizers: no crash, no hang, no memory out of proportion to the file.
// The mutations are seeded, so a failure replays the same way.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/qtzpktf/spreadsheet.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Mutated files per fixture and loader: a few seconds under the sanitizers.
constexpr int kRounds = 150;

// Mutation case 1 inserts one of these whole: the limits of a 32-bit int, a double close to the
// largest one, a value that is not a number, and the quotes, separators and marks that the
// fixtures' formats use.
const char* const kTokens[] = {"0",  "-1", "1000000", "2147483647", "-2147483648", "1e308", "nan", "\"",
                               "\\", "\n", " ",       "\t",         ",",           "#",     "(",   "?"};

// Each edit works on the result of the one before, while the good text stays as it is for the next
// round. The loop also ends once the text is empty, because the position below is a remainder by
// its size.
std::string mutate(const std::string& good, std::mt19937& random)
{
    std::string s = good;
    // The remainder is 0 to 3, so a text gets one to four edits.
    const int steps = 1 + int(random() % 4);
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const size_t at = random() % s.size();
        switch (random() % 6) {
        case 0: // a character becomes another
            // Codes 0 to 127 include the zero byte and control characters, so the text may hold a
            // zero in its middle. replay() writes it by size, which keeps what follows the zero.
            s[at] = char(random() % 128);
            break;
        case 1: // a token goes in
            s.insert(at, kTokens[random() % (sizeof kTokens / sizeof *kTokens)]);
            break;
        case 2: { // a piece goes
            // Takes 0 to 15 characters, but no more than are left: at position 8 of 10 at most two
            // go. A draw of 0 leaves the text unchanged.
            const size_t n = std::min(s.size() - at, size_t(random() % 16));
            s.erase(at, n);
            break;
        }
        case 3: { // a line is repeated
            // With "ab\ncd\n" and position 4, the line begins at 3, ends at 5, and "cd\n" is
            // repeated. When the position is itself a line end, begin lies one past end, the
            // length comes out as 0 and nothing is inserted.
            const size_t begin = s.rfind('\n', at) == std::string::npos ? 0 : s.rfind('\n', at) + 1;
            const size_t end = s.find('\n', at);
            const std::string line = s.substr(begin, end == std::string::npos ? std::string::npos : end - begin + 1);
            // Keeps repeated lines from swelling the file: a good text of 100 bytes stays below
            // 264 through this case. The token case has no such limit, but adds at most 11
            // characters a step.
            if (s.size() + line.size() < 2 * good.size() + 64)
                s.insert(begin, line);
            break;
        }
        case 4: // the file is cut
            // The position is below the size, so at least one character is lost. Position 0
            // empties the text and ends the edits.
            s.resize(at);
            break;
        default: // a digit changes
            // Changes the first digit at or after the position. The new digit may equal the old
            // one, and without a digit up to the end the text stays as it is.
            for (size_t j = at; j < s.size(); ++j)
                if (s[j] >= '0' && s[j] <= '9') {
                    s[j] = char('0' + random() % 10);
                    break;
                }
            break;
        }
    }
    return s;
}

// GoogleTest builds a new object for each test, so each starts with an empty temporary folder.
// TearDown goes over the whole slot table, which also frees slots that a test left filled when it
// stopped early.
struct LoaderFuzz : ::testing::Test {
    void TearDown() override
    {
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
    }

    // Runs the loader on the good files and on mutations of them; stderr
    // (the loaders' reports) is swallowed.
    void replay(const std::vector<std::string>& fixtures, const std::function<void(const QString& path)>& load)
    {
        // The generator starts anew at each call and runs on from one fixture to the next.
        // Changing the first fixture, or the edits in mutate(), therefore changes the mutations of
        // the fixtures after it.
        std::mt19937 random(2024);
        const QString path = dir.filePath(QStringLiteral("input"));
        for (const std::string& good : fixtures) {
            // Round 0 loads the good text itself, so a fixture gives 151 loads.
            for (int round = 0; round <= kRounds; ++round) {
                const std::string text = round == 0 ? good : mutate(good, random);
                QFile f(path);
                // The same path is used in each round; truncating keeps the tail of a longer
                // earlier text out of this one.
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(text.data(), qint64(text.size()));
                // Closing writes out the buffered bytes before the loader opens the same path.
                f.close();
                testing::internal::CaptureStderr();
                testing::internal::CaptureStdout();
                load(path);
                testing::internal::GetCapturedStdout();
                testing::internal::GetCapturedStderr();
                // An ASSERT inside the load function only leaves that function. This check stops
                // the replay as well and prints the text that led there. It comes after both
                // captures have ended, so the report is not swallowed.
                ASSERT_FALSE(HasFatalFailure()) << text;
            }
        }
    }

    QTemporaryDir dir;
};

TEST_F(LoaderFuzz, StructureConversion)
{
    const std::vector<std::string> fixtures = {
        "korvane.file ASCII contents=KDB\nv TESTGEN\nj 6 1 4 5 9 10 19\nk 2 4 2 2 5 1\n"
        "c 1 0 0 0\nc 2 1 0 0\nc 3 1 1 0\nc 4 0 1 0\n"
        "e 1 1 2 0\ne 2 2 3 0\ne 3 3 4 0\ne 4 4 1 0\ne 5 1 3 0\n"
        "t 1 1 1 2 3 2 -1024 -1024\nt 2 2 1 3 4 1 -1024 -1024\n"
        "r 1 3\nb 1\nb 2\nb 5\nr 2 1\nx 3 42 46 43\nw 1 2 gate\nb 3\nb 4\nb 5\n"
        "s 3 5 2 220\nn 0 1 1e16 1e15 1\nn 0 2 1e16 1e15 1\nn 1 1 1e16 1e15 1\n"
        "n 2 1 1e16 1e15 1\nn 2 2 1e16 1e15 1\nn 3 2 1e16 1e15 1\n"
        "p 2 1000000 1000001\nd 0 1\nd 1 2\nR 1 0 1 0.5 1 0 0 1 1 0.1 0.1 0 0 0\nB 0.5 0.5 0.1 1 0\nL 0 1 2 0 0 1 1\n",
        // Without triangles: the regions' loops are searched.
        "korvane.file ASCII contents=KDB\nc 1 0 0 0\nc 2 1 0 0\nc 3 1 1 0\nc 4 0 1 0\n"
        "e 1 1 2 0\ne 2 2 3 0\ne 3 3 4 0\ne 4 4 1 0\nr 1 3\nb 1\nb 2\nb 3\nb 4\nx 1 62\nw 1\n"
        "s 1 71\nn 0 1 1\nn 1 1 1\nn 2 1 1\nn 3 1 1\n",
        // One-dimensional.
        "korvane.file ASCII contents=KDB\nj 1 19\nk 1\nc 1 0 0 0\nc 2 0 1 0\nc 3 0 2 0\nr 1 3\n"
        "s 2 5 1001\nn 0 1 1 2\nn 1 1 1 2\nn 2 1 1 2\n",
    };
    replay(
        fixtures,
        [](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The slot is given back right after the load, so the 453 loads of the three fixtures
            // do not pile up in the table.
            const int index = ktf_newslot();
            // The result is ignored, as refusing a mutated file is a proper outcome.
            ktf_load_structure(ktf_slot(index), &f, nullptr);
            ktf_freeslot(index);
        });
}

// A loader that takes a slot and an open device, the way the opener calls it.
std::function<void(const QString&)> slotLoader(int (*loader)(KTFStructure*, QIODevice*))
{
    // The function pointer is captured by value, so the returned function stays usable after
    // slotLoader has ended.
    return [loader](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const int index = ktf_newslot();
        loader(ktf_slot(index), &f);
        ktf_freeslot(index);
    };
}

TEST_F(LoaderFuzz, StatisticsFiles)
{
    // The second text is irregular even before mutation: a negative number in its first line and a
    // column line shorter than the others.
    replay({"STATFILE 7\nC 5 0 R Drain current\nC 1 1 R Wafer id\nC 2 4 R Only values\n"
            "1 1 0.5 1 2 0.75\\\n2 1 0.25\nlot A wafer 7\n1.5 \"a b\" 2\n",
            "STATFILE -3 0\nC 1 0 R a\nC 2 0 X b\nC 3\n1 1 1\n2 2 2 3\n"},
           slotLoader(ktfstat_load));
}

TEST_F(LoaderFuzz, HrxTables)
{
    replay({"L,W,Vt\ninput:D,input:D,output\n1,2,0.5\n\n1,3,0.6\n2, 2 ,  \n"}, slotLoader(ktfhrx_load));
}

TEST_F(LoaderFuzz, UserDataFiles)
{
    replay({"IdVg\n3 2 2 run\nGate Voltage\nDrain Current\n0.0 1e-12\n0.5 1e-9\n1.0 1e-6\n# Color 4\n"
            "ZYDB Tagged Data\n0 0\n1 2 wafer 7\n3 4 lot\n",
            "Block\n2 1\n1\n2\nSecond\n1 3 1\nFunction 1\n1 2 3\n"},
           slotLoader(ktf_load_user));
}

TEST_F(LoaderFuzz, CsvFiles)
{
    // The x stands where a number is expected, so round 0 already meets a cell that cannot be read
    // as one.
    replay({"Vg,Id,Ig\n0,1,2\n1,2,3\n2,x,4\n"}, slotLoader(ktf_load_csv));
}

TEST_F(LoaderFuzz, FileKindDetection)
{
    replay({"IdVg\n3 2 2 run\nGate Voltage\n", "L,W\n1.5,output\n"},
           [](const QString& path) {
               const int kind = ktf_filekind(path);
               // Whatever the text, the answer must be one of these six kinds. The path has no
               // extension here.
               EXPECT_TRUE(kind == 0 || kind == 2 || kind == 4 || kind == 6 || kind == 7 || kind == 8);
               const QString csv = path + QStringLiteral(".csv");
               // QFile::copy does not overwrite an existing file. Without the removal, later
               // rounds would go on testing the copy made in round 0.
               QFile::remove(csv);
               QFile::copy(path, csv);
               const int csvKind = ktf_filekind(csv);
               // The same bytes under a .csv name may only give 7 or 11, so the name takes part in
               // the decision.
               EXPECT_TRUE(csvKind == 7 || csvKind == 11);
           });
}

TEST_F(LoaderFuzz, SpreadsheetConversion)
{
    // The current directory belongs to the whole process. It moves into the temporary folder, so a
    // file created under a relative name lands there and goes away with it.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    replay({"#spreadsheet\n#columns,Vd\n3,0.1,0.5,1.0\nVg,Id\n0,1,2,3\n1,4,5,6\n",
            "#spreadsheet\nVg,Id\n0,1\n1,2\n"},
           [](const QString& path) {
               QString error;
               spreadsheetToCsv(path, &error);
           });
    // Reached even after a failed replay, since an ASSERT in replay() only returns to here. It
    // must run before the fixture removes the folder, and later tests need the old directory for
    // their relative paths.
    QDir::setCurrent(previous);
}

TEST_F(LoaderFuzz, TechnologyAndMeasuredDataFiles)
{
    // One object serves all rounds of both replays, so a read meets whatever the earlier reads
    // left in it. A failure may depend on those rounds and not on the printed text alone.
    KTFTechnology technology;
    // These names match the ones in the fixtures, so that lines naming them refer to known inputs
    // and outputs. The name with a space is quoted there.
    technology.addInput(QStringLiteral("L"), 1, 2);
    technology.addInput(QStringLiteral("Gate Length"), 0, 1);
    technology.addOutput(QStringLiteral("Vt"));
    replay({"TECFILE Process 2\nNOMINAL L 1.5\nNOMINAL \"Gate Length\" 0.1\nDISTRIBUTION L GAUSSIAN 1 0.1\n"
            "DISTRIBUTION L EXPONENTIAL 2 3\nDISTRIBUTION L FLAT\nSPC Vt 1 ? 3\nMEASURED Vt 0.7\nINFO\nfree text\n"},
           [&technology](const QString& path) {
               QFile f(path);
               ASSERT_TRUE(f.open(QIODevice::ReadOnly));
               technology.readFile(&f);
           });
    // This text also has a column W that the technology does not know, rows shorter than the
    // heading and a line of blanks.
    replay({"# measured\nL W \"Gate Length\"\n1 2 3(2.9,3.1)\n0.5(0.4) 1e1 x\n7\n   \n"},
           [&technology](const QString& path) {
               QFile f(path);
               ASSERT_TRUE(f.open(QIODevice::ReadOnly));
               technology.readMeasuredData(&f);
           });
}

TEST_F(LoaderFuzz, ResponseSurfaceFiles)
{
    KTFTechnology technology;
    // The process-wide setting now refers to a local object, so it has to be taken back before
    // this test returns.
    ktf_settechnology(&technology);
    replay({"RSMFILE \"Vt model\"\nOUTPUT Vt 0 1\nINPUT L 1 2 1.5 4\nINPUT W 1 3\nDATAPOINT 7 1 2\nMEASURED 0.7\n"
            "MODEL POLY\nCONSTANT 0.5\nLINEAR 0.2 0.1\nQUADRATIC 1 2\nCUBIC 3 4\nINTERACTIVE2 1 2\n"
            "INTERACTIVE2 3 4\nINTERACTIVE 5\nINFO\nfree\n",
            "RSMFILE g\nOUTPUT z 0 2\nINPUT L 0 1\nMODEL GENERIC L*k\nCOEFFICIENT k 2\nCOEFFICIENT \"a b\" 3\n"},
           [](const QString& path) {
               QFile f(path);
               ASSERT_TRUE(f.open(QIODevice::ReadOnly));
               const int index = ktf_newslot();
               ktfrsm_load(ktf_slot(index), &f);
               ktf_freeslot(index);
           });
    // Runs after a failed replay too, and before the local technology is destroyed.
    ktf_settechnology(nullptr);
}

} // namespace
