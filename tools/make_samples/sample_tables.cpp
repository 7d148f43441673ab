// The tabular samples (see sample_tables.h), in the plain-text formats the
// 2D plug-in's loaders read: user data blocks (IV logs), "STATFILE" columns,
// "RSMFILE" polynomial models, a "TECFILE", a measured-data table and an HRX
// table (CSV with an input/output tag line).
#include <tools/make_samples/sample_tables.h>

#include <tools/make_samples/mosfet_model.h>
#include <tools/make_samples/mosfet_structure.h>

#include <platform/dw_savefile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace MakeSamples {

namespace {

// The IV model: a smooth long-channel law with velocity saturation, channel
// length modulation and an exponential subthreshold tail, tied to the
// structure's 0.4 V threshold and scaled to the saturation current below.
constexpr double kThreshold = 0.40;         // V
constexpr double kSlopeFactor = 1.35;       // subthreshold swing / (kT/q ln 10)
constexpr double kThermalVoltage = 0.025852;
constexpr double kCriticalVoltage = 1.2;    // Ec * L, V
constexpr double kLengthModulation = 0.06;  // 1/V
constexpr double kNominalIdsat = 520e-6;    // A/um at Vg = Vd = 1.5 V
constexpr double kSupply = 1.5;             // V
constexpr double kVoltageStep = 0.05;       // V between IV points
constexpr double kGateSweepDrains[] = {0.05, 1.5};
constexpr double kFamilyGates[] = {0.6, 0.8, 1.0, 1.2, 1.5};
// Wafer statistics: this many devices, reproducibly drawn.
constexpr int kStatisticsSamples = 400;
constexpr uint64_t kSeed = 20261215;

// Charge-based long-channel current (forward minus reverse inversion
// charge), reduced at high gate overdrive (velocity saturation, by the
// source-end charge only, so the current never falls with the drain bias)
// and raised by channel length modulation.
double unscaledCurrent(double vg, double vd)
{
    const double pinch = (vg - kThreshold) / kSlopeFactor;
    auto charge = [](double v) {
        const double l = std::log1p(std::exp(v / (2.0 * kThermalVoltage)));
        return l * l;
    };
    const double forward = charge(pinch), reverse = charge(pinch - vd);
    const double overdrive = 2.0 * kThermalVoltage * std::sqrt(forward);
    return (forward - reverse) / (1.0 + overdrive / kCriticalVoltage) * (1.0 + kLengthModulation * vd);
}

// Inputs and outputs of the process models, in the technology's units.
struct Input {
    const char* name;
    double low, high, nominal, sdev;
};
constexpr Input kInputs[] = {
    {"Gate Length", 0.20, 0.30, 0.25, 0.008},     // um
    {"Oxide Thickness", 3.6, 4.4, 4.0, 0.08},     // nm
    {"Channel Implant", 6.0, 10.0, 8.0, 0.25},    // 1e17 cm^-3 peak
};
constexpr int kInputCount = 3;

// Each output is a quadratic polynomial in the inputs' deviations from the
// middle of their ranges, d = u - 0.5 with u in [0, 1] over the range, on
// the output's scale [low, high] normalised to [0, 1].
struct Output {
    const char* name;
    const char* title;
    double low, high;
    double centre;                 // at d = 0
    double linear[kInputCount];    // per d_i
    double quadratic[kInputCount]; // per d_i^2
    double lengthOxide;            // per d_0 d_1
    double noise;                  // wafer-to-wafer scatter, output units
    double usl, ucl, cs, lcl, lsl; // SPC limits, output units
};
const Output kOutputs[] = {
    {"Vt", "Threshold voltage", 0.2, 0.6, 0.5, {0.25, 0.3, 0.45}, {-0.15, 0.0, 0.02}, 0.0, 0.006,
     0.50, 0.46, 0.40, 0.34, 0.30},
    {"Idsat", "Saturation current", 300.0, 700.0, 0.55, {-0.25, -0.15, -0.12}, {0.08, 0.02, 0.0}, 0.03, 6.0,
     620.0, 580.0, 520.0, 460.0, 420.0},
};

double unit(int i, double x) { return (x - kInputs[i].low) / (kInputs[i].high - kInputs[i].low); }

double evaluate(const Output& o, const double* x)
{
    double d[kInputCount];
    for (int i = 0; i < kInputCount; ++i)
        d[i] = unit(i, x[i]) - 0.5;
    double p = o.centre + o.lengthOxide * d[0] * d[1];
    for (int i = 0; i < kInputCount; ++i)
        p += o.linear[i] * d[i] + o.quadratic[i] * d[i] * d[i];
    return o.low + p * (o.high - o.low);
}

// A reproducible generator (SplitMix64) and Gaussian draws (Box-Muller), so
// the samples are the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    double uniform()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (double(z >> 11) + 0.5) / 9007199254740992.0;
    }
    double gaussian()
    {
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        return r * std::cos(6.283185307179586 * uniform());
    }

private:
    uint64_t m_state;
};

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

