#pragma once
// The records of the geometry database besides elements and faces: nodes with
// their per-region value sets, regions, material groups, surface edges,
// scalar and vector quantities ("impurities"), rays, refinement boxes, extra
// parameters and bias texts. All ids are positions in GDBStructure's vectors.

#include <zp3d/geometry/gdb_primitives.h>
#include <zp3d/geometry/gdb_storage.h>

#include <QColor>
#include <QString>

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

namespace Zp3d {

class GDBStructure;

// Marks a record that lives in a block of a geometry and is not deleted on
// its own; a copy of the record is never in the block.
struct GDBBlockMark {
    GDBBlockMark() = default;
    explicit GDBBlockMark(bool inBlock) : set(inBlock) {}
    GDBBlockMark(const GDBBlockMark&) {}
    GDBBlockMark& operator=(const GDBBlockMark&) { return *this; }
    bool set = false;
};

// The values of one node in one region; one value per impurity index (a
// missing entry reads as 0). A negative region is ignored by every reader.
// A build's sets view one flat array of the geometry.
struct GDBValueSet {
    int32_t region = -1;
    GDBRow<double> values;
    GDBBlockMark inBlock;

    double value(int32_t impurityIndex) const
    {
        return impurityIndex >= 0 && size_t(impurityIndex) < values.size() ? values[size_t(impurityIndex)] : 0.0;
    }
};

class GDBNode {
public:
    GDBNode(const Point3d& nodePosition, int32_t nodeIndex) : position(nodePosition), index(nodeIndex) {}
    GDBNode(const GDBNode&) = delete;
    GDBNode& operator=(const GDBNode&) = delete;
    ~GDBNode() { releaseValueSets(); }

    // A new node with the same position and index and a deep copy of every value set.
    static GDBNode* copy(const GDBNode& source);
    // Deletes the sets that are not in a geometry's block and empties the list.
    void releaseValueSets();
    // The node's set for the region, or null.
    const GDBValueSet* valueSet(int32_t region) const;

    Point3d position;
    std::vector<GDBValueSet*> valueSets;
    int32_t index;
};

class GDBRegion {
public:
    // With an owner the region appends itself to the owner's region list.
    GDBRegion(GDBStructure* owner, const QString& name, int32_t id, int32_t materialCode, bool electrode,
              int32_t electrodeNumber);
    // A copy for newOwner; it does not register itself anywhere.
    GDBRegion(GDBStructure* newOwner, const GDBRegion& source);
    GDBRegion(const GDBRegion&) = delete;
    GDBRegion& operator=(const GDBRegion&) = delete;
    // Removes the first entry of the owner's list that points here.
    ~GDBRegion();

    // The corners of the region's faces, or else the ends of its edges.
    void computeBounds();
    void addEdgeId(int32_t edge) { edgeIds.push_back(edge); }
    // The position of the region node nearest to p (first of equals), or null.
    const Point3d* nearestNode(const Point3d& p) const;
    // A label's anchor on the region and where the line from the structure
    // box's centre through it leaves the box grown by 5 %.
    void labelPlacement(const BoundingBox& structureBox, Point3d& anchor, Point3d& end);
    // The anchor alone: the region node nearest the centre of its bounds, or
    // that centre without one. Found once for the bounds (the search visits
    // every element corner: tens of milliseconds in a large structure, which
    // the build does on its thread) and kept until they are computed again.
    Point3d labelAnchor();

