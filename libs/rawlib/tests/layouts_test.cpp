// The raw library's other layouts, byte for byte: binary numbers in host
// order or XDR, single precision with its clamps, the transposed order, tab
// rows, and the structure, data and tabular forms. Other programs read these
// files, so the expected bytes are written out by hand here.
#include <rawlib/tests/raw_test_support.h>

#include <rawlib/raw_layouts.h>

#include <cstdint>
#include <cstring>

using namespace rawtest;

namespace {

// The same four-byte terminator also closes the binary keyword lines and follows the values of a
// point-major binary file.
const std::string kEnd = " \t\r\n";

// The header every raw layout shares, for a real padded file of the three
// points of plotWithShortVector().
std::string header(const std::string& flags, int variables, const std::string& variableLines)
{
    std::string n = "3";
    // Temperature and sweep mode are 0 here because these plots leave both unset. The points line
    // shows its rewritten state: "3" with nine spaces fills the ten columns, followed by a line
    // feed and the rest of the old line end.
    return "Title: t" + kEnd + "Date: Thu Jan 1 00:00:00 2026" + kEnd + "Plotname: Exported XY-Graph Data" + kEnd +
           "Temperature: 0" + kEnd + "Sweepmode: 0" + kEnd + "Flags: " + flags + kEnd +
           "No. Variables: " + std::to_string(variables) + kEnd + "No. Points: 3         \n\t\r\n" +
           "Source: DedUziz,Platform:0" + kEnd + "Version: " + version() + kEnd + variableLines;
}

// The first variable stands on the same line as the keyword; the next one starts its own line with
// a tab.
const std::string kTwoVariables = "Variables:\t0\ttime\ttime" + kEnd + "\t1\tv(out)\tvoltage" + kEnd;

// v(out) has two values for three points, so each layout has to show what it does with the missing
// third one.
RawPlot* plotWithShortVector()
{
    return makePlot({realVector("time", 1, {0, 1, 2}), realVector("v(out)", 5, {0.5, 0.25})});
}

// Big-endian doubles used below.
const std::string kZero = bytes({0, 0, 0, 0, 0, 0, 0, 0});
// The named constants stand for one eight-byte number each. XDR files hold them as they are, and
// on a little-endian host the plain binary files hold them through reversed(). Zero reads the same
// both ways, so the expected texts leave it unreversed.
const std::string kHalf = bytes({0x3F, 0xE0, 0, 0, 0, 0, 0, 0});
const std::string kOne = bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
const std::string kQuarter = bytes({0x3F, 0xD0, 0, 0, 0, 0, 0, 0});
const std::string kTwo = bytes({0x40, 0, 0, 0, 0, 0, 0, 0});
const std::string kMinusOne = bytes({0xBF, 0xF0, 0, 0, 0, 0, 0, 0});

std::string reversed(std::string s) { return std::string(s.rbegin(), s.rend()); }

// Two ways to get bytes: writeAs() goes through the format name and produces the whole file with
// header and point count, while valuesOf() passes a format code straight to raw_writeValues and
// gets the values alone.
struct Layouts : RawFixture {
    std::string writeAs(const char* format, RawPlot* plot, bool expectOk = true)
    {
        // The format name is library state and stays set after the call. Repeated calls reuse the
        // same file, each replacing the last, so the returned text is what a test must keep.
        raw_setFormatName(format);
        const std::string out = path("out.raw");
        EXPECT_EQ(raw_writeFile(out.c_str(), plot, false), expectOk) << format;
        return readFile(out);
    }

