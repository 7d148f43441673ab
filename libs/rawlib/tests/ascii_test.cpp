// The ASCII raw file, byte for byte: other programs parse its header words,
// its " \t\r\n" line ends and the "No. Points:" line rewritten in place, so a
// single stray byte breaks them. Also the failures a caller must learn of.
#include <rawlib/tests/raw_test_support.h>

#include <rawlib/raw_layouts.h>

#include <cerrno>
#include <cstring>

using namespace rawtest;

namespace {

// Four bytes: space, tab, carriage return, line feed. The expected texts spell line ends through
// this constant and not through the library, so a changed terminator shows up as a mismatch.
const std::string kEnd = " \t\r\n";

// Temperature, sweep mode and flags are fixed text here, so a comparison holds only for a real
// plot with temperature 27 and sweepMode -1. The text stops after the variable count because that
// is also where the header ends on a stream without offsets, and the pipe test compares against it
// alone.
std::string headerUpToVariables(const std::string& title, int variables)
{
    return "Title: " + title + kEnd + "Date: Thu Jan 1 00:00:00 2026" + kEnd + "Plotname: Exported XY-Graph Data" +
           kEnd + "Temperature: 27" + kEnd + "Sweepmode: -1" + kEnd + "Flags: real padded" + kEnd +
           "No. Variables: " + std::to_string(variables) + kEnd;
}

// The "No. Points:" line after its rewrite: the count in ten columns, a line
// feed where the space was, and the rest of the first line end left over.
std::string pointsLine(int n)
{
    // Padding to ten columns gives the line one length whatever the count: 3 becomes one digit and
    // nine spaces, and so does 6. A rewrite therefore moves no later byte. The number must fit in
    // ten characters, since the subtraction is unsigned and would wrap.
    std::string number = std::to_string(n);
    return "No. Points: " + number + std::string(10 - number.size(), ' ') + "\n\t\r\n";
}

std::string sourceAndVersion() { return "Source: DedUziz,Platform:0" + kEnd + "Version: " + version() + kEnd; }

// firstPoint shifts only the point numbers at the start of each block; the times and voltages stay
// those of twoVectorPlot(), and the count stays 3.
std::string twoVectorFile(int firstPoint)
{
    std::string values;
    const char* t[] = {"0.000000000000000e+00", "1.000000000000000e+00", "2.000000000000000e+00"};
    const char* v[] = {"5.000000000000000e-01", "2.500000000000000e-01", "1.250000000000000e-01"};
    // Each point is a block: a space, the point number, a tab and the first value, then one tabbed
    // line for the second value, then a line holding nothing but the line end. That gives two
    // consecutive terminators after the last value of a point.
    for (int i = 0; i < 3; ++i)
        values += " " + std::to_string(firstPoint + i) + "\t" + t[i] + kEnd + "\t" + v[i] + kEnd + kEnd;
    return headerUpToVariables("t", 2) + pointsLine(3) + sourceAndVersion() + "Variables:\t0\ttime\ttime" + kEnd +
           "\t1\tv(out)\tvoltage" + kEnd + "Values:" + kEnd + values;
}

// Temperature and sweep mode are set to the values that headerUpToVariables() spells out; change
// them together. The caller frees the plot with raw_freePlots.
RawPlot* twoVectorPlot()
{
    RawPlot* plot = makePlot({realVector("time", 1, {0, 1, 2}), realVector("v(out)", 5, {0.5, 0.25, 0.125})});
    plot->temperature = 27;
    plot->sweepMode = -1;
    return plot;
}

struct AsciiFile : RawFixture {};

TEST_F(AsciiFile, TwoRealVectorsMatchTheGoldenBytes)
{
    ASSERT_EQ(raw_hostByteOrder(), RAW_BYTEORDER_LITTLE);
    RawPlot* plot = twoVectorPlot();
    const std::string out = path("two.raw");
    EXPECT_TRUE(raw_writeFile(out.c_str(), plot, false));
    EXPECT_EQ(readFile(out), twoVectorFile(0));
    EXPECT_TRUE(warnings().empty());
    raw_freePlots(plot);
}

// An empty title still leaves its keyword line, and the deck name goes between the title and the
// date. The temperature is written in a short form, 1.5e-07, not with the fifteen decimals of the
// values. Type 99 has no name, so two tabs meet between the vector name and its grid.
TEST_F(AsciiFile, DeckNameGridAndTemperatureFormsStandWhereTheHeaderPutsThem)
{
    RawPlot* plot = makePlot({realVector("time", 1, {1}), realVector("x", 99, {2})}, "");
    raw_setText(&plot->deckName, "/tmp/deckfile.in");
    plot->temperature = 1.5e-7;
    plot->vectors->next->grid = 3;
    const std::string out = path("deck.raw");
    ASSERT_TRUE(raw_writeFile(out.c_str(), plot, false));
    const std::string file = readFile(out);
    const std::string top = "Title: " + kEnd + "Input deck file name: /tmp/deckfile.in" + kEnd + "Date: ";
    EXPECT_EQ(file.substr(0, top.size()), top);
    EXPECT_NE(file.find("Temperature: 1.5e-07" + kEnd), std::string::npos);
    // A type outside the table names nothing; the grid follows the type.
    EXPECT_NE(file.find("Variables:\t0\ttime\ttime" + kEnd + "\t1\tx\t\tgrid=3" + kEnd + "Values:"),
              std::string::npos);
    raw_freePlots(plot);
}

// The longest vector sets the number of points. v(a) holds two values, so point 2 gets a zero in
// its place. In a complex file a real vector carries the fixed text "0.0" as its imaginary part,
// while a missing complex value is written as two full fifteen-decimal zeros.
TEST_F(AsciiFile, ShortVectorsArePaddedWithZerosInTheirOwnForm)
{
    RawPlot* real = makePlot({realVector("time", 1, {0, 1, 2}), realVector("v(a)", 5, {7, 8})});
    const std::string a = path("short.raw");
    ASSERT_TRUE(raw_writeFile(a.c_str(), real, false));
    EXPECT_NE(readFile(a).find(" 2\t2.000000000000000e+00" + kEnd + "\t0.000000000000000e+00" + kEnd + kEnd),
              std::string::npos);

    RawPlot* complex = makePlot({realVector("frequency", 3, {1, 2}), complexVector("v(b)", 5, {{0.5, -1}})});
    const std::string b = path("complex.raw");
    ASSERT_TRUE(raw_writeFile(b.c_str(), complex, false));
    const std::string file = readFile(b);
    EXPECT_NE(file.find("Flags: complex padded" + kEnd), std::string::npos);
    EXPECT_NE(file.find(" 0\t1.000000000000000e+00,0.0" + kEnd + "\t5.000000000000000e-01,-1.000000000000000e+00" +
                        kEnd + kEnd),
              std::string::npos);
    EXPECT_NE(file.find(" 1\t2.000000000000000e+00,0.0" + kEnd +
                        "\t0.000000000000000e+00,0.000000000000000e+00" + kEnd + kEnd),
              std::string::npos);
    raw_freePlots(real);
    raw_freePlots(complex);
}

// Calling raw_writeValues directly gives control of two arguments: padded is false, and 5 points
// count as already written, so numbering runs 5, 6. At point 6 v(a) has no value: its tab and
// number are dropped but its line end stays, which puts three terminators in a row after the time.
TEST_F(AsciiFile, UnpaddedValuesLeaveOutMissingPointsButKeepTheLineEnd)
{
    RawPlot* plot = makePlot({realVector("time", 1, {0, 1}), realVector("v(a)", 5, {7})});
    const std::string out = path("unpadded.raw");
    FILE* f = std::fopen(out.c_str(), "w+b");
    ASSERT_TRUE(raw_writeValues(f, plot, RAW_FORMAT_ASCII, 2, true, false, 5));
    std::fclose(f);
    EXPECT_EQ(readFile(out), " 5\t0.000000000000000e+00" + kEnd + "\t7.000000000000000e+00" + kEnd + kEnd + " 6\t" +
                                 "1.000000000000000e+00" + kEnd + kEnd + kEnd);
    raw_freePlots(plot);
}

// A missing scale is not a failure, so the output is still closed as a success and the zero bytes
// written replace the old contents.
TEST_F(AsciiFile, PlotWithoutScaleLeavesAnEmptyFileAndSaysNothing)
{
    const std::string out = path("noscale.raw");
    writeTextFile(out, "old contents");
    RawPlot* plot = makePlot({realVector("time", 1, {0, 1})});
    plot->scale = nullptr;
    EXPECT_TRUE(raw_writeFile(out.c_str(), plot, false));
    EXPECT_EQ(readFile(out), "");
    EXPECT_TRUE(warnings().empty());
    raw_freePlots(plot);
}

TEST_F(AsciiFile, EmptyPlotIsReportedAndNothingWritten)
{
    const std::string out = path("empty.raw");
    RawPlot* plot = makePlot({});
    // This vector is never linked into the plot's list. It gets a plot of its own at the end to be
    // freed with, after the plot whose scale points at it is gone.
    dvec* elsewhere = realVector("time", 1, {0});
    plot->scale = elsewhere; // a scale, but no vector in the list
    EXPECT_TRUE(raw_writeFile(out.c_str(), plot, false));
    EXPECT_EQ(readFile(out), "");
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0], "plot is empty, nothing written.");
    raw_freePlots(plot);
    RawPlot* holder = makePlot({elsewhere});
    raw_freePlots(holder);
}