    int32_t id;
    int32_t materialCode;
    int32_t electrodeNumber;
    bool boundsValid = false;
    bool electrode;
    bool substrate;
    QString name;
    BoundingBox bounds;
    bool anchorValid = false;
    Point3d anchorPoint{0.0, 0.0, 0.0};
    GDBStructure* owner;
    std::vector<int32_t> elementIds;
    std::vector<int32_t> edgeIds;
    std::vector<int32_t> faceIds;
    // Every distinct element edge as (lower node, higher node), ascending.
    std::vector<std::pair<int32_t, int32_t>> elementEdges;
};

// A material group: the regions of one material code, named and coloured
// after the first of them.
struct GDBMaterial {
    QString name;
    int32_t materialCode = 0;
    QColor colour;
    std::vector<int32_t> regionIds;
};

// A surface edge. The same node pair in two regions makes two edges.
struct GDBEdge {
    bool feature = false;
    int32_t faceCount = 0;
    int32_t id = -1;
    int32_t lowNode = -1;
    int32_t highNode = -1;
    int32_t faces[2] = {-1, -1};
    int32_t region = -1;
};

class GDBImpurity {
public:
    GDBImpurity(int32_t index, int32_t quantityId, const QString& name, const QString& rawUnits, bool logarithmic,
                int32_t partnerId);
    GDBImpurity(const GDBImpurity&) = default;
    GDBImpurity& operator=(const GDBImpurity&) = default;

    // The one test of which quantity ids are concentrations; quantity 115
    // (net doping) is one unless "/Miscellaneous/NetDopingOption" is 1.
    static bool isConcentration(const GDBImpurity& quantity) { return isConcentrationId(quantity.quantityId); }
    static bool isConcentrationId(int32_t quantityId);

    // Minimum and maximum from the value sets of the points (anything with
    // value sets) whose region counts (counted[region] nonzero); they carry
    // the file's region numbers, so only regions that exist count.
    template <class Points>
    void setRangeOfValues(const Points& points, const std::vector<uint8_t>& counted)
    {
        double low = DBL_MAX, high = -DBL_MAX;
        for (const auto* point : points)
            for (const GDBValueSet* set : point->valueSets) {
                if (set->region < 0 || size_t(set->region) >= counted.size() || !counted[size_t(set->region)])
                    continue;
                const double v = set->value(index);
                if (v < low)
                    low = v;
                if (v > high)
                    high = v;
            }
        setRange(low, high);
    }
    // The range low to high; a concentration's starts at the concentration floor.
    void setRange(double low, double high);

    int32_t index;
    int32_t quantityId;
    int32_t partnerId;
    uint8_t netDopingKind; // 1 "Net Doping", 2 "Abs Net Doping", else 0
    bool logarithmic;
    double minimum;
    double maximum;
    QString name;
    QString units;
};

struct GDBVectorImpurity {
    int32_t xIndex = -1;
    int32_t yIndex = -1;
    int32_t zIndex = -1;
    int32_t xQuantityId = -1;
    int32_t yQuantityId = -1;
    int32_t zQuantityId = -1;
    bool logarithmic = false;
    QString name;
    QString units;
};

struct GDBRaySegment {
    int32_t rayId = 0;
    int32_t beamId = 0;
    double wavelength = 0.0; // nanometres
    Point3d start{0, 0, 0};
    Point3d end{0, 0, 0};
};

// A refinement box (two opposite corners) or one grid line (two end points).
struct GDBCuboid {
    Point3d first{0, 0, 0};
    Point3d second{0, 0, 0};
    int32_t level = 1;
};

struct GDBJunkParameter {
    int32_t id = 0;
    double value = 0.0;
};

struct GDBBiasText {
    QString name;
    QString value;
};

// Vector quantities made of X, Y and Z components chained by their partner
// ids (the last component has none); the name is the X component's without a
// trailing " XX" or " X". The caller owns the new records.
std::vector<GDBVectorImpurity*> groupVectorQuantities(const std::vector<GDBImpurity*>& quantities);
// By name in natural order, case-sensitive (not stable).
void sortQuantitiesByName(std::vector<GDBImpurity*>& list);
void sortVectorQuantitiesByName(std::vector<GDBVectorImpurity*>& list);

// The units text with its "~" codes turned into characters (micro,
// superscripts, degree) and every other "~" removed. Idempotent.
QString decodeUnitsEscapes(const QString& text);

} // namespace Zp3d
