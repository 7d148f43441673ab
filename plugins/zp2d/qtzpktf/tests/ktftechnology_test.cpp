// The technology is keyed by name and shared by every model and dialog. A
// widened range that also moves the nominal, an output that loses its SPC
// limits on reload, or a silent miss on a stale name would all show users
// numbers that no file holds.

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/ktftechnology.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test works on its own technology, which is not registered with the plugin, so nothing
// carries over between tests. The input helper returns a reference into the table and needs a name
// that is present, because a failed lookup gives -1.
struct Technology : ::testing::Test {
    std::unique_ptr<KTFTechnology> t{new KTFTechnology()};
    const KTFInput& input(const char* name) { return t->inputs[t->findInput(QString::fromLatin1(name))]; }
};

// Each input has two ranges: the registered one, which grows with addInput, and the current one,
// which the user may narrow. Later addInput calls compare with the registered range, so reading
// another model does not undo a narrowed range.
TEST_F(Technology, AddInputSetsTheMidpointAndLaterCallsOnlyWiden)
{
    t->addInput(QStringLiteral("L"), 1, 2);
    // The reference stays valid through the test because later calls change the entry in place.
    const KTFInput& in = input("L");
    EXPECT_EQ(in.rangeLow, 1.0);
    EXPECT_EQ(in.rangeHigh, 2.0);
    EXPECT_EQ(in.registeredLow, 1.0);
    EXPECT_EQ(in.registeredHigh, 2.0);
    EXPECT_EQ(in.nominal, 1.5);
    EXPECT_EQ(in.value, 1.5);
    EXPECT_EQ(in.mean, 1.5);
    // The deviation starts as a tenth of the midpoint: 1.5 / 10 = 0.15.
    EXPECT_DOUBLE_EQ(in.sdev, 0.15);
    EXPECT_EQ(in.distribution, 1);

    // Only the low end lies outside 1..2, so it moves to 0.5 while the high end stays at 2. The
    // nominal keeps 1.5 and does not follow the new middle.
    t->addInput(QStringLiteral("L"), 0.5, 1.8);
    EXPECT_EQ(t->inputCount, 1);
    EXPECT_EQ(in.rangeLow, 0.5);
    EXPECT_EQ(in.registeredLow, 0.5);
    EXPECT_EQ(in.rangeHigh, 2.0);
    EXPECT_EQ(in.nominal, 1.5);

    // Narrows the current range only. The registered range is still 0.5..2.
    t->setInputRange(QStringLiteral("L"), 1.2, 1.4);
    t->addInput(QStringLiteral("L"), 1, 2); // inside the registered range: nothing
    EXPECT_EQ(in.rangeLow, 1.2);
    EXPECT_EQ(in.rangeHigh, 1.4);
    // 3 exceeds the registered high of 2 and raises both high ends. The low of 1 is above the
    // registered 0.5, so the narrowed 1.2 stays.
    t->addInput(QStringLiteral("L"), 1, 3);
    EXPECT_EQ(in.rangeLow, 1.2);
    EXPECT_EQ(in.rangeHigh, 3.0);
    EXPECT_EQ(in.registeredHigh, 3.0);

    // The nominal is not held within the range, and value and mean follow it. The deviation is
    // again a tenth and keeps the sign, so -4 gives -0.4.
    t->setInputNominal(QStringLiteral("L"), -4);
    EXPECT_EQ(in.nominal, -4.0);
    EXPECT_EQ(in.value, -4.0);
    EXPECT_EQ(in.mean, -4.0);
    EXPECT_DOUBLE_EQ(in.sdev, -0.4);
    EXPECT_EQ(in.distribution, 1);

    double lo = 9;
    double hi = 9;
    // Either result pointer may be null. Only the low end is asked for, so hi keeps its 9.
    EXPECT_TRUE(t->getInputRange(QStringLiteral("L"), &lo, nullptr));
    EXPECT_EQ(lo, 1.2);
    EXPECT_EQ(hi, 9.0);
    t->setInputRValue(QStringLiteral("L"), 7);
    EXPECT_EQ(t->getInputRValue(QStringLiteral("L")), 7.0);
    EXPECT_EQ(t->getInputNominal(QStringLiteral("L")), -4.0);
}

