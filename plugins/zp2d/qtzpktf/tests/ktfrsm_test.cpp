// Response surfaces are drawn, calibrated and optimised from these values: a
// term counted twice, a transform applied to the wrong side or an input taken
// from the wrong technology entry moves every curve. Generic models hand
// text from a model file to the command language, which must never run
// anything but the one eval command.

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the command language: records every text and answers with a
// fixed value, as the eval command stores its value in the result slot.
struct RecordingLanguage {
    std::vector<std::string> texts;
    // The slot's content before the answer is stored, which shows what the evaluator put there for
    // the call.
    std::vector<double> slotOnEntry;
    double answer = 42.0;
};

// Every test gets an empty model, a registered technology and a command hook that records instead
// of running anything. Tests fill the model directly, evaluate it and then check the result or the
// recorded texts. Both registrations point into the fixture, so they must be undone before it is
// destroyed.
struct Models : ::testing::Test {
    std::unique_ptr<KTFTechnology> tech{new KTFTechnology()};
    std::unique_ptr<KTFRsm> m{new KTFRsm()};
    RecordingLanguage lang;

    void SetUp() override
    {
        ktf_settechnology(tech.get());
        KTFCommandLanguage hooks;
        hooks.run = [this](const QByteArray& text, double* result) {
            lang.texts.push_back(text.toStdString());
            // The slot must be read before the answer overwrites it.
            lang.slotOnEntry.push_back(*result);
            *result = lang.answer;
            return 0;
        };
        ktfrsm_setcommandlanguage(hooks);
    }
    void TearDown() override
    {
        // The technology pointer and the hook, which captures this, would otherwise outlive the
        // objects they refer to.
        ktf_settechnology(nullptr);
        ktfrsm_setcommandlanguage(KTFCommandLanguage());
    }

    // low and high are stored as given, so for a transformed input the caller passes limits that
    // are already transformed. inputCount grows to the highest index used plus one and does not
    // shrink when an earlier input is set again.
    void input(int i, const char* name, double low, double high, int transform = 0)
    {
        m->inputs[i].name = QString::fromLatin1(name);
        m->inputs[i].low = low;
        m->inputs[i].high = high;
        m->inputs[i].transform = transform;
        m->inputCount = std::max(m->inputCount, i + 1);
    }
    // The result is outputLow plus the polynomial times outputRange, so a scale from 0 to 1
    // returns the polynomial itself.
    void unitOutput()
    {
        m->model = KTFRsmPoly;
        m->outputLow = 0;
        m->outputHigh = 1;
        m->outputRange = 1;
    }
};

// Codes 0 to 5 are identity, square, reciprocal, reciprocal square, natural logarithm and
// exponential. Where the function has no value, such as 1/0 or the logarithm of 0 or -1, the
// result is 0, and so it is for an unknown code.
TEST_F(Models, TransformsTable)
{
    struct Case {
        int transform;
        double x;
        double expected;
    } cases[] = {
        {0, -2, -2},   {1, -3, 9},         {2, 0, 0},        {2, -4, -0.25}, {3, 0, 0},   {3, 2, 0.25},
        {4, 0, 0},     {4, -1, 0},         {4, M_E, 1},      {5, 0, 1},      {5, 1, M_E}, {6, 5, 0},
        {-1, 5, 0},
    };
    for (const Case& c : cases) {
        KTFRsmInput in;
        in.transform = c.transform;
        EXPECT_DOUBLE_EQ(ktfrsm_transform(in, c.x), c.expected) << c.transform << " " << c.x;
    }
}

// The range is 0 to ln 100, so 10 becomes ln 10 / ln 100 = 0.5. Normalising the raw value on these
// limits would give about 2.17.
TEST_F(Models, LogTransformNormalisesOnTheTransformedRange)
{
    input(0, "Dose", std::log(1.0), std::log(100.0), 4);
    unitOutput();
    m->linear[0] = 1;
    const double v = 10;
    EXPECT_DOUBLE_EQ(ktfrsm_evaluate(*m, &v), 0.5);
}