// A vector of length 0 is not counted as a variable and gets no line: the count is 0 and
// "Variables:" is followed directly by its line end. The points line is still rewritten, with 0,
// and the file stops after "Values:".
TEST_F(AsciiFile, PlotWhoseVectorsHoldNoDataKeepsAWellFormedHeader)
{
    RawPlot* plot = makePlot({raw_newVector("time", 1, VF_REAL, 0)});
    plot->temperature = 27;
    plot->sweepMode = -1;
    const std::string out = path("novalues.raw");
    ASSERT_TRUE(raw_writeFile(out.c_str(), plot, false));
    EXPECT_EQ(readFile(out), headerUpToVariables("t", 0) + pointsLine(0) + sourceAndVersion() + "Variables:" + kEnd +
                                 "Values:" + kEnd);
    raw_freePlots(plot);
}

// Closing the first file clears the noted offset and the points written so far. The second plot
// therefore numbers its points from 0 again and rewrites its own points line, not the first one.
TEST_F(AsciiFile, AppendingAddsAPlotWithItsOwnCountAndLeavesTheFirstIntact)
{
    const std::string out = path("append.raw");
    RawPlot* first = twoVectorPlot();
    RawPlot* second = twoVectorPlot();
    ASSERT_TRUE(raw_writeFile(out.c_str(), first, false));
    ASSERT_TRUE(raw_writeFile(out.c_str(), second, true));
    EXPECT_EQ(readFile(out), twoVectorFile(0) + twoVectorFile(0));
    raw_freePlots(first);
    raw_freePlots(second);
}

