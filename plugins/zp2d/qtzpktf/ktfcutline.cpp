// The difference of two mesh data sets, and the cutline: the crossings of a
// polyline with the triangle edges of a mesh, merged into one cross-section
// data set whose interface points carry one record per side.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/quantityinfo.h>

#include <misc/misc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Crossing distances are rounded to this many parts of a unit, so that two
// edges met at one place give one position.
constexpr double kDistanceScale = 100000.0;
// The cross-section data set of a cutline.
constexpr int kCutlinePackageId = 20;
// Key and value of the one extra parameter ktf_cutline adds to its result, the value going into
// the integer field.
constexpr int kDataTypeParameter = 11;
constexpr int kCrossSectionDataType = 7;

double length(KTFPoint a, KTFPoint b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Zero counts as positive, so a pair such as 0 and 5 is treated by interpolate as having one sign.
int sign(double v)
{
    return v < 0.0 ? -1 : 1;
}

// A crossing is compared by its first record alone, with 0 standing for a crossing that has no
// record. Once a second side has been joined, the crossing still answers with the material of the
// first.
int firstMaterial(const CutlineCrossing& c)
{
    return c.values.empty() ? 0 : c.values.front().material;
}

// The record of a corner that a triangle's region uses: the one of that
// region, else the point's last record (as ktf_triangleimpurity takes it).
const KTFNodeValues* cornerRecord(const KTFStructure& s, int point, int region)
{
    // The node value table may be shorter than the point list, so the index is checked against the
    // table itself. Callers get null for a point without records and must handle it, as valueAt
    // does.
    if (point < 0 || size_t(point) >= s.nodeValues.size() || s.nodeValues[size_t(point)].empty())
        return nullptr;
    const std::vector<KTFNodeValues>& records = s.nodeValues[size_t(point)];
    for (const KTFNodeValues& r : records) {
        if (r.region == region)
            return &r;
    }
    return &records.back();
}

// A missing record or a column past its end reads as 0.0, so interpolation along an edge needs no
// checks of its own.
double valueAt(const KTFNodeValues* record, size_t i)
{
    return record && i < record->values.size() ? record->values[i] : 0.0;
}

} // namespace

// Logarithm that keeps the sign of its argument: 1000 gives 3 and -1000 gives -3. Everything from
// -1 to 1 inclusive gives the common floor value.
double ktf_signedlog(double v)
{
    if (v > 1.0)
        return std::log10(v);
    if (v < -1.0)
        return -std::log10(-v);
    return misc_logFloor();
}

bool crossingBefore(const CutlineCrossing& a, const CutlineCrossing& b)
{
    return a.distance < b.distance;
}

// Value at x on the edge from p to q. The fraction t comes from the x coordinates, or from y when
// the edge is vertical: with p.x = 0, q.x = 4 and x.x = 1, t is 0.25.
double ImpurityInfo::interpolate(KTFPoint p, KTFPoint q, double vp, double vq, KTFPoint x) const
{
    const double t = p.x != q.x ? (x.x - p.x) / (q.x - p.x) : (x.y - p.y) / (q.y - p.y);
    if (!logarithmic)
        return vp + t * (vq - vp);
    // With one sign at both ends the magnitudes are interpolated in the logarithm and the sign is
    // put back: halfway between 1e15 and 1e17 lies 1e16, not about 5e16.
    if (sign(vp) == sign(vq)) {
        const double a = misc_safeLog10(std::fabs(vp));
        const double b = misc_safeLog10(std::fabs(vq));
        return sign(vp) * std::pow(10.0, a + t * (b - a));
    }
    // A change of sign has no common logarithm, so the signed one is used: from 1000 to -1000 at t
    // = 0.25, r is 3 - 1.5 = 1.5 and the result about 31.6. The sign of r becomes the sign of the
    // value.
    const double a = ktf_signedlog(vp);
    const double b = ktf_signedlog(vq);
    const double r = a + t * (b - a);
    return sign(r) * std::pow(10.0, std::fabs(r));
}

