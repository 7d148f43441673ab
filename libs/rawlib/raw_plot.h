#pragma once
// The raw waveform library's records: plots of named data vectors, as other
// circuit tools read and write them. Plain C-style records linked by pointers,
// texts as heap C strings (malloc), so hosts and readers can fill them freely.

#include <cstdint>

struct RRSweepData;
template <typename T>
class MLDynArray;

// Vector flag bits.
enum : uint16_t {
    VF_REAL = 0x0001,
    VF_COMPLEX = 0x0002,
    VF_MONOTONE = 0x0004, // the scale rises or falls steadily (sweep analysis)
    VF_EXPORTED = 0x0080, // set by the plot export, read by nobody
};

// Format codes of the raw format table.
enum RawFormat : int {
    RAW_FORMAT_BINARY = 1,
    RAW_FORMAT_BINARY_FAST = 2,
    RAW_FORMAT_ASCII = 3,
    RAW_FORMAT_BINARY_FLOAT = 4,
    RAW_FORMAT_BINARY_XDR = 5,
    RAW_FORMAT_BINARY_FLOAT_XDR = 6,
    RAW_FORMAT_BINARY_FAST_FLOAT = 7,
    RAW_FORMAT_BINARY_FAST_XDR = 8,
    RAW_FORMAT_BINARY_FAST_FLOAT_XDR = 9,
    RAW_FORMAT_CSDF = 10,
    RAW_FORMAT_EXCEL = 11,
    RAW_FORMAT_HSPICE_BINARY = 12,
    RAW_FORMAT_HSPICE_ASCII = 13,
    RAW_FORMAT_KSF = 14,
    RAW_FORMAT_DATA = 15,
    RAW_FORMAT_TABULAR = 16,
};

// Host byte-order codes.
enum : int {
    RAW_BYTEORDER_UNKNOWN = 0,
    RAW_BYTEORDER_LITTLE = 1,
    RAW_BYTEORDER_BIG = 2,
};

struct RawComplex {
    double re;
    double im;
};

struct RawPlot;

// One data vector.
struct dvec {
    char* name = nullptr;
    uint16_t flags = 0;
    int type = 0;                     // index into the vector type table
    double* realdata = nullptr;       // real vectors
    RawComplex* compdata = nullptr;   // complex vectors
    int grid = 0;                     // 0: none
    int length = 0;                   // points held
    bool loaded = false;
    bool borrowed = false;            // realdata belongs to someone else
    int index = 0;                    // number in its file's variable list
    RawPlot* plot = nullptr;
    dvec* next = nullptr;
    dvec* scale = nullptr;            // resolved by name (raw_read)
};

// Where a plot's data lies in the file it was read from.
struct RawFileInfo {
    int format = RAW_FORMAT_ASCII;
    int variableCount = 0;
    int pointCount = 0;
    long dataOffset = 0;
    char* fileName = nullptr;
    long pointsLineOffset = 0;
};

// One plot: the results of one analysis.
struct RawPlot {
    char* title = nullptr;
    char* date = nullptr;
    char* plotName = nullptr;
    char* typeName = nullptr;   // analysis kind, e.g. "transient0"
    char* deckName = nullptr;   // input deck file name; may be absent
    MLDynArray<RRSweepData>* sweeps = nullptr; // absent until the sweep analysis runs
    dvec* vectors = nullptr;
    dvec* scale = nullptr;      // one of the list: the independent variable
    RawPlot* next = nullptr;
    double temperature = 0;
    int sweepMode = 0;
    RawFileInfo* fileInfo = nullptr; // absent for a plot not read from a file
    int byteOrder = RAW_BYTEORDER_UNKNOWN;
};

// Vector type table (indexes 0..35 name a type; every other index names
// nothing and gives null).
enum : int { RAW_TYPE_COUNT = 36 };
const char* raw_typeName(int type);
const char* raw_typeUnits(int type); // null also for types without units

// Format table: the code of a name (compared character for character), or
// fallback for an unknown or null name; the name and description of a code
// (null for an unknown code).
int raw_formatCode(const char* name, int fallback);
const char* raw_formatName(int code);
const char* raw_formatDescription(int code);

// Building. A new plot with copies of the texts (null stays absent); a new
// vector with a zero-filled data array of the given length, real or complex
// by the flags, marked loaded. Both give null, after the library's message
// "Unable to allocate memory for data", when memory runs out.
RawPlot* raw_newPlot(const char* title, const char* date, const char* plotName, const char* typeName,
                     const char* deckName);
dvec* raw_newVector(const char* name, int type, uint16_t flags, int length);
// Links the vector at the head of the plot's list, as the file readers do;
// raw_read turns the list into creation order.
void raw_pushVector(RawPlot* plot, dvec* vector);
// Replaces a text field with a copy of text (null gives absent); false when
// memory runs out (the field is then left as it was).
bool raw_setText(char** field, const char* text);

// Reverses the plot's vector list in place and resolves every scale
// reference by name, case-insensitively; a name that nothing bears clears the
// reference with "raw_read: no such vector as NAME" on the error stream.
void raw_read(RawPlot* plot);
// The list from first, relinked in natural name order (out2 before out10,
// Out3 before out2); returns its new head.
dvec* raw_sortVectors(dvec* first);
// Moves the plot's scale vector to the head of its list.
void raw_scaleFirst(RawPlot* plot);
// Frees a chain of plots with everything they own.
void raw_freePlots(RawPlot* first);

// The natural name order: negative, zero or positive.
int raw_compareNames(const char* a, const char* b);

// The host's byte-order code: RAW_BYTEORDER_LITTLE or RAW_BYTEORDER_BIG.
int raw_hostByteOrder();
