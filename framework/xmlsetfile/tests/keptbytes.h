#pragma once
// What a set-file read keeps, for the walks of every element, statement and
// record kind: the heap the read holds at its peak (its text, its parse, what
// it applies and the undo steps of that), held to what the file's bytes
// allow above a read of the same place that holds no element of the kind.

#include <testsupport/heap_peak.h>

#include <cstdint>
#include <string>

namespace Zp5dTest {

// What a read may keep per byte of its file, whatever its kinds.
constexpr std::int64_t kKeptPerByte = 100;
// A plot a file opens in a view of its own (a cutline's cross-section, a
// copy of the plot) keeps that view's picture: the views a file may open
// are bounded by their count, not by its size.
constexpr std::int64_t kKeptPerView = std::int64_t(2) << 20;
// A marker a 3D file places is drawn, a pin and a label, at up to 2 KB more
// than its element's bytes allow (the label lists and the GL driver's
// vertices of the pin and the label): the markers a file may place are
// bounded by their count (the set-file limit), not by its size.
constexpr std::int64_t kKeptPerMarker = std::int64_t(2) << 10;

struct KeptBytes {
    std::int64_t bytes = 0;   // of the file
    std::int64_t peak = 0;    // held at the read's peak, above what was held before it
    std::int64_t views = 0;   // opened by the read
    std::int64_t markers = 0; // placed by the read, and drawn
};

// The peak of the heap while read() runs, for a file of so many bytes.
template <class Read>
KeptBytes keptBy(std::int64_t bytes, Read read)
{
    KeptBytes kept;
    kept.bytes = bytes;
    ZpTest::HeapPeak meter;
    read();
    kept.peak = meter.peak();
    return kept;
}

// Empty when the read kept within what its file allows over the baseline;
// else the figures. Without a heap count (a build without a sanitizer)
// nothing is measured and every read is within.
inline std::string beyondItsBytes(const KeptBytes& read, const KeptBytes& baseline)
{
    const std::int64_t allowed =
        baseline.peak + kKeptPerByte * read.bytes + kKeptPerView * read.views + kKeptPerMarker * read.markers;
    if (!ZpTest::HeapPeak::peakSeen() || read.peak <= allowed)
        return std::string();
    return "a read of " + std::to_string(read.bytes) + " bytes kept " + std::to_string(read.peak) +
           " bytes at its peak, more than " + std::to_string(allowed) + " (" + std::to_string(baseline.peak) +
           " for a read without the kind, " + std::to_string(kKeptPerByte) + " a byte, " +
           std::to_string(read.views) + " views opened, " + std::to_string(read.markers) + " markers drawn)";
}

} // namespace Zp5dTest