TEST_F(AsciiFile, ValuesWrittenInStepsCountOnFromThePointsBefore)
{
    const std::string out = path("steps.raw");
    RawPlot* plot = twoVectorPlot();
    FILE* f = raw_openOutput(out.c_str(), plot, false);
    ASSERT_NE(f, nullptr);
    long offset = 0;
    // The offset goes into the caller's variable only and the library does not note it.
    // raw_writeData then has no line to rewrite, so it returns false and warns.
    ASSERT_TRUE(raw_writeHeader(f, plot, RAW_FORMAT_ASCII, 3, true, true, 2, &offset));
    EXPECT_FALSE(raw_writeData(f, plot, RAW_FORMAT_ASCII, 3, true, true)); // no offset noted: count refused
    EXPECT_EQ(warnings(), std::vector<std::string>{"Can't update number of pts in rawfile"});
    raw_closeOutput();

    // Through raw_write the offset is the library's: a second data block
    // continues the point numbers and the count covers both.
    warnings().clear();
    f = raw_openOutput(out.c_str(), plot, false);
    ASSERT_TRUE(raw_write(f, plot));
    ASSERT_TRUE(raw_writeData(f, plot, RAW_FORMAT_ASCII, 3, true, true));
    ASSERT_TRUE(raw_closeOutput());
    const std::string file = readFile(out);
    EXPECT_NE(file.find(pointsLine(6)), std::string::npos);
    EXPECT_NE(file.find(" 5\t2.000000000000000e+00"), std::string::npos);
    // Both points lines have the same length, so the first file with 3 replaced by 6 must equal
    // the start of the longer file byte for byte. The second block adds points 3, 4 and 5 after
    // it.
    EXPECT_EQ(file.substr(0, twoVectorFile(0).size()), [] {
        std::string expected = twoVectorFile(0);
        const std::string three = pointsLine(3);
        return expected.replace(expected.find(three), three.size(), pointsLine(6));
    }());
    EXPECT_TRUE(warnings().empty());
    raw_freePlots(plot);
}

