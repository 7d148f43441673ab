// One fuzz input through the incremental readers. The first bytes choose the layout, the declared counts and the vectors asked
// for; the rest is the file. Declared counts are attacker-controlled in a
// real file, so they are taken as they come, negative and huge included.

#include <rawlib/fuzz/raw_fuzz_incremental.h>

#include <testsupport/fuzz_support.h>
#include <rawlib/raw_plot.h>
#include <rawlib/raw_read.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The binary layouts the incremental readers serve.
constexpr int kFormats[] = {RAW_FORMAT_BINARY,           RAW_FORMAT_BINARY_FAST,           RAW_FORMAT_BINARY_FLOAT,
                            RAW_FORMAT_BINARY_XDR,       RAW_FORMAT_BINARY_FLOAT_XDR,      RAW_FORMAT_BINARY_FAST_FLOAT,
                            RAW_FORMAT_BINARY_FAST_XDR,  RAW_FORMAT_BINARY_FAST_FLOAT_XDR, RAW_FORMAT_HSPICE_BINARY};
constexpr size_t kControlBytes = 12;
// Enough variables to exercise skipping between asked columns; the file
// decides how many of them it can back.
constexpr int kMaxVectors = 16;

int32_t takeInt(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return int32_t(v);
}

} // namespace

void rawFuzzIncremental(const uint8_t* data, size_t size)
{
    if (size < kControlBytes)
        return;
    ZpQuietOutput quiet;
    const int format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int vectorCount = 1 + data[1] % kMaxVectors;
    const uint16_t asked = uint16_t(data[2] | (data[3] << 8));
    const int32_t declaredVariables = takeInt(data + 4);
    const int32_t declaredPoints = takeInt(data + 8);

    std::string bytes(reinterpret_cast<const char*>(data + kControlBytes), size - kControlBytes);
    FILE* file = fmemopen(bytes.empty() ? nullptr : &bytes[0], bytes.size(), "rb");
    if (!file)
        return;

    RawPlot* plot = raw_newPlot("t", "d", "p", "transient0", nullptr);
    for (int v = vectorCount - 1; v >= 0; --v) {
        const std::string name = "v" + std::to_string(v);
        dvec* vec = raw_newVector(name.c_str(), 5, v == 1 ? VF_COMPLEX : VF_REAL, 0);
        vec->loaded = false;
        // Indices may lie beyond the declared variables: the readers must refuse them.
        vec->index = v * (1 + (data[1] >> 6));
        raw_pushVector(plot, vec);
    }
    plot->scale = plot->vectors;
    plot->fileInfo = new RawFileInfo;
    plot->fileInfo->format = format;
    plot->fileInfo->variableCount = declaredVariables;
    plot->fileInfo->pointCount = declaredPoints;
    plot->fileInfo->dataOffset = long(data[1] >> 4);
    plot->fileInfo->pointsLineOffset = 0;

    std::vector<dvec*> vectors;
    int bit = 0;
    for (dvec* v = plot->vectors; v; v = v->next, ++bit)
        if (asked & (1u << (bit % 16)))
            vectors.push_back(v);
    if (!vectors.empty()) {
        if (format == RAW_FORMAT_BINARY_FAST || format == RAW_FORMAT_BINARY_FAST_FLOAT ||
            format == RAW_FORMAT_BINARY_FAST_XDR || format == RAW_FORMAT_BINARY_FAST_FLOAT_XDR)
            raw_readTransposed(file, plot, vectors.data(), int(vectors.size()));
        else if (format == RAW_FORMAT_HSPICE_BINARY)
            raw_readHspiceBinary(file, plot, vectors.data(), int(vectors.size()));
        else
            QkletIGetDVecsSlow(file, plot, vectors.data(), int(vectors.size()));
    }
    raw_readPointCount(file, plot->fileInfo);
    std::fclose(file);
    raw_freePlots(plot);
}
