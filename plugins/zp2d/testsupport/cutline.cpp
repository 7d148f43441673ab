/*
 * Cuts a 2D mesh along a straight line and stores the result as a 1D structure in a new slot. Each
 * triangle edge is intersected with the cut, and each hit becomes a crossing with its position,
 * region and interpolated values. The crossings are then sorted by position and merged into nodes,
 * where one node can hold records of several regions. The source structure is only read, and the
 * caller gets the new slot's number.
 */
#include "cutline.h"

#include <ktffile.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Zp2dTest {

namespace {

// Crossings closer than this fraction of the cut are one node.
constexpr double kSameNode = 1e-9;

struct Crossing {
    // Position as a fraction of the cut, 0 at its first point and 1 at its last; it becomes a
    // distance only when the nodes are written.
    double t = 0.0;
    int region = 0;
    int material = 0;
    std::vector<double> values;
};

// The values of a triangle's region at one of its corners.
const std::vector<double>* cornerValues(const KTFStructure& s, int point, int region)
{
    if (point < 0 || size_t(point) >= s.nodeValues.size() || s.nodeValues[size_t(point)].empty())
        return nullptr;
    for (const KTFNodeValues& v : s.nodeValues[size_t(point)])
        if (v.region == region)
            return &v.values;
    // A corner without a record for this region lends its last record, so the edge still has
    // values to interpolate.
    return &s.nodeValues[size_t(point)].back().values;
}

} // namespace

int standInCutline(int slotIndex, const std::vector<QPointF>& line)
{
    const KTFStructure* s = ktf_slot(slotIndex);
    if (!s || line.size() < 2)
        return -1;
    const QPointF a = line.front();
    const QPointF b = line.back();
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Written as a negation so that a NaN length is turned away along with zero.
    if (!(length > 0.0))
        return -1;
    std::vector<Crossing> crossings;
    const size_t nq = s->quantityIds.size();
    for (const KTFTriangle& t : s->triangles) {
        const int ids[3] = {t.point0, t.point1, t.point2};
        bool valid = true;
        for (int id : ids)
            valid = valid && id >= 0 && size_t(id) < s->points.size();
        if (!valid)
            continue;
        const int material = t.region >= 0 && size_t(t.region) < s->regions.size() ? s->regions[size_t(t.region)].material : 0;
        for (int e = 0; e < 3; ++e) {
            const int p = ids[e];
            const int q = ids[(e + 1) % 3];
            const QPointF P(s->points[size_t(p)].x, s->points[size_t(p)].y);
            const QPointF Q(s->points[size_t(q)].x, s->points[size_t(q)].y);
            const QPointF r = Q - P;
            const double den = d.x() * r.y() - d.y() * r.x();
            // An edge parallel to the cut has no single crossing. If it lies on the cut, the
            // triangle's other two edges supply the nodes at its ends.
            if (den == 0.0)
                continue;
            const QPointF w = P - a;
            // For a cut from (0,0) to (4,0) and an edge from (1,-1) to (1,3), den is 16, tc is
            // 4/16 = 0.25 and u is 4/16 = 0.25. The node then lies at x = 1.
            const double tc = (w.x() * r.y() - w.y() * r.x()) / den; // along the cut
            const double u = (w.x() * d.y() - w.y() * d.x()) / den;  // along the edge
            if (tc < -kSameNode || tc > 1.0 + kSameNode || u < -kSameNode || u > 1.0 + kSameNode)
                continue;
            Crossing c;
            c.t = std::clamp(tc, 0.0, 1.0);
            c.region = t.region;
            c.material = material;
            const std::vector<double>* vp = cornerValues(*s, p, t.region);
            const std::vector<double>* vq = cornerValues(*s, q, t.region);
            c.values.assign(nq, 0.0);
            for (size_t k = 0; k < nq; ++k) {
                const double x = vp && k < vp->size() ? (*vp)[k] : 0.0;
                const double y = vq && k < vq->size() ? (*vq)[k] : 0.0;
                // Linear along the edge: corner values 10 and 30 with u = 0.25 give 15. A value
                // missing at a corner counts as 0.
                c.values[k] = x + std::clamp(u, 0.0, 1.0) * (y - x);
            }
            crossings.push_back(c);
        }
    }
    // Checked before a slot is taken, so a cut that hits nothing leaves no empty slot behind.
    if (crossings.empty())
        return -1;
    // Stable, so among equal positions the triangle that comes first in the mesh supplies the
    // region's record.
    std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& x, const Crossing& y) { return x.t < y.t; });
    const int made = ktf_newslot();
    KTFStructure* cut = ktf_slot(made);
    if (!cut)
        return -1;
    cut->loadType = s->loadType;
    cut->loadState = 2;
    cut->dimension = 1;
    cut->quantityIds = s->quantityIds;
    cut->regions = s->regions;
    // The regions keep their order, so region numbers in the records stay valid, but their point
    // and edge lists belong to the 2D mesh and are dropped.
    for (KTFRegion& r : cut->regions) {
        r.pointIds.clear();
        r.pointIdCount = 0;
        r.edgeIds.clear();
        r.edgeIdCount = 0;
        r.outlines.clear();
    }
    for (size_t i = 0; i < crossings.size();) {
        const double t = crossings[i].t;
        std::vector<KTFNodeValues> records;
        // Measured from the first crossing of the group, so a chain of close crossings cannot
        // stretch a node. An edge shared by two triangles gives one record inside a region and two
        // on a region boundary.
        for (; i < crossings.size() && crossings[i].t - t <= kSameNode; ++i) {
            const Crossing& c = crossings[i];
            const bool known = std::any_of(records.begin(), records.end(),
                                           [&](const KTFNodeValues& r) { return r.region == c.region; });
            if (!known)
                records.push_back({c.material, c.region, c.values});
        }
        cut->points.push_back({t * length, 0.0});
        cut->nodeValues.push_back(records);
    }
    cut->pointCount = int(cut->points.size());
    ktf_setextent(cut);
    return made;
}

} // namespace Zp2dTest
