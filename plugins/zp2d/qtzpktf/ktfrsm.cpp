// Evaluation of response-surface models. The polynomial path runs inside
// drawing loops and optimisers, so it works on fixed arrays and allocates
// nothing; the generic path builds and runs a command text on every call.

#include <zp2d/qtzpktf/ktfrsm.h>

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/ktftechnology.h>

#include <algorithm>
#include <cmath>

namespace {

// A corrupt count never indexes past the fixed arrays.
int usedInputs(const KTFRsm& m)
{
    return std::clamp(m.inputCount, 0, kMaxRsmInputs);
}

int usedCoefficients(const KTFRsm& m)
{
    return std::clamp(m.coefficientCount, 0, kMaxRsmCoefficients);
}

enum class TechnologyValue { Current, Nominal };

// One value per model input from the technology, by the input's name.
void technologyValues(const KTFRsm& m, TechnologyValue which, double* values)
{
    const KTFTechnology* technology = ktf_technology();
    for (int i = 0; i < usedInputs(m); ++i) {
        if (!technology)
            values[i] = 0.0;
        else if (which == TechnologyValue::Nominal)
            values[i] = technology->getInputNominal(m.inputs[i].name);
        else
            values[i] = technology->getInputRValue(m.inputs[i].name);
    }
}

void normalise(const KTFRsm& m, const double* values, double* u)
{
    for (int i = 0; i < usedInputs(m); ++i) {
        const KTFRsmInput& in = m.inputs[i];
        u[i] = (ktfrsm_transform(in, values[i]) - in.low) / (in.high - in.low);
    }
}

double scaledPolynomial(const KTFRsm& m, const double* values)
{
    double u[kMaxRsmInputs];
    normalise(m, values, u);
    return ktfrsm_polynomial(m, u) * m.outputRange + m.outputLow;
}

// The command language ends a statement at a line end and separates
// statements with ';': a model text holding one could run further commands.
bool holdsCommandBreak(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(';'))
            return true;
    return false;
}

bool modelTextsAreSafe(const KTFRsm& m)
{
    if (holdsCommandBreak(m.expression))
        return false;
    for (int i = 0; i < usedInputs(m); ++i)
        if (holdsCommandBreak(m.inputs[i].name))
            return false;
    for (int j = 0; j < usedCoefficients(m); ++j)
        if (holdsCommandBreak(m.coefficientNames[j]))
            return false;
    return true;
}

// Evaluations run inside drawing loops: one report per refused model text,
// not one per sample.
void reportRefused(const KTFRsm& m)
{
    QString texts = m.outputName + QChar(0) + m.expression;
    for (int i = 0; i < usedInputs(m); ++i)
        texts += QChar(0) + m.inputs[i].name;
    for (int j = 0; j < usedCoefficients(m); ++j)
        texts += QChar(0) + m.coefficientNames[j];
    static QString lastRefused;
    static bool reported = false;
    if (reported && lastRefused == texts)
        return;
    reported = true;
    lastRefused = texts;
    ktf_error(KTFErrorFileFormat,
              QStringLiteral("Generic response surface \"%1\" not evaluated: a line break or ';' in its formula or names")
                  .arg(m.outputName),
              0);
}

QString fixedSix(double v)
{
    return QString::asprintf("%lf", v);
}

} // namespace

QString KTFRsm::inputName(int i) const
{
    if (i < 0 || i >= usedInputs(*this)) {
        ktf_error(KTFErrorLookup, QStringLiteral("inputName: no such input"), 0);
        return QString();
    }
    return inputs[i].name;
}

int KTFRsm::inputIndex(const QString& name) const
{
    for (int i = 0; i < usedInputs(*this); ++i)
        if (inputs[i].name == name)
            return i;
    return -1;
}

