#pragma once
// The process technology the statistical tools work on: process inputs with
// range, nominal, current value and distribution, and outputs with SPC limits,
// experimental, failed and target values, all found by name. Response-surface
// files register into it, technology files update it, production-mode tools
// read and change single values.

#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// The technology and model files size their tables for this many entries.
constexpr int kMaxTechnologyInputs = 64;
constexpr int kMaxTechnologyOutputs = 64;
// USL, UCL, CS, LCL, LSL.
constexpr int kSpcLimitCount = 5;

// Distribution kinds of an input.
enum KTFDistributionKind : int {
    KTFDistributionFlat = 0,
    KTFDistributionGaussian = 1,
    KTFDistributionExponential = 2,
    KTFDistributionLogNormal = 3,
    KTFDistributionGamma = 4,
};

struct KTFDistribution {
    int kind = 0;
    double mean = 0.0;
    double sdev = 0.0;
};

struct KTFInput {
    QString name;
    double rangeLow = 0.0;
    double rangeHigh = 0.0;
    double registeredLow = 0.0; // widest range addInput has seen
    double registeredHigh = 0.0;
    double nominal = 0.0;
    double value = 0.0; // the current (R) value models are evaluated at
    int distribution = 0;
    double mean = 0.0;
    double sdev = 0.0;
};

struct KTFOutput {
    QString name;
    double spc[kSpcLimitCount] = {};
    int spcEnabled[kSpcLimitCount] = {};
    bool hasExperiment = false;
    double experiment = 0.0;
    double failed = 0.0;
    double target = 0.0;
};

struct KTFMeasuredValue {
    QString name;
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
};

class KTFTechnology {
public:
    QString title;
    KTFInput inputs[kMaxTechnologyInputs];
    KTFOutput outputs[kMaxTechnologyOutputs];
    std::vector<std::vector<KTFMeasuredValue>> measured;
    int inputCount = 0;
    int outputCount = 0;

    // Unknown names: the lookups give -1; every getter and setter below
    // writes "KTFTechnology::<op>: no such input: <name>" (or output) on
    // standard error and changes nothing; getters then give 0 and leave their
    // out-parameters alone, and report the miss through ok / their result.

    int findInput(const QString& name) const;
    // Adds the input, or only widens the range registered so far.
    void addInput(const QString& name, double low, double high);
    bool getInputRange(const QString& name, double* low, double* high) const;
    void setInputRange(const QString& name, double low, double high);
    double getInputNominal(const QString& name, bool* ok = nullptr) const;
    // Sets nominal, current value and mean to x and sdev to x / 10.
    void setInputNominal(const QString& name, double x);
    double getInputRValue(const QString& name, bool* ok = nullptr) const;
    void setInputRValue(const QString& name, double x);
    // An exponential distribution needs mean = sdev: a stored one that differs
    // is corrected (with a message). An unknown name gives {0, 0, 0} silently.
    KTFDistribution getInputDistribution(const QString& name);
    void setInputDistribution(const QString& name, int kind, double mean, double sdev);

    int findOutput(const QString& name) const;
    // A new output takes the next entry with the SPC limits that entry holds.
    void addOutput(const QString& name);
    // Swaps the output with the last one in use and drops it.
    void removeOutput(const QString& name);
    double getOutputFailed(const QString& name, bool* ok = nullptr) const;
    void setOutputFailed(const QString& name, double x);
    double getOutputTarget(const QString& name, bool* ok = nullptr) const;
    void setOutputTarget(const QString& name, double x);
    // Writes the stored result to x (also without a result) when x is given.
    bool hasExperimentalResult(const QString& name, double* x) const;
    void setExperimentalResult(const QString& name, double x);
    bool getSpcLimits(const QString& name, double limits[kSpcLimitCount], int enabled[kSpcLimitCount]) const;
    void setSpcLimits(const QString& name, const double limits[kSpcLimitCount], const int enabled[kSpcLimitCount]);

    // A technology file ("TECFILE") from its start: the title, and values of
    // names already registered. Problems are reported and reading goes on;
    // false, with nothing set, for a file cut inside its last line.
    bool readFile(QIODevice* device);
    // Replaces the measured rows by a measured-data file's table; the number
    // of experiments. The device is read twice. -1, with the rows kept, for a
    // file cut inside its last line.
    int readMeasuredData(QIODevice* device);
};

// Splits a line at double quotes into quoted texts and the blank-separated
// words between them.
QStringList ktf_tokenize(const QString& line);

// The 2D plug-in object creates the one technology and registers it here for
// as long as it lives; the data layer and the models reach it through this.
KTFTechnology* ktf_technology();
void ktf_settechnology(KTFTechnology* technology);
