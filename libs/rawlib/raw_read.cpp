// Incremental reading of vectors from binary raw files.
#include "raw_read.h"

#include "raw_message.h"

#include <dw_files.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One name stands for at most this many namesake vectors (a plot lists a
// vector once per sweep at most that often).
constexpr int kMaxNamesakes = 15;
// The "No. Points:" line is read up to this many characters.
constexpr int kPointsLineLength = 20480;
const char kPointsKeyword[] = "No. Points:";

int alwaysGoOn(int) { return 1; }
RawProgressHook g_progress = alwaysGoOn;

void systemError(const char* name)
{
    std::fprintf(stderr, "%s: %s\n", name ? name : "", std::strerror(errno ? errno : EIO));
}

bool isComplexFlag(uint16_t flags) { return (flags & VF_COMPLEX) != 0; }

// The file opened here (closed on leaving) or the caller's.
struct Source {
    FILE* file = nullptr;
    bool owned = false;
    ~Source()
    {
        if (owned && file)
            std::fclose(file);
    }
};

// Bytes of the file, -1 when it cannot be told; the position is kept.
long fileSize(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0)
        return -1;
    return size;
}

struct Layout {
    int width = 8;      // bytes of one number
    bool swap = false;  // the bytes of each number are reversed
    bool complex = false;
    int numbers() const { return complex ? 2 : 1; }
    long valueBytes() const { return long(width) * numbers(); }
};

Layout layoutOf(const RawPlot* plot, const dvec* first, bool single, bool xdr)
{
    Layout layout;
    layout.width = single ? 4 : 8;
    const int host = raw_hostByteOrder();
    // XDR numbers are big-endian IEEE; other files are in the writer's order.
    layout.swap = xdr ? host != RAW_BYTEORDER_BIG : plot->byteOrder != RAW_BYTEORDER_UNKNOWN && plot->byteOrder != host;
    layout.complex = isComplexFlag(first->flags);
    return layout;
}

bool readNumber(FILE* file, const Layout& layout, double* value)
{
    unsigned char bytes[8];
    if (std::fread(bytes, size_t(layout.width), 1, file) != 1)
        return false;
    if (layout.swap)
        std::reverse(bytes, bytes + layout.width);
    if (layout.width == 4) {
        float f;
        std::memcpy(&f, bytes, 4);
        *value = double(f);
    } else {
        std::memcpy(value, bytes, 8);
    }
    return true;
}

bool readValue(FILE* file, const Layout& layout, dvec* v, int point)
{
    double re = 0.0;
    if (!readNumber(file, layout, &re))
        return false;
    if (!layout.complex) {
        if (v->realdata)
            v->realdata[point] = re;
        else if (v->compdata)
            v->compdata[point] = {re, 0.0};
        return true;
    }
    double im = 0.0;
    if (!readNumber(file, layout, &im))
        return false;
    if (v->compdata)
        v->compdata[point] = {re, im};
    else if (v->realdata)
        v->realdata[point] = re;
    return true;
}

// A zero-filled array for every vector without data; false when memory runs out.
bool allocateData(dvec** vectors, int count, int points, const Layout& layout, bool report)
{
    for (int k = 0; k < count; ++k) {
        dvec* v = vectors[k];
        if (v->realdata || v->compdata) {
            if (v->length < points)
                return false; // an array that cannot hold the points is never written past
            continue;
        }
        const size_t n = size_t(std::max(points, 1));
        if (layout.complex)
            v->compdata = static_cast<RawComplex*>(std::calloc(n, sizeof(RawComplex)));
        else
            v->realdata = static_cast<double*>(std::calloc(n, sizeof(double)));
        if (!v->realdata && !v->compdata) {
            if (report) {
                raw_message("Error: ", "%s", RAW_MSG_NO_MEMORY);
                raw_message("Error: ", "%s", "Unable to allocate memory for vector data");
            }
            return false;
        }
        v->loaded = true;
    }
    return true;
}

// The requested vectors in index order; false when one names no variable of
// the file.
bool sortedByIndex(dvec** vectors, int count, int variables, std::vector<dvec*>* sorted)
{
    sorted->assign(vectors, vectors + count);
    std::sort(sorted->begin(), sorted->end(), [](const dvec* a, const dvec* b) { return a->index < b->index; });
    for (const dvec* v : *sorted) {
        if (v->index < 0 || v->index >= variables)
            return false;
    }
    return true;
}

bool openSource(Source* source, FILE* file, const RawFileInfo* info, bool reportMissing)
{
    if (file) {
        source->file = file;
        return true;
    }
    if (!info->fileName || !*info->fileName) {
        if (reportMissing)
            raw_message("Error: ", "%s", "QkletIGetDVecsSlow: No filename or file pointer supplied.");
        return false;
    }
    source->file = DW_fopen(info->fileName, "rb");
    source->owned = source->file != nullptr;
    if (!source->file)
        systemError(info->fileName);
    return source->file != nullptr;
}