// An open failure prints the path and the system's reason on the error stream. A path of blanks
// only and a null path also give false.
TEST_F(AsciiFile, FailuresReachTheCaller)
{
    RawPlot* plot = twoVectorPlot();
    ::testing::internal::CaptureStderr();
    const std::string missing = path("no/such/folder.raw");
    EXPECT_FALSE(raw_writeFile(missing.c_str(), plot, false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), missing + ": " + std::strerror(ENOENT) + "\n");
    EXPECT_FALSE(raw_writeFile("  \t ", plot, false));
    EXPECT_FALSE(raw_writeFile(nullptr, plot, false));

    // A full disk: the values cannot be written, so the count is not updated.
    RawPlot* big = makePlot({raw_newVector("time", 1, VF_REAL, 2000)});
    // Writes to this device fail for lack of space. At 2000 points of more than 30 bytes each,
    // over 60,000 bytes have to go out.
    EXPECT_FALSE(raw_writeFile("/dev/full", big, false));
    raw_freePlots(big);
    raw_freePlots(plot);
}

// A pipe cannot report a position, so the offset of the points line stays unknown and raw_write
// gives up there with false. No values are attempted, hence no warning about the count.
TEST_F(AsciiFile, AStreamWithoutOffsetsEndsTheHeaderAfterTheVariableCount)
{
    RawPlot* plot = twoVectorPlot();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* w = fdopen(fds[1], "w");
    EXPECT_FALSE(raw_write(w, plot));
    // The write end must be closed before the loop below: closing flushes the stream, and read
    // returns 0 at the end only when no writer is left. The short header fits in the pipe, so
    // writing it all before reading does not block.
    std::fclose(w);
    std::string got;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, size_t(n));
    close(fds[0]);
    EXPECT_EQ(got, headerUpToVariables("t", 2));
    EXPECT_TRUE(warnings().empty());
    raw_freePlots(plot);
}

// One case: the format name to set, the plot's analysis kind (which may be null) and the code
// expected from the two.
struct FormatRow {
    const char* name;
    const char* type;
    int effective;
};

