// Coordinate shifts, user functions and response-surface models take their
// numbers from these evaluations: a wrong precedence or a missed domain error
// moves every shifted point or computed curve, and a value handed back with a
// failing status would be drawn as if it were right.

#include <zp2d/cmdlang/tests/tracecapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ZpcsTest::evaluate;

struct EvalCase {
    const char* formula;
    double value;
    int status;
};

TEST(Expressions, ValuesAndStatuses)
{
    const double pi = std::acos(-1.0);
    const EvalCase cases[] = {
        {"2^3^2", 64, 0},
        {"-2^2", 4, 0},
        {"2^-1", 0.5, 0},
        {"2*-3", -6, 0},
        {"-2-3", -5, 0},
        {"1+2*3", 7, 0},
        {"(1+2)*3", 9, 0},
        {"8/4/2", 1, 0},
        {"10-4-3", 3, 0},
        {"--3", 3, 0},
        {"(-8)^(1/3)", 0, -1010},
        {"(-8)^3", -512, 0},
        {"(-2)^1e10", 0, -1010},
        {"(-2)^-2", 0.25, 0},
        {"1/0", 0, -1008},
        {"1/(-0.0)", 0, -1008},
        {"1/0+5", 5, -1008},
        {"sqrt(-1)+1/0", 0, -1008},
        {"1/0+sqrt(-1)", 0, -1010},
        {"asin(1.2)", 0, -1011},
        {"asin(1)", pi / 2, 0},
        {"acos(-1.5)", 0, -1012},
        {"acos(-1)", pi, 0},
        {"sqrt(-1)", 0, -1010},
        {"sqrt(16)", 4, 0},
        {"max(1,2)", 2, 0},
        {"min(1,2)", 1, 0},
        {"max(2,1)", 2, 0},
        {"sign(-0.0)", 0, 0},
        {"sign(-3)", -1, 0},
        {"sign(2.5)", 1, 0},
        {"abs(-2.5)", 2.5, 0},
        {"exp(0)", 1, 0},
        {"log(exp(2))", 2, 0},
        {"log10(1000)", 3, 0},
        {"sin(0)+cos(0)+tan(0)", 1, 0},
        {"atan(1)*4", pi, 0},
        {"sinh(0)+cosh(0)", 1, 0},
        {"hypot(3,4)", 5, 0},
        {"mag(1e200,1e200)", std::sqrt(2.0) * 1e200, 0},
        {"7", 7, 0},
        {".5e1", 5, 0},
    };
    for (const EvalCase& c : cases) {
        const ZpcsTest::Outcome run = evaluate(std::string("eval ") + c.formula + "\n");
        EXPECT_EQ(run.status, c.status) << c.formula;
        EXPECT_DOUBLE_EQ(run.value, c.value) << c.formula;
    }
}

// A host that keeps its own log-zero value, as the 2D plug-in does.
struct LogZeroHost : Zp2d::CommandHost {
    double value = -33.0;
    double logZero() const override { return value; }
    void setLogZero(double v) override { value = v; }
};

TEST(Expressions, LogarithmsOfNonPositiveNumbersGiveTheLogZeroValue)
{
    LogZeroHost host;
    Zp2d::CommandHost* previous = Zp2d::CommandHost::install(&host);
    for (const char* formula : {"log(0)", "log10(-1)", "log(-0.0)"}) {
        const ZpcsTest::Outcome run = evaluate(std::string("eval ") + formula + "\n");
        EXPECT_EQ(run.status, 0) << formula;
        EXPECT_EQ(run.value, -33.0) << formula;
    }
    Zp2d::CommandHost::install(previous);
}

TEST(Evaluator, TagsTextAndResultSlot)
{
    double slot = 5.0;
    EXPECT_EQ(Zp2d::zpcs_eval(0, "eval 1\n", Zp2d::kZpcsTagResult, &slot, 0, 0), -1002);
    EXPECT_EQ(slot, 5.0);
    EXPECT_EQ(Zp2d::zpcs_eval(Zp2d::kZpcsTagText, nullptr, Zp2d::kZpcsTagResult, &slot, 0, 0), -1002);
    // A wrong result tag: the value goes nowhere.
    EXPECT_EQ(Zp2d::zpcs_eval(Zp2d::kZpcsTagText, "eval 2\n", 0, &slot, 0, 0), 0);
    EXPECT_EQ(slot, 5.0);
    // Only eval statements write the slot; the last one wins.
    EXPECT_EQ(evaluate("title main \"t\"\n", 9.0).value, 9.0);
    EXPECT_EQ(evaluate("eval 1; eval 2; eval 3\n").value, 3.0);
    EXPECT_EQ(Zp2d::zpcs_text, nullptr);
    EXPECT_EQ(Zp2d::zpcs_resultSlot, nullptr);
}

TEST(Evaluator, FormulaEntryRefusesFurtherStatements)
{
    double v = 11.0;
    EXPECT_EQ(Zp2d::zpcs_evalFormula(QStringLiteral("2*-0.5"), &v), 0);
    EXPECT_EQ(v, -1.0);
    v = 11.0;
    for (const char* formula : {"1; quit", "1\nquit", "1\r", "1+"}) {
        EXPECT_EQ(Zp2d::zpcs_evalFormula(QString::fromLatin1(formula), &v), -1002) << formula;
        EXPECT_EQ(v, 11.0) << formula;
    }
    EXPECT_EQ(Zp2d::zpcs_evalFormula(QStringLiteral("1/0"), &v), -1008);
    EXPECT_EQ(v, 11.0);
}

} // namespace