void KTFRsm::responseRange(int i, double a, double b, double* min, double* max)
{
    double lo = 0.0;
    double hi = 0.0;
    for (int k = 0; k < kResponseRangeSamples; ++k) {
        const double x = a + k * (b - a) / (kResponseRangeSamples - 1);
        double v = 0.0;
        if (model == KTFRsmPoly)
            v = ktfrsm_evalpoly(*this, i, x) * outputRange + outputLow;
        else if (model == KTFRsmGeneric)
            v = ktfrsm_evalgeneric(*this, i, x);
        v += measuredShift;
        if (k == 0) {
            lo = hi = v;
        } else if (v < lo) {
            lo = v;
        } else if (v > hi) {
            hi = v;
        }
    }
    if (i >= 0 && i < kMaxRsmInputs) {
        rangeMin[i] = lo;
        rangeMax[i] = hi;
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

double ktfrsm_transform(const KTFRsmInput& input, double x)
{
    switch (input.transform) {
    case 0: return x;
    case 1: return x * x;
    case 2: return x == 0.0 ? 0.0 : 1.0 / x;
    case 3: return x == 0.0 ? 0.0 : 1.0 / (x * x);
    case 4: return x <= 0.0 ? 0.0 : std::log(x);
    case 5: return std::exp(x);
    default: return 0.0;
    }
}

double ktfrsm_polynomial(const KTFRsm& m, const double* u)
{
    const int n = usedInputs(m);
    const int terms = m.polyTerms;
    double p = 0.0;
    if (terms == 3) {
        for (int i = 0; i < n; ++i)
            p += m.cubic[i] * u[i] * u[i] * u[i];
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (j != i)
                    p += m.interaction2[i][j] * u[i] * u[i] * u[j];
    }
    if (terms == 1 || terms == 3) {
        for (int i = 0; i < n; ++i)
            p += m.quadratic[i] * u[i] * u[i];
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                p += m.interaction[i][j] * u[i] * u[j];
    }
    if (terms == 0 || terms == 1 || terms == 3)
        for (int i = 0; i < n; ++i)
            p += m.linear[i] * u[i];
    return p + m.constant;
}

double ktfrsm_evaluate(const KTFRsm& m, const double* values)
{
    if (m.model == KTFRsmPoly)
        return scaledPolynomial(m, values);
    if (m.model == KTFRsmGeneric)
        return ktfrsm_evalexpr(m, values);
    return 0.0;
}

double ktfrsm_evalnominal(const KTFRsm& m)
{
    double values[kMaxRsmInputs];
    technologyValues(m, TechnologyValue::Nominal, values);
    return ktfrsm_evaluate(m, values);
}

double ktfrsm_evalpair(const KTFRsm& m, const QString& name1, double x1, const QString& name2, double x2)
{
    const int i1 = m.inputIndex(name1);
    const int i2 = m.inputIndex(name2);
    if (i1 < 0 || i2 < 0)
        return -1.0;
    double values[kMaxRsmInputs];
    technologyValues(m, TechnologyValue::Current, values);
    values[i1] = x1;
    values[i2] = x2;
    return ktfrsm_evaluate(m, values);
}

double ktfrsm_evalpoly(const KTFRsm& m, int i, double x)
{
    double values[kMaxRsmInputs];
    technologyValues(m, TechnologyValue::Current, values);
    if (i >= 0 && i < usedInputs(m))
        values[i] = x;
    double u[kMaxRsmInputs];
    normalise(m, values, u);
    return ktfrsm_polynomial(m, u);
}

double ktfrsm_evalgeneric(const KTFRsm& m, int i, double x)
{
    double values[kMaxRsmInputs];
    technologyValues(m, TechnologyValue::Current, values);
    if (i >= 0 && i < usedInputs(m))
        values[i] = x;
    return ktfrsm_evalexpr(m, values);
}

QString ktfrsm_evalcommand(const QString& text)
{
    return QStringLiteral("eval ") + text;
}

QByteArray ktfrsm_genericcommand(const KTFRsm& m, const double* values)
{
    if (!modelTextsAreSafe(m)) {
        reportRefused(m);
        return QByteArray();
    }
    QString text = ktfrsm_evalcommand(m.expression) + QLatin1Char('\n');
    // Plain replacements in this order, as model files are written for them;
    // an empty name would insert the value between every character.
    for (int i = 0; i < usedInputs(m); ++i) {
        const QString& name = m.inputs[i].name;
        if (name.isEmpty())
            continue;
        const QString value = fixedSix(values[i]);
        text.replace(QStringLiteral("$\"") + name + QLatin1Char('"'), value);
        text.replace(QLatin1Char('$') + name, value);
        text.replace(name, value);
    }
    for (int j = 0; j < usedCoefficients(m); ++j) {
        const QString& name = m.coefficientNames[j];
        if (!name.isEmpty())
            text.replace(name, fixedSix(m.coefficientValues[j]));
    }
    // Exactly one eval statement, ended by its line end.
    if (holdsCommandBreak(text.left(text.size() - 1))) {
        reportRefused(m);
        return QByteArray();
    }
    return text.toLocal8Bit();
}

double ktfrsm_evalexpr(const KTFRsm& m, const double* values)
{
    const QByteArray text = ktfrsm_genericcommand(m, values);
    const auto* run = Zp5d::registry().find<GenericModelRunnerKind>();
    if (text.isEmpty() || !run)
        return 0.0;
    double result = 0.0;
    (*run)(text, &result);
    return result;
}

KTFCommandLanguage ktfrsm_commandlanguage()
{
    return KTFCommandLanguage{Zp5d::registry().current<GenericModelRunnerKind>()};
}

void ktfrsm_setcommandlanguage(const KTFCommandLanguage& language)
{
    Zp5d::registry().provide<GenericModelRunnerKind>(language.run);
}