// Expects the list sorted by distance, because only neighbouring entries are compared. The list is
// replaced by the merged one.
void ktf_mergecrossings(std::vector<CutlineCrossing>& list)
{
    // Duplicates: one place of one material.
    std::vector<CutlineCrossing> kept;
    kept.reserve(list.size());
    for (CutlineCrossing& c : list) {
        // Exact comparison of distances works because ktf_cutlinepoints has rounded them to a
        // fixed grid. The first of the duplicates stays.
        if (!kept.empty() && kept.back().distance == c.distance && firstMaterial(kept.back()) == firstMaterial(c))
            continue;
        kept.push_back(std::move(c));
    }
    // A run of materials A, B, A, B becomes A, A, B, B.
    const size_t n = kept.size();
    // Written as i + 2 < n so that the unsigned arithmetic cannot wrap for short lists; fewer than
    // four entries skip the loop.
    for (size_t i = 1; i + 2 < n; ++i) {
        const int a = firstMaterial(kept[i - 1]);
        const int b = firstMaterial(kept[i]);
        const int c = firstMaterial(kept[i + 1]);
        const int d = firstMaterial(kept[i + 2]);
        if (a != d && b != c && a == c && b == d)
            std::swap(kept[i], kept[i + 1]);
    }
    // The two sides of an interface become one crossing with a record each.
    // Joining changes no earlier entry, so one pass finds every pair.
    list.clear();
    for (CutlineCrossing& c : kept) {
        if (!list.empty()) {
            CutlineCrossing& last = list.back();
            // Materials 1 and 2 both at distance 0.5 leave one crossing at 0.5 with two records,
            // material 1 first.
            if (last.distance == c.distance && firstMaterial(last) != firstMaterial(c)) {
                KTFNodeValues side;
                side.material = firstMaterial(c);
                side.region = 0;
                if (!c.values.empty())
                    side.values = c.values.front().values;
                last.values.push_back(std::move(side));
                continue;
            }
        }
        list.push_back(std::move(c));
    }
}