// polyTerms is a code and not a degree: 0 is linear, 1 adds the squares and products, 3 adds the
// cubic terms as well, and any other value here leaves only the constant.
TEST_F(Models, PolynomialTermSets)
{
    input(0, "A", 0, 1);
    input(1, "B", 0, 1);
    m->constant = 0.5;
    m->linear[0] = 1;
    m->linear[1] = 10;
    m->quadratic[0] = 100;
    m->quadratic[1] = 1000;
    m->interaction[0][1] = m->interaction[1][0] = 3; // stored both ways, counted once
    m->cubic[0] = 1e4;
    m->cubic[1] = 1e5;
    m->interaction2[0][1] = 7;
    m->interaction2[1][0] = 11;
    const double u[2] = {1, 2};
    // For u = (1, 2) the groups are 21, 4106 and 810058, so far apart that a missing or doubled
    // term shows in the sum. interaction2[i][j] multiplies the square of input i by input j, hence
    // 7 * 1 * 2 and 11 * 4 * 1.
    const double linear = 1 * 1 + 10 * 2;
    const double quadratic = 100 * 1 + 1000 * 4 + 3 * 1 * 2;
    const double cubic = 1e4 * 1 + 1e5 * 8 + 7 * 1 * 2 + 11 * 4 * 1;
    struct Case {
        int terms;
        double expected;
    } cases[] = {{0, linear + 0.5}, {1, quadratic + linear + 0.5}, {3, cubic + quadratic + linear + 0.5},
                 {2, 0.5},          {4, 0.5},                      {-1, 0.5}};
    for (const Case& c : cases) {
        m->polyTerms = c.terms;
        EXPECT_DOUBLE_EQ(ktfrsm_polynomial(*m, u), c.expected) << c.terms;
    }
}

// The value 2 on the range 1 to 3 gives u = 0.5 and P = 1 + 2 * 0.5 = 2, which the scale turns
// into 10 + 2 * 10 = 30.
TEST_F(Models, OutputScaleAndModelKinds)
{
    input(0, "A", 1, 3);
    m->linear[0] = 2;
    m->constant = 1;
    m->model = KTFRsmPoly;
    const double v = 2; // u = 0.5, P = 2
    EXPECT_EQ(ktfrsm_evaluate(*m, &v), 0.0); // no OUTPUT line: scale [0, 0]
    m->outputLow = 10;
    m->outputHigh = 20;
    m->outputRange = 10;
    EXPECT_DOUBLE_EQ(ktfrsm_evaluate(*m, &v), 30.0);
    // These kinds give 0 even with a valid output scale, and they do not reach the command
    // language.
    for (int kind : {int(KTFRsmNone), int(KTFRsmNN), int(KTFRsmRBF), 9}) {
        m->model = kind;
        EXPECT_EQ(ktfrsm_evaluate(*m, &v), 0.0) << kind;
    }
    EXPECT_TRUE(lang.texts.empty());
}

// The technology lists W before L and the model L before W, so matching by position instead of by
// name would give different results.
TEST_F(Models, TechnologyValuesByInputName)
{
    tech->addInput(QStringLiteral("W"), 0, 10); // nominal 5
    tech->addInput(QStringLiteral("L"), 0, 4);  // nominal 2
    tech->setInputRValue(QStringLiteral("L"), 1);
    tech->setInputRValue(QStringLiteral("W"), 8);
    input(0, "L", 0, 4);
    input(1, "W", 0, 10);
    unitOutput();
    m->linear[0] = 1;
    m->linear[1] = 10;
    // The nominals 2 and 5 normalise to 0.5 each, and the weight 10 on W makes that 0.5 + 5.
    EXPECT_DOUBLE_EQ(ktfrsm_evalnominal(*m), 0.5 + 5);
    EXPECT_DOUBLE_EQ(ktfrsm_evalpair(*m, QStringLiteral("L"), 4, QStringLiteral("W"), 0), 1.0);
    // Naming the same input twice keeps the later value, L = 2. W is not named and takes its
    // current value 8, not its nominal 5.
    EXPECT_DOUBLE_EQ(ktfrsm_evalpair(*m, QStringLiteral("L"), 4, QStringLiteral("L"), 2), 0.5 + 8);
    // Here the input is chosen by its index in the model: W is set to 10, while L stays at its
    // current value 1 and adds 0.25.
    EXPECT_DOUBLE_EQ(ktfrsm_evalpoly(*m, 1, 10), 0.25 + 10);
    EXPECT_DOUBLE_EQ(ktfrsm_evalpoly(*m, 0, 0), 8);
}

