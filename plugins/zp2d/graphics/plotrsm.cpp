// Response-surface plots in the one-input mode: the world limits of plain
// and family curves, and the measured experiments that match the current
// operating point.

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/rsmmodel.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/prodmodedlg.h>
#include <zp2d/graphics/zp2dview.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zp2d {

namespace {

// Running minimum and maximum of the values joined so far. The flag tells an untouched span from
// one lying at 0, so the first value replaces both zeros: joining 5 and then 8 gives 5 to 8, not 0
// to 8.
struct Span {
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    void join(double v)
    {
        if (!any) {
            low = high = v;
            any = true;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
};

// A filter of 2 accepts every response; any other filter keeps the responses whose axis scale
// equals it, so 1 keeps the logarithmic ones.
bool wanted(const Plot& plot, int i, int scaleFilter)
{
    return scaleFilter == 2 || scaleFilter == plot.quantityScale(i);
}

// The technology range of the x input; false (and a message from the
// technology) for an input it does not have.
bool xRange(const Plot& plot, double* low, double* high)
{
    const KTFTechnology* technology = ktf_technology();
    const QString name = plot.xName();
    if (!technology || rsmNoInput(name))
        return false;
    return technology->getInputRange(name, low, high);
}

// The x part of the limits common to both rules; false without an x range.
bool xLimits(const Plot& plot, WorldPoint* minimum, WorldPoint* maximum, bool raw, double* low, double* high)
{
    // low and high come back in linear units because the callers evaluate the models with them;
    // only minimum and maximum get the logarithm. Without a range neither point is touched here.
    if (!xRange(plot, low, high))
        return false;
    const bool logarithmic = plot.valueAxisScale() == 1 && !raw;
    if (minimum)
        minimum->x = logarithmic ? plot.floorLog10(*low) : *low;
    if (maximum)
        maximum->x = logarithmic ? plot.floorLog10(*high) : *high;
    return true;
}

// With nothing joined, both y limits become 0, so the caller gets a flat range and not whatever
// the points held before.
void storeY(const Span& span, WorldPoint* minimum, WorldPoint* maximum)
{
    if (minimum)
        minimum->y = span.any ? span.low : 0.0;
    if (maximum)
        maximum->y = span.any ? span.high : 0.0;
}

} // namespace

// Turns the increment code into a number of samples. A code outside 0 to 3 gives 0, which a caller
// has to handle before dividing by it.
int rsmSampleCount(int increment)
{
    switch (increment) {
    case 0: return 5;
    case 1: return 10;
    case 2: return 20;
    case 3: return 50;
    default: return 0;
    }
}

// Null for a level out of range, a slot without data or data without a response surface. The data
// set keeps ownership, so the pointer must not be deleted or kept beyond it.
KTFRsm* rsmLevelModel(const Plot& plot, int level)
{
    if (level < 0 || level >= int(plot.levels.size()))
        return nullptr;
    KTFStructure* data = ktf_slot(plot.levels[size_t(level)].slot);
    return data ? data->rsm.get() : nullptr;
}

// The clamp bounds every loop over yNames in this code, whatever count the display settings hold.
int rsmResponseCount(const Plot& plot)
{
    return std::clamp(plot.display.rsm.oneD.yCount, 0, kMaxResponseCurves);
}

// The search runs on after a match, so with a duplicate name the last one counts: names A, B, A
// and a model output A give 2. The result is -1 when the model's output is not among the selected
// responses.
int rsmResponseIndex(const Plot& plot, const KTFRsm& model)
{
    int found = -1;
    for (int i = 0; i < rsmResponseCount(plot); ++i)
        if (plot.display.rsm.oneD.yNames[size_t(i)] == model.outputName)
            found = i;
    return found;
}

bool rsmNoInput(const QString& name)
{
    return name.isEmpty() || name.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
}

// The values come from the input's controller in the dialog: its whole list for kind 2, otherwise
// its one current value. The list flag matters to rsmFamilyLimits, which overrides the family
// input only when it is set. Without a view, dialog or controller the default result is returned.
RsmFamilyValues rsmFamilyValues(const Plot& plot, const QString& familyName)
{
    RsmFamilyValues family;
    const ProdModeDlg* dialog = plot.view ? plot.view->prodModeDlg() : nullptr;
    const ProdController* controller = dialog ? dialog->controller(familyName) : nullptr;
    if (!controller)
        return family;
    family.found = true;
    if (controller->kind() == 2) {
        family.list = true;
        family.values = controller->listValues();
    } else {
        family.values.push_back(controller->value());
    }
    return family;
}

// Builds the full input vector and evaluates the model on it. Each input starts at its technology
// value and the family and x inputs are then replaced: with three inputs, x index 0 and family
// index 2 the vector is x, technology value, family value. An index outside the inputs, such as
// -1, replaces nothing.
double rsmModelValue(const KTFRsm& model, int xIndex, double x, int familyIndex, double familyValue)
{
    const KTFTechnology* technology = ktf_technology();
    const int n = std::clamp(model.inputCount, 0, kMaxRsmInputs);
    double values[kMaxRsmInputs] = {};
    for (int i = 0; i < n; ++i)
        values[i] = technology ? technology->getInputRValue(model.inputs[i].name) : 0.0;
    if (familyIndex >= 0 && familyIndex < n)
        values[familyIndex] = familyValue;
    // Written after the family value, so x wins if both indices name the same input.
    if (xIndex >= 0 && xIndex < n)
        values[xIndex] = x;
    return ktfrsm_evaluate(model, values) + model.measuredShift;
}

// The polynomial result is a fraction of the output range and is scaled back here: 0.5 with range
// 10 and low 2 gives 7. The generic result is used as it is. Another model kind leaves just the
// measured shift.
double rsmResponseAt(const KTFRsm& model, int xIndex, double x)
{
    double y = 0.0;
    if (model.model == KTFRsmPoly)
        y = ktfrsm_evalpoly(model, xIndex, x) * model.outputRange + model.outputLow;
    else if (model.model == KTFRsmGeneric)
        y = ktfrsm_evalgeneric(model, xIndex, x);
    return y + model.measuredShift;
}

// Rewrites y in place as a fraction of the output range: 7 with low 2 and range 10 becomes 0.5. It
// returns true with y unchanged when normalising is off, and false for a zero range, which cannot
// be divided by.
bool rsmNormalised(const Plot& plot, const KTFRsm& model, double* y)
{
    if (!plot.display.rsm.showNormal)
        return true;
    if (model.outputRange == 0.0)
        return false;
    *y = (*y - model.outputLow) / model.outputRange;
    return true;
}

void Plot::rsmCurveLimits(WorldPoint* minimum, WorldPoint* maximum, int scaleFilter, bool raw) const
{
    double low = 0.0;
    double high = 0.0;
    const bool haveX = xLimits(*this, minimum, maximum, raw, &low, &high);
    // Normalised curves share a fixed axis from 0 to 1, so no model is evaluated; the x limits
    // have already been stored.
    if (display.rsm.showNormal) {
        if (minimum)
            minimum->y = 0.0;
        if (maximum)
            maximum->y = 1.0;
        return;
    }
    Span span;
    // Without an x range the loop is skipped and storeY writes 0 for both limits.
    for (int i = 0; haveX && i < rsmResponseCount(*this); ++i) {
        if (!wanted(*this, i, scaleFilter))
            continue;
        const bool logarithmic = quantityScale(i) == 1 && !raw;
        for (int level = 0; level < int(levels.size()); ++level) {
            KTFRsm* model = rsmLevelModel(*this, level);
            if (!model || model->outputName != display.rsm.oneD.yNames[size_t(i)])
                continue;
            const int x = model->inputIndex(xName());
            if (x < 0)
                continue;
            double a = 0.0;
            double b = 0.0;
            // The model supplies the extremes itself, so no sampling is needed. Each end is joined
            // separately, and their order does not matter.
            model->responseRange(x, low, high, &a, &b);
            span.join(logarithmic ? floorLog10(a) : a);
            span.join(logarithmic ? floorLog10(b) : b);
        }
    }
    storeY(span, minimum, maximum);
}

void Plot::rsmFamilyLimits(WorldPoint* minimum, WorldPoint* maximum, int scaleFilter, bool raw) const
{
    double low = 0.0;
    double high = 0.0;
    const bool haveX = xLimits(*this, minimum, maximum, raw, &low, &high);
    if (display.rsm.showNormal) {
        if (minimum)
            minimum->y = 0.0;
        if (maximum)
            maximum->y = 1.0;
        return;
    }
    const QString& familyName = display.rsm.oneD.familyName;
    // N samples have N - 1 gaps, which puts the first sample on low and the last on high: 11
    // samples over 0 to 10 would be 1 apart.
    const double step = (high - low) / (kRsmFamilyLimitSamples - 1);
    Span span;
    for (int i = 0; haveX && i < rsmResponseCount(*this); ++i) {
        if (!wanted(*this, i, scaleFilter))
            continue;
        const bool logarithmic = quantityScale(i) == 1 && !raw;
        for (int level = 0; level < int(levels.size()); ++level) {
            const KTFRsm* model = rsmLevelModel(*this, level);
            if (!model || model->outputName != display.rsm.oneD.yNames[size_t(i)])
                continue;
            const int x = model->inputIndex(xName());
            const int f = model->inputIndex(familyName);
            // A model lacking either the x or the family input has no family curves and adds
            // nothing.
            if (x < 0 || f < 0)
                continue;
            const RsmFamilyValues family = rsmFamilyValues(*this, familyName);
            for (const double v : family.values) {
                for (int k = 0; k < kRsmFamilyLimitSamples; ++k) {
                    // Only a list replaces the family input by v. For a single value the index -1
                    // is passed, so that input stays at its technology value and v has no effect.
                    const double y = rsmModelValue(*model, x, low + k * step, family.list ? f : -1, v);
                    span.join(logarithmic ? floorLog10(y) : y);
                }
            }
        }
    }
    storeY(span, minimum, maximum);
}

// Picks the measured experiments that give both the level's output and the x input and whose other
// inputs agree with the operating point. The list is empty when the level has no model, x is not
// chosen or the output is not a selected response.
std::vector<RsmExperimentPoint> Plot::levelExperimentPoints(int level) const
{
    std::vector<RsmExperimentPoint> points;
    const KTFRsm* model = rsmLevelModel(*this, level);
    const KTFTechnology* technology = ktf_technology();
    const QString x = xName();
    if (!model || !technology || rsmNoInput(x) || rsmResponseIndex(*this, *model) < 0)
        return points;
    const QString& familyName = display.rsm.oneD.familyName;
    std::vector<double> familyValues;
    // Stays empty when the model lacks the family input or there is no view; an experiment that
    // records the family input is then rejected below.
    if (!familyName.isEmpty() && model->inputIndex(familyName) >= 0 && view)
        familyValues = rsmFamilyValues(*this, familyName).values;

    for (const std::vector<KTFMeasuredValue>& experiment : technology->measured) {
        bool ok = true;
        bool haveX = false;
        bool haveY = false;
        RsmExperimentPoint p;
        for (const KTFMeasuredValue& item : experiment) {
            // Tested before the inputs, so the measured output is not compared with a technology
            // value.
            if (item.name == model->outputName) {
                p.y = item.value;
                p.yUpper = item.high;
                p.yLower = item.low;
                haveY = true;
                continue;
            }
            const int input = technology->findInput(item.name);
            // An item that is neither the output nor a technology input has no say in the match.
            if (input < 0)
                continue;
            if (item.name == x) {
                p.x = item.value;
                p.xUpper = item.high;
                p.xLower = item.low;
                haveX = true;
            } else if (!familyName.isEmpty() && item.name == familyName) {
                // The comparison is exact: a measured 1.05 does not match a list of 1.0 and 1.1.
                if (std::find(familyValues.begin(), familyValues.end(), item.value) == familyValues.end()) {
                    ok = false;
                } else {
                    p.familyMatch = 1;
                    p.familyValue = item.value;
                }
            } else if (item.value != technology->inputs[input].value) {
                ok = false;
            } else {
                p.familyMatch = 0;
                p.familyValue = 0.0;
            }
        }
        // One mismatch rejects the whole experiment, since ok is not set again within it. Once the
        // level's cap is reached, further matches are dropped.
        if (ok && haveX && haveY && points.size() < size_t(kRsmLevelExperiments))
            points.push_back(p);
    }
    return points;
}

// Joins the levels in order. The cap applies to each level alone, so the total can exceed it, and
// an experiment matching two levels appears twice.
std::vector<RsmExperimentPoint> Plot::allExperimentPoints() const
{
    std::vector<RsmExperimentPoint> all;
    for (int level = 0; level < int(levels.size()); ++level) {
        const std::vector<RsmExperimentPoint> points = levelExperimentPoints(level);
        all.insert(all.end(), points.begin(), points.end());
    }
    return all;
}

} // namespace Zp2d
