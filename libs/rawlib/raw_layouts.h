#pragma once
// Inside the raw library: the value layouts and text forms that raw_write
// and raw_writeValues pick by format, with the pieces they share. Tests use
// the buffer size parameter to drive the small fallback buffer.

#include <rawlib/raw_plot.h>

#include <cstdio>

namespace RawLayouts {

// Every header and ASCII line ends with these four characters.
extern const char* const kLineEnd;

// Numbers the binary writers gather before each write: few system writes
// for long vectors while the buffer stays at 16 KB.
enum : int { kBufferNumbers = 2048 };
// What they fall back to when that buffer cannot be had: one complex pair.
enum : int { kFallbackNumbers = 2 };

// Vectors of length 0 (or without their data array) take no part in a file.
bool hasData(const dvec* v);
// The real value (real part of a complex vector) at point i, and the
// imaginary part (0 for a real vector).
double realValue(const dvec* v, int i);
double imagValue(const dvec* v, int i);

// A double as a single-precision number: out-of-range magnitudes are
// clamped to the largest and the smallest normal float, keeping the sign.
float toSingle(double value);

bool writePointMajor(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded,
                     int bufferNumbers = kBufferNumbers);
bool writeTransposed(FILE* file, const RawPlot* plot, int format, int points, bool real,
                     int bufferNumbers = kBufferNumbers);
bool writeTabRows(FILE* file, const RawPlot* plot, int points, bool real, bool padded);

// The forms that replace header and values; each puts the scale first.
bool writeStructureForm(FILE* file, RawPlot* plot, int points);
bool writeDataForm(FILE* file, RawPlot* plot, int points);
bool writeTabularForm(FILE* file, RawPlot* plot, int points, bool real);

} // namespace RawLayouts
