// Process technology and response-surface commands.

#include <tools/zp2d-datatool/commands.h>

#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>

#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// Builds a process technology or a response-surface model step by step from the arguments and
// prints what it holds or computes. commandTech hands each argument to techStep, which works on
// one shared KTFTechnology. commandRsm reads pairs of option and value into one KTFRsm through the
// parsing helpers, then evaluates it on request. In both, a step sees just what earlier steps have
// set, so the order of arguments matters. A bad step ends the command with 2, and lines already
// printed remain.
QString num(double v)
{
    return QString::number(v, 'g', 15);
}

QString inputLine(const KTFInput& in)
{
    // The first call fills %1 to %9 together; the second then finds %10 as the lowest marker left.
    return QStringLiteral("%1 range=[%2,%3] registered=[%4,%5] nominal=%6 value=%7 mean=%8 sdev=%9 distribution=%10")
        .arg(in.name, num(in.rangeLow), num(in.rangeHigh), num(in.registeredLow), num(in.registeredHigh),
             num(in.nominal), num(in.value), num(in.mean), num(in.sdev))
        .arg(in.distribution);
}

// The parameter hides the function out() in here, so the text is returned and the caller prints
// it.
QString outputLine(const KTFOutput& out)
{
    QStringList limits;
    QStringList enabled;
    // The limits and their enabled flags are gathered in the same order, so the n-th entries of
    // the two printed lists belong together.
    for (int k = 0; k < kSpcLimitCount; ++k) {
        limits << num(out.spc[k]);
        enabled << QString::number(out.spcEnabled[k]);
    }
    return QStringLiteral("%1 spc=[%2] enabled=[%3] hasExperiment=%4 experiment=%5 failed=%6 target=%7")
        .arg(out.name, limits.join(QLatin1Char(',')), enabled.join(QLatin1Char(',')))
        .arg(out.hasExperiment ? 1 : 0)
        .arg(num(out.experiment), num(out.failed), num(out.target));
}

// Reads exactly count numbers from words[from] to the end; "addInput L 1 2" has four words, which
// fits from 2 and count 2. The array must have room for count values, and on failure it may be
// partly written.
bool numbers(const QStringList& words, int from, int count, double* values)
{
    if (words.size() != from + count)
        return false;
    for (int k = 0; k < count; ++k)
        if (!parseDouble(words[from + k].toStdString(), values[k]))
            return false;
    return true;
}

// One step of the tech command: an operation name, the name it works on and
// its numbers, separated by blanks.
bool techStep(KTFTechnology& t, const QString& step)
{
    // Repeated blanks do no harm, but a name cannot contain one. A step of blanks alone is
    // refused.
    const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return false;
    const QString op = w[0];
    if (op == QLatin1String("dump")) {
        // dump alone lists the inputs and then the outputs.
        if (w.size() == 1) {
            for (int i = 0; i < t.inputCount; ++i)
                out(inputLine(t.inputs[i]));
            for (int i = 0; i < t.outputCount; ++i)
                out(outputLine(t.outputs[i]));
            return true;
        }
        if (w.size() != 2)
            return false;
        // The name is looked up on both sides, and if it is an input and an output both lines are
        // printed. A name found on neither side prints "missing" but still counts as a good step.
        const int i = t.findInput(w[1]);
        const int o = t.findOutput(w[1]);
        if (i >= 0)
            out(inputLine(t.inputs[i]));
        if (o >= 0)
            out(outputLine(t.outputs[o]));
        if (i < 0 && o < 0)
            out(w[1] + QStringLiteral(" missing"));
        return true;
    }
    if (w.size() < 2)
        return false;
    const QString& name = w[1];
    // Ten places suit the longest operation, setSpcLimits.
    double v[10] = {};
    // Each condition tests the operation before its numbers, so a known operation with a wrong
    // number of words falls through to the last else and is refused like an unknown one.
    if (op == QLatin1String("addInput") && numbers(w, 2, 2, v))
        t.addInput(name, v[0], v[1]);
    else if (op == QLatin1String("setInputRange") && numbers(w, 2, 2, v))
        t.setInputRange(name, v[0], v[1]);
    else if (op == QLatin1String("setInputNominal") && numbers(w, 2, 1, v))
        t.setInputNominal(name, v[0]);
    else if (op == QLatin1String("setInputRValue") && numbers(w, 2, 1, v))
        t.setInputRValue(name, v[0]);
    else if (op == QLatin1String("setInputDistribution") && numbers(w, 2, 3, v))
        t.setInputDistribution(name, int(v[0]), v[1], v[2]);
    else if (op == QLatin1String("getInputDistribution") && w.size() == 2) {
        // The one operation in this chain that prints; the others change the technology silently,
        // and a dump step shows their effect.
        const KTFDistribution d = t.getInputDistribution(name);
        out(QStringLiteral("%1 distribution=%2 mean=%3 sdev=%4").arg(name).arg(d.kind).arg(num(d.mean), num(d.sdev)));
    } else if (op == QLatin1String("addOutput") && w.size() == 2)
        t.addOutput(name);
    else if (op == QLatin1String("removeOutput") && w.size() == 2)
        t.removeOutput(name);
    else if (op == QLatin1String("setExperimentalResult") && numbers(w, 2, 1, v))
        t.setExperimentalResult(name, v[0]);
    else if (op == QLatin1String("setOutputFailed") && numbers(w, 2, 1, v))
        t.setOutputFailed(name, v[0]);
    else if (op == QLatin1String("setOutputTarget") && numbers(w, 2, 1, v))
        t.setOutputTarget(name, v[0]);
    else if (op == QLatin1String("setSpcLimits") && numbers(w, 2, 10, v)) {
        // The ten numbers are two runs of kSpcLimitCount: first the limits, which are passed as
        // the start of v, then the flags, which are cut to integers here. A change of that
        // constant needs the count of ten changed too.
        int enabled[kSpcLimitCount];
        for (int k = 0; k < kSpcLimitCount; ++k)
            enabled[k] = int(v[kSpcLimitCount + k]);
        t.setSpcLimits(name, v, enabled);
    } else
        return false;
    return true;
}