void ivBlock(std::string& out, const std::string& title, const char* sweptName, double fixedBias, bool gateSwept)
{
    const int points = int(std::lround(kSupply / kVoltageStep)) + 1;
    out += title + "\n" + std::to_string(points) + " 2 2\n" + sweptName + "\nId\n";
    for (int k = 0; k < points; ++k) {
        const double v = k * kVoltageStep;
        const double id = gateSwept ? drainCurrent(v, fixedBias) : drainCurrent(fixedBias, v);
        out += number(v) + " " + number(id) + "\n";
    }
}

} // namespace

bool saveText(const std::string& path, const std::string& text, std::string* error)
{
    DW_SaveFile file;
    if (file.open(path.c_str()) && file.write(text.data(), text.size()) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

double drainCurrent(double vg, double vd)
{
    if (vd <= 0.0)
        return 0.0;
    // A floor of gate-induced leakage keeps a log plot finite at Vg = 0.
    constexpr double kLeakage = 1e-13;
    return kNominalIdsat * unscaledCurrent(vg, vd) / unscaledCurrent(kSupply, kSupply) + kLeakage * vd;
}

std::vector<double> gateSweepDrains()
{
    return std::vector<double>(std::begin(kGateSweepDrains), std::end(kGateSweepDrains));
}

std::vector<double> drainFamilyGates()
{
    return std::vector<double>(std::begin(kFamilyGates), std::end(kFamilyGates));
}

std::string gateSweepTitle(double vd) { return "Vd = " + number(vd) + " V"; }
std::string drainFamilyTitle(double vg) { return "Vg = " + number(vg) + " V"; }

bool writeGateSweep(const std::string& path, std::string* error)
{
    // No comment before the first block: the file's kind is told by its
    // first two lines, a title and a count line.
    std::string out;
    for (double vd : kGateSweepDrains)
        ivBlock(out, gateSweepTitle(vd), "Vg", vd, true);
    return saveText(path, out, error);
}

bool writeDrainFamily(const std::string& path, std::string* error)
{
    std::string out;
    for (double vg : kFamilyGates)
        ivBlock(out, drainFamilyTitle(vg), "Vd", vg, false);
    return saveText(path, out, error);
}

bool writeChannelProfile(const std::string& path, const std::vector<ChannelPoint>& channel, double depth,
                         std::string* error)
{
    char title[64];
    std::snprintf(title, sizeof title, "Along the channel, %.1f nm below the oxide\n", depth * 1000.0);
    std::string out = title;
    out += std::to_string(channel.size()) + " 5 5\n";
    out += "x\nAbs Net Doping\nElectron Conc\nHole Conc\nPotential\n";
    for (const ChannelPoint& p : channel)
        out += number(p.x) + " " + number(std::fabs(p.netDoping)) + " " + number(p.electrons) + " " +
               number(p.holes) + " " + number(p.potential) + "\n";
    return saveText(path, out, error);
}

bool writeStatistics(const std::string& path, std::string* error)
{
    Random random(kSeed);
    std::vector<std::vector<double>> columns(kInputCount + 2);
    for (int k = 0; k < kStatisticsSamples; ++k) {
        double x[kInputCount];
        for (int i = 0; i < kInputCount; ++i) {
            x[i] = kInputs[i].nominal + kInputs[i].sdev * random.gaussian();
            columns[size_t(i)].push_back(x[i]);
        }
        for (int o = 0; o < 2; ++o)
            columns[size_t(kInputCount + o)].push_back(evaluate(kOutputs[o], x) +
                                                       kOutputs[o].noise * random.gaussian());
    }
    // One value-only numeric column (flag 4) per quantity.
    std::string out = "STATFILE " + std::to_string(kStatisticsSamples) + "\n";
    for (int i = 0; i < kInputCount; ++i)
        out += std::string("C ") + std::to_string(i + 1) + " 4 R " + kInputs[i].name + "\n";
    for (int o = 0; o < 2; ++o)
        out += std::string("C ") + std::to_string(kInputCount + o + 1) + " 4 R " + kOutputs[o].name + "\n";
    for (const std::vector<double>& column : columns) {
        std::string line;
        for (size_t k = 0; k < column.size(); ++k) {
            line += number(column[k]);
            // Continuation lines keep the file readable in an editor. The
            // reader joins them with a blank of its own and reads a second
            // blank as one more value (0), so the backslash follows the
            // value directly.
            line += (k + 1) % 10 == 0 && k + 1 < column.size() ? "\\\n" : (k + 1 < column.size() ? " " : "");
        }
        out += line + "\n";
    }
    return saveText(path, out, error);
}

bool writeResponseSurface(const std::string& path, int output, std::string* error)
{
    const Output& o = kOutputs[output];
    // The polynomial in u = d + 1/2 that the reader evaluates.
    double constant = o.centre, linear[kInputCount], quadratic[kInputCount];
    double interaction[kInputCount][kInputCount] = {};
    for (int i = 0; i < kInputCount; ++i) {
        constant += -0.5 * o.linear[i] + 0.25 * o.quadratic[i];
        linear[i] = o.linear[i] - o.quadratic[i];
        quadratic[i] = o.quadratic[i];
    }
    interaction[0][1] = o.lengthOxide;
    linear[0] -= 0.5 * o.lengthOxide;
    linear[1] -= 0.5 * o.lengthOxide;
    constant += 0.25 * o.lengthOxide;

    std::string out = std::string("RSMFILE ") + quoted(o.title) + "\n";
    out += "# Response surface of the generated n-MOSFET, quadratic in the process inputs\n";
    out += "PROCESS \"Generated 0.25 um NMOS\"\n";
    out += std::string("OUTPUT ") + quoted(o.name) + " " + number(o.low) + " " + number(o.high) + "\n";
    for (const Input& in : kInputs)
        out += "INPUT " + quoted(in.name) + " " + number(in.low) + " " + number(in.high) + " " + number(in.nominal) +
               "\n";
    out += "MODEL POLY\n";
    out += "CONSTANT " + number(constant) + "\n";
    out += "LINEAR";
    for (double v : linear)
        out += " " + number(v);
    out += "\nQUADRATIC";
    for (double v : quadratic)
        out += " " + number(v);
    out += "\n";
    for (int f = 0; f + 1 < kInputCount; ++f) {
        out += "INTERACTIVE";
        for (int l = f + 1; l < kInputCount; ++l)
            out += " " + number(interaction[f][l]);
        out += "\n";
    }
    out += "INFO\nFitted to the generated device: nominal gate length 0.25 um, 4 nm oxide.\n";
    return saveText(path, out, error);
}

bool writeTechnology(const std::string& path, std::string* error)
{
    std::string out = "TECFILE Generated 0.25 um NMOS\n";
    out += "# Nominal process, its spread and the control limits of the outputs.\n";
    out += "# Load after the response-surface files: they register the names.\n";
    for (const Input& in : kInputs) {
        out += "NOMINAL " + quoted(in.name) + " " + number(in.nominal) + "\n";
        out += "DISTRIBUTION " + quoted(in.name) + " GAUSSIAN " + number(in.nominal) + " " + number(in.sdev) + "\n";
    }
    double nominal[kInputCount];
    for (int i = 0; i < kInputCount; ++i)
        nominal[i] = kInputs[i].nominal;
    for (const Output& o : kOutputs) {
        out += "SPC " + quoted(o.name) + " " + number(o.usl) + " " + number(o.ucl) + " " + number(o.cs) + " " +
               number(o.lcl) + " " + number(o.lsl) + "\n";
        out += "MEASURED " + quoted(o.name) + " " + number(evaluate(o, nominal) + o.noise) + "\n";
    }
    out += "INFO\nThe measured values are those of the first wafer of mosfet_measured.txt.\n";
    return saveText(path, out, error);
}

bool writeMeasuredData(const std::string& path, std::string* error)
{
    // Eight wafers around the nominal process; the first is the device of
    // the IV logs.
    constexpr int kWafers = 8;
    Random random(kSeed + 1);
    std::string out = "# Measured wafers of the generated n-MOSFET process\n";
    for (const Input& in : kInputs)
        out += quoted(in.name) + " ";
    out += std::string(kOutputs[0].name) + " " + kOutputs[1].name + "\n";
    for (int w = 0; w < kWafers; ++w) {
        double x[kInputCount];
        for (int i = 0; i < kInputCount; ++i)
            x[i] = kInputs[i].nominal + (w == 0 ? 0.0 : kInputs[i].sdev * random.gaussian());
        std::string row;
        for (double v : x)
            row += number(v) + " ";
        for (int o = 0; o < 2; ++o) {
            const double v = evaluate(kOutputs[o], x) + kOutputs[o].noise * (w == 0 ? 1.0 : random.gaussian());
            // The measurement interval: value(low,high).
            row += number(v) + "(" + number(v - kOutputs[o].noise) + "," + number(v + kOutputs[o].noise) + ")";
            row += o == 0 ? " " : "\n";
        }
        out += row;
    }
    return saveText(path, out, error);
}

bool writeRunTable(const std::string& path, std::string* error)
{
    // A three-level full factorial over the inputs: 27 simulation runs.
    constexpr int kLevels = 3;
    std::string out;
    for (const Input& in : kInputs)
        out += std::string(in.name) + ",";
    out += std::string(kOutputs[0].name) + "," + kOutputs[1].name + "\n";
    out += "input,input,input,output,output\n";
    for (int a = 0; a < kLevels; ++a)
        for (int b = 0; b < kLevels; ++b)
            for (int c = 0; c < kLevels; ++c) {
                const int level[kInputCount] = {a, b, c};
                double x[kInputCount];
                for (int i = 0; i < kInputCount; ++i)
                    x[i] = kInputs[i].low + (kInputs[i].high - kInputs[i].low) * level[i] / (kLevels - 1);
                for (double v : x)
                    out += number(v) + ",";
                out += number(evaluate(kOutputs[0], x)) + "," + number(evaluate(kOutputs[1], x)) + "\n";
            }
    return saveText(path, out, error);
}

} // namespace MakeSamples