// True when points values of every variable fit between the first data byte
// and the end of the file: nothing is allocated or sought past the file.
bool fitsInFile(FILE* file, const RawFileInfo* info, int points, const Layout& layout)
{
    const long size = fileSize(file);
    if (size < 0 || info->dataOffset < 0 || info->dataOffset > size || points < 0 || info->variableCount <= 0)
        return false;
    const double needed = double(points) * double(info->variableCount) * double(layout.valueBytes());
    return needed <= double(size - info->dataOffset);
}

} // namespace

void raw_setProgressHook(RawProgressHook hook) { g_progress = hook ? hook : alwaysGoOn; }

int raw_readPointCount(FILE* file, const RawFileInfo* info)
{
    if (!info)
        return 0;
    if (!file || std::fseek(file, info->pointsLineOffset, SEEK_SET) != 0) {
        raw_message("Error: ", "%s", RAW_MSG_POINT_COUNT);
        return info->pointCount;
    }
    std::vector<char> line(size_t(kPointsLineLength) + 1, '\0');
    if (!std::fgets(line.data(), kPointsLineLength, file))
        return info->pointCount;
    const size_t skip = std::strlen(kPointsKeyword) + 1;
    if (std::strlen(line.data()) < skip)
        return 0;
    return int(std::strtol(line.data() + skip, nullptr, 10));
}

int QkletIGetDVecsSlow(FILE* file, RawPlot* plot, dvec** vectors, int count)
{
    if (!plot || !plot->fileInfo || !vectors || count <= 0)
        return 0;
    RawFileInfo* info = plot->fileInfo;
    Source source;
    if (!openSource(&source, file, info, true))
        return 0;
    FILE* in = source.file;
    if (std::fseek(in, info->dataOffset, SEEK_SET) != 0) {
        systemError(info->fileName);
        return 0;
    }
    std::vector<dvec*> sorted;
    if (!sortedByIndex(vectors, count, info->variableCount, &sorted)) {
        raw_message("Error: ", "Failed to read vector data points from file:  %s ", info->fileName ? info->fileName : "");
        return 0;
    }
    const int format = info->format;
    const Layout layout = layoutOf(plot, sorted.front(), format == RAW_FORMAT_BINARY_FLOAT ||
                                                             format == RAW_FORMAT_BINARY_FLOAT_XDR,
                                   format == RAW_FORMAT_BINARY_XDR || format == RAW_FORMAT_BINARY_FLOAT_XDR);
    int points = info->pointCount;
    if (!plot->scale) {
        points = raw_readPointCount(in, info);
        info->pointCount = points;
    }
    if (!fitsInFile(in, info, points, layout) || std::fseek(in, info->dataOffset, SEEK_SET) != 0) {
        errno = EIO;
        systemError(info->fileName);
        return 0;
    }
    if (!allocateData(sorted.data(), count, points, layout, true))
        return 0;
    const long valueBytes = layout.valueBytes();
    for (int p = 0; p < points; ++p) {
        int position = 0; // the variable the file stands at
        for (dvec* v : sorted) {
            if (std::fseek(in, long(v->index - position) * valueBytes, SEEK_CUR) != 0 || !readValue(in, layout, v, p)) {
                systemError(info->fileName);
                return 0;
            }
            position = v->index + 1;
        }
        if (std::fseek(in, long(info->variableCount - position) * valueBytes, SEEK_CUR) != 0) {
            systemError(info->fileName);
            return 0;
        }
        if (!g_progress(int(100.0 * p / points))) {
            errno = ECANCELED;
            systemError(info->fileName);
            return 0;
        }
    }
    for (dvec* v : sorted)
        v->length = points;
    return 1;
}

int raw_readTransposed(FILE* file, RawPlot* plot, dvec** vectors, int count)
{
    if (!plot || !plot->fileInfo || !vectors || count <= 0)
        return 0;
    RawFileInfo* info = plot->fileInfo;
    Source source;
    if (!openSource(&source, file, info, false))
        return 0;
    FILE* in = source.file;
    std::vector<dvec*> sorted;
    if (!sortedByIndex(vectors, count, info->variableCount, &sorted)) {
        raw_message("Error: ", "Failed to read vector data points from file:  %s ", info->fileName ? info->fileName : "");
        return 0;
    }
    const int format = info->format;
    const Layout layout = layoutOf(plot, sorted.front(), format == RAW_FORMAT_BINARY_FAST_FLOAT ||
                                                             format == RAW_FORMAT_BINARY_FAST_FLOAT_XDR,
                                   format == RAW_FORMAT_BINARY_FAST_XDR || format == RAW_FORMAT_BINARY_FAST_FLOAT_XDR);
    const int points = info->pointCount;
    if (!fitsInFile(in, info, points, layout)) {
        errno = EIO;
        systemError(info->fileName);
        return 0;
    }
    if (!allocateData(sorted.data(), count, points, layout, false))
        return 0;
    const long valueBytes = layout.valueBytes();
    for (size_t k = 0; k < sorted.size(); ++k) {
        dvec* v = sorted[k];
        if (std::fseek(in, info->dataOffset + long(v->index) * points * valueBytes, SEEK_SET) != 0) {
            systemError(info->fileName);
            return 0;
        }
        for (int p = 0; p < points; ++p) {
            if (!readValue(in, layout, v, p)) {
                systemError(info->fileName);
                return 0;
            }
        }
        if (!g_progress(int(100.0 * double(k) / double(sorted.size())))) {
            errno = ECANCELED;
            systemError(info->fileName);
            return 0;
        }
    }
    for (dvec* v : sorted)
        v->length = points;
    return 1;
}

