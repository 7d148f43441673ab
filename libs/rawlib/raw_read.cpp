// Incremental reading of vectors from binary raw files.
#include <rawlib/raw_read.h>

#include <rawlib/raw_message.h>

#include <platform/dw_files.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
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

void failedToRead(const RawFileInfo* info)
{
    raw_message("Error: ", "Failed to read vector data points from file:  %s ", info->fileName ? info->fileName : "");
}

// Whether the progress hook lets the read go on; a cancel is reported.
bool goOn(int percent, const RawFileInfo* info)
{
    if (g_progress(percent))
        return true;
    errno = ECANCELED;
    systemError(info->fileName);
    return false;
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

// The requested vectors in index order; false, reported, when one names no
// variable of the file.
bool sortedByIndex(dvec** vectors, int count, const RawFileInfo* info, std::vector<dvec*>* sorted)
{
    sorted->assign(vectors, vectors + count);
    std::sort(sorted->begin(), sorted->end(), [](const dvec* a, const dvec* b) { return a->index < b->index; });
    for (const dvec* v : *sorted) {
        if (v->index < 0 || v->index >= info->variableCount) {
            failedToRead(info);
            return false;
        }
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
    if (!sortedByIndex(vectors, count, info, &sorted))
        return 0;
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
        if (!goOn(int(100.0 * p / points), info))
            return 0;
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
    if (!sortedByIndex(vectors, count, info, &sorted))
        return 0;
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
        if (!goOn(int(100.0 * double(k) / double(sorted.size())), info))
            return 0;
    }
    for (dvec* v : sorted)
        v->length = points;
    return 1;
}

namespace {

// The post format's blocks: four 32-bit words (4, item count, 4, payload
// bytes), the payload, and a trailer word. The words that read 4 tell the
// writer's byte order.
constexpr uint32_t kBlockMarker = 4;
constexpr long kBlockTrailerBytes = 4;
// The header text opens with up to six four-digit numbers; the last is the
// post-format version.
constexpr size_t kVersionFieldBytes = 24;
constexpr size_t kVersionDigits = 4;
// The header (titles and variable names) ends with this mark; data blocks follow.
const char kHeaderEnd[] = "$&%#";
// Header text beyond this is no header: a post file lists a few thousand
// names at most, and the reader must not collect an endless text.
constexpr size_t kMaxHeaderBytes = size_t(1) << 20;
// A scale value above this ends the sweep (the writers put 1e30 there).
constexpr double kEndOfSweep = 1e29;

enum PostVersion : int { kPost9007 = 9007, kPost9601 = 9601, kPost2001 = 2001, kPost2013 = 2013 };

uint32_t swapped32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// The blocks of a post file read one after the other; the payloads of the
// data blocks form one stream of values.
class PostBlocks {
public:
    PostBlocks(FILE* in, long size) : m_in(in), m_size(size) {}

    enum Result { Block, End, Broken };

    // The next block's payload; End when the file ends where a block would start.
    Result next(std::vector<unsigned char>* payload)
    {
        uint32_t words[4];
        const size_t got = std::fread(words, 4, 4, m_in);
        if (got == 0 && std::feof(m_in))
            return End;
        if (got != 4)
            return Broken;
        if (!m_known) {
            m_known = true;
            if (words[0] != kBlockMarker || words[2] != kBlockMarker) {
                m_swap = swapped32(words[0]) == kBlockMarker && swapped32(words[2]) == kBlockMarker;
                if (!m_swap)
                    return Broken;
            }
        }
        for (uint32_t& w : words)
            w = m_swap ? swapped32(w) : w;
        const long here = std::ftell(m_in);
        if (words[0] != kBlockMarker || words[2] != kBlockMarker || here < 0 ||
            long(words[3]) > m_size - here - kBlockTrailerBytes)
            return Broken;
        payload->resize(words[3]);
        if (words[3] > 0 && std::fread(payload->data(), words[3], 1, m_in) != 1)
            return Broken;
        uint32_t trailer = 0;
        if (std::fread(&trailer, 4, 1, m_in) != 1)
            return Broken;
        return Block;
    }

    bool swap() const { return m_swap; }
    long position() const { return std::ftell(m_in); }

private:
    FILE* m_in;
    long m_size;
    bool m_known = false;
    bool m_swap = false;
};

// The version from the header's leading numbers, 0 when they are not four,
// five or six numbers of four digits or the version is not one this reader
// knows.
int postVersion(const std::vector<unsigned char>& header)
{
    std::string field(reinterpret_cast<const char*>(header.data()), std::min(header.size(), kVersionFieldBytes));
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\n' ||
                              field.back() == '\r' || field.back() == '\0'))
        field.pop_back();
    if (field.size() < 4 * kVersionDigits || field.size() % kVersionDigits != 0)
        return 0;
    for (const char c : field)
        if (c < '0' || c > '9')
            return 0;
    const int version = std::atoi(field.c_str() + field.size() - kVersionDigits);
    switch (version) {
    case kPost9007:
    case kPost9601:
    case kPost2001:
    case kPost2013: return version;
    default: return 0;
    }
}

// Bytes of one number of variable index under a version.
int postWidth(int version, int index)
{
    if (version == kPost2001)
        return 8;
    if (version == kPost2013)
        return index == 0 ? 8 : 4;
    return 4;
}

