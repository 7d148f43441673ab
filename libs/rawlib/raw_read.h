#pragma once
// Incremental reading: the data of chosen vectors of a plot loaded on demand
// from the binary raw file the plot was read from (point-major or transposed,
// double or single precision, host order or XDR). The "No. Points:" line can
// be read again, so a file that a simulator is still extending is read up to
// its current length. Counts and indices from the file are checked against
// the file's size before anything is allocated or sought.

#include <rawlib/raw_plot.h>

#include <cstdio>

// The host's progress hook: called with a percentage; 0 stops the reading
// as a failure. Null restores the default, which always goes on.
using RawProgressHook = int (*)(int percent);
void raw_setProgressHook(RawProgressHook hook);

// Loads the named vectors of the plot that are not loaded yet (a name may
// stand for up to 15 namesakes). 1 when they were loaded, 0 otherwise.
int QkletIGetVectors(RawPlot* plot, const char* const* names, int count);

// The readers, each given an open file or null (the file info's file is then
// opened and closed here) and the vectors to fill. 1 on success, 0 on failure.
int QkletIGetDVecsSlow(FILE* file, RawPlot* plot, dvec** vectors, int count); // formats 1, 4, 5, 6
int raw_readTransposed(FILE* file, RawPlot* plot, dvec** vectors, int count); // formats 2, 7, 8, 9
// The third-party binary post format (12): blocks in either byte order, a
// header text whose leading numbers give the version (9007 and 9601 store
// 4-byte values, 2001 8-byte values, 2013 an 8-byte scale and 4-byte values
// for the rest), then the values point by point up to the end-of-sweep value.
// Only the first sweep of a file is read.
int raw_readHspiceBinary(FILE* file, RawPlot* plot, dvec** vectors, int count);

// The number after "No. Points:" at the file info's offset; the file info's
// count when the line cannot be reached (with the library's message).
int raw_readPointCount(FILE* file, const RawFileInfo* info);