// Removal exchanges the entry with the last one, so the order of the outputs is not kept and an
// index held across a removal may name another output. The removed entry stays behind the count,
// and its SPC limits are still there when the next output takes that place.
TEST_F(Technology, OutputsSwapOnRemovalAndANewOutputInheritsTheEntrysSpcLimits)
{
    for (const char* n : {"A", "B", "C"})
        t->addOutput(QString::fromLatin1(n));
    const double limitsA[kSpcLimitCount] = {5, 4, 3, 2, 1};
    const int enabledA[kSpcLimitCount] = {1, 0, 1, 0, 1};
    t->setSpcLimits(QStringLiteral("A"), limitsA, enabledA);
    t->setExperimentalResult(QStringLiteral("B"), 0.7);
    t->setOutputTarget(QStringLiteral("B"), 3);

    t->addOutput(QStringLiteral("B")); // present: nothing, not even its result
    EXPECT_EQ(t->outputCount, 3);
    double x = 0;
    EXPECT_TRUE(t->hasExperimentalResult(QStringLiteral("B"), &x));
    EXPECT_EQ(x, 0.7);

    t->removeOutput(QStringLiteral("A"));
    // A, B, C becomes C, B: the last entry fills the gap left by A.
    ASSERT_EQ(t->outputCount, 2);
    EXPECT_EQ(t->outputs[0].name, QStringLiteral("C"));
    EXPECT_EQ(t->outputs[1].name, QStringLiteral("B"));
    t->removeOutput(QStringLiteral("nobody"));
    EXPECT_EQ(t->outputCount, 2);

    // D takes the third entry, where the exchange left the limits of A. Adding resets the
    // experimental result and the target but not the limits.
    t->addOutput(QStringLiteral("D"));
    double limits[kSpcLimitCount] = {};
    int enabled[kSpcLimitCount] = {};
    EXPECT_TRUE(t->getSpcLimits(QStringLiteral("D"), limits, enabled));
    for (int k = 0; k < kSpcLimitCount; ++k) {
        EXPECT_EQ(limits[k], limitsA[k]);
        EXPECT_EQ(enabled[k], enabledA[k]);
    }
    EXPECT_FALSE(t->hasExperimentalResult(QStringLiteral("D"), &x));
    EXPECT_EQ(x, 0.0); // written also without a result
    EXPECT_EQ(t->getOutputTarget(QStringLiteral("D")), 0.0);
    EXPECT_EQ(t->getOutputTarget(QStringLiteral("B")), 3.0);
    t->setOutputFailed(QStringLiteral("D"), 2.5);
    EXPECT_EQ(t->getOutputFailed(QStringLiteral("D")), 2.5);
}