// Appends the crossings of n segments to out, ordered by distance along the polyline; entries
// already in out are left alone. The segments are taken as consecutive, since each one's length is
// added to the distance of those after it.
void ktf_cutlinepoints(int slot, const KTFPoint* starts, const KTFPoint* ends, int n, std::vector<CutlineCrossing>& out)
{
    const KTFStructure* s = ktf_slot(slot);
    // Without a segment there is nothing to cross (and no box to take).
    if (!s || n <= 0 || !starts || !ends)
        return;
    double xmin = starts[0].x;
    double xmax = xmin;
    double ymin = starts[0].y;
    double ymax = ymin;
    for (int m = 0; m < n; ++m) {
        for (KTFPoint p : {starts[m], ends[m]}) {
            if (p.x < xmin)
                xmin = p.x;
            else if (p.x > xmax)
                xmax = p.x;
            if (p.y < ymin)
                ymin = p.y;
            else if (p.y > ymax)
                ymax = p.y;
        }
    }

    const size_t quantities = s->quantityIds.size();
    // Resolved once per quantity here, since interpolate is called for every quantity at every
    // crossing.
    std::vector<ImpurityInfo> infos(quantities);
    for (size_t i = 0; i < quantities; ++i) {
        infos[i].id = s->quantityIds[i];
        infos[i].resolve(ById);
    }
    const size_t pointCount = s->points.size();
    const size_t triangleCount = std::min(size_t(std::max(s->triangleCount, 0)), s->triangles.size());
    const size_t firstOut = out.size();
    for (size_t ti = 0; ti < triangleCount; ++ti) {
        const KTFTriangle& t = s->triangles[ti];
        const int corners[3] = {t.point0, t.point1, t.point2};
        bool valid = true;
        KTFPoint P[3];
        for (int k = 0; k < 3; ++k) {
            // Once one corner fails, valid stays false and no further point is read, so the index
            // is never used unchecked.
            valid = valid && corners[k] >= 0 && size_t(corners[k]) < pointCount;
            if (valid)
                P[k] = s->points[size_t(corners[k])];
        }
        if (!valid)
            continue;
        const int material =
            t.region >= 0 && size_t(t.region) < s->regions.size() ? s->regions[size_t(t.region)].material : 0;
        // Cheap rejection of triangles wholly to one side of the polyline's bounding box. The
        // comparisons are strict, so a triangle that only touches the box is still tested.
        if ((P[0].x < xmin && P[1].x < xmin && P[2].x < xmin) || (P[0].x > xmax && P[1].x > xmax && P[2].x > xmax) ||
            (P[0].y < ymin && P[1].y < ymin && P[2].y < ymin) || (P[0].y > ymax && P[1].y > ymax && P[2].y > ymax))
            continue;
        const KTFNodeValues* records[3] = {cornerRecord(*s, corners[0], t.region), cornerRecord(*s, corners[1], t.region),
                                           cornerRecord(*s, corners[2], t.region)};
        // An edge shared by two triangles is visited once for each. Within one material this
        // yields duplicates that the merge drops; at an interface it yields the two sides that the
        // merge joins.
        static const int kEdges[3][2] = {{0, 1}, {0, 2}, {2, 1}};
        for (const auto& edge : kEdges) {
            const KTFPoint e0 = P[edge[0]];
            const KTFPoint e1 = P[edge[1]];
            double walked = 0.0;
            for (int m = 0; m < n; ++m) {
                KTFPoint x;
                if (ktf_segmentintersection(starts[m], ends[m], e0, e1, &x)) {
                    CutlineCrossing crossing;
                    // Rounds to the nearest step: 0.1234567 becomes floor(12345.67 + 0.5) / 100000
                    // = 0.12346.
                    crossing.distance = std::floor((length(starts[m], x) + walked) * kDistanceScale + 0.5) / kDistanceScale;
                    KTFNodeValues side;
                    side.material = material;
                    side.region = 0;
                    side.values.resize(quantities);
                    for (size_t i = 0; i < quantities; ++i)
                        side.values[i] = infos[i].interpolate(e0, e1, valueAt(records[edge[0]], i),
                                                              valueAt(records[edge[1]], i), x);
                    crossing.values.push_back(std::move(side));
                    out.push_back(std::move(crossing));
                }
                // Added whether or not this segment was hit: after a first segment of length 2, a
                // crossing 1 into the second gets distance 3.
                walked += length(starts[m], ends[m]);
            }
        }
    }
    // Only this call's crossings are moved out, sorted and merged, so that they cannot merge with
    // entries the caller already had.
    std::vector<CutlineCrossing> found(std::make_move_iterator(out.begin() + long(firstOut)),
                                       std::make_move_iterator(out.end()));
    out.resize(firstOut);
    std::sort(found.begin(), found.end(), crossingBefore);
    ktf_mergecrossings(found);
    for (CutlineCrossing& c : found)
        out.push_back(std::move(c));
}

// Builds a data set along one axis, with the distance as x and 0 as y, and returns its slot, or -1
// when no slot is available.
int ktf_cutline(int slot, const std::vector<CutlineCrossing>& crossings)
{
    const KTFStructure* source = ktf_slot(slot);
    std::vector<KTFPoint> points(crossings.size());
    std::vector<std::vector<KTFNodeValues>> records(crossings.size());
    std::vector<int> materials;
    for (size_t k = 0; k < crossings.size(); ++k) {
        points[k].x = crossings[k].distance;
        points[k].y = 0.0;
        records[k] = crossings[k].values;
        const int material = firstMaterial(crossings[k]);
        // Each material is listed once, in order of first appearance: 3, 5, 3 gives 3, 5.
        if (std::find(materials.begin(), materials.end(), material) == materials.end())
            materials.push_back(material);
    }
    const int target = ktf_newslot();
    if (target < 0)
        return -1;
    KTFStructure* s = ktf_slot(target);
    s->fileName = QStringLiteral("Cutline");
    s->loadType = KTFLoadStructure;
    s->packageId = kCutlinePackageId;
    ktf_setpoints(target, points.data(), int(points.size()));
    s->pointCount = int(points.size());
    // Record values are matched to quantities by position, so slot must be the one the crossings
    // were computed from.
    if (source)
        s->quantityIds = source->quantityIds;
    s->nodeValues = std::move(records);
    s->materialIds = std::move(materials);
    s->materialCount = int(s->materialIds.size());
    s->junkIds.push_back(kDataTypeParameter);
    KTFParameter type;
    type.value = 0.0;
    type.intValue = kCrossSectionDataType;
    s->junkParameters.push_back(type);
    // The ids, the parameters and this count run in parallel and have to grow together.
    ++s->junkCount;
    return target;
}