// Analysis kinds match by their beginning and without regard to case: "transient0" counts as
// "tran" and "Meas2" as "meas". "a" is too short to match "ac", so hspice_ascii falls back to
// ASCII for it, as it does for "noise" and for a null kind. Only the binary and hspice formats
// depend on the kind; ksf and excel keep their code even for "meas".
TEST_F(AsciiFile, EffectiveFormatFollowsTheNameAndTheAnalysisKind)
{
    const FormatRow rows[] = {
        {"ascii", "meas1", RAW_FORMAT_ASCII},
        {"no such format", "tran", RAW_FORMAT_ASCII},
        {"binary", "transient0", RAW_FORMAT_BINARY},
        {"binary", "MEASURE", RAW_FORMAT_ASCII},
        {"binary_fast", "meas", RAW_FORMAT_ASCII},
        {"binary_fast_float_xdr", "Meas2", RAW_FORMAT_ASCII},
        {"binary_float_xdr", "ac", RAW_FORMAT_BINARY_FLOAT_XDR},
        {"excel", "meas", RAW_FORMAT_EXCEL},
        {"hspice_binary", "TRANSIENT", RAW_FORMAT_HSPICE_BINARY},
        {"hspice_binary", "noise", RAW_FORMAT_ASCII},
        {"hspice_ascii", "dc1", RAW_FORMAT_HSPICE_ASCII},
        {"hspice_ascii", "OP", RAW_FORMAT_HSPICE_ASCII},
        {"hspice_ascii", "measure", RAW_FORMAT_HSPICE_ASCII},
        {"hspice_ascii", "a", RAW_FORMAT_ASCII},
        {"hspice_ascii", nullptr, RAW_FORMAT_ASCII},
        {"ksf", "meas", RAW_FORMAT_KSF},
        {"tabular", "", RAW_FORMAT_TABULAR},
        {"ASCII", "tran", RAW_FORMAT_ASCII}, // names compare exactly
        {"BINARY", "tran", RAW_FORMAT_ASCII},
    };
    for (const FormatRow& row : rows) {
        raw_setFormatName(row.name);
        RawPlot* plot = raw_newPlot("t", "d", "p", row.type, nullptr);
        EXPECT_EQ(raw_effectiveFormat(plot), row.effective) << row.name << " " << (row.type ? row.type : "(null)");
        raw_freePlots(plot);
    }
    // A null name brings back the default, so the last row's name does not stay set in the
    // library.
    raw_setFormatName(nullptr);
    EXPECT_STREQ(raw_currentFormatName(), "ascii");
}

// The position in the array is the format code, which is why index 0 holds null: code 0 has no
// name. Each name must lead back to its code. The second argument of raw_formatCode is the answer
// for an unknown or null name, so "xdr" with 7 gives 7. Types run from 0 to 35; 35 has a name but
// no units, and numbers outside the range give null.
TEST(RawTables, FormatAndTypeTablesHoldTheirRows)
{
    const char* names[] = {nullptr,       "binary",           "binary_fast",       "ascii",
                           "binary_float", "binary_xdr",       "binary_float_xdr", "binary_fast_float",
                           "binary_fast_xdr", "binary_fast_float_xdr", "csdf",      "excel",
                           "hspice_binary", "hspice_ascii",    "ksf",               "data",
                           "tabular"};
    for (int code = 1; code <= 16; ++code) {
        EXPECT_STREQ(raw_formatName(code), names[code]);
        EXPECT_EQ(raw_formatCode(names[code], -1), code);
    }
    EXPECT_STREQ(raw_formatDescription(9), "Transpose Binary [XDR] (Single Precision)");
    EXPECT_STREQ(raw_formatDescription(15), "Korvane Data Format");
    EXPECT_EQ(raw_formatName(0), nullptr);
    EXPECT_EQ(raw_formatCode("xdr", 7), 7);
    EXPECT_EQ(raw_formatCode(nullptr, 3), 3);

    EXPECT_STREQ(raw_typeName(0), "notype");
    EXPECT_STREQ(raw_typeName(16), "onoise-spectrum");
    EXPECT_STREQ(raw_typeUnits(16), "V/sqrt(Hz)");
    EXPECT_STREQ(raw_typeUnits(9), "V^2/Hz");
    EXPECT_STREQ(raw_typeName(34), "temp");
    EXPECT_STREQ(raw_typeUnits(34), "degC");
    EXPECT_STREQ(raw_typeName(35), "parameter");
    EXPECT_EQ(raw_typeUnits(35), nullptr);
    for (int outside : {-1, 36, 127, 128})
        EXPECT_EQ(raw_typeName(outside), nullptr) << outside;
}

} // namespace
