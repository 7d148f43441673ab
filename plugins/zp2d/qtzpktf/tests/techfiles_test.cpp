// Technology, measured-data and response-surface files fill the process
// technology and the models that the production tools evaluate. A limit not
// repeated, a name split at its blank, a long line cut in two, an input range
// stored untransformed, a model written past its 64-entry tables, or a model
// that cannot be found after another was closed gives engineers wrong yields.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each test gets its own technology, made the current one by pointer. The slots are freed while it
// is still set, because clearing a model takes its output off the technology. The pointer is then
// dropped before the member it points to is destroyed.
struct TechFiles : ::testing::Test {
    void SetUp() override { ktf_settechnology(&technology); }
    void TearDown() override
    {
        for (int i = 0; i < kKTFSlotCount; ++i)
            ktf_freeslot(i);
        ktf_settechnology(nullptr);
    }

    std::string readTechnology(const std::string& text)
    {
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        // Messages go to stderr, so they are captured and returned as text. Each capture has to be
        // ended before another one starts, since GoogleTest allows only one at a time.
        testing::internal::CaptureStderr();
        technology.readFile(&buffer);
        return testing::internal::GetCapturedStderr();
    }
    int readMeasured(const std::string& text, std::string* err = nullptr)
    {
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        testing::internal::CaptureStderr();
        const int n = technology.readMeasuredData(&buffer);
        // Fetched even when the caller does not want it, because the fetch ends the capture.
        const std::string e = testing::internal::GetCapturedStderr();
        if (err)
            *err = e;
        return n;
    }
    // Loads a model into a new slot; its stderr in err.
    KTFRsm& loadModel(const std::string& text, int* slot = nullptr)
    {
        const int index = ktf_newslot();
        KTFStructure* s = ktf_slot(index);
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ktfrsm_load(s, &buffer), 0);
        // Holds the messages of the latest load only, so a test has to check it before it loads
        // the next model.
        err = testing::internal::GetCapturedStderr();
        s->loadType = KTFLoadResponseSurface;
        if (slot)
            *slot = index;
        // The model belongs to its slot; clearing or freeing the slot ends the use of this
        // reference.
        return *s->rsm;
    }

    KTFTechnology technology;
    std::string err;
};

std::string formatError(const std::string& message, int line = 0)
{
    return "Structure error (File format" + (line > 0 ? ", line " + std::to_string(line) : std::string()) +
           ") : " + message + "\n";
}

