#pragma once
// Sweeps of a plot: the sweep analysis fills them, the plot owns them. The
// library's MLDynArray holds plain values only, so each record refers to what
// it owns through pointers; raw_freeSweeps releases all of it.

#include <mldynarray.h>
#include <mlstring.h>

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