// Both names are checked before anything is evaluated, so a foreign name in either place gives -1
// silently and no command is sent. The last call shows that the same model does evaluate with
// known names.
TEST_F(Models, EvalPairWithAForeignNameReturnsMinusOneWithoutEvaluating)
{
    tech->addInput(QStringLiteral("L"), 0, 1);
    input(0, "L", 0, 1);
    m->model = KTFRsmGeneric;
    m->expression = QStringLiteral("L*2");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ktfrsm_evalpair(*m, QStringLiteral("L"), 1, QStringLiteral("W"), 1), -1.0);
    EXPECT_EQ(ktfrsm_evalpair(*m, QStringLiteral("W"), 1, QStringLiteral("L"), 1), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(lang.texts.empty());
    EXPECT_EQ(ktfrsm_evalpair(*m, QStringLiteral("L"), 1, QStringLiteral("L"), 1), 42.0);
    EXPECT_EQ(lang.texts.size(), 1u);
}

// Names are replaced in three forms: quoted after a dollar sign, plain after a dollar sign, and
// bare. Six fixed decimals turn 1e-7 into 0.000000, so very small inputs are lost in the text.
TEST_F(Models, GenericCommandTextSubstitutesInOrderWithSixDecimals)
{
    input(0, "Gate L", 0, 1);
    input(1, "W", 0, 1);
    m->model = KTFRsmGeneric;
    m->expression = QStringLiteral("a0 + $\"Gate L\" * $W + W");
    m->coefficientNames[0] = QStringLiteral("a0");
    m->coefficientValues[0] = 2.5;
    m->coefficientCount = 1;
    const double values[2] = {1e-7, -3};
    EXPECT_EQ(ktfrsm_evalexpr(*m, values), 42.0);
    ASSERT_EQ(lang.texts.size(), 1u);
    EXPECT_EQ(lang.texts[0], "eval 2.500000 + 0.000000 * -3.000000 + -3.000000\n");
    EXPECT_EQ(lang.slotOnEntry[0], 0.0);

    // The generic model sees raw values: no transform, no normalisation, no scale.
    m->inputs[0].transform = 4;
    m->outputRange = 100;
    EXPECT_EQ(ktfrsm_evaluate(*m, values), 42.0);
    EXPECT_EQ(lang.texts[1], lang.texts[0]);
    // The command built for display has no line end, unlike the text handed to the language.
    EXPECT_EQ(ktfrsm_evalcommand(QStringLiteral("x")), QStringLiteral("eval x"));
}

// A line feed, a carriage return or a semicolon could end the eval command, and each is refused in
// the formula, in an input name and in a coefficient name alike. A refusal gives 0, a message with
// the output's name and an empty command text.
TEST_F(Models, GenericModelTextsThatCouldRunMoreCommandsAreRefused)
{
    input(0, "L", 0, 1);
    m->model = KTFRsmGeneric;
    m->outputName = QStringLiteral("Vt");
    m->coefficientNames[0] = QStringLiteral("k");
    m->coefficientCount = 1;
    const double v = 1;
    struct Case {
        const char* expression;
        const char* inputName;
        const char* coefficientName;
    } cases[] = {
        {"L*2\nload evil.dat", "L", "k"},
        {"L*2; load evil.dat", "L", "k"},
        {"L*2\r", "L", "k"},
        {"L*k", "L;x", "k"},
        {"L*k", "L", "k\n"},
    };
    for (const Case& c : cases) {
        m->expression = QString::fromLatin1(c.expression);
        m->inputs[0].name = QString::fromLatin1(c.inputName);
        m->coefficientNames[0] = QString::fromLatin1(c.coefficientName);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ktfrsm_evalexpr(*m, &v), 0.0) << c.expression;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Structure error (File format) : Generic response surface \"Vt\" not evaluated"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(ktfrsm_genericcommand(*m, &v).isEmpty());
    }
    EXPECT_TRUE(lang.texts.empty());

    // One report per refused formula, however often a drawing loop asks.
    m->expression = QStringLiteral("1;2");
    m->inputs[0].name = QStringLiteral("L");
    m->coefficientNames[0] = QStringLiteral("k");
    testing::internal::CaptureStderr();
    for (int k = 0; k < 5; ++k)
        ktfrsm_evalexpr(*m, &v);
    const std::string err = testing::internal::GetCapturedStderr();
    // Equal first and last positions rule out a second report in the captured text.
    EXPECT_EQ(err.find("not evaluated"), err.rfind("not evaluated"));
}

