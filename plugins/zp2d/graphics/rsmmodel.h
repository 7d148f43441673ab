#pragma once
// What the response-surface curves, their limits and their overlays share:
// a level's model, the curve it belongs to, the family values of the
// production-mode controller and the model's value along the x input with
// every other input held at the technology's current value.

#include <QString>

#include <vector>

struct KTFRsm;
class KTFTechnology;

namespace Zp2d {

class Plot;

// Samples per curve (and per axis of the surfaces) of an increment code:
// 0 five, 1 ten, 2 twenty, 3 fifty; 0 for any other code.
int rsmSampleCount(int increment);
// Family limits always sample each curve at this many points.
constexpr int kRsmFamilyLimitSamples = 50;

// The model of a level of a response-surface plot, or none.
KTFRsm* rsmLevelModel(const Plot& plot, int level);
// The number of response names in use (yCount, within the table).
int rsmResponseCount(const Plot& plot);
// The index of the last response name equal to the model's response, or -1.
int rsmResponseIndex(const Plot& plot, const KTFRsm& model);
// True for an empty name and for "None" in any case.
bool rsmNoInput(const QString& name);

// The values of the family input's controller: `found` without a
// controller is false; `list` is set for a controller in list mode, whose
// values replace the family input, while one value only names the curve.
struct RsmFamilyValues {
    bool found = false;
    bool list = false;
    std::vector<double> values;
};
RsmFamilyValues rsmFamilyValues(const Plot& plot, const QString& familyName);

// The model's output at x along input xIndex, every other input at the
// technology's current value and the family input (familyIndex >= 0) at
// familyValue, plus the calibration offset.
double rsmModelValue(const KTFRsm& model, int xIndex, double x, int familyIndex, double familyValue);
// The same through the polynomial or generic path of the curves (the x input
// only): polynomial x scale + minimum, generic as is, other kinds 0; plus
// the offset.
double rsmResponseAt(const KTFRsm& model, int xIndex, double x);
// A response normalised by the model's output range when the plot asks for
// it; false (value untouched) for a model whose output range is 0, which
// has no normalised form.
bool rsmNormalised(const Plot& plot, const KTFRsm& model, double* y);

} // namespace Zp2d