// The result is a copy of the first data set whose values become first minus second, reduced to
// the quantities both have. Returns the new slot, or -1 when the copy fails.
int ktf_difference(int first, int second)
{
    const int result = ktf_copy(first);
    if (result < 0)
        return -1;
    const KTFStructure* a = ktf_slot(first);
    const KTFStructure* b = ktf_slot(second);
    KTFStructure* c = ktf_slot(result);
    // Without a second data set no quantity is common: the result keeps none.
    if (a->quantityIds.empty())
        return result;

    auto valueOf = [](const KTFNodeValues& r, size_t i) { return i < r.values.size() ? r.values[i] : 0.0; };
    static const std::vector<int> noIds;
    static const std::vector<KTFNodeValues> none;
    const std::vector<int>& secondIds = b ? b->quantityIds : noIds;
    bool reported = false;
    // Next free column of the result. It never passes i, so common quantities are packed to the
    // front in the first set's order: ids 5, 7, 9 against 9, 5 leave 5, 9, with 9 moving from
    // column 2 to column 1.
    size_t k = 0;
    const int points = std::min(std::max(a->pointCount, 0), int(a->nodeValues.size()));
    for (size_t i = 0; i < a->quantityIds.size(); ++i) {
        const int q = a->quantityIds[i];
        const auto found = std::find(secondIds.begin(), secondIds.end(), q);
        if (found == secondIds.end())
            continue;
        const size_t j = size_t(found - secondIds.begin());
        c->quantityIds[k] = q;
        // Operands are read from a and b, not from the copy, whose earlier columns may already be
        // overwritten.
        for (int p = 0; p < points; ++p) {
            const std::vector<KTFNodeValues>& A = a->nodeValues[size_t(p)];
            const std::vector<KTFNodeValues>& B = b && size_t(p) < b->nodeValues.size() ? b->nodeValues[size_t(p)] : none;
            std::vector<KTFNodeValues>* C = ktf_nodevalues(result, p);
            for (size_t l = 0; l < A.size(); ++l) {
                // The copy must have a record and a column for everything read from a; a mismatch
                // ends the whole process.
                if (!C || l >= C->size() || k >= (*C)[l].values.size()) {
                    ktf_error(KTFErrorSource, QStringLiteral("node missing in new strid (fatal)"), -1);
                    std::exit(1);
                }
                // A point with fewer records in the second set gets 0 for the unmatched ones, and
                // the message appears once per call.
                if (l >= B.size()) {
                    if (!reported)
                        ktf_error(KTFErrorSource, QStringLiteral("node mismatch in difference"), -1);
                    reported = true;
                    (*C)[l].values[k] = 0.0;
                } else {
                    (*C)[l].values[k] = valueOf(A[l], i) - valueOf(B[l], j);
                }
            }
        }
        ++k;
    }
    // Columns from k on still hold values copied from the first set, so ids and records are both
    // cut to the k common quantities.
    c->quantityIds.resize(k);
    for (std::vector<KTFNodeValues>& list : c->nodeValues) {
        for (KTFNodeValues& r : list) {
            if (r.values.size() > k)
                r.values.resize(k);
        }
    }
    return result;
}