int raw_readHspiceBinary(FILE*, RawPlot*, dvec**, int)
{
    std::fprintf(stderr, "Write me! libs/rawlib/raw_read, %d\n", __LINE__);
    return 0;
}

int QkletIGetVectors(RawPlot* plot, const char* const* names, int count)
{
    if (count <= 0 || !names || !plot || !plot->fileInfo)
        return 0;
    const size_t asked = size_t(count) * kMaxNamesakes;
    dvec** taken = static_cast<dvec**>(std::calloc(asked, sizeof(dvec*)));
    if (!taken) {
        raw_message("Error: ", "%s", RAW_MSG_NO_MEMORY);
        raw_message("Error: ", "Failed to allocate %d bytes in QkletIGetVectors()\n", int(asked * sizeof(dvec*)));
        return 0;
    }
    int takenCount = 0;
    bool failed = false;
    auto isTaken = [&](const dvec* v) { return std::find(taken, taken + takenCount, v) != taken + takenCount; };
    for (int i = 0; i < count && !failed; ++i) {
        const char* name = names[i];
        if (!name || !*name)
            continue;
        int forName = 0;
        for (dvec* v = plot->vectors; v && forName < kMaxNamesakes; v = v->next) {
            if (!v->name || std::strcmp(v->name, name) != 0)
                continue;
            if (!v->loaded && !isTaken(v)) {
                taken[takenCount++] = v;
                ++forName;
                continue;
            }
            // Loaded already: only an unloaded namesake right after it will do.
            dvec* next = v->next;
            if (next && next->name && std::strcmp(next->name, name) == 0 && !next->loaded && !isTaken(next)) {
                taken[takenCount++] = next;
                ++forName;
                v = next;
            } else {
                failed = true;
                break;
            }
        }
    }
    if (failed || takenCount == 0) {
        raw_message("Error: ", "%s",
                    "No matching vectors from the current plot were found,\nor all specified vectors were already "
                    "loaded.\n");
        std::free(taken);
        return takenCount == 0 && !failed ? 1 : 0;
    }
    const int needed = std::snprintf(nullptr, 0, "Incremental loading Analysis %s\nWith %i vector(s)",
                                     plot->typeName ? plot->typeName : "", takenCount);
    std::vector<char> text(size_t(std::max(needed, 0)) + 1);
    std::snprintf(text.data(), text.size(), "Incremental loading Analysis %s\nWith %i vector(s)",
                  plot->typeName ? plot->typeName : "", takenCount);
    raw_print(text.data());

    int ok = 0;
    switch (plot->fileInfo->format) {
    case RAW_FORMAT_BINARY:
    case RAW_FORMAT_BINARY_FLOAT:
    case RAW_FORMAT_BINARY_XDR:
    case RAW_FORMAT_BINARY_FLOAT_XDR:
        ok = QkletIGetDVecsSlow(nullptr, plot, taken, takenCount);
        break;
    case RAW_FORMAT_BINARY_FAST:
    case RAW_FORMAT_BINARY_FAST_FLOAT:
    case RAW_FORMAT_BINARY_FAST_XDR:
    case RAW_FORMAT_BINARY_FAST_FLOAT_XDR:
        ok = raw_readTransposed(nullptr, plot, taken, takenCount);
        break;
    case RAW_FORMAT_HSPICE_BINARY:
        ok = raw_readHspiceBinary(nullptr, plot, taken, takenCount);
        break;
    default:
        ok = 0;
        break;
    }
    if (!ok) {
        std::free(taken);
        return 0;
    }
    // A complex vector whose imaginary parts are all zero becomes real.
    for (int k = 0; k < takenCount; ++k) {
        dvec* v = taken[k];
        if (!v->compdata)
            continue;
        bool real = true;
        for (int p = 0; p < v->length && real; ++p)
            real = v->compdata[p].im == 0.0; // a NaN counts as non-zero
        if (!real)
            continue;
        double* data = static_cast<double*>(std::calloc(size_t(std::max(v->length, 1)), sizeof(double)));
        if (!data) {
            raw_message("Error: ", "%s", RAW_MSG_NO_MEMORY);
            continue;
        }
        for (int p = 0; p < v->length; ++p)
            data[p] = v->compdata[p].re;
        std::free(v->compdata);
        v->compdata = nullptr;
        v->realdata = data;
        v->flags = uint16_t((v->flags & ~VF_COMPLEX) | VF_REAL);
    }
    std::free(taken);
    return 1;
}