// For distribution 2 the mean must equal the deviation, and the deviation wins. Reading also
// repairs the stored entry, so the second read finds 3 and 3 and writes no message.
TEST_F(Technology, ExponentialMeanIsCorrectedOnceWithOneMessage)
{
    t->addInput(QStringLiteral("Dose"), 1, 3);
    KTFInput& in = t->inputs[0];
    // The entry is written directly, because setInputDistribution would already correct the mean.
    in.distribution = 2;
    in.mean = 2;
    in.sdev = 3;
    testing::internal::CaptureStderr();
    KTFDistribution d = t->getInputDistribution(QStringLiteral("Dose"));
    KTFDistribution again = t->getInputDistribution(QStringLiteral("Dose"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ktfstat: mean!=sdev for exponential\n");
    EXPECT_EQ(d.kind, 2);
    EXPECT_EQ(d.mean, 3.0);
    EXPECT_EQ(d.sdev, 3.0);
    EXPECT_EQ(in.mean, 3.0);
    EXPECT_EQ(again.mean, 3.0);

    // Only the first of these calls writes a message, changing the mean from 1 to 4. Kind 3 then
    // stores its mean of 1 as given. An unknown name is silent in both distribution functions, and
    // reading one gives zeros.
    testing::internal::CaptureStderr();
    t->setInputDistribution(QStringLiteral("Dose"), 2, 1, 4);
    t->setInputDistribution(QStringLiteral("Dose"), 3, 1, 4); // other kinds keep their mean
    t->setInputDistribution(QStringLiteral("nobody"), 2, 1, 4);
    KTFDistribution none = t->getInputDistribution(QStringLiteral("nobody"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ktfstat: mean!=sdev for exponential\n");
    EXPECT_EQ(in.distribution, 3);
    EXPECT_EQ(in.mean, 1.0);
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.mean, 0.0);
    EXPECT_EQ(none.sdev, 0.0);
}

// Each accessor called here names itself in its message, and the whole text is compared, so the
// calls must stay in the order of the expected lines. Result variables start with odd values to
// show that a miss does not write to them.
TEST_F(Technology, UnknownNamesWriteTheirMessageChangeNothingAndGiveZero)
{
    t->addInput(QStringLiteral("L"), 1, 2);
    t->addOutput(QStringLiteral("Vt"));
    const QString n = QStringLiteral("Nobody");
    double lo = 11;
    double hi = 12;
    double limits[kSpcLimitCount] = {7, 7, 7, 7, 7};
    int enabled[kSpcLimitCount] = {7, 7, 7, 7, 7};
    double x = 13;
    bool ok = true;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(t->getInputRange(n, &lo, &hi));
    t->setInputRange(n, 0, 1);
    EXPECT_EQ(t->getInputNominal(n, &ok), 0.0);
    EXPECT_FALSE(ok);
    t->setInputNominal(n, 1);
    EXPECT_EQ(t->getInputRValue(n), 0.0);
    t->setInputRValue(n, 1);
    EXPECT_EQ(t->getOutputFailed(n), 0.0);
    t->setOutputFailed(n, 1);
    EXPECT_EQ(t->getOutputTarget(n), 0.0);
    t->setOutputTarget(n, 1);
    // A miss leaves x at 13. A known output without a result behaves differently and sets it to 0.
    EXPECT_FALSE(t->hasExperimentalResult(n, &x));
    t->setExperimentalResult(n, 1);
    EXPECT_FALSE(t->getSpcLimits(n, limits, enabled));
    t->setSpcLimits(n, limits, enabled);
    const std::string err = testing::internal::GetCapturedStderr();

    const char* expected =
        "KTFTechnology::getInputRange: no such input: Nobody\n"
        "KTFTechnology::setInputRange: no such input: Nobody\n"
        "KTFTechnology::getInputNominal: no such input: Nobody\n"
        "KTFTechnology::setInputNominal: no such input: Nobody\n"
        "KTFTechnology::getInputRValue: no such input: Nobody\n"
        "KTFTechnology::setInputRValue: no such input: Nobody\n"
        "KTFTechnology::getOutputFailed: no such output: Nobody\n"
        "KTFTechnology::setOutputFailed: no such output: Nobody\n"
        "KTFTechnology::getOutputTarget: no such output: Nobody\n"
        "KTFTechnology::setOutputTarget: no such output: Nobody\n"
        "KTFTechnology::hasExperimentalResult: no such output: Nobody\n"
        "KTFTechnology::setExperimentalResult: no such output: Nobody\n"
        "KTFTechnology::getSpcLimits: no such output: Nobody\n"
        "KTFTechnology::setSpcLimits: no such output: Nobody\n";
    // One comparison covers the wording, the order and the number of messages.
    EXPECT_EQ(err, expected);
    EXPECT_EQ(lo, 11.0);
    EXPECT_EQ(hi, 12.0);
    EXPECT_EQ(x, 13.0);
    EXPECT_EQ(limits[0], 7.0);
    EXPECT_EQ(enabled[4], 7);
    EXPECT_EQ(t->inputCount, 1);
    EXPECT_EQ(t->outputCount, 1);
    EXPECT_EQ(t->findInput(n), -1);
    EXPECT_EQ(t->findOutput(n), -1);
    // Lookups stop at the count: a removed output's entry is never found.
    t->removeOutput(QStringLiteral("Vt"));
    EXPECT_EQ(t->findOutput(QStringLiteral("Vt")), -1);
}

// Both tables hold 64 entries, but the two add functions check in a different order. addInput
// looks for the name first, so a known input can still be widened in a full table. addOutput
// checks for room first, so even a known name is reported.
TEST_F(Technology, The65thInputAndOutputAreRefused)
{
    for (int i = 0; i < kMaxTechnologyInputs; ++i) {
        t->addInput(QStringLiteral("in%1").arg(i), 0, 1);
        t->addOutput(QStringLiteral("out%1").arg(i));
    }
    testing::internal::CaptureStderr();
    t->addInput(QStringLiteral("in64"), 0, 1);
    t->addInput(QStringLiteral("in3"), -1, 2); // present: only widens, no message
    t->addOutput(QStringLiteral("out64"));
    t->addOutput(QStringLiteral("out3")); // the full-table test comes first
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Structure error (Overflow) : KTFTechnology::addInput: too many inputs\n"
              "Structure error (Overflow) : KTFTechnology::addOutput: too many outputs\n"
              "Structure error (Overflow) : KTFTechnology::addOutput: too many outputs\n");
    EXPECT_EQ(t->inputCount, 64);
    EXPECT_EQ(t->outputCount, 64);
    EXPECT_EQ(t->findInput(QStringLiteral("in64")), -1);
    // The widening of in3 took effect although the table was full.
    EXPECT_EQ(t->inputs[3].rangeLow, -1.0);
}

// Registration stores the address and makes no copy, so the pointer has to be cleared before the
// local object goes out of scope.
TEST(TechnologyRegistration, ThePluginsInstanceIsReachable)
{
    // This holds only while no earlier test in the same process leaves its technology registered.
    EXPECT_EQ(ktf_technology(), nullptr);
    KTFTechnology t;
    ktf_settechnology(&t);
    EXPECT_EQ(ktf_technology(), &t);
    ktf_settechnology(nullptr);
}

} // namespace