    // Only the values, as raw_writeValues lays them out.
    std::string valuesOf(RawPlot* plot, int format, int points, bool real, bool padded)
    {
        // With this direct call there is no header, no keyword line and no terminator after
        // point-major values, so the bytes can be compared with the numbers alone. The last
        // argument, 0, says that no points were written before.
        const std::string out = path("values.bin");
        FILE* f = std::fopen(out.c_str(), "w+b");
        EXPECT_TRUE(raw_writeValues(f, plot, format, points, real, padded, 0));
        std::fclose(f);
        return readFile(out);
    }
};

// Point-major order: time and voltage of point 0, then of point 1, then of point 2. The voltage
// missing at point 2 is a zero, which makes 6 numbers or 48 bytes, followed by one line end.
TEST_F(Layouts, XdrFileHoldsBigEndianDoublesAfterItsKeywordLine)
{
    ASSERT_EQ(raw_hostByteOrder(), RAW_BYTEORDER_LITTLE);
    RawPlot* plot = plotWithShortVector();
    const std::string file = writeAs("binary_xdr", plot);
    EXPECT_EQ(file, header("real padded", 2, kTwoVariables) + "Binary: [XDR]" + kEnd + kZero + kHalf + kOne +
                        kQuarter + kTwo + kZero + kEnd);
    raw_freePlots(plot);
}

// The same six numbers in the same order as the XDR file, with the bytes of each turned round. The
// assertion on the byte order is a precondition: on a big-endian host reversed() would give the
// wrong expectation.
TEST_F(Layouts, PlainBinaryFileHoldsHostOrderDoubles)
{
    ASSERT_EQ(raw_hostByteOrder(), RAW_BYTEORDER_LITTLE);
    RawPlot* plot = plotWithShortVector();
    const std::string file = writeAs("binary", plot);
    EXPECT_EQ(file, header("real padded", 2, kTwoVariables) + "Binary:" + kEnd + kZero + reversed(kHalf) +
                        reversed(kOne) + reversed(kQuarter) + reversed(kTwo) + kZero + kEnd);
    raw_freePlots(plot);
}

// Values too large for a float become the largest one with their sign, so 1e40 does not turn into
// infinity. Non-zero values too small for a normal float become the smallest normal one with their
// sign: -1e-40 gives -FLT_MIN, not zero. A true 0 stays 0, and FLT_MIN itself passes unchanged.
TEST_F(Layouts, SinglePrecisionClampsToTheFloatRange)
{
    RawPlot* plot = makePlot({realVector("time", 1, {0, 1e40, -1e-40, 1.0, 0.1, -1e300, 1.1754943508222875e-38})});
    // Big-endian floats: 0, FLT_MAX, -FLT_MIN, 1, 0.1 (nearest), -FLT_MAX, FLT_MIN.
    const std::string expected = bytes({0, 0, 0, 0, 0x7F, 0x7F, 0xFF, 0xFF, 0x80, 0x80, 0, 0, 0x3F, 0x80, 0, 0,
                                        0x3D, 0xCC, 0xCC, 0xCD, 0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x80, 0, 0});
    EXPECT_EQ(valuesOf(plot, RAW_FORMAT_BINARY_FLOAT_XDR, 7, true, true), expected);
    std::string hostOrder;
    // Each float is four bytes and is reversed by itself; reversing the whole string would also
    // reverse the order of the numbers.
    for (size_t k = 0; k < expected.size(); k += 4)
        hostOrder += reversed(expected.substr(k, 4));
    EXPECT_EQ(valuesOf(plot, RAW_FORMAT_BINARY_FLOAT, 7, true, true), hostOrder);
    EXPECT_EQ(RawLayouts::toSingle(1e40), 3.4028234663852886e38f);
    EXPECT_EQ(RawLayouts::toSingle(-1e-40), -1.1754943508222875e-38f);
    raw_freePlots(plot);
}

// With real false each vector takes two numbers per point, and the real frequency gets a zero as
// its second. v(b) has no value at point 1: padded, it adds a pair of zeros and the result is 8
// numbers; unpadded, the pair is left out and 6 remain.
TEST_F(Layouts, PointMajorComplexFilesWritePairsAndPadOnlyWhenAsked)
{
    RawPlot* plot = makePlot({realVector("frequency", 3, {1, 2}), complexVector("v(b)", 5, {{0.5, -1}})});
    EXPECT_EQ(valuesOf(plot, RAW_FORMAT_BINARY_XDR, 2, false, true),
              kOne + kZero + kHalf + kMinusOne + kTwo + kZero + kZero + kZero);
    EXPECT_EQ(valuesOf(plot, RAW_FORMAT_BINARY_XDR, 2, false, false), kOne + kZero + kHalf + kMinusOne + kTwo + kZero);
    raw_freePlots(plot);
}

// All points of one vector come before the next vector. Asking for no padding changes nothing
// here: every vector fills the full number of points, so with 3 points v(a) starts at the fourth
// number however short it is. No line end follows the values, unlike in the point-major files.
TEST_F(Layouts, TransposedFilesWriteVectorAfterVectorAndAlwaysFillWithZeros)
{
    RawPlot* plot = makePlot({realVector("time", 1, {0, 1, 2}), realVector("v(a)", 5, {0.5})});
    const std::string file = writeAs("binary_fast_xdr", plot);
    const std::string values = kZero + kOne + kTwo + kHalf + kZero + kZero;
    EXPECT_EQ(file, header("real padded", 2, "Variables:\t0\ttime\ttime" + kEnd + "\t1\tv(a)\tvoltage" + kEnd) +
                        "Binary: Transpose[XDR]" + kEnd + values);
    EXPECT_EQ(valuesOf(plot, RAW_FORMAT_BINARY_FAST_XDR, 3, true, false), values);
    EXPECT_EQ(valuesOf(plot, RAW_FORMAT_BINARY_FAST, 3, true, true),
              kZero + reversed(kOne) + reversed(kTwo) + reversed(kHalf) + kZero + kZero);
    raw_freePlots(plot);

    RawPlot* complex = makePlot({realVector("frequency", 3, {1, 2}), complexVector("v(b)", 5, {{0.5, -1}})});
    // Pairs stay together in the transposed order as well: both frequencies with their zero parts
    // first, then the one value of v(b), then a pair of zeros for its missing point.
    EXPECT_EQ(valuesOf(complex, RAW_FORMAT_BINARY_FAST_XDR, 2, false, false),
              kOne + kZero + kTwo + kZero + kHalf + kMinusOne + kZero + kZero);
    raw_freePlots(complex);
}

// The spacing of the keywords is part of the format: "Transpose(Float)" has no space before the
// bracket, "[XDR] (Float)" has one.
TEST_F(Layouts, KeywordLinesOfEveryBinaryFormat)
{
    const struct {
        const char* name;
        const char* keyword;
    } rows[] = {
        {"binary", "Binary:"},
        {"binary_float", "Binary: (Float)"},
        {"binary_xdr", "Binary: [XDR]"},
        {"binary_float_xdr", "Binary: [XDR] (Float)"},
        {"binary_fast", "Binary: Transpose"},
        {"binary_fast_float", "Binary: Transpose(Float)"},
        {"binary_fast_xdr", "Binary: Transpose[XDR]"},
        {"binary_fast_float_xdr", "Binary: Transpose[XDR] (Float)"},
    };
    for (const auto& row : rows) {
        RawPlot* plot = plotWithShortVector();
        const std::string file = writeAs(row.name, plot);
        const std::string head = header("real padded", 2, kTwoVariables) + row.keyword + kEnd;
        EXPECT_EQ(file.substr(0, head.size()), head) << row.name;
        const bool single = std::string(row.name).find("float") != std::string::npos;
        const bool pointMajor = std::string(row.name).find("fast") == std::string::npos;
        // Two vectors of three points make 6 numbers of 4 or 8 bytes, and the point-major files
        // add the four-byte line end. "binary" thus has 48 + 4 = 52 bytes after its head,
        // "binary_fast_float" 24.
        EXPECT_EQ(file.size(), head.size() + 6 * (single ? 4 : 8) + (pointMajor ? 4 : 0)) << row.name;
        raw_freePlots(plot);
    }
}

// The buffer size must never show in the output. Passing the capacity as an argument exercises the
// small buffer without an allocation having to fail. The second vector is 7 points short, so
// padding is also written while the buffer fills and empties.
TEST_F(Layouts, SmallFallbackBufferWritesTheSameBytes)
{
    const int points = 1500; // 3000 numbers: the full buffer is written out mid-way
    RawPlot* plot = makePlot({raw_newVector("time", 1, VF_REAL, points), raw_newVector("v(a)", 5, VF_REAL, points - 7)});
    for (int i = 0; i < points; ++i) {
        plot->vectors->realdata[i] = i * 0.25;
        if (i < points - 7)
            plot->vectors->next->realdata[i] = -i;
    }
    std::string expected;
    for (int i = 0; i < points; ++i)
        for (double x : {i * 0.25, i < points - 7 ? double(-i) : 0.0}) {
            uint64_t bits;
            std::memcpy(&bits, &x, 8);
            // Taking the bits from the top byte down gives XDR order on any host, so this
            // expectation does not depend on the host's byte order.
            for (int k = 7; k >= 0; --k)
                expected.push_back(char((bits >> (8 * k)) & 0xFF));
        }
    for (int capacity : {int(RawLayouts::kBufferNumbers), int(RawLayouts::kFallbackNumbers)}) {
        const std::string out = path("buffer.bin");
        FILE* f = std::fopen(out.c_str(), "w+b");
        EXPECT_TRUE(RawLayouts::writePointMajor(f, plot, RAW_FORMAT_BINARY_XDR, points, true, true, capacity));
        std::fclose(f);
        EXPECT_EQ(readFile(out), expected) << capacity;
        f = std::fopen(out.c_str(), "w+b");
        EXPECT_TRUE(RawLayouts::writeTransposed(f, plot, RAW_FORMAT_BINARY_FAST_XDR, points, true, capacity));
        std::fclose(f);
        // The transposed file holds the same 3000 numbers in another order, so only its size,
        // 24,000 bytes, is compared with the point-major text.
        EXPECT_EQ(readFile(out).size(), expected.size()) << capacity;
    }
    EXPECT_TRUE(warnings().empty());
    raw_freePlots(plot);
}

// 4000 doubles make 32,000 bytes that the device refuses for lack of space; the failure must come
// back through raw_writeFile.
TEST_F(Layouts, ShortWritesFailButTheCountIsStillAttempted)
{
    RawPlot* plot = makePlot({raw_newVector("time", 1, VF_REAL, 4000)});
    raw_setFormatName("binary");
    EXPECT_FALSE(raw_writeFile("/dev/full", plot, false));
    raw_freePlots(plot);
}

// csdf puts its rows directly after the variable lines, while excel adds a keyword line and a row
// of names. Each field has its tab in front, so an unpadded missing value takes its tab with it
// and the row just ends sooner. In a complex file each vector fills two columns: the name is
// followed by an extra tab, and a real vector shows "0.0" in the second column.
TEST_F(Layouts, TabRowsAndTheSpreadsheetHeader)
{
    RawPlot* plot = plotWithShortVector();
    const std::string rows = "\t0.000000000000000e+00\t5.000000000000000e-01" + kEnd +
                             "\t1.000000000000000e+00\t2.500000000000000e-01" + kEnd +
                             "\t2.000000000000000e+00\t0.000000000000000e+00" + kEnd;
    EXPECT_EQ(writeAs("csdf", plot), header("real padded", 2, kTwoVariables) + rows);
    EXPECT_EQ(writeAs("excel", plot), header("real padded", 2, kTwoVariables) + "Excel:" + kEnd + "\ttime\tv(out)" +
                                          kEnd + rows);
    EXPECT_EQ(valuesOf(plot, RAW_FORMAT_CSDF, 3, true, false),
              "\t0.000000000000000e+00\t5.000000000000000e-01" + kEnd +
                  "\t1.000000000000000e+00\t2.500000000000000e-01" + kEnd + "\t2.000000000000000e+00" + kEnd);
    raw_freePlots(plot);

    RawPlot* complex = makePlot({realVector("f", 3, {1, 2}), complexVector("v(b)", 5, {{0.5, -1}})});
    const std::string file = writeAs("excel", complex);
    EXPECT_EQ(file.substr(file.find("Excel:")),
              "Excel:" + kEnd + "\tf\t\tv(b)\t" + kEnd +
                  "\t1.000000000000000e+00\t0.0\t5.000000000000000e-01\t-1.000000000000000e+00" + kEnd +
                  "\t2.000000000000000e+00\t0.0\t0.000000000000000e+00\t0.000000000000000e+00" + kEnd);
    raw_freePlots(complex);
}

// The number after "p" counts the ids that follow. Here 61 stands for the time scale, 12 begins
// the id of a real voltage and 13 that of a real current, and the last two digits give the line in
// the X list. i(vdd) has one value for two points: this form repeats the last value and does not
// fill with zero.
TEST_F(Layouts, StructureFormNumbersVoltagesAndCurrents)
{
    // The scale stands second: the form puts it first.
    RawPlot* plot = makePlot({realVector("v(out)", 5, {0.5, 0.25}), realVector("time", 1, {0, 1}),
                              realVector("i(vdd)", 6, {1e-3}), realVector("ic(q1)", 6, {2, 3})});
    plot->scale = plot->vectors->next;
    EXPECT_EQ(writeAs("ksf", plot), "v QUICKLET\n\n"
                                    "p 4 61 1201 1302 1303 \n\n"
                                    "X 1 out\nX 2 vdd\nX 3 q1.c\n"
                                    "\n"
                                    "\nd 0.000000000000000e+00 5.000000000000000e-01 1.000000000000000e-03 "
                                    "2.000000000000000e+00 "
                                    "\nd 1.000000000000000e+00 2.500000000000000e-01 1.000000000000000e-03 "
                                    "3.000000000000000e+00 "
                                    "\n\n\n");
    // Writing changes the plot itself: the scale is moved to the front of its vector list and
    // stays there.
    EXPECT_EQ(names(plot), "time v(out) i(vdd) ic(q1)");
    raw_freePlots(plot);
}

// A complex vector takes two ids that share one X number, 2301 and 2401 for a voltage, 2502 and
// 2702 for a current. p(x) and W(y) get no id but do add values to the "d" line, so 12 ids stand
// beside 14 values; zz and the empty vector appear in neither. Names lose their v() or i()
// wrapping, ibe(q2) becomes q2.be, and forms such as i1(x) and vx(o) stay whole.
TEST_F(Layouts, StructureFormIdsOfComplexVectorsAndOtherNames)
{
    RawPlot* plot = makePlot({realVector("time", 1, {0}), complexVector("v(a)", 5, {{1, 2}}),
                              complexVector("i(b)", 6, {{3, 4}}), realVector("p(x)", 7, {5}),
                              realVector("W(y)", 7, {6}), realVector("zz", 0, {7}), realVector("vdd", 5, {8}),
                              realVector("I(q)", 6, {9}), realVector("ibe(q2)", 6, {10}),
                              realVector("i1(x)", 6, {11}), realVector("v(a,b)", 5, {12}),
                              realVector("vx(o)", 5, {13}), realVector("v(open", 5, {14}),
                              raw_newVector("v(empty)", 5, VF_REAL, 0)});
    const std::string file = writeAs("ksf", plot);
    const std::string p = "p 12 61 2301 2401 2502 2702 1203 1304 1305 1306 1207 1208 1209 \n\n";
    const std::string x = "X 1 a\nX 2 b\nX 3 vdd\nX 4 q\nX 5 q2.be\nX 6 i1(x)\nX 7 a,b\nX 8 vx(o)\nX 9 open\n";
    const std::string d = "\nd 0.000000000000000e+00 1.000000000000000e+00 2.000000000000000e+00 "
                          "3.000000000000000e+00 4.000000000000000e+00 5.000000000000000e+00 "
                          "6.000000000000000e+00 8.000000000000000e+00 9.000000000000000e+00 "
                          "1.000000000000000e+01 1.100000000000000e+01 1.200000000000000e+01 "
                          "1.300000000000000e+01 1.400000000000000e+01 ";
    EXPECT_EQ(file, "v QUICKLET\n\n" + p + x + "\n" + d + "\n\n\n");
    raw_freePlots(plot);

    // With only vectors of type 0 nothing but the opening mark is written.
    RawPlot* none = makePlot({realVector("x", 0, {1}), realVector("y", 0, {2})});
    EXPECT_EQ(writeAs("ksf", none), "v QUICKLET\n\n");
    raw_freePlots(none);
}

// The mark belongs to the file and not to the plot, so it is written only at the start. A plot
// with just its scale has no X lines, which leaves the run of blank lines before "d".
TEST_F(Layouts, StructureFormAppendedAddsNoSecondMark)
{
    RawPlot* plot = makePlot({realVector("time", 1, {0})});
    raw_setFormatName("ksf");
    const std::string out = path("twice.raw");
    ASSERT_TRUE(raw_writeFile(out.c_str(), plot, false));
    ASSERT_TRUE(raw_writeFile(out.c_str(), plot, true));
    const std::string once = "p 1 61 \n\n\n\nd 0.000000000000000e+00 \n\n\n";
    EXPECT_EQ(readFile(out), "v QUICKLET\n\n" + once + once);
    raw_freePlots(plot);
}

TEST_F(Layouts, DataFormListsRealVectorsAndRepeatsLastValues)
{
    RawPlot* plot = makePlot({realVector("v(out)", 5, {0.5, 0.25}), realVector("time", 1, {0, 1, 2}),
                              complexVector("c", 5, {{1, 1}})},
                             "");
    plot->scale = plot->vectors->next;
    const std::string rows = "0.000000000000000e+00 5.000000000000000e-01 \n"
                             "1.000000000000000e+00 2.500000000000000e-01 \n"
                             "2.000000000000000e+00 2.500000000000000e-01 \n";
    EXPECT_EQ(writeAs("data", plot), "(NoTitle) \n3 2 2\ntime\nv(out)\n" + rows + "\n");
    raw_setText(&plot->title, "Drain sweep");
    EXPECT_EQ(writeAs("data", plot), "Drain sweep\n3 2 2\ntime\nv(out)\n" + rows + "\n");
    raw_freePlots(plot);
}

// Scale first, then a row of names and a row of type names, all in quotes. The short v(out)
// repeats 0.5. A type outside the table leaves an empty pair of quotes, which keeps the columns
// aligned. Complex values are two numbers joined by a comma and a space, with "0.0" for a real
// vector.
TEST_F(Layouts, TabularFormQuotesNamesAndTypes)
{
    RawPlot* plot = makePlot({realVector("v(out)", 5, {0.5}), realVector("time", 1, {0, 1})});
    plot->scale = plot->vectors->next;
    EXPECT_EQ(writeAs("tabular", plot), "\"time\" \"v(out)\" \n\"time\" \"voltage\" \n"
                                        "0.000000000000000e+00 5.000000000000000e-01 \n"
                                        "1.000000000000000e+00 5.000000000000000e-01 \n\n\n");
    raw_freePlots(plot);

    RawPlot* complex = makePlot({realVector("frequency", 3, {1}), complexVector("v(b)", 99, {{0.5, -1}})});
    EXPECT_EQ(writeAs("tabular", complex), "\"frequency\" \"v(b)\" \n\"frequency\" \"\" \n"
                                           "1.000000000000000e+00, 0.0 5.000000000000000e-01, -1.000000000000000e+00 "
                                           "\n\n\n");
    raw_freePlots(complex);
}

// "measure0" begins with "meas", so the binary_xdr name gives way to the ASCII layout, recognised
// here by its "Values:" line and the numbered first point.
TEST_F(Layouts, MeasurementPlotsAreNeverBinary)
{
    RawPlot* plot = makePlot({realVector("time", 1, {0})}, "t", "measure0");
    const std::string file = writeAs("binary_xdr", plot);
    EXPECT_NE(file.find("Values:" + kEnd + " 0\t0.000000000000000e+00"), std::string::npos);
    raw_freePlots(plot);
}

} // namespace