// "a,b,c" into numbers.
bool numberList(const std::string& text, std::vector<double>& values)
{
    // Drops earlier content, so the list holds this text alone. An empty text splits into one
    // empty part, which parseDouble refuses, so success means at least one number.
    values.clear();
    for (const QString& part : qs(text).split(QLatin1Char(','))) {
        double v = 0;
        if (!parseDouble(part.toStdString(), v))
            return false;
        values.push_back(v);
    }
    return true;
}

// "NAME=V,NAME=V" into values in the model's input order.
bool namedValues(const KTFRsm& m, const std::string& text, double* values)
{
    // Inputs that the text does not name are evaluated at 0. The array must hold inputCount
    // values.
    for (int i = 0; i < m.inputCount; ++i)
        values[i] = 0;
    for (const QString& part : qs(text).split(QLatin1Char(','))) {
        // The last equals sign separates the value, so a name may contain one: "a=b=2" sets "a=b"
        // to 2.
        const int eq = part.lastIndexOf(QLatin1Char('='));
        double v = 0;
        if (eq < 0 || !parseDouble(part.mid(eq + 1).toStdString(), v))
            return false;
        const int i = m.inputIndex(part.left(eq));
        if (i < 0)
            return false;
        // If a name is given twice, the later value stays.
        values[i] = v;
    }
    return true;
}

// Replaces the model's inputs. With ranges each part is NAME:LOW:HIGH:TRANSFORM, such as
// "L:1:2:0"; without them just the text before the first colon is used.
bool setInputs(KTFRsm& m, const std::string& text, bool withRanges)
{
    const QStringList parts = qs(text).split(QLatin1Char(','));
    // The limit is tested before anything is changed, so the loop cannot run past the inputs
    // array.
    if (parts.size() > kMaxRsmInputs)
        return false;
    m.inputCount = 0;
    for (const QString& part : parts) {
        KTFRsmInput& in = m.inputs[m.inputCount];
        const QStringList f = part.split(QLatin1Char(':'));
        in.name = f[0];
        if (withRanges) {
            int transform = 0;
            if (f.size() != 4 || !parseDouble(f[1].toStdString(), in.low) ||
                !parseDouble(f[2].toStdString(), in.high) || !parseInt(f[3].toStdString(), transform))
                return false;
            in.transform = transform;
        }
        // Counted once its fields are read, so an input that fails half-way is not part of the
        // model.
        ++m.inputCount;
    }
    return true;
}

// Sets single cells from parts of the form I:J:V. Cells that are not named keep their values, and
// the indices are checked against the size of the table, not against the number of inputs.
bool interactions(double (*table)[kMaxRsmInputs], const std::string& text, bool symmetric)
{
    for (const QString& part : qs(text).split(QLatin1Char(','))) {
        const QStringList f = part.split(QLatin1Char(':'));
        int i = 0;
        int j = 0;
        double v = 0;
        if (f.size() != 3 || !parseInt(f[0].toStdString(), i) || !parseInt(f[1].toStdString(), j) ||
            !parseDouble(f[2].toStdString(), v) || i < 0 || j < 0 || i >= kMaxRsmInputs || j >= kMaxRsmInputs)
            return false;
        table[i][j] = v;
        // With symmetric set, "0:1:0.5" writes both [0][1] and [1][0]; otherwise the order of the
        // indices matters and one cell is written.
        if (symmetric)
            table[j][i] = v;
    }
    return true;
}

