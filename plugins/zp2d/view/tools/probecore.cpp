/*
 * Answers questions about the mesh held in a data slot without keeping any state: each function
 * looks up the slot again and returns a plain result. Triangles are addressed by their index in
 * the slot's list, and triangleByNumber() turns the number a user sees into such an index. Node
 * and region references are checked against their lists before use, so a missing slot or a bad
 * index gives an empty result, false or -1.
 */
#include <zp2d/view/tools/probecore.h>

#include <zp2d/graphics/geometry.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <cmath>

namespace Zp2d {

namespace {

// An angle strictly above this is obtuse.
constexpr double kRightAngle = 1.5707963267948966;

// Trusts neither the stored count nor the list alone: a count of 5 with 3 stored triangles gives
// 3, and a count of -1 gives 0 instead of wrapping to a huge unsigned number.
size_t triangleCount(const KTFStructure& s)
{
    return std::min(size_t(std::max(s.triangleCount, 0)), s.triangles.size());
}

// Leaves the output untouched when the node does not exist, so such a corner of a ProbeTriangle
// stays at its default (0, 0).
bool pointOf(const KTFStructure& s, int node, QPointF* at)
{
    if (node < 0 || size_t(node) >= s.points.size())
        return false;
    *at = QPointF(s.points[size_t(node)].x, s.points[size_t(node)].y);
    return true;
}

} // namespace

ProbeTriangle probeTriangle(int slot, int index, bool logValues, double logZero)
{
    ProbeTriangle out;
    const KTFStructure* s = ktf_slot(slot);
    if (!s || index < 0 || size_t(index) >= triangleCount(*s))
        return out;
    const KTFTriangle& t = s->triangles[size_t(index)];
    out.valid = true;
    out.number = t.number;
    out.nodes[0] = t.point0;
    out.nodes[1] = t.point1;
    out.nodes[2] = t.point2;
    for (int k = 0; k < 3; ++k)
        pointOf(*s, out.nodes[k], &out.corners[k]);
    for (int id : s->quantityIds) {
        ImpurityInfo info;
        info.id = id;
        info.resolve(ById);
        ProbeRow row;
        row.name = info.name;
        // Fills the three corner values in the order point0, point1, point2 of the triangle. On
        // the logarithmic path the sign is lost: -1000 and 1000 both become 3.
        ktf_triangleimpurity(slot, id, t, row.values);
        if (logValues && info.logarithmic) {
            for (double& v : row.values)
                v = std::fabs(v) > 0.0 ? std::log10(std::fabs(v)) : logZero;
        }
        out.rows.push_back(row);
    }
    return out;
}

bool probeRegion(int slot, QPointF point, QString* region, QString* material)
{
    KTFStructure* s = ktf_slot(slot);
    if (!s)
        return false;
    const int index = ktf_findtriangle(slot, KTFPoint{point.x(), point.y()});
    if (index < 0 || size_t(index) >= triangleCount(*s))
        return false;
    const int r = s->triangles[size_t(index)].region;
    if (r < 0 || size_t(r) >= s->regions.size()) {
        *region = *material = QStringLiteral("-");
        return true;
    }
    MaterialInfo info;
    info.id = s->regions[size_t(r)].material;
    info.resolve(ById);
    *region = QString::number(r + 1);
    *material = info.name;
    return true;
}

int triangleByNumber(int slot, int n)
{
    const KTFStructure* s = ktf_slot(slot);
    int found = -1;
    if (!s)
        return found;
    // Runs to the end without a break, which is what makes the last of several equal numbers win.
    for (size_t i = 0; i < triangleCount(*s); ++i) {
        if (s->triangles[i].number == n)
            found = int(i);
    }
    return found;
}

int extremeNode(int slot, int quantityId, bool largest)
{
    const KTFStructure* s = ktf_slot(slot);
    if (!s)
        return -1;
    // The position of an id in quantityIds is also the column of its value in every node entry, so
    // the id is turned into a column once, before the scan.
    int j = -1;
    for (size_t i = 0; i < s->quantityIds.size(); ++i) {
        if (s->quantityIds[i] == quantityId) {
            j = int(i);
            break;
        }
    }
    if (j < 0 || s->nodeValues.empty() || s->nodeValues[0].empty() || s->nodeValues[0][0].values.size() <= size_t(j))
        return -1;
    // The search is seeded with node 0's first entry, which is why that entry must have the
    // column.
    int best = 0;
    double value = s->nodeValues[0][0].values[size_t(j)];
    for (size_t node = 0; node < s->nodeValues.size(); ++node) {
        // A node can hold several value entries. All are compared, but only the node is returned,
        // not the entry that won.
        for (const KTFNodeValues& entry : s->nodeValues[node]) {
            if (entry.values.size() <= size_t(j))
                continue;
            const double v = entry.values[size_t(j)];
            if (largest ? v > value : v < value) {
                value = v;
                best = int(node);
            }
        }
    }
    return best;
}

bool isObtuse(QPointF p0, QPointF p1, QPointF p2)
{
    const QPointF p[3] = {p0, p1, p2};
    // Rotates the corners so that each takes every argument position once. For (0,0), (4,0),
    // (-1,1) the angle at the origin is 135 degrees, so the result is true.
    for (int i = 0; i < 3; ++i) {
        if (angleAtVertex(p[i], p[(i + 1) % 3], p[(i + 2) % 3]) > kRightAngle)
            return true;
    }
    return false;
}

// Returns indices, not triangle numbers. A triangle with a corner outside the point list is left
// out, because the chained test stops before the angles are computed.
std::vector<int> obtuseTriangles(int slot)
{
    std::vector<int> out;
    const KTFStructure* s = ktf_slot(slot);
    if (!s)
        return out;
    for (size_t i = 0; i < triangleCount(*s); ++i) {
        const KTFTriangle& t = s->triangles[i];
        QPointF a, b, c;
        if (pointOf(*s, t.point0, &a) && pointOf(*s, t.point1, &b) && pointOf(*s, t.point2, &c) && isObtuse(a, b, c))
            out.push_back(int(i));
    }
    return out;
}

} // namespace Zp2d
