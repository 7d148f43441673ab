// The process technology: inputs and outputs by name, with the messages that
// tell a caller holding a stale or unregistered name.

#include <zp2d/qtzpktf/ktftechnology.h>

#include <zp2d/qtzpktf/ktferror.h>

#include <cstdio>
#include <utility>

namespace {

// "KTFTechnology::<op>: no such input: <name>" and a line end.
void noSuch(const char* operation, const char* kind, const QString& name)
{
    // All three texts go in by one arg() call, so a '%2' inside a name is not taken for a place
    // marker.
    const QByteArray text =
        QStringLiteral("KTFTechnology::%1: no such %2: %3\n").arg(QLatin1String(operation), QLatin1String(kind), name).toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

void exponentialMeanMessage()
{
    std::fputs("ktfstat: mean!=sdev for exponential\n", stderr);
    std::fflush(stderr);
}

// Hands out a reference to the single pointer, so that ktf_settechnology can assign through it;
// null until then.
KTFTechnology*& registeredTechnology()
{
    static KTFTechnology* technology = nullptr;
    return technology;
}

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

} // namespace

// ---- inputs

int KTFTechnology::findInput(const QString& name) const
{
    // Exact, case-sensitive search. The second bound keeps the loop inside the array whatever the
    // count says.
    for (int i = 0; i < inputCount && i < kMaxTechnologyInputs; ++i)
        if (inputs[i].name == name)
            return i;
    return -1;
}

// Registering a name again can only widen its range: 1 to 3 followed by 0 to 2 gives 0 to 3, and
// nominal, value and distribution stay. The lookup comes before the capacity test, so this also
// works when the table is full.
void KTFTechnology::addInput(const QString& name, double low, double high)
{
    const int i = findInput(name);
    if (i >= 0) {
        KTFInput& in = inputs[i];
        // Compares with the registered limits, not with the range from setInputRange; a side that
        // does not widen keeps the range it was given.
        if (in.registeredLow > low) {
            in.registeredLow = low;
            in.rangeLow = low;
        }
        if (high > in.registeredHigh) {
            in.registeredHigh = high;
            in.rangeHigh = high;
        }
        return;
    }
    if (inputCount >= kMaxTechnologyInputs) {
        ktf_error(KTFErrorOverflow, QStringLiteral("KTFTechnology::addInput: too many inputs"), 0);
        return;
    }
    KTFInput& in = inputs[inputCount];
    in.name = name;
    in.registeredLow = in.rangeLow = low;
    in.registeredHigh = in.rangeHigh = high;
    // A range of 0 to 10 starts with nominal, value and mean at 5 and sdev at 0.5.
    const double middle = (low + high) * 0.5;
    in.nominal = in.value = in.mean = middle;
    in.distribution = KTFDistributionGaussian;
    in.sdev = middle / 10;
    ++inputCount;
}

bool KTFTechnology::getInputRange(const QString& name, double* low, double* high) const
{
    const int i = findInput(name);
    if (i < 0) {
        noSuch("getInputRange", "input", name);
        return false;
    }
    if (low)
        *low = inputs[i].rangeLow;
    if (high)
        *high = inputs[i].rangeHigh;
    return true;
}

void KTFTechnology::setInputRange(const QString& name, double low, double high)
{
    const int i = findInput(name);
    if (i < 0) {
        noSuch("setInputRange", "input", name);
        return;
    }
    inputs[i].rangeLow = low;
    inputs[i].rangeHigh = high;
}

// An unknown name gives 0.0, just as a nominal of 0 does; ok tells them apart.
double KTFTechnology::getInputNominal(const QString& name, bool* ok) const
{
    const int i = findInput(name);
    setOk(ok, i >= 0);
    if (i < 0) {
        noSuch("getInputNominal", "input", name);
        return 0.0;
    }
    return inputs[i].nominal;
}

// Also resets the current value and the distribution's mean, and puts sdev at a tenth: 0.5 gives
// 0.05. The kind is kept.
void KTFTechnology::setInputNominal(const QString& name, double x)
{
    const int i = findInput(name);
    if (i < 0) {
        noSuch("setInputNominal", "input", name);
        return;
    }
    KTFInput& in = inputs[i];
    in.nominal = in.value = in.mean = x;
    in.sdev = x / 10;
}

double KTFTechnology::getInputRValue(const QString& name, bool* ok) const
{
    const int i = findInput(name);
    setOk(ok, i >= 0);
    if (i < 0) {
        noSuch("getInputRValue", "input", name);
        return 0.0;
    }
    return inputs[i].value;
}

// Moves the current value alone; a later setInputNominal overwrites it.
void KTFTechnology::setInputRValue(const QString& name, double x)
{
    const int i = findInput(name);
    if (i < 0) {
        noSuch("setInputRValue", "input", name);
        return;
    }
    inputs[i].value = x;
}

// Not const, because it may correct the stored entry. An unknown name gets a default-constructed
// result without a message.
KTFDistribution KTFTechnology::getInputDistribution(const QString& name)
{
    KTFDistribution d;
    const int i = findInput(name);
    if (i < 0)
        return d;
    KTFInput& in = inputs[i];
    // setInputNominal writes mean and sdev without regard to the kind, so an exponential input can
    // arrive here with the two unequal. The corrected mean is stored, so the next call does not
    // repeat the message.
    if (in.distribution == KTFDistributionExponential && in.mean != in.sdev) {
        exponentialMeanMessage();
        in.mean = in.sdev;
    }
    d.kind = in.distribution;
    d.mean = in.mean;
    d.sdev = in.sdev;
    return d;
}

void KTFTechnology::setInputDistribution(const QString& name, int kind, double mean, double sdev)
{
    const int i = findInput(name);
    if (i < 0)
        return;
    // The same rule as when a file is read: sdev wins, so 2 and 3 are stored as 3 and 3.
    if (kind == KTFDistributionExponential && mean != sdev) {
        exponentialMeanMessage();
        mean = sdev;
    }
    inputs[i].distribution = kind;
    inputs[i].mean = mean;
    inputs[i].sdev = sdev;
}

// ---- outputs

int KTFTechnology::findOutput(const QString& name) const
{
    for (int i = 0; i < outputCount && i < kMaxTechnologyOutputs; ++i)
        if (outputs[i].name == name)
            return i;
    return -1;
}

void KTFTechnology::addOutput(const QString& name)
{
    if (outputCount >= kMaxTechnologyOutputs) {
        ktf_error(KTFErrorOverflow, QStringLiteral("KTFTechnology::addOutput: too many outputs"), 0);
        return;
    }
    if (findOutput(name) >= 0)
        return;
    // The entry's SPC limits stay: a reloaded model gets back the limits its
    // output had before it was removed.
    KTFOutput& out = outputs[outputCount];
    // The slot may still hold a removed output, so its results are cleared here.
    out.name = name;
    out.hasExperiment = false;
    out.experiment = 0.0;
    out.failed = 0.0;
    out.target = 0.0;
    ++outputCount;
}

void KTFTechnology::removeOutput(const QString& name)
{
    const int i = findOutput(name);
    if (i < 0)
        return;
    // The swap puts the removed entry, limits included, just past the end, in the slot the next
    // addOutput takes. It also moves the last output: removing A from A, B, C leaves C, B, so an
    // index from findOutput does not outlast a removal.
    std::swap(outputs[i], outputs[outputCount - 1]);
    --outputCount;
}

double KTFTechnology::getOutputFailed(const QString& name, bool* ok) const
{
    const int i = findOutput(name);
    setOk(ok, i >= 0);
    if (i < 0) {
        noSuch("getOutputFailed", "output", name);
        return 0.0;
    }
    return outputs[i].failed;
}

void KTFTechnology::setOutputFailed(const QString& name, double x)
{
    const int i = findOutput(name);
    if (i < 0) {
        noSuch("setOutputFailed", "output", name);
        return;
    }
    outputs[i].failed = x;
}

double KTFTechnology::getOutputTarget(const QString& name, bool* ok) const
{
    const int i = findOutput(name);
    setOk(ok, i >= 0);
    if (i < 0) {
        noSuch("getOutputTarget", "output", name);
        return 0.0;
    }
    return outputs[i].target;
}

void KTFTechnology::setOutputTarget(const QString& name, double x)
{
    const int i = findOutput(name);
    if (i < 0) {
        noSuch("setOutputTarget", "output", name);
        return;
    }
    outputs[i].target = x;
}

// For a known name x is written even when no result was set, and is then the 0 from addOutput, so
// the return value decides. An unknown name leaves x alone.
bool KTFTechnology::hasExperimentalResult(const QString& name, double* x) const
{
    const int i = findOutput(name);
    if (i < 0) {
        noSuch("hasExperimentalResult", "output", name);
        return false;
    }
    if (x)
        *x = outputs[i].experiment;
    return outputs[i].hasExperiment;
}

void KTFTechnology::setExperimentalResult(const QString& name, double x)
{
    const int i = findOutput(name);
    if (i < 0) {
        noSuch("setExperimentalResult", "output", name);
        return;
    }
    outputs[i].experiment = x;
    outputs[i].hasExperiment = true;
}

// Either array may be null if it is not wanted; an unknown name leaves both untouched.
bool KTFTechnology::getSpcLimits(const QString& name, double limits[kSpcLimitCount], int enabled[kSpcLimitCount]) const
{
    const int i = findOutput(name);
    if (i < 0) {
        noSuch("getSpcLimits", "output", name);
        return false;
    }
    for (int k = 0; k < kSpcLimitCount; ++k) {
        if (limits)
            limits[k] = outputs[i].spc[k];
        if (enabled)
            enabled[k] = outputs[i].spcEnabled[k];
    }
    return true;
}

// Unlike getSpcLimits, this needs both arrays. The number of a disabled limit is stored too, so a
// reader has to look at the enabled flags.
void KTFTechnology::setSpcLimits(const QString& name, const double limits[kSpcLimitCount],
                                 const int enabled[kSpcLimitCount])
{
    const int i = findOutput(name);
    if (i < 0) {
        noSuch("setSpcLimits", "output", name);
        return;
    }
    for (int k = 0; k < kSpcLimitCount; ++k) {
        outputs[i].spc[k] = limits[k];
        outputs[i].spcEnabled[k] = enabled[k];
    }
}

KTFTechnology* ktf_technology()
{
    return registeredTechnology();
}

// Stores the pointer without taking ownership: the previous object is not destroyed, and null
// unregisters. The object has to live for as long as it is registered.
void ktf_settechnology(KTFTechnology* technology)
{
    registeredTechnology() = technology;
}