double postNumber(const unsigned char* bytes, int width, bool swap)
{
    unsigned char b[8];
    std::memcpy(b, bytes, size_t(width));
    if (swap)
        std::reverse(b, b + width);
    if (width == 4) {
        float f;
        std::memcpy(&f, b, 4);
        return double(f);
    }
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

// Moves the values read into the vectors (a zero-filled array for one
// without data); false when memory runs out or an array is too short.
bool storePostValues(const std::vector<dvec*>& sorted, const std::vector<std::vector<RawComplex>>& values,
                     const std::vector<char>& complexAt, int points)
{
    bool ok = true;
    for (size_t k = 0; k < sorted.size(); ++k) {
        dvec* v = sorted[k];
        const bool complex = complexAt[size_t(v->index)] != 0;
        if (!v->realdata && !v->compdata) {
            const size_t n = size_t(std::max(points, 1));
            if (complex)
                v->compdata = static_cast<RawComplex*>(std::calloc(n, sizeof(RawComplex)));
            else
                v->realdata = static_cast<double*>(std::calloc(n, sizeof(double)));
            if (!v->realdata && !v->compdata) {
                raw_message("Error: ", "%s", RAW_MSG_NO_MEMORY);
                raw_message("Error: ", "%s", "Unable to allocate memory for vector data");
                ok = false;
                continue;
            }
        } else if (v->length < points) {
            ok = false; // an array that cannot hold the points is never written past
            continue;
        }
        for (int p = 0; p < points; ++p) {
            const RawComplex& value = values[k][size_t(p)];
            if (v->compdata)
                v->compdata[p] = value;
            else
                v->realdata[p] = value.re;
        }
        v->loaded = true;
        v->length = points;
    }
    return ok;
}

} // namespace

int raw_readHspiceBinary(FILE* file, RawPlot* plot, dvec** vectors, int count)
{
    if (!plot || !plot->fileInfo || !vectors || count <= 0)
        return 0;
    RawFileInfo* info = plot->fileInfo;
    Source source;
    if (!openSource(&source, file, info, false))
        return 0;
    FILE* in = source.file;
    const long size = fileSize(in);
    if (size < 0 || std::fseek(in, 0, SEEK_SET) != 0) {
        systemError(info->fileName);
        return 0;
    }
    // Every variable takes at least four bytes a point: a count the file
    // cannot back is refused before anything is allocated.
    if (info->variableCount <= 0 || double(info->variableCount) * 4 > double(size)) {
        failedToRead(info);
        return 0;
    }
    std::vector<dvec*> sorted;
    if (!sortedByIndex(vectors, count, info, &sorted))
        return 0;
    // A complex variable (as the plot lists it) takes two numbers a point.
    std::vector<char> complexAt(size_t(info->variableCount), 0);
    for (const dvec* v = plot->vectors; v; v = v->next)
        if (v->index >= 0 && v->index < info->variableCount && isComplexFlag(v->flags))
            complexAt[size_t(v->index)] = 1;

    PostBlocks blocks(in, size);
    std::vector<unsigned char> payload;
    std::vector<unsigned char> header;
    int version = 0;
    for (;;) {
        if (blocks.next(&payload) != PostBlocks::Block || header.size() + payload.size() > kMaxHeaderBytes) {
            failedToRead(info);
            return 0;
        }
        // The mark may straddle two blocks: the search starts just before the new bytes.
        const size_t markBytes = std::strlen(kHeaderEnd);
        const size_t from = header.size() >= markBytes ? header.size() - (markBytes - 1) : 0;
        header.insert(header.end(), payload.begin(), payload.end());
        if (version == 0 && (version = postVersion(header)) == 0) {
            failedToRead(info);
            return 0;
        }
        if (std::search(header.begin() + long(from), header.end(), kHeaderEnd, kHeaderEnd + markBytes) != header.end())
            break;
    }

    // The offset of each variable's numbers within a point, and the point's bytes.
    std::vector<long> offsetOf(size_t(info->variableCount), 0);
    long pointBytes = 0;
    for (int i = 0; i < info->variableCount; ++i) {
        offsetOf[size_t(i)] = pointBytes;
        pointBytes += long(postWidth(version, i)) * (complexAt[size_t(i)] ? 2 : 1);
    }
    const int scaleWidth = postWidth(version, 0);
    const bool swap = blocks.swap();

    std::vector<std::vector<RawComplex>> values(sorted.size());
    std::vector<unsigned char> pending; // bytes of a point not yet complete
    int points = 0;
    bool ended = false;
    bool ok = true;
    while (!ended) {
        const PostBlocks::Result r = blocks.next(&payload);
        if (r == PostBlocks::End)
            break; // a file still being written ends where its last block ends
        if (r == PostBlocks::Broken) {
            failedToRead(info);
            ok = false;
            break;
        }
        size_t at = 0;
        while (at < payload.size()) {
            // The scale's bytes first: its value may end the sweep.
            const size_t want = pending.size() < size_t(scaleWidth) ? size_t(scaleWidth) - pending.size()
                                                                     : size_t(pointBytes) - pending.size();
            const size_t take = std::min(payload.size() - at, want);
            pending.insert(pending.end(), payload.begin() + long(at), payload.begin() + long(at + take));
            at += take;
            if (pending.size() == size_t(scaleWidth) && postNumber(pending.data(), scaleWidth, swap) > kEndOfSweep) {
                ended = true;
                break;
            }
            if (pending.size() < size_t(pointBytes))
                continue;
            for (size_t k = 0; k < sorted.size(); ++k) {
                const int index = sorted[k]->index;
                const int width = postWidth(version, index);
                const unsigned char* bytes = pending.data() + offsetOf[size_t(index)];
                RawComplex value{postNumber(bytes, width, swap), 0.0};
                if (complexAt[size_t(index)])
                    value.im = postNumber(bytes + width, width, swap);
                values[k].push_back(value);
            }
            pending.clear();
            ++points;
        }
        if (!goOn(int(100.0 * double(blocks.position()) / double(size)), info)) {
            ok = false;
            break;
        }
    }
    // The values read so far stay, also after a failure.
    if (!storePostValues(sorted, values, complexAt, points))
        ok = false;
    return ok ? 1 : 0;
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
