/*
 * Copies and releases the nodes and regions of a geometry database and gives its quantities their
 * ranges and readable units. A region holds ids rather than pointers and looks them up in its
 * owner's vectors, so its results hold only while those vectors match the ids. Bounds come first:
 * the label anchor is sought from their centre, and the label line runs from the structure box's
 * centre through that anchor. Bounds and anchor are both cached until the bounds are computed
 * again.
 */
#include <zp3d/geometry/gdb_records.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <algorithm>
#include <cfloat>

namespace Zp3d {

namespace {

// The label line leaves the structure box grown by this share of its largest extent.
constexpr double kLabelMargin = 0.05;
// Direction of a label whose anchor is the box centre itself.
constexpr double kCentreLabelOffset = 0.1;

// One char16_t is enough because each replacement is a single UTF-16 unit.
struct UnitsCode {
    const char* code;
    char16_t character;
};
// Replaced in this order; every "~" left afterwards is dropped.
const UnitsCode kUnitsCodes[] = {
    {"~m", 0x03BC}, {"~!", 0x00B9}, {"~@", 0x00B2}, {"~#", 0x00B3}, {"~$", 0x2074}, {"~%", 0x2075},
    {"~^", 0x2076}, {"~&", 0x2077}, {"~*", 0x2078}, {"~(", 0x2079}, {"~)", 0x2070}, {"~V", 0x00B0},
};

// Quantity ids that are concentrations whatever the preferences say.
const int32_t kConcentrationIds[] = {0, 1, 2, 3, 4, 5, 44, 54, 55, 56, 57, 71, 72, 131, 133, 137, 151, 152, 153, 154};
// Not in the table above, because a preference decides whether net doping counts as a
// concentration.
constexpr int32_t kNetDopingId = 115;
// Concentration ranges never reach below this value: it keeps the
// concentrations' colour scale from reaching into noise.
constexpr double kConcentrationFloor = 1e12;

double squaredDistance(const Point3d& a, const Point3d& b)
{
    const Point3d d = Point3d::subtract(a, b);
    return Point3d::dot(d, d);
}

} // namespace

// The copied sets have inBlock unset, since the mark's copy constructor drops the flag. The new
// node therefore deletes them itself, even when the source's sets lie in a block.
GDBNode* GDBNode::copy(const GDBNode& source)
{
    auto* node = new GDBNode(source.position, source.index);
    node->valueSets.reserve(source.valueSets.size());
    for (const GDBValueSet* set : source.valueSets)
        node->valueSets.push_back(new GDBValueSet(*set));
    return node;
}

void GDBNode::releaseValueSets()
{
    for (GDBValueSet* set : valueSets)
        if (!set->inBlock.set)
            delete set;
    valueSets.clear();
}

const GDBValueSet* GDBNode::valueSet(int32_t region) const
{
    for (const GDBValueSet* set : valueSets)
        if (set->region == region)
            return set;
    return nullptr;
}

// A region that is not an electrode gets electrode number 0 whatever number is passed. The
// substrate test is an exact, case-sensitive match of the name.
GDBRegion::GDBRegion(GDBStructure* regionOwner, const QString& regionName, int32_t regionId, int32_t code,
                     bool isElectrode, int32_t number)
    : id(regionId), materialCode(code), electrodeNumber(isElectrode ? number : 0), electrode(isElectrode),
      substrate(regionName == QLatin1String("substrate")), name(regionName), owner(regionOwner)
{
    if (owner)
        owner->regions.push_back(this);
}

// The ids are copied unchanged, so they must mean the same positions in newOwner's vectors. The
// label anchor is not copied and is searched for again among newOwner's nodes on first use.
GDBRegion::GDBRegion(GDBStructure* newOwner, const GDBRegion& source)
    : id(source.id), materialCode(source.materialCode), electrodeNumber(source.electrodeNumber),
      boundsValid(source.boundsValid), electrode(source.electrode), substrate(source.substrate), name(source.name),
      bounds(source.bounds), owner(newOwner), elementIds(source.elementIds), edgeIds(source.edgeIds),
      faceIds(source.faceIds), elementEdges(source.elementEdges)
{
}

// The owner must still be alive here. Erasing shifts the later regions down one place, so a loop
// over the owner's list must allow for that when it deletes regions.
GDBRegion::~GDBRegion()
{
    if (!owner)
        return;
    auto& list = owner->regions;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
}

void GDBRegion::computeBounds()
{
    BoundingBox box;
    if (owner) {
        const auto& nodes = owner->nodes;
        auto add = [&](int32_t n) {
            if (n >= 0 && size_t(n) < nodes.size())
                BoundingBoxExtend(box, nodes[size_t(n)]->position);
        };
        // Edges are used only when the face list is empty; face ids that are all out of range do
        // not lead to them.
        if (!faceIds.empty()) {
            for (int32_t f : faceIds) {
                if (f < 0 || size_t(f) >= owner->faces.size())
                    continue;
                const GDBFace* face = owner->faces[size_t(f)];
                for (int i = 0; i < face->nodeCount(); ++i)
                    add(face->node(i));
            }
        } else {
            for (int32_t e : edgeIds) {
                if (e < 0 || size_t(e) >= owner->edges.size())
                    continue;
                add(owner->edges[size_t(e)]->lowNode);
                add(owner->edges[size_t(e)]->highNode);
            }
        }
    }
    bounds = box.empty ? BoundingBox() : box;
    boundsValid = true;
    // The anchor was chosen from the centre of the old bounds.
    anchorValid = false;
}

Point3d GDBRegion::labelAnchor()
{
    if (!boundsValid)
        computeBounds();
    if (!anchorValid) {
        const Point3d centre = bounds.center();
        const Point3d* nearest = nearestNode(centre);
        anchorPoint = nearest ? *nearest : centre;
        anchorValid = true;
    }
    return anchorPoint;
}

// The result points into a node of the owner and is valid only as long as that node. Nodes shared
// by several elements are measured again each time, which cannot change the result because only a
// strictly smaller distance replaces the best.
const Point3d* GDBRegion::nearestNode(const Point3d& p) const
{
    if (!owner)
        return nullptr;
    const auto& nodes = owner->nodes;
    const Point3d* best = nullptr;
    double bestDistance = DBL_MAX;
    auto consider = [&](int32_t n) {
        if (n < 0 || size_t(n) >= nodes.size())
            return;
        const Point3d& q = nodes[size_t(n)]->position;
        const double d = squaredDistance(p, q);
        if (d < bestDistance) {
            bestDistance = d;
            best = &q;
        }
    };
    // Elements also reach nodes inside the volume; faces serve regions that have no elements.
    if (!elementIds.empty()) {
        for (int32_t e : elementIds) {
            if (e < 0 || size_t(e) >= owner->elements.size())
                continue;
            const GDBElement* element = owner->elements[size_t(e)];
            for (int i = 0; i < element->nodeCount(); ++i)
                consider(element->node(i));
        }
    } else {
        for (int32_t f : faceIds) {
            if (f < 0 || size_t(f) >= owner->faces.size())
                continue;
            const GDBFace* face = owner->faces[size_t(f)];
            for (int i = 0; i < face->nodeCount(); ++i)
                consider(face->node(i));
        }
    }
    return best;
}

// Intersects the line from the box centre through the anchor with the six planes of the grown box
// and keeps the hit nearest the anchor. For a box of 0..10 on each axis the centre is (5, 5, 5)
// and the margin 0.5. An anchor at (8, 5, 5) gives d = (3, 0, 0), so only the x planes count: the
// hit at -0.5 has squared distance 72.25, the one at 10.5 has 6.25, and end becomes (10.5, 5, 5).
void GDBRegion::labelPlacement(const BoundingBox& box, Point3d& anchor, Point3d& end)
{
    const Point3d c = box.center();
    // Taking the margin from the largest extent leaves room around a flat box too: 10 x 10 x 0
    // still grows by 0.5 in z.
    const double e = kLabelMargin * std::max({box.maxX - box.minX, box.maxY - box.minY, box.maxZ - box.minZ});
    const double gMin[3] = {box.minX - e, box.minY - e, box.minZ - e};
    const double gMax[3] = {box.maxX + e, box.maxY + e, box.maxZ + e};

    anchor = labelAnchor();

    Point3d t = anchor;
    // An anchor on the centre gives no direction. Without this step d would be zero, every plane
    // would be skipped and end would stay on the anchor.
    if (anchor == c)
        t = Point3d::add(c, {0.0, 0.0, kCentreLabelOffset});
    const Point3d d = Point3d::subtract(t, c);

    // Planes in the order y min, y max, x min, x max, z min, z max.
    struct Plane {
        int axis;
        double at;
    };
    const Plane planes[6] = {{1, gMin[1]}, {1, gMax[1]}, {0, gMin[0]}, {0, gMax[0]}, {2, gMin[2]}, {2, gMax[2]}};
    const double cc[3] = {c.x, c.y, c.z};
    const double dd[3] = {d.x, d.y, d.z};
    end = anchor;
    double bestDistance = DBL_MAX;
    for (const Plane& plane : planes) {
        // The line runs parallel to this plane, and the division below would have a zero divisor.
        if (dd[plane.axis] == 0.0)
            continue;
        const double s = (plane.at - cc[plane.axis]) / dd[plane.axis];
        Point3d hit = Point3d::add(c, Point3d::scale(d, s));
        (plane.axis == 0 ? hit.x : plane.axis == 1 ? hit.y : hit.z) = plane.at; // exactly on the plane
        const double distance = squaredDistance(hit, anchor);
        if (distance < bestDistance) {
            bestDistance = distance;
            end = hit;
        }
    }
}

GDBImpurity::GDBImpurity(int32_t impurityIndex, int32_t id, const QString& impurityName, const QString& rawUnits,
                         bool isLogarithmic, int32_t partner)
    : index(impurityIndex), quantityId(id), partnerId(partner),
      netDopingKind(impurityName == QLatin1String("Net Doping")       ? 1
                    : impurityName == QLatin1String("Abs Net Doping") ? 2
                                                                      : 0),
      logarithmic(isLogarithmic), minimum(DBL_MAX), maximum(DBL_MIN), name(impurityName),
      units(decodeUnitsEscapes(rawUnits))
{
}

// The preference is read on each call, but ranges already stored do not follow a change until they
// are set again.
bool GDBImpurity::isConcentrationId(int32_t quantityId)
{
    if (quantityId == kNetDopingId)
        return preferenceNetDopingOption() != 1;
    return std::find(std::begin(kConcentrationIds), std::end(kConcentrationIds), quantityId) !=
           std::end(kConcentrationIds);
}

// For a concentration low is ignored: 1e3 to 5e18 becomes 1e12 to 5e18, and a high of 1e10 gives
// 1e12 for both ends, so the range is never inverted. Other quantities keep what they are given;
// when setRangeOfValues meets no counted value, that is DBL_MAX to -DBL_MAX.
void GDBImpurity::setRange(double low, double high)
{
    if (isConcentration(*this)) {
        minimum = kConcentrationFloor;
        maximum = std::max(high, kConcentrationFloor);
    } else {
        minimum = low;
        maximum = high;
    }
}

QString decodeUnitsEscapes(const QString& text)
{
    QString out = text;
    // No replacement contains a "~", so one code's result cannot form another code: "~mm" becomes
    // "μm" and "cm~#" becomes "cm³".
    for (const UnitsCode& code : kUnitsCodes)
        out.replace(QLatin1String(code.code), QString(QChar(code.character)));
    out.remove(QLatin1Char('~'));
    return out;
}

} // namespace Zp3d