TEST_F(Models, WithoutTheCommandLanguageAGenericModelGivesZero)
{
    // Replaces the recording hook from SetUp with a default one that has no run function.
    ktfrsm_setcommandlanguage(KTFCommandLanguage());
    input(0, "L", 0, 1);
    m->model = KTFRsmGeneric;
    m->expression = QStringLiteral("L+1");
    const double v = 1;
    EXPECT_EQ(ktfrsm_evaluate(*m, &v), 0.0);
}

// The samples are taken even when both ends are equal, so 21 identical texts are sent. The shift
// is added to the limits, 42 + 0.5, which are returned and also kept in the model for that input.
TEST_F(Models, ResponseRangeSamples21PointsAndAddsTheMeasuredShift)
{
    tech->addInput(QStringLiteral("L"), 0, 1);
    input(0, "L", 0, 1);
    m->model = KTFRsmGeneric;
    m->expression = QStringLiteral("L");
    m->measuredShift = 0.5;
    double lo = 0;
    double hi = 0;
    m->responseRange(0, 0.3, 0.3, &lo, &hi);
    EXPECT_EQ(lang.texts.size(), 21u);
    for (const std::string& t : lang.texts)
        EXPECT_EQ(t, "eval 0.300000\n");
    EXPECT_EQ(lo, 42.5);
    EXPECT_EQ(hi, 42.5);
    EXPECT_EQ(m->rangeMin[0], 42.5);
    EXPECT_EQ(m->rangeMax[0], 42.5);

    // Polynomial along [-1, 1] of u^2: minimum 0 at the middle sample.
    unitOutput();
    // The input range is 0 to 1, so u equals the sampled value. The steps are 0.1 and the eleventh
    // sample is 0: the minimum is 1 + 0 + 0.5 and the maximum 1 + 1 + 0.5. A null pointer for the
    // lower limit is accepted, and the stored range is still set.
    m->polyTerms = 1;
    m->quadratic[0] = 1;
    m->outputLow = 1;
    m->responseRange(0, -1, 1, nullptr, &hi);
    EXPECT_DOUBLE_EQ(m->rangeMin[0], 1.5);
    EXPECT_DOUBLE_EQ(m->rangeMax[0], 2.5);
    EXPECT_DOUBLE_EQ(hi, 2.5);
}

// Names match with case, so "w" is not "W". Index 2 is the first one past the two inputs and is
// refused just like -1 and 64, with an empty name and a message.
TEST_F(Models, InputNamesAndIndices)
{
    input(0, "L", 0, 1);
    input(1, "W", 0, 1);
    EXPECT_EQ(m->inputIndex(QStringLiteral("W")), 1);
    EXPECT_EQ(m->inputIndex(QStringLiteral("w")), -1);
    EXPECT_EQ(m->inputName(1), QStringLiteral("W"));
    for (int i : {-1, 2, 64}) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(m->inputName(i).isEmpty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Structure error (Lookup) : inputName: no such input\n");
    }
    m->inputCount = 1000; // a corrupt count never reads past the inputs
    EXPECT_EQ(m->inputIndex(QStringLiteral("nobody")), -1);
}

} // namespace
