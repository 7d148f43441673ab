// Writing raw waveform files: the output file the library holds, the keyword
// header, the ASCII values and the in-place rewrite of the "No. Points:" line
// once the values are out.
#include <rawlib/raw_write.h>

#include <rawlib/raw_layouts.h>
#include <rawlib/raw_message.h>
#include <rawlib/raw_textout.h>

#include <platform/dw_files.h>
#include <platform/dw_savefile.h>
#include <version/dw_version.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

// Turns a plot into a waveform file in the currently named format, through one output held in
// static state. raw_writeFile opens a save, has raw_write fill it, marks it failed if that went
// wrong, and closes it, which commits. For the layouts with a keyword header, raw_write first
// writes the header and notes where the point count stands, then raw_writeData writes the values
// and goes back to put the final count there. That offset and the running total live in
// OutputState, so the header must come before the data, and two outputs cannot be interleaved.
extern DW_VersionRecord* DW_rawlibVersionRecord;

using RawLayouts::hasData;
using RawLayouts::kLineEnd;

namespace {

// Columns kept for the number on the "No. Points:" line, so that the final
// count can be written over the first one in place.
const int kPointsFieldWidth = 10;

// The producer named on the "Source:" line.
const char* const kSourceName = "DedUziz";

// State of the single open output. Assigning a fresh OutputState destroys the save, so
// raw_closeOutput must commit and fetch the error text before it resets the state.
struct OutputState {
    // The save that replaces the target; file is its stream.
    std::unique_ptr<DW_SaveFile> save;
    // Belongs to save and must not be closed or used apart from it.
    FILE* file = nullptr;
    int format = RAW_FORMAT_ASCII;
    // 0 means that there is no line to rewrite, and updatePointCount then fails.
    long pointsLineOffset = 0;
    long long written = 0; // points written to the file so far
};

OutputState& output()
{
    static OutputState state;
    return state;
}

std::string& lastError()
{
    static std::string text;
    return text;
}

std::string& formatName()
{
    static std::string name = "ascii";
    return name;
}

bool hasPrefix(const char* text, const char* prefix)
{
    return DW_strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The range test relies on the point-major codes being adjacent. A new code placed between them
// would be written as point-major too; the same holds for isTransposedBinary.
bool isPointMajorBinary(int format)
{
    return format == RAW_FORMAT_BINARY || (format >= RAW_FORMAT_BINARY_FLOAT && format <= RAW_FORMAT_BINARY_FLOAT_XDR);
}

bool isTransposedBinary(int format)
{
    return format == RAW_FORMAT_BINARY_FAST ||
           (format >= RAW_FORMAT_BINARY_FAST_FLOAT && format <= RAW_FORMAT_BINARY_FAST_FLOAT_XDR);
}

// An empty path counts as blank. The cast is needed because isspace is undefined for negative char
// values; the caller has to rule out null.
bool isBlank(const char* path)
{
    for (const char* p = path; *p; ++p)
        if (!std::isspace((unsigned char)*p))
            return false;
    return true;
}

// Passing null to a %s conversion is undefined, so missing strings are written as empty ones.
const char* text(const char* value) { return value ? value : ""; }

// The text layouts' header lines.
struct Out : RawLayouts::TextOut {
    explicit Out(FILE* f) : TextOut{f} {}
    void line(const char* keyword, const char* value) { put("%s %s%s", keyword, text(value), kLineEnd); }
};

// The line that introduces the values of a binary or spreadsheet layout.
const char* valuesKeyword(int format)
{
    switch (format) {
    case RAW_FORMAT_ASCII: return "Values:";
    case RAW_FORMAT_BINARY: return "Binary:";
    case RAW_FORMAT_BINARY_FLOAT: return "Binary: (Float)";
    case RAW_FORMAT_BINARY_XDR: return "Binary: [XDR]";
    case RAW_FORMAT_BINARY_FLOAT_XDR: return "Binary: [XDR] (Float)";
    case RAW_FORMAT_BINARY_FAST: return "Binary: Transpose";
    case RAW_FORMAT_BINARY_FAST_FLOAT: return "Binary: Transpose(Float)";
    case RAW_FORMAT_BINARY_FAST_XDR: return "Binary: Transpose[XDR]";
    case RAW_FORMAT_BINARY_FAST_FLOAT_XDR: return "Binary: Transpose[XDR] (Float)";
    case RAW_FORMAT_EXCEL: return "Excel:";
    default: return nullptr;
    }
}

// Each point starts with its index, followed by one line per vector with data and an empty line.
// The first value shares the index line. In a complex plot a real vector gets ",0.0" as its
// imaginary part, so every value there is a pair.
bool writeAsciiValues(FILE* file, const RawPlot* plot, int points, bool real, bool padded, int written)
{
    Out out{file};
    for (int i = 0; i < points && out.ok; ++i) {
        // Numbering goes on from the points already written: with written = 100 the first index is
        // 100. Widening before the addition keeps the sum from overflowing int.
        out.put(" %lld", (long long)i + written);
        for (const dvec* v = plot->vectors; v; v = v->next) {
            if (!hasData(v))
                continue;
            const bool present = i < v->length;
            // Past the end of a shorter vector a padded file gets zeros. An unpadded one gets just
            // the line end, so the number of lines per point stays the same.
            if (present || padded) {
                const double re = present ? RawLayouts::realValue(v, i) : 0.0;
                if (real)
                    out.put("\t%.*e", RAW_PRECISION, re);
                else if (!(v->flags & VF_COMPLEX))
                    out.put("\t%.*e,0.0", RAW_PRECISION, re);
                else
                    out.put("\t%.*e,%.*e", RAW_PRECISION, re, RAW_PRECISION,
                            present ? RawLayouts::imagValue(v, i) : 0.0);
            }
            out.put("%s", kLineEnd);
        }
        out.put("%s", kLineEnd);
    }
    return out.ok;
}

// Writes the final count over the "No. Points:" line noted in the header.
// The number must fit the columns the first line kept, or the rewrite would
// run into the next line.
bool updatePointCount(FILE* file, int points)
{
    OutputState& state = output();
    const long long total = state.written + points;
    // The total grows with each call for the same header: batches of 100 and 50 points leave 150
    // on the line. It is updated even if the rewrite then fails.
    state.written = total;
    char number[32];
    std::snprintf(number, sizeof number, "%-*lld", kPointsFieldWidth, total);
    // The format pads to ten columns but does not cut, so a different length means a number of
    // more than ten digits, such as 12345678901.
    if (state.pointsLineOffset <= 0 || std::strlen(number) != size_t(kPointsFieldWidth) ||
        std::fseek(file, state.pointsLineOffset, SEEK_SET) != 0) {
        raw_message("Error: ", "%s", RAW_MSG_POINT_COUNT);
        std::fflush(file);
        return false;
    }
    const bool written = std::fprintf(file, "%s %s\n", "No. Points:", number) >= 0;
    // Without going back to the end, the next output would overwrite the header lines after the
    // count.
    const bool atEnd = std::fseek(file, 0, SEEK_END) == 0;
    // The flush stands first so that it runs even when an earlier step failed.
    return std::fflush(file) == 0 && written && atEnd;
}

} // namespace

void raw_setFormatName(const char* name) { formatName() = name ? name : "ascii"; }
const char* raw_currentFormatName() { return formatName().c_str(); }

// Falls back to ASCII where the plot's analysis type does not suit the named format. With a binary
// format "meas" plots become ASCII; with the two HSPICE formats a "noise" plot does, while "tran"
// keeps the format. A null plot has an empty type, which also means ASCII for those two.
int raw_effectiveFormat(const RawPlot* plot)
{
    const int code = raw_formatCode(formatName().c_str(), RAW_FORMAT_ASCII);
    const char* type = plot && plot->typeName ? plot->typeName : "";
    const bool measured = hasPrefix(type, "meas");
    if ((isPointMajorBinary(code) || isTransposedBinary(code)) && measured)
        return RAW_FORMAT_ASCII;
    if (code == RAW_FORMAT_HSPICE_BINARY || code == RAW_FORMAT_HSPICE_ASCII) {
        const bool carried = hasPrefix(type, "tran") || hasPrefix(type, "ac") || hasPrefix(type, "dc") ||
                             hasPrefix(type, "op") || measured;
        if (!carried)
            return RAW_FORMAT_ASCII;
    }
    return code;
}

// Returns true when nothing is open. The error text is copied out of the save, since the reset
// destroys it.
bool raw_closeOutput()
{
    OutputState& state = output();
    bool closed = true;
    if (state.save) {
        closed = state.save->commit();
        if (!closed)
            lastError() = state.save->errorString();
    }
    state = OutputState();
    return closed;
}

const char* raw_lastError() { return lastError().c_str(); }

// Does nothing without an open output. A zero error becomes EIO, so a failure with no errno is
// still recorded as one.
void raw_failOutput(int error)
{
    if (output().save)
        output().save->markFailed(error ? error : EIO);
}

FILE* raw_openOutput(const char* path, RawPlot* plot, bool append)
{
    const int format = raw_effectiveFormat(plot);
    // An output still open is committed here, before the error text is cleared, so afterwards
    // raw_lastError speaks only of this opening.
    raw_closeOutput();
    lastError().clear();
    if (!path || isBlank(path))
        return nullptr;

    // The file is replaced only when the whole write succeeded; appending
    // starts the new file as a copy of the old one.
    std::unique_ptr<DW_SaveFile> save(new DW_SaveFile());
    FILE* file = save->open(path, append) ? save->stream() : nullptr;
    if (!file) {
        lastError() = save->errorString();
        std::fprintf(stderr, "%s\n", lastError().c_str());
        return nullptr;
    }
    std::fseek(file, 0, SEEK_END);
    OutputState& state = output();
    state.save = std::move(save);
    state.file = file;
    state.format = format;
    if (format == RAW_FORMAT_KSF && !append)
        std::fputs("v QUICKLET\n\n", file);
    return file;
}

bool raw_writeFile(const char* path, RawPlot* plot, bool append)
{
    FILE* file = raw_openOutput(path, plot, append);
    if (!file)
        return false;
    // Cleared so that a failed write does not report an errno left by earlier calls.
    errno = 0;
    const bool written = raw_write(file, plot);
    // The failure must be marked before raw_closeOutput, which commits the save.
    if (!written)
        raw_failOutput(errno);
    const bool closed = raw_closeOutput();
    return written && closed;
}

bool raw_write(FILE* file, RawPlot* plot)
{
    if (!file)
        return false;
    // A plot without a scale writes nothing and counts as success.
    if (!plot || !plot->scale)
        return true;
    if (!plot->vectors) {
        raw_message("Error: ", "%s", RAW_MSG_EMPTY_PLOT);
        return true;
    }

    // The point count is the length of the longest vector, while only vectors with data count as
    // variables. One complex vector with data makes the whole file complex.
    int points = 0;
    int variables = 0;
    bool real = true;
    for (const dvec* v = plot->vectors; v; v = v->next) {
        if (v->length > points)
            points = v->length;
        if (hasData(v)) {
            ++variables;
            if (v->flags & VF_COMPLEX)
                real = false;
        }
    }

    OutputState& state = output();
    // The held output keeps the format chosen when it was opened, even if the format name has
    // changed since. For another stream the format is worked out now.
    const int format = file == state.file ? state.format : raw_effectiveFormat(plot);
    const bool padded = true;
    bool ok = true;
    switch (format) {
    case RAW_FORMAT_KSF: ok = RawLayouts::writeStructureForm(file, plot, points); break;
    case RAW_FORMAT_DATA: ok = RawLayouts::writeDataForm(file, plot, points); break;
    case RAW_FORMAT_TABULAR: ok = RawLayouts::writeTabularForm(file, plot, points, real); break;
    default: {
        state.pointsLineOffset = 0;
        state.written = 0;
        long offset = 0;
        ok = raw_writeHeader(file, plot, format, points, real, padded, variables, &offset);
        // raw_writeHeader only hands the offset back; it must be stored here because raw_writeData
        // reaches updatePointCount, which reads it from the state.
        state.pointsLineOffset = offset;
        if (ok)
            ok = raw_writeData(file, plot, format, points, real, padded);
        if (offset > 0 && isPointMajorBinary(format)) {
            // The line end is written even after a failure, since fputs stands before ok. It
            // closes the raw bytes, and the cleared offset ends count updates for this header.
            ok = std::fputs(kLineEnd, file) >= 0 && ok;
            state.pointsLineOffset = 0;
        }
        break;
    }
    }
    // Buffered output may fail only when flushed, for instance on a full disk, and ferror also
    // reports earlier errors on the stream.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    return ok && flushed;
}

bool raw_writeHeader(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded,
                     int variables, long* pointsLineOffset)
{
    // Cleared first, so that an early return leaves 0, which raw_write takes as no header to
    // finish.
    if (pointsLineOffset)
        *pointsLineOffset = 0;
    if (!file || !plot)
        return false;
    Out out{file};
    out.line("Title:", plot->title);
    if (plot->deckName)
        out.line("Input deck file name:", plot->deckName);
    out.line("Date:", plot->date);
    out.line("Plotname:", plot->plotName);
    out.put("%s %g%s", "Temperature:", plot->temperature, kLineEnd);
    out.put("%s %d%s", "Sweepmode:", plot->sweepMode, kLineEnd);
    out.put("%s %s %s%s", "Flags:", real ? "real" : "complex", padded ? "padded" : "unpadded", kLineEnd);
    out.put("%s %d%s", "No. Variables:", variables, kLineEnd);
    if (!out.ok)
        return false;

    // ftell gives -1 where the stream cannot seek: no place to rewrite later.
    const long offset = std::ftell(file);
    if (offset <= 0)
        return false;
    if (pointsLineOffset)
        *pointsLineOffset = offset;
    // Left-aligned in ten columns, so 1000 is followed by six spaces that a longer final count can
    // fill.
    out.put("%s %-*d%s", "No. Points:", kPointsFieldWidth, points, kLineEnd);
    out.put("%s %s,Platform:%d%s", "Source:", kSourceName, raw_hostByteOrder() == RAW_BYTEORDER_BIG ? 1 : 0,
            kLineEnd);
    out.line("Version:", DW_versionRecordVersion(DW_rawlibVersionRecord));

    // No line end here: the first variable follows on the same line, and later ones start with a
    // tab on their own lines. Numbers are given only to vectors with data, matching the order of
    // the values.
    out.put("Variables:");
    int number = 0;
    for (const dvec* v = plot->vectors; v; v = v->next) {
        if (!hasData(v))
            continue;
        out.put("\t%d\t%s\t%s", number++, text(v->name), text(raw_typeName(v->type)));
        if (v->grid != 0)
            out.put("\tgrid=%d", v->grid);
        out.put("%s", kLineEnd);
    }
    // Without a variable the keyword line still needs its end, or the next
    // keyword would run onto it.
    if (number == 0)
        out.put("%s", kLineEnd);

    if (const char* keyword = valuesKeyword(format))
        out.put("%s%s", keyword, kLineEnd);
    if (format == RAW_FORMAT_EXCEL) {
        for (const dvec* v = plot->vectors; v; v = v->next) {
            if (!hasData(v))
                continue;
            out.put("\t%s", text(v->name));
            // In a complex plot each title takes two columns, leaving room for the imaginary part.
            if (!real)
                out.put("\t");
        }
        out.put("%s", kLineEnd);
    }
    return out.ok;
}

bool raw_writeData(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded)
{
    OutputState& state = output();
    // Taken before updatePointCount adds this batch, and capped because raw_writeValues takes an
    // int.
    const int before = state.written > INT_MAX ? INT_MAX : int(state.written);
    const bool values = raw_writeValues(file, plot, format, points, real, padded, before);
    // A broken ASCII text stops here; the binary layouts still get their count.
    if (!values && format == RAW_FORMAT_ASCII)
        return false;
    const bool counted = updatePointCount(file, points);
    return values && counted;
}

bool raw_writeValues(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded,
                     int written)
{
    if (!file || !plot)
        return false;
    if (format == RAW_FORMAT_ASCII)
        return writeAsciiValues(file, plot, points, real, padded, written);
    if (isPointMajorBinary(format))
        return RawLayouts::writePointMajor(file, plot, format, points, real, padded);
    if (isTransposedBinary(format))
        return RawLayouts::writeTransposed(file, plot, format, points, real);
    // Formats that are neither ASCII nor one of the binary layouts end up here as rows of tabs.
    return RawLayouts::writeTabRows(file, plot, points, real, padded);
}