TEST(Tokenize, QuotedTextsAndWords)
{
    // The text is cut at the quotes, and the pieces are in turn split into words or kept whole: a,
    // then "b c", then d.
    EXPECT_EQ(ktf_tokenize(QStringLiteral("a \"b c\" d")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d")}));
    // A text that opens with a quote starts with the quoted piece, so the name keeps its blank.
    EXPECT_EQ(ktf_tokenize(QStringLiteral("\"Gate Length\"")), (QStringList{QStringLiteral("Gate Length")}));
    // The empty pair is dropped, so the alternation shifts.
    EXPECT_EQ(ktf_tokenize(QStringLiteral("a \"\" b")), (QStringList{QStringLiteral("a"), QStringLiteral(" b")}));
    EXPECT_TRUE(ktf_tokenize(QString()).isEmpty());
    EXPECT_EQ(ktf_tokenize(QStringLiteral("  x\ty  ")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

// ---- technology files

TEST_F(TechFiles, TitleNominalsAndFormatErrors)
{
    technology.title = QStringLiteral("Old");
    // A TECFILE line without a title leaves the old one in place. With a title, the rest of the
    // line is taken, inner blank included and without quotes.
    EXPECT_EQ(readTechnology("TECFILE\n"), "");
    EXPECT_EQ(technology.title, QStringLiteral("Old"));
    readTechnology("TECFILE  Process 2\n");
    EXPECT_EQ(technology.title, QStringLiteral("Process 2"));

    technology.addInput(QStringLiteral("Vt"), 0, 1);
    technology.addInput(QStringLiteral("Gate Length"), 0, 1);
    const std::string longName(700, 'x');
    technology.addInput(QString::fromStdString(longName), 0, 1);
    // The keyword is accepted in small letters, and an unknown input such as Nobody is passed over
    // without a message.
    const std::string e = readTechnology("TECFILE P\n"
                                         "nominal Vt 0.25\n"
                                         "# comment\n"
                                         "\n"
                                         "NOMINAL \"Gate Length\" 0.1\n"
                                         "NOMINAL Vt 0.5V\n"
                                         "  # indented\n"
                                         "NOMINAL Nobody 3\n"
                                         "NOMINAL " + longName + " 7\n"
                                         "garbage here\n"
                                         "INFO\n"
                                         "free text\n"
                                         "NOMINAL Vt 0.75\n");
    EXPECT_EQ(e, formatError("0.5V", 5) + formatError("# indented", 6) + formatError("garbage here", 9));
    EXPECT_EQ(technology.getInputNominal(QStringLiteral("Vt")), 0.75); // keyword lines after INFO count
    EXPECT_EQ(technology.getInputNominal(QStringLiteral("Gate Length")), 0.1);
    // A nominal also sets the deviation, to a tenth of its value: 0.1 gives 0.01.
    EXPECT_DOUBLE_EQ(technology.inputs[1].sdev, 0.01);
    EXPECT_EQ(technology.getInputNominal(QString::fromStdString(longName)), 7.0); // one line, however long
}

TEST_F(TechFiles, Distributions)
{
    technology.addInput(QStringLiteral("L"), 1, 2);
    std::string e = readTechnology("TECFILE\nDISTRIBUTION L FLAT\n");
    EXPECT_EQ(e, "");
    EXPECT_EQ(technology.inputs[0].distribution, 0);
    EXPECT_EQ(technology.inputs[0].mean, 1.0);
    EXPECT_EQ(technology.inputs[0].sdev, 0.0);
    // The nominal started as the middle of the range 1 to 2.
    EXPECT_EQ(technology.inputs[0].nominal, 1.5); // not touched

    e = readTechnology("TECFILE\nDISTRIBUTION L flat\nDISTRIBUTION Other flat\nDISTRIBUTION L\n");
    EXPECT_EQ(e, formatError("flat", 1) + formatError("", 3));

    e = readTechnology("TECFILE\nDISTRIBUTION L GAUSSIAN 1.2 0.3\n");
    EXPECT_EQ(technology.inputs[0].distribution, 1);
    EXPECT_EQ(technology.inputs[0].mean, 1.2);
    EXPECT_EQ(technology.inputs[0].sdev, 0.3);

    // Both parameters of an exponential have to agree. When they differ, the second one is stored
    // for both, so 2 and 3 become 3 and 3.
    e = readTechnology("TECFILE\nDISTRIBUTION L EXPONENTIAL 2 3\n");
    EXPECT_EQ(e, "ktfstat: mean!=sdev for exponential\n");
    EXPECT_EQ(technology.inputs[0].distribution, 2);
    EXPECT_EQ(technology.inputs[0].mean, 3.0);
    EXPECT_EQ(technology.inputs[0].sdev, 3.0);

    e = readTechnology("TECFILE\nDISTRIBUTION L GAUSSIAN 4\n"); // a missing parameter reads as 0
    EXPECT_EQ(technology.inputs[0].mean, 4.0);
    EXPECT_EQ(technology.inputs[0].sdev, 0.0);
}

TEST_F(TechFiles, OutputsSpcLimitsAndExperiments)
{
    technology.addOutput(QStringLiteral("Vt"));
    // A question mark switches one limit off and stores 0 for it. When the line ends early the
    // last value fills the rest, so 1 ? 3 becomes 1, off, 3, 3, 3.
    const std::string e = readTechnology("TECFILE\nSPC Vt 1 ? 3\nMEASURED Vt 0.7\nMEASURED Vt high\nSPC Vt\n"
                                         "SPC Nobody 1 2 3 4 5\nMEASURED Nobody 1\n");
    // The refused lines change nothing: 0.7 survives "high", and the limits survive the SPC line
    // without values. Names that are no outputs are ignored silently.
    EXPECT_EQ(e, formatError("high", 3) + formatError("", 4));
    double limits[kSpcLimitCount];
    int enabled[kSpcLimitCount];
    ASSERT_TRUE(technology.getSpcLimits(QStringLiteral("Vt"), limits, enabled));
    EXPECT_EQ(std::vector<double>(limits, limits + 5), (std::vector<double>{1, 0, 3, 3, 3}));
    EXPECT_EQ(std::vector<int>(enabled, enabled + 5), (std::vector<int>{1, 0, 1, 1, 1}));
    double x = 0;
    EXPECT_TRUE(technology.hasExperimentalResult(QStringLiteral("Vt"), &x));
    EXPECT_EQ(x, 0.7);

    readTechnology("TECFILE\nSPC Vt 5 4 3 2 1\n");
    technology.getSpcLimits(QStringLiteral("Vt"), limits, enabled);
    EXPECT_EQ(std::vector<double>(limits, limits + 5), (std::vector<double>{5, 4, 3, 2, 1}));
}

// ---- measured data

TEST_F(TechFiles, MeasuredData)
{
    // Four rows count: the comment, the header and the empty line do not, but the line of blanks
    // does.
    EXPECT_EQ(readMeasured("# measured\nL W Vt\n1 2 3(2.9,3.1)\n\n0.5(0.4) 1e1 x\n7\n   \n"), 4);
    ASSERT_EQ(technology.measured.size(), 4u);
    const auto& r = technology.measured;
    EXPECT_EQ(r[0][2].name, QStringLiteral("Vt"));
    EXPECT_EQ(r[0][2].value, 3.0);
    // Brackets after a value hold its low and high bound.
    EXPECT_EQ(r[0][2].low, 2.9);
    EXPECT_EQ(r[0][2].high, 3.1);
    EXPECT_EQ(r[1][0].value, 0.5);
    // A single number in the brackets serves as both bounds.
    EXPECT_EQ(r[1][0].low, 0.4);
    EXPECT_EQ(r[1][0].high, 0.4);
    EXPECT_EQ(r[1][1].value, 10.0);
    EXPECT_EQ(r[1][2].value, 0.0); // no number at the field's start
    EXPECT_EQ(r[2][0].value, 7.0);
    EXPECT_EQ(r[2][1].value, 0.0);
    EXPECT_TRUE(r[2][1].name.isEmpty()); // the row ended before it
    for (const KTFMeasuredValue& v : r[3]) // a line of blanks is a row of zeros
        EXPECT_EQ(v.value, 0.0);

    // A header of more than 600 characters is one line.
    std::string header = "\"Gate Length\"";
    std::string row = "1";
    for (int k = 0; k < 80; ++k) {
        header += " Column" + std::to_string(k);
        row += " " + std::to_string(k);
    }
    // Guards the test itself: with a shorter header the case would prove nothing.
    ASSERT_GT(header.size(), 600u);
    EXPECT_EQ(readMeasured(header + "\n" + row + "\n"), 1);
    ASSERT_EQ(technology.measured[0].size(), 81u);
    EXPECT_EQ(technology.measured[0][0].name, QStringLiteral("Gate Length"));
    // Column 0 is the gate length, so the value k sits at index k + 1 and 79 is the last.
    EXPECT_EQ(technology.measured[0][80].value, 79.0);

    // A long header over many blank lines would ask for far more entries
    // than the file has characters.
    std::string wide;
    // 3000 columns times 20000 blank rows would make 60 million entries from a text of under 60
    // thousand characters.
    for (int k = 0; k < 3000; ++k)
        wide += " c" + std::to_string(k);
    std::string blanks;
    for (int k = 0; k < 20000; ++k)
        blanks += " \n";
    std::string errors;
    EXPECT_EQ(readMeasured(wide + "\n" + blanks, &errors), 0);
    // The refusal also drops the row that the previous read had stored.
    EXPECT_TRUE(technology.measured.empty());
    EXPECT_EQ(errors, "Structure error (Overflow) : Measured data: more values than the file holds.\n");
}

// ---- response-surface files

const char* const kModel = "RSMFILE \"Vt model\"\n"
                           "OUTPUT Vt 0 1\n"
                           "INPUT L 1 2 1.5\n"
                           "INPUT W 1 3\n"
                           "MODEL POLY\n"
                           "CONSTANT 0.5\n"
                           "LINEAR 0.2 0.1\n";

TEST_F(TechFiles, ModelHeaderAndOutputs)
{
    KTFRsm& m = loadModel(kModel);
    EXPECT_EQ(err, "");
    EXPECT_EQ(m.title, QStringLiteral("Vt model"));
    EXPECT_EQ(m.model, KTFRsmPoly);
    EXPECT_EQ(m.polyTerms, 0);
    EXPECT_EQ(m.inputCount, 2);
    EXPECT_EQ(m.outputName, QStringLiteral("Vt"));
    EXPECT_EQ(m.outputRange, 1.0);
    // Inputs are scaled to 0..1 over their range. L at 1.5 in 1 to 2 gives 0.5, and W, with no
    // nominal, sits in the middle of its range at 0.5 too: 0.5 + 0.2 * 0.5 + 0.1 * 0.5 = 0.65.
    EXPECT_DOUBLE_EQ(ktfrsm_evalnominal(m), 0.65);
    EXPECT_EQ(technology.findOutput(QStringLiteral("Vt")), 0);
    EXPECT_EQ(technology.getInputNominal(QStringLiteral("L")), 1.5);

    struct Case {
        const char* outputLine;
        const char* name;
        double low;
        double high;
        std::string err;
    };
    // An output without limits gets 0 to 1, and so does one with a single limit, but with a
    // message. A file with no usable OUTPUT line is named None with an empty range. Words after
    // the second limit are ignored.
    const Case cases[] = {
        {"OUTPUT Id\n", "Id", 0, 1, ""},
        {"OUTPUT Ig 2\n", "Ig", 0, 1, formatError("Bad OUTPUT syntax")},
        {"", "None", 0, 0, ""},
        {"OUTPUT\n", "None", 0, 0, formatError("Bad line in RSM file: OUTPUT")},
        {"OUTPUT \"Drain Current\" -1 4 extra\n", "Drain Current", -1, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputLine);
        KTFRsm& r = loadModel(std::string("RSMFILE t\n") + c.outputLine + "MODEL POLY\n");
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(r.outputName, QString::fromUtf8(c.name));
        EXPECT_EQ(r.outputLow, c.low);
        EXPECT_EQ(r.outputHigh, c.high);
        // Two cases end up with the name None. Taking the output off again keeps a later load of
        // the same name from being renamed.
        technology.removeOutput(r.outputName);
    }

    // The first Vt is still loaded, so the next two get the suffixes .0 and .1. The search has to
    // use the new name, since that is what the model now answers to.
    int second = -1;
    int third = -1;
    loadModel(kModel, &second);
    EXPECT_EQ(err, "Structure error (Same data) : RSM Vt already loaded, renamed to Vt.0\n");
    loadModel(kModel, &third);
    EXPECT_EQ(ktf_slot(third)->rsm->outputName, QStringLiteral("Vt.1"));
    EXPECT_EQ(ktf_slot(second)->packageId, 95);
    EXPECT_EQ(ktf_slot(second)->loadState, 2);
    EXPECT_EQ(ktf_findrsm(QStringLiteral("Vt.1")), third);
}

TEST_F(TechFiles, ModelInputsAndDataPoints)
{
    // Registered before the load, with a range of its own, to check what the model's INPUT line
    // changes on an input that is already known.
    technology.addInput(QStringLiteral("N"), 0, 10);
    KTFRsm& m = loadModel("RSMFILE t\nOUTPUT y 0 1\n"
                          "INPUT A 5 5\n"
                          "INPUT B -3 -3\n"
                          "INPUT C 1 100 10 4\n"
                          "INPUT D 2 4 3 2\n"
                          "INPUT N 1 2 3\n"
                          "DATAPOINT 7 1 2 3 4 5\n"
                          "datapoint 8 1\n"
                          "DATAPOINT 9 1 2 3 4 5 6 7\n"
                          "MEASURED 1.2\n"
                          "PROCESS \"Other\"\n"
                          "FUDGE whatever\n"
                          "MODEL POLY\n");
    EXPECT_EQ(err, "Structure error (Parameter) : Input A: low equals high.\n"
                   "Structure error (Parameter) : Input B: low equals high.\n");
    double low = 0, high = 0;
    technology.getInputRange(QStringLiteral("A"), &low, &high);
    // A range whose ends are equal cannot be scaled, so it is widened to run between 0 and twice
    // the value: 5 becomes 0 to 10, and -3 becomes -6 to 0.
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 10.0);
    technology.getInputRange(QStringLiteral("B"), &low, &high);
    EXPECT_EQ(low, -6.0);
    EXPECT_EQ(high, 0.0);
    technology.getInputRange(QStringLiteral("C"), &low, &high);
    EXPECT_EQ(high, 100.0); // untransformed in the technology
    ASSERT_EQ(m.inputCount, 5);
    // Transform 4 keeps natural logarithms in the model, so 1 to 100 becomes 0 to 4.605.
    EXPECT_EQ(m.inputs[2].low, 0.0);
    EXPECT_NEAR(m.inputs[2].high, 4.605170185988091, 1e-12);
    EXPECT_EQ(m.inputs[2].transform, 4);
    EXPECT_EQ(m.inputs[3].low, 0.25); // the reciprocals, swapped
    EXPECT_EQ(m.inputs[3].high, 0.5);
    // A nominal sets the input also when it was registered before.
    EXPECT_EQ(technology.getInputNominal(QStringLiteral("N")), 3.0);
    // The deviation follows the nominal here as well: a tenth of 3.
    EXPECT_DOUBLE_EQ(technology.inputs[0].sdev, 0.3);

    ASSERT_EQ(m.dataCount, 3);
    // The first number of a DATAPOINT line is the output and is stored last, behind the inputs: 7
    // 1 2 3 4 5 becomes 1, 2, 3, 4, 5, 7. Absent inputs read as 0 and numbers beyond the fifth
    // input are dropped.
    EXPECT_EQ(m.data[0], (std::vector<double>{1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(m.data[1], (std::vector<double>{1, 0, 0, 0, 0, 8}));
    EXPECT_EQ(m.data[2], (std::vector<double>{1, 2, 3, 4, 5, 9}));
    double measured = 0;
    EXPECT_TRUE(technology.hasExperimentalResult(QStringLiteral("y"), &measured));
    EXPECT_EQ(measured, 1.2);

    // PROCESS is compared with the technology's title. The load above named another process
    // without a warning because no title had been set. Here only the line that differs warns.
    technology.title = QStringLiteral("Process 2");
    loadModel("RSMFILE \"Wrong\"\nPROCESS Other\nPROCESS \"Process 2\"\nMODEL POLY\n");
    EXPECT_EQ(err, "ktf: warning: Wrong is from wrong process.\n");
}

TEST_F(TechFiles, PolynomialAndGenericSections)
{
    KTFRsm& m = loadModel("RSMFILE t\nOUTPUT y 0 1\nINPUT a 0 1\nINPUT b 0 1\nINPUT c 0 1\nMODEL POLY\n"
                          "linear 1 2 3 99\n"
                          " LINEAR 7\n"
                          "CUBIC 4 5 6\n"
                          "QUADRATIC 7 8\n"
                          "INTERACTIVE2 99 1 2\n"
                          "INTERACTIVE2 3 99 4\n"
                          "INTERACTIVE 10 11 12\n"
                          "INTERACTIVE 13\n"
                          "# comment\n"
                          "CONSTANT 0.5\n");
    // The leading blank spoils the keyword, so the line is reported and the coefficients read
    // before it stay.
    EXPECT_EQ(err, formatError("ktfrsm: bad line in file:  LINEAR 7"));
    // There are three inputs, so the fourth number of the line is dropped.
    EXPECT_EQ(std::vector<double>(m.linear, m.linear + 4), (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(m.polyTerms, 1); // QUADRATIC came last
    EXPECT_EQ(std::vector<double>(m.quadratic, m.quadratic + 3), (std::vector<double>{7, 8, 0}));
    // The n-th INTERACTIVE2 line fills row n over all inputs. The place on the diagonal is read
    // but stored as 0, which is where both 99s go.
    EXPECT_EQ(m.interaction2[0][0], 0.0);
    EXPECT_EQ(m.interaction2[0][1], 1.0);
    EXPECT_EQ(m.interaction2[0][2], 2.0);
    EXPECT_EQ(m.interaction2[1][0], 3.0);
    EXPECT_EQ(m.interaction2[1][1], 0.0);
    EXPECT_EQ(m.interaction2[1][2], 4.0);
    // The n-th INTERACTIVE line starts to the right of the diagonal and is mirrored: 10 and 11 go
    // to [0][1] and [0][2], and 13 on the second line goes to [1][2].
    EXPECT_EQ(m.interaction[0][1], 10.0);
    EXPECT_EQ(m.interaction[1][0], 10.0);
    EXPECT_EQ(m.interaction[0][2], 11.0);
    EXPECT_EQ(m.interaction[2][0], 11.0);
    EXPECT_EQ(m.interaction[1][2], 13.0);
    EXPECT_EQ(m.interaction[2][1], 13.0);
    EXPECT_EQ(m.interaction[0][3], 0.0); // 12 had no pair
    EXPECT_EQ(m.constant, 0.5);

    KTFRsm& g = loadModel("RSMFILE g\nOUTPUT z\nINPUT L 0 1\nMODEL generic  L * k\nCOEFFICIENT k 2\n"
                          "COEFFICIENT \"long name\" 3\nCONSTANT 1\nINFO\n# kept\nline two\n");
    // CONSTANT belongs to the polynomial section, so a generic model reports it as a bad line.
    EXPECT_EQ(err, formatError("ktfrsm: bad line in file: CONSTANT 1"));
    EXPECT_EQ(g.model, KTFRsmGeneric);
    EXPECT_EQ(g.expression, QStringLiteral("L * k"));
    ASSERT_EQ(g.coefficientCount, 2);
    EXPECT_EQ(g.coefficientNames[1], QStringLiteral("long name"));
    EXPECT_EQ(g.coefficientValues[1], 3.0);
    ASSERT_EQ(g.infoCount, 2);
    // After INFO a # is plain text, and each line keeps its line end.
    EXPECT_EQ(g.info[0], QStringLiteral("# kept\n"));
    // The vector is longer than the count, so readers have to go by infoCount and not by its size.
    EXPECT_EQ(g.info.size(), 3u);

    KTFRsm& nn = loadModel("RSMFILE n\nOUTPUT nn\nINPUT L 0 1\nMODEL NN\nanything\n");
    EXPECT_EQ(nn.model, KTFRsmNN);
    // Searching backwards from position 0 tests only whether the text starts this way; what
    // follows the comma is left open.
    EXPECT_EQ(err.rfind(formatError("Unknown or missing model") + "Write me! plugins\\zp2d\\qtzpktf\\ktffile, ", 0), 0u);
    EXPECT_EQ(ktfrsm_evalnominal(nn), 0.0);
    // Without its MODEL line the header section never ended: the file was
    // cut short, and is refused before its inputs are registered.
    QBuffer buffer;
    buffer.setData("RSMFILE none\nOUTPUT none\nINPUT Cut 0 1\n");
    buffer.open(QIODevice::ReadOnly);
    testing::internal::CaptureStderr();
    // The failure is told by the return value 2 as well as by the message.
    EXPECT_EQ(ktfrsm_load(ktf_slot(ktf_newslot()), &buffer), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), formatError("The file ends before its MODEL line"));
    EXPECT_EQ(technology.findInput(QStringLiteral("Cut")), -1);
}

TEST_F(TechFiles, MeasuredShiftInfoLinesAndReload)
{
    std::string text = std::string(kModel) + "INFO\n";
    for (int k = 0; k < 70; ++k)
        text += "info line " + std::to_string(k) + "\n";
    int slot = -1;
    // Adding 18 skips the title line of kModel up to its line end, which then makes a harmless
    // blank line. A change to that title must change this number.
    KTFRsm& m = loadModel(std::string("RSMFILE m\nMEASURED 0.85\n") + (kModel + 18) + "INFO\n", &slot);
    // The shift is the measured value less the model's value at its nominals: 0.85 - 0.65.
    EXPECT_NEAR(m.measuredShift, 0.2, 1e-12);
    KTFRsm& info = loadModel(text);
    // 70 lines are offered and the first 64 kept, numbers 0 to 63.
    EXPECT_EQ(info.infoCount, 64);
    EXPECT_EQ(info.info[63], QStringLiteral("info line 63\n"));

    // A watched-file reload reads the model again into the emptied record.
    KTFStructure* s = ktf_slot(slot);
    // The record must be emptied first, because a load into a filled one stops the program.
    // Clearing also removes the output, and the other model now goes by Vt.0, so Vt is free again.
    ktf_clear(s);
    EXPECT_EQ(technology.findOutput(QStringLiteral("Vt")), -1);
    QBuffer buffer;
    buffer.setData(kModel);
    buffer.open(QIODevice::ReadOnly);
    testing::internal::CaptureStderr();
    ktfrsm_load(s, &buffer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // its own output went with the clear
    EXPECT_EQ(s->rsm->outputName, QStringLiteral("Vt"));
    EXPECT_EQ(s->rsm->inputCount, 2); // counted from 0 again
    EXPECT_EQ(s->rsm->infoCount, 0);
}

TEST_F(TechFiles, ModelsStayInsideTheirTables)
{
    std::string text = "RSMFILE big\nOUTPUT y\n";
    // 70 inputs, and 70 rows of 100 numbers further down, go past the 64 entries both along and
    // down the tables.
    for (int k = 0; k < 70; ++k)
        text += "INPUT i" + std::to_string(k) + " 0 1\n";
    std::string values;
    for (int k = 0; k < 100; ++k)
        values += " " + std::to_string(k);
    text += "DATAPOINT" + values + "\nDATAPOINT 1\nMODEL POLY\nLINEAR" + values + "\n";
    for (int k = 0; k < 70; ++k)
        text += "INTERACTIVE2" + values + "\nINTERACTIVE" + values + "\n";
    KTFRsm& m = loadModel(text);
    EXPECT_EQ(m.inputCount, kMaxRsmInputs);
    EXPECT_NE(err.find("Structure error (Overflow) : RSM big: more than 64 inputs, the rest are ignored."),
              std::string::npos);
    ASSERT_EQ(m.dataCount, 2);
    EXPECT_EQ(m.data[0].size(), size_t(kMaxRsmInputs) + 1);
    // The values run from 0 to 99. The first is the output and lands at index 64, so input 63 gets
    // the value 64.
    EXPECT_EQ(m.data[0][63], 64.0);
    EXPECT_EQ(m.data[0][64], 0.0);
    EXPECT_EQ(m.linear[63], 63.0);
    EXPECT_EQ(m.interaction2[63][62], 62.0);
    EXPECT_EQ(m.interaction[0][2], 1.0);
    // Row 61 starts at column 62, so its second value, 1, goes to column 63 and to the mirrored
    // place. This is the far corner of the table.
    EXPECT_EQ(m.interaction[61][63], 1.0);
    EXPECT_EQ(m.interaction[63][61], 1.0);

    std::string generic = "RSMFILE g\nOUTPUT y\nMODEL GENERIC 1\n";
    for (int k = 0; k < 70; ++k)
        generic += "COEFFICIENT c" + std::to_string(k) + " 1\n";
    // Lines with no name or an empty one come after the table is full and must not write either.
    generic += "COEFFICIENT\nCOEFFICIENT \"\"\n";
    KTFRsm& g = loadModel(generic);
    EXPECT_EQ(g.coefficientCount, kMaxRsmCoefficients);
    EXPECT_EQ(g.coefficientNames[63], QStringLiteral("c63"));
}

TEST_F(TechFiles, FindModelWalksEverySlot)
{
    int a = -1, b = -1, c = -1;
    loadModel("RSMFILE a\nOUTPUT A\nMODEL POLY\n", &a);
    loadModel("RSMFILE b\nOUTPUT B\nMODEL POLY\n", &b);
    loadModel("RSMFILE c\nOUTPUT C\nMODEL POLY\n", &c);
    ktf_freeslot(a);
    // The count falls to 2 while the third model keeps its index, so a search that ran only over
    // the first ktf_slotcount slots could miss it.
    EXPECT_EQ(ktf_slotcount, 2);
    EXPECT_EQ(ktf_findrsm(QStringLiteral("C")), c);
    EXPECT_EQ(ktf_findrsm(QStringLiteral("A")), -1);

    // Without a technology nothing is renamed: the lower slot wins.
    ktf_settechnology(nullptr);
    int first = -1, second = -1;
    loadModel("RSMFILE x\nOUTPUT Same\nMODEL POLY\n", &first);
    loadModel("RSMFILE y\nOUTPUT Same\nMODEL POLY\n", &second);
    // A freed slot may be handed out again, so the test does not assume which of the two loads got
    // the lower index.
    EXPECT_EQ(ktf_findrsm(QStringLiteral("Same")), std::min(first, second));
}

TEST_F(TechFiles, ALoadIntoAFilledDataSetStops)
{
    // In this style the death test runs in a freshly started copy of the test program, so other
    // threads do not disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int index = ktf_newslot();
    // A load state is enough to make the slot count as filled; the empty buffer is not what stops
    // the load.
    ktf_slot(index)->loadState = 2;
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    EXPECT_DEATH(ktfrsm_load(ktf_slot(index), &buffer), "Structure error \\(Source\\) : ktfrsm_load: structure not empty");
}

} // namespace