// Replaces the named coefficients with those in the text, NAME=V separated by commas. The count
// starts again at 0, so an earlier list is not extended.
bool coefficientList(KTFRsm& m, const std::string& text)
{
    m.coefficientCount = 0;
    for (const QString& part : qs(text).split(QLatin1Char(','))) {
        const int eq = part.lastIndexOf(QLatin1Char('='));
        double v = 0;
        // The capacity is tested before the arrays are written, so one coefficient too many is
        // refused.
        if (eq < 0 || m.coefficientCount >= kMaxRsmCoefficients || !parseDouble(part.mid(eq + 1).toStdString(), v))
            return false;
        m.coefficientNames[m.coefficientCount] = part.left(eq);
        m.coefficientValues[m.coefficientCount] = v;
        ++m.coefficientCount;
    }
    return true;
}

} // namespace

int commandTech(const Args& args)
{
    // One technology serves the whole command line, so an input added by one step can be changed
    // or dumped by a later one. A step with blanks has to arrive as one argument.
    std::unique_ptr<KTFTechnology> t(new KTFTechnology());
    for (const std::string& step : args)
        if (!techStep(*t, qs(step))) {
            std::fprintf(stderr, "zp2d-datatool: bad tech step '%s'\n", step.c_str());
            return 2;
        }
    return 0;
}

int commandRsm(bool generic, const Args& args)
{
    std::unique_ptr<KTFRsm> m(new KTFRsm());
    m->model = generic ? KTFRsmGeneric : KTFRsmPoly;
    if (generic) {
        // Shows the command text the language would run; the value stays 0.
        KTFCommandLanguage language;
        // Line breaks are written as \n so that a command stays on one output line. The lambda
        // captures nothing, so it remains usable after this function has returned.
        language.run = [](const QByteArray& text, double*) {
            out(QStringLiteral("command=") + QString::fromLocal8Bit(text).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
            return 0;
        };
        ktfrsm_setcommandlanguage(language);
    }
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& opt = args[k];
        // No option stands alone here, so the value is fetched once for all the branches below.
        if (k + 1 >= args.size())
            return usageError("every option takes a value");
        const std::string& value = args[++k];
        std::vector<double> list;
        bool ok = true;
        if (opt == "--inputs")
            ok = setInputs(*m, value, !generic);
        else if (opt == "--out") {
            const int colon = qs(value).indexOf(QLatin1Char(':'));
            ok = colon > 0 && parseDouble(qs(value).left(colon).toStdString(), m->outputLow) &&
                 parseDouble(qs(value).mid(colon + 1).toStdString(), m->outputHigh);
            // The range is derived from the two limits and has to be set with them; "0.5:2" gives
            // 1.5.
            m->outputRange = m->outputHigh - m->outputLow;
        } else if (opt == "--const")
            ok = parseDouble(value, m->constant);
        else if (opt == "--terms")
            ok = parseInt(value, m->polyTerms);
        else if (opt == "--linear" || opt == "--quadratic" || opt == "--cubic") {
            double* target = opt == "--linear" ? m->linear : opt == "--quadratic" ? m->quadratic : m->cubic;
            // The size is checked before the copy. A shorter list sets the first entries and
            // leaves the others as they were.
            ok = numberList(value, list) && int(list.size()) <= kMaxRsmInputs;
            for (size_t i = 0; ok && i < list.size(); ++i)
                target[i] = list[i];
        } else if (opt == "--interaction")
            ok = interactions(m->interaction, value, true);
        else if (opt == "--interaction2")
            ok = interactions(m->interaction2, value, false);
        else if (opt == "--expr")
            m->expression = qs(value);
        else if (opt == "--coef")
            ok = coefficientList(*m, value);
        else if (opt == "--eval") {
            double values[kMaxRsmInputs];
            // The generic model takes plain numbers in input order and needs one for each input,
            // so --inputs must come before --eval. The polynomial model takes NAME=V pairs, which
            // namedValues writes straight into values.
            ok = generic ? numberList(value, list) && int(list.size()) == m->inputCount : namedValues(*m, value, values);
            for (size_t i = 0; ok && generic && i < list.size(); ++i)
                values[i] = list[i];
            if (ok)
                out(QString::number(ktfrsm_evaluate(*m, values), 'g', 15));
        } else if (opt == "--range") {
            // The form is I:A:B, an input index and two bounds. responseRange returns the lowest
            // and highest response through lo and hi.
            const QStringList f = qs(value).split(QLatin1Char(':'));
            int i = 0;
            double a = 0;
            double b = 0;
            ok = f.size() == 3 && parseInt(f[0].toStdString(), i) && parseDouble(f[1].toStdString(), a) &&
                 parseDouble(f[2].toStdString(), b);
            if (ok) {
                double lo = 0;
                double hi = 0;
                m->responseRange(i, a, b, &lo, &hi);
                out(QStringLiteral("min=%1 max=%2").arg(QString::number(lo, 'g', 15), QString::number(hi, 'g', 15)));
            }
        } else
            ok = false;
        // The branches report failure through ok, so a bad value and an unknown option end in the
        // same message.
        if (!ok) {
            std::fprintf(stderr, "zp2d-datatool: bad option %s %s\n", opt.c_str(), value.c_str());
            return 2;
        }
    }
    return 0;
}
