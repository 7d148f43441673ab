#pragma once
// Writing raw waveform files: the ASCII form with its keyword header, the
// binary and transposed layouts (double or single precision, host order or
// XDR), tab rows, and the structure, data and tabular text forms.
//
// The library writes one output file at a time and keeps its state (the
// file, its effective format, where its "No. Points:" line lies and the
// points written so far) between raw_openOutput and the end of raw_writeFile.

#include <rawlib/raw_plot.h>

#include <cstdio>

// Digits after the decimal point of every number written as text.
enum : int { RAW_PRECISION = 15 };

// The current format name, "ascii" until set; an unknown name selects ASCII.
void raw_setFormatName(const char* name);
const char* raw_currentFormatName();

// The format the plot is written in: the code of the current format name,
// adjusted by the plot's analysis kind ("meas..." plots are never binary;
// the third-party formats only carry "tran", "ac", "dc", "op" and "meas").
int raw_effectiveFormat(const RawPlot* plot);

// Opens path, writes the one plot given (never the rest of its chain) and
// closes the file. True when the file was opened and everything was written,
// flushed and closed; false on any failure (the library reports open
// failures on the error stream; the host tells the user).
bool raw_writeFile(const char* path, RawPlot* plot, bool append);

// The output file for the plot, positioned at its end, or null. Appending
// starts from a copy of the existing file; the file itself changes only when
// the output is closed successfully.
FILE* raw_openOutput(const char* path, RawPlot* plot, bool append);
// Ends the output file the library holds (if any) and clears its state: the
// target is replaced by what was written (a temporary beside it is renamed
// over it). False when anything failed; the old file is then kept as it was
// and raw_lastError() names the cause.
bool raw_closeOutput();
// The cause of the last failed open or close ("path: reason"), or "".
const char* raw_lastError();
// Marks the output the library holds as failed with an errno value (EIO for
// 0), so that raw_closeOutput keeps the old file: for callers that write
// several plots through raw_write and meet a failure.
void raw_failOutput(int error);

// Writes one plot at the file's current end. False when a write, a seek or
// the point-count update failed. A missing plot or scale writes nothing and
// is not a failure; an empty plot gives the message "plot is empty, nothing
// written." and is not a failure either.
bool raw_write(FILE* file, RawPlot* plot);

// The header up to and including the line that introduces the values. False
// when the offset of the "No. Points:" line is not known (the header then
// ends after "No. Variables:") or a line could not be written.
bool raw_writeHeader(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded,
                     int variables, long* pointsLineOffset);

// The values, then the rewrite of the "No. Points:" line with the points
// written so far to this file. False when either failed.
bool raw_writeData(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded);

// The values in the layout of the format: 3 ASCII; 1, 4, 5, 6 point-major
// binary; 2, 7, 8, 9 transposed binary; any other code tab rows. False when
// a write failed.
bool raw_writeValues(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded,
                     int written);
