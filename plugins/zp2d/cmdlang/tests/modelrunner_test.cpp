// Generic response-surface models are formulas in a model file: their values
// draw response curves and feed optimisers. Through the registered runner the
// data layer's model must evaluate to the formula's value, and a formula that
// fails must give the model's fallback, never a half-computed number.

#include <zp2d/cmdlang/modelrunner.h>

#include <zp2d/qtzpktf/ktfrsm.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct GenericModel : ::testing::Test {
    std::unique_ptr<KTFRsm> m{new KTFRsm()};

    void SetUp() override
    {
        Zp2d::zpcs_installModelRunner();
        m->model = KTFRsmGeneric;
        m->inputs[0].name = QStringLiteral("L");
        m->inputs[1].name = QStringLiteral("W");
        m->inputCount = 2;
        m->coefficientNames[0] = QStringLiteral("c1");
        m->coefficientValues[0] = 0.5;
        m->coefficientCount = 1;
    }
    void TearDown() override { ktfrsm_setcommandlanguage(KTFCommandLanguage()); }
};

TEST_F(GenericModel, EvaluatesItsFormulaThroughTheLanguage)
{
    m->expression = QStringLiteral("L*W+c1^2");
    const double values[] = {1.5, 2.0};
    EXPECT_DOUBLE_EQ(ktfrsm_evaluate(*m, values), 3.25);
    m->expression = QStringLiteral("sqrt($L)*(-W)");
    const double more[] = {4.0, 3.0};
    EXPECT_DOUBLE_EQ(ktfrsm_evaluate(*m, more), -6.0);
}

TEST_F(GenericModel, FailingFormulaGivesTheFallback)
{
    const double values[] = {1.5, 0.0};
    for (const char* formula : {"L/W", "sqrt(-L)", "L W", "asin(L)"}) {
        m->expression = QString::fromLatin1(formula);
        EXPECT_EQ(ktfrsm_evaluate(*m, values), 0.0) << formula;
    }
}

} // namespace
