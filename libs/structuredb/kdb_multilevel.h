#pragma once
// The multilevel refinement data of adaptive simulations: per level, boxes
// with the mesh resolution inside them (loaded from the data table named by
// parameter 617) and explicit line segments (from the table named by
// parameter 618). The plug-ins fetch segments by index per level; counts are
// computed once so that they can size their buffers.

#include <structuredb/kdb_datatables.h>
#include <structuredb/kdb_junk.h>

#include <array>
#include <cstdint>
#include <vector>

// x1, y1, z1, x2, y2, z2.
using KDBSegment = std::array<double, 6>;

struct KDBMultilevelBox {
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    uint32_t nx = 1, ny = 1, nz = 1;
    int32_t linesX = 0, linesY = 0, linesZ = 0;
    int32_t interiorLines = 0;
    int32_t ticks = 0;
};

struct KDBMultilevelLevel {
    std::vector<KDBMultilevelBox> boxes;
    double dx = 0, dy = 0, dz = 0;
    int32_t interiorLines = 0;
    int32_t edgeTicks = 0;
};

class KDBMultilevelBoxResolutions : public virtual KDBDataTables, public virtual KDBJunk {
public:
    // Lattice lines per axis are capped so that a box's line and tick counts
    // stay within 32 bits for any box a file describes; level sums saturate.
    static constexpr uint32_t maxLatticeLines = 20000;

    KDBMultilevelBoxResolutions() = default;
    ~KDBMultilevelBoxResolutions() override = default;

    void build();

    int32_t levelCount() const { return static_cast<int32_t>(levels.size()); }
    // The level at a position, or null beyond the array.
    const KDBMultilevelLevel* level(int32_t position) const;
    int32_t boxEdgeCount(int32_t level) const;

    // Six zeros for an index outside the level's segments.
    KDBSegment boxEdge(int32_t level, int32_t k) const;
    KDBSegment gridSegment(int32_t level, int32_t k) const;
    KDBSegment edgeSegment(int32_t level, int32_t k) const;
    KDBSegment faceLineSegment(int32_t level, int32_t k) const;

    static double lattice(double a, double b, uint32_t i, uint32_t n);

    bool skip = false;
    // Bounds that the structure file reader ties to the file's size (a small
    // file must not build a million empty levels): level positions from this
    // on, and box rows read beyond this in one build, are reported and skipped.
    int64_t levelLimit = INT64_MAX;
    int64_t boxLimit = INT64_MAX;
    int32_t levelTable = -1;
    int32_t resolutionAxes = 0;
    int32_t edgesPerBox = 0;
    std::vector<KDBMultilevelLevel> levels;
};

class KDBMultilevelLines : public virtual KDBDataTables,
                           public virtual KDBJunk,
                           public virtual KDBMultilevelBoxResolutions {
public:
    KDBMultilevelLines() = default;
    ~KDBMultilevelLines() override = default;

    // Puts a segment into a level (level n at position n), growing the array.
    void addLineSegment(int32_t level, const KDBSegment& segment);
    int32_t lineLevelCount() const { return static_cast<int32_t>(lineLevels.size()); }
    int32_t lineSegmentCount(int32_t level) const;
    // Six zeros outside the level's segments.
    KDBSegment lineSegment(int32_t level, int32_t k) const;

    bool skipLines = false;
    std::vector<std::vector<KDBSegment>> lineLevels;
};
