// Releasing the sweep records that a plot owns.
#include <rawlib/raw_sweep.h>

// Splits a plot into sweeps by the course of its scale, attaches parameter values to them, and
// frees those records again. raw_findSweeps gathers and loads the parameter vectors through
// raw_parameterVectors, empties the plot's old list, then cuts the scale wherever it steps back.
// Each record from addSweep owns heap objects that the list does not free, so a list must go
// through raw_clearSweeps before it is refilled or deleted. The parameter list is one static
// object shared by all callers.
void raw_clearSweeps(MLDynArray<RRSweepData>* sweeps)
{
    if (!sweeps)
        return;
    for (int i = 0; i < sweeps->count(); ++i) {
        RRSweepData& sweep = (*sweeps)[i];
        if (sweep.parameters) {
            for (int k = 0; k < sweep.parameters->count(); ++k)
                delete (*sweep.parameters)[k].name;
            delete sweep.parameters;
        }
        delete sweep.description;
    }
    sweeps->resize(0);
}

void raw_freeSweeps(MLDynArray<RRSweepData>* sweeps)
{
    raw_clearSweeps(sweeps);
    delete sweeps;
}

#include <rawlib/raw_plot.h>
#include <rawlib/raw_read.h>

#include <platform/dw_files.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Growth steps of the library's small lists (a few sweeps or parameters per
// plot is usual).
constexpr int kListBlock = 16;

const char* const kParameterPrefixes[] = {"param_", "modif_", "sweepAC", "sweepDC_", "sweepTRAN_", "sweepNested_"};

bool isParameterName(const char* name)
{
    if (!name)
        return false;
    for (const char* prefix : kParameterPrefixes) {
        if (DW_strncasecmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return false;
}

MLDynArray<dvec*>& parameterList()
{
    static MLDynArray<dvec*> list(kListBlock);
    return list;
}

// Value j of a vector: the real value, or the modulus of a complex one; 0
// past its data.
double magnitude(const dvec* v, int j)
{
    if (j < 0 || j >= v->length)
        return 0.0;
    if (v->compdata)
        return std::hypot(v->compdata[j].re, v->compdata[j].im);
    return v->realdata ? v->realdata[j] : 0.0;
}

void addSweep(MLDynArray<RRSweepData>* sweeps, int first, int end)
{
    RRSweepData* sweep = sweeps->append();
    sweep->first = first;
    sweep->end = end;
    sweep->flags = 0;
    sweep->parameters = new MLDynArray<RRParamData>(kListBlock);
    sweep->description = new MLString();
}

} // namespace

MLDynArray<dvec*>* raw_parameterVectors(RawPlot* plot)
{
    MLDynArray<dvec*>& list = parameterList();
    list.resize(0);
    if (!plot)
        return &list;
    std::vector<const char*> unloaded;
    for (dvec* v = plot->vectors; v; v = v->next) {
        if (!isParameterName(v->name))
            continue;
        *list.append() = v;
        if (!v->loaded)
            unloaded.push_back(v->name);
    }
    // The names are borrowed from the vectors for this one call. The result is not looked at, so a
    // vector that failed to load stays in the list.
    if (!unloaded.empty())
        QkletIGetVectors(plot, unloaded.data(), int(unloaded.size()));
    return &list;
}

int raw_findSweeps(RawPlot* plot)
{
    if (!plot)
        return 0;
    if (!plot->sweeps)
        plot->sweeps = new MLDynArray<RRSweepData>(kListBlock);
    MLDynArray<dvec*>* parameters = raw_parameterVectors(plot);
    MLDynArray<RRSweepData>* sweeps = plot->sweeps;
    raw_clearSweeps(sweeps);
    dvec* scale = plot->scale;
    if (!scale)
        return 0;

    scale->flags |= VF_MONOTONE;
    const int n = scale->length;
    // The first two points set the direction: 5, 4 gives -1, and equal points give 1. Multiplied
    // by it, a step back is negative for rising and falling scales alike.
    const double direction = n >= 2 && magnitude(scale, 1) < magnitude(scale, 0) ? -1.0 : 1.0;
    double previous = n >= 2 ? magnitude(scale, 1) : 0.0;
    int lastEnd = 0;
    for (int j = 1; j < n; ++j) {
        const double value = magnitude(scale, j);
        if ((value - previous) * direction < 0) {
            // The scale 0, 1, 2, 0, 1, 2 steps back only at j = 3, giving sweeps 0 to 3 and 3 to
            // 6. In 0, 1, 2, 1, 0 the following step goes back too, so one sweep without
            // parameters covers everything. A step back at the last point has no successor to test
            // and starts a one-point sweep.
            if (j < n - 1 && (magnitude(scale, j + 1) - value) * direction < 0) {
                // Stepping back twice is a turning scale, not a new sweep.
                scale->flags &= uint16_t(~VF_MONOTONE);
                raw_clearSweeps(sweeps);
                addSweep(sweeps, 0, n);
                return 1;
            }
            addSweep(sweeps, lastEnd, j);
            lastEnd = j;
        }
        previous = value;
    }
    // The loop records a sweep only when the next one starts, so the last is added here. An empty
    // scale gets one sweep from 0 to 0.
    if (sweeps->count() == 0 || lastEnd < n)
        addSweep(sweeps, lastEnd, n);

    for (int p = 0; p < parameters->count(); ++p) {
        const dvec* v = (*parameters)[p];
        // "param_vdd" becomes "vdd"; a name without an underscore is kept whole.
        const char* underscore = std::strchr(v->name, '_');
        const char* name = underscore ? underscore + 1 : v->name;
        for (int k = 0; k < sweeps->count(); ++k) {
            RRSweepData& sweep = (*sweeps)[k];
            // Element k of a parameter vector belongs to sweep k. A vector too short for that
            // leaves its parameter out of the sweep.
            if (sweep.first >= n || k >= v->length)
                continue;
            const double value = magnitude(v, k);
            RRParamData* parameter = sweep.parameters->append();
            parameter->name = new MLString(name);
            parameter->value = value;
            if (sweep.description->size() > 0)
                sweep.description->append(",");
            sweep.description->append(name);
            sweep.description->append("=");
            sweep.description->append(value);
        }
    }
    return sweeps->count();
}
