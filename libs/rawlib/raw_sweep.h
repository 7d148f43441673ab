#pragma once
// Sweeps of a plot: the sweep analysis fills them, the plot owns them. The
// library's MLDynArray holds plain values only, so each record refers to what
// it owns through pointers; raw_freeSweeps releases all of it.

#include <ml/mldynarray.h>
#include <ml/mlstring.h>

struct RRParamData {
    MLString* name = nullptr;
    double value = 0;
};

struct RRSweepData {
    int first = 0; // inclusive
    int end = 0;   // exclusive
    int flags = 0;
    MLDynArray<RRParamData>* parameters = nullptr;
    MLString* description = nullptr; // name=value pairs joined by commas
};

// Empties a sweep list: every sweep's parameters, names and description.
void raw_clearSweeps(MLDynArray<RRSweepData>* sweeps);
// Empties and deletes a sweep list; null is ignored.
void raw_freeSweeps(MLDynArray<RRSweepData>* sweeps);

struct RawPlot;
struct dvec;

// The plot's parameter vectors (names beginning, in any case, with "param_",
// "modif_", "sweepAC", "sweepDC_", "sweepTRAN_" or "sweepNested_"), in list
// order, after loading those not loaded. The list is the library's own and
// stays valid until the next call.
MLDynArray<dvec*>* raw_parameterVectors(RawPlot* plot);

// Splits the plot into sweeps by the course of its scale and attaches the
// values of its parameter vectors to each ("vdd=1.5"); the number of sweeps
// (0 without a scale). A scale that steps back twice in a row is no sweep
// family: it gives one sweep and loses its monotone flag.
int raw_findSweeps(RawPlot* plot);
