#pragma once
// Response-surface models: one process output as a function of up to 64
// process inputs, either a polynomial in the normalised, transformed inputs
// or a generic formula that the 2D command language evaluates. Input values
// that are not given come from the process technology by the input's name.

#include <framework/registry/registry.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// A model file holds at most this many inputs and coefficients, the size of
// the technology's input table.
constexpr int kMaxRsmInputs = 64;
constexpr int kMaxRsmCoefficients = 64;
// responseRange samples an input's interval at this many evenly spaced points.
constexpr int kResponseRangeSamples = 21;

// Model kinds; only the polynomial and the generic model are evaluated.
enum KTFRsmModel : int { KTFRsmNone = 0, KTFRsmPoly = 1, KTFRsmNN = 2, KTFRsmGeneric = 3, KTFRsmRBF = 4 };

struct KTFRsmInput {
    QString name;
    double low = 0.0; // the range after the transform, low <= high
    double high = 0.0;
    int transform = 0;
};

struct KTFRsm {
    double outputLow = 0.0;
    double outputHigh = 0.0;
    double outputRange = 0.0;
    QString outputName;
    KTFRsmInput inputs[kMaxRsmInputs];
    int inputCount = 0;
    double rangeMin[kMaxRsmInputs] = {};
    double rangeMax[kMaxRsmInputs] = {};
    int model = KTFRsmNone;
    double measuredShift = 0.0; // experiment minus the model at the nominal inputs
    int dataCount = 0;
    std::vector<std::vector<double>> data; // per point: the inputs, then the output
    int polyTerms = 0;                     // 0 linear, 1 quadratic, 3 cubic
    double constant = 0.0;
    double cubic[kMaxRsmInputs] = {};
    double quadratic[kMaxRsmInputs] = {};
    double linear[kMaxRsmInputs] = {};
    double interaction[kMaxRsmInputs][kMaxRsmInputs] = {};  // u_i u_j, i < j
    double interaction2[kMaxRsmInputs][kMaxRsmInputs] = {}; // u_i^2 u_j, i != j
    QString expression;
    QString coefficientNames[kMaxRsmCoefficients];
    double coefficientValues[kMaxRsmCoefficients] = {};
    int coefficientCount = 0;
    QString title;
    std::vector<QString> info;
    int infoCount = 0;

    // The name of input i; outside the inputs a Lookup report and an empty name.
    QString inputName(int i) const;
    int inputIndex(const QString& name) const;
    // Smallest and largest calibrated output along input i over [a, b], from
    // 21 samples; stored in rangeMin[i] / rangeMax[i] and written where given.
    void responseRange(int i, double a, double b, double* min, double* max);
};

double ktfrsm_transform(const KTFRsmInput& input, double x);
// The polynomial of the normalised inputs u (one per model input).
double ktfrsm_polynomial(const KTFRsm& m, const double* u);
// The model's output for raw input values, one per model input.
double ktfrsm_evaluate(const KTFRsm& m, const double* values);
double ktfrsm_evalnominal(const KTFRsm& m);
// At the technology's current values with two inputs set by name; -1 when
// either name is not an input of the model.
double ktfrsm_evalpair(const KTFRsm& m, const QString& name1, double x1, const QString& name2, double x2);
// The unscaled polynomial at the current values with input i set to x.
double ktfrsm_evalpoly(const KTFRsm& m, int i, double x);
double ktfrsm_evalgeneric(const KTFRsm& m, int i, double x);
double ktfrsm_evalexpr(const KTFRsm& m, const double* values);
// "eval " followed by the text.
QString ktfrsm_evalcommand(const QString& text);
// The exact command text a generic model runs for raw input values, or an
// empty text (after a report) when the model's texts could smuggle in further
// commands.
QByteArray ktfrsm_genericcommand(const KTFRsm& m, const double* values);

// The 2D command language sits above this layer and registers how generic
// models are run: `run` builds the language's evaluator object around one
// zpcs_run of the text (with the result slot given, no callback, echo off)
// and returns its status, after flagging the language's current 2D view for
// a redraw unless its redraws are held (the view is known only while the
// evaluator lives). Without a registered runner a generic model gives 0, as
// a text that fails to run does.
struct KTFCommandLanguage {
    std::function<int(const QByteArray& text, double* result)> run;
};
// The runner is a registry kind the command language's install provides.
struct GenericModelRunnerKind {
    using Provider = decltype(KTFCommandLanguage::run);
    static constexpr const char* name = "zp2d.data.generic-model-runner";
};
void ktfrsm_setcommandlanguage(const KTFCommandLanguage& language);
KTFCommandLanguage ktfrsm_commandlanguage();
