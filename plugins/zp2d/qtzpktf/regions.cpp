// Region outlines: chaining a region's boundary edges into one outline, the
// closed loops of meshes without triangles, and the cutline path along an
// outline. Boundaries of tens of thousands of points are common, so the
// chaining keeps per-point position sets instead of rescanning the edge list
// and the loop search is the shared bounded one of the misc library.

#include <zp2d/qtzpktf/regions.h>

#include <zp2d/qtzpktf/ktferror.h>

#include <utility/dw_warnings.h>
#include <misc/misc_loops.h>

#include <algorithm>
#include <set>
#include <unordered_map>

int ktf_pickednodes[2] = {-1, -1};

namespace {

// Region parameter keys that decide whether an outline counts as closed.
constexpr int kNonLinearKey = 62;
constexpr int kElectrodeFlagKey = 42;
constexpr int kElectrodeOpen = 2;

void warn(const char* text) { DW_warn(text); }

bool validEdge(const KTFStructure& s, int e)
{
    return e >= 0 && size_t(e) < s.edges.size() && size_t(e) < size_t(std::max(s.edgeCount, 0));
}

// Edge ids that name no edge are dropped, so the chaining can trust the rest.
void dropInvalidEdgeIds(const KTFStructure& s, KTFRegion& region)
{
    if (size_t(std::max(region.edgeIdCount, 0)) < region.edgeIds.size())
        region.edgeIds.resize(size_t(std::max(region.edgeIdCount, 0)));
    region.edgeIds.erase(std::remove_if(region.edgeIds.begin(), region.edgeIds.end(),
                                        [&s](int e) { return !validEdge(s, e); }),
                         region.edgeIds.end());
    region.edgeIdCount = int(region.edgeIds.size());
}

bool sharesEnd(const KTFEdge& a, const KTFEdge& b)
{
    return a.point0 == b.point0 || a.point0 == b.point1 || a.point1 == b.point0 || a.point1 == b.point1;
}

bool hasEnd(const KTFEdge& e, int p)
{
    return e.point0 == p || e.point1 == p;
}

// The chaining of step 5 asks "the first position from j on whose edge
// touches point p" and "the first position from j on whose edge has an end of
// degree 1"; both answers are kept as ordered position sets across swaps.
class EdgeChain {
public:
    EdgeChain(const KTFStructure& s, std::vector<int>& ids) : m_s(s), m_ids(ids)
    {
        for (int id : ids) {
            const KTFEdge& e = m_s.edges[size_t(id)];
            ++m_degree[e.point0];
            if (e.point1 != e.point0)
                ++m_degree[e.point1];
        }
        for (size_t k = 0; k < ids.size(); ++k)
            enter(int(k));
    }

    const KTFEdge& at(int k) const { return m_s.edges[size_t(m_ids[size_t(k)])]; }
    int degree(int p) const
    {
        const auto it = m_degree.find(p);
        return it == m_degree.end() ? 0 : it->second;
    }
    bool hasOddEnd(int k) const { return degree(at(k).point0) % 2 != 0 || degree(at(k).point1) % 2 != 0; }

    void swap(int i, int j)
    {
        if (i == j)
            return;
        leave(i);
        leave(j);
        std::swap(m_ids[size_t(i)], m_ids[size_t(j)]);
        enter(i);
        enter(j);
    }

    // First position >= from whose edge has p as an end, or -1.
    int firstTouching(int p, int from) const
    {
        const auto it = m_touching.find(p);
        if (it == m_touching.end())
            return -1;
        const auto pos = it->second.lower_bound(from);
        return pos == it->second.end() ? -1 : *pos;
    }
    int firstWithFreeEnd(int from) const
    {
        const auto pos = m_freeEnd.lower_bound(from);
        return pos == m_freeEnd.end() ? -1 : *pos;
    }

private:
    bool hasFreeEnd(int k) const { return degree(at(k).point0) == 1 || degree(at(k).point1) == 1; }
    void enter(int k)
    {
        m_touching[at(k).point0].insert(k);
        m_touching[at(k).point1].insert(k);
        if (hasFreeEnd(k))
            m_freeEnd.insert(k);
    }
    void leave(int k)
    {
        m_touching[at(k).point0].erase(k);
        m_touching[at(k).point1].erase(k);
        m_freeEnd.erase(k);
    }

    const KTFStructure& m_s;
    std::vector<int>& m_ids;
    std::unordered_map<int, int> m_degree;
    std::unordered_map<int, std::set<int>> m_touching;
    std::set<int> m_freeEnd;
};

// The parameter scan of the outline: the non-linear flag and an open
// electrode override what the edges say.
bool outlineClosedAfterParameters(const KTFRegion& region, bool closed)
{
    const size_t n = std::min({size_t(std::max(region.parameterCount, 0)), region.parameterIds.size(),
                               region.parameters.size()});
    for (size_t j = 0; j < n; ++j) {
        const int key = region.parameterIds[j];
        const int v = region.parameters[j].intValue;
        if (key == kNonLinearKey && v == 1) {
            if (closed)
                warn("WARNING: non-linear flag set but region is closed");
            return false;
        }
        if (key == kNonLinearKey) {
            if (!closed)
                warn("WARNING: non-linear flag set to false but region is non-closed");
            continue;
        }
        if (key == kElectrodeFlagKey && v == kElectrodeOpen)
            return false;
    }
    return closed;
}

} // namespace

void ktf_regionoutline(KTFStructure* s, int r)
{
    KTFRegion& region = s->regions[size_t(r)];
    dropInvalidEdgeIds(*s, region);
    std::vector<int>& ids = region.edgeIds;
    const int n = int(ids.size());
    if (n == 0)
        return;
    if (n == 1) {
        const KTFEdge& e = s->edges[size_t(ids[0])];
        region.pointIds = {e.point0, e.point1};
        region.pointIdCount = 2;
        return;
    }

    bool closed = true;
    EdgeChain chain(*s, ids);
    for (int k = 0; k < n; ++k) {
        if (chain.hasOddEnd(k)) {
            chain.swap(0, k);
            closed = false;
            break;
        }
    }
    for (int j = 1; j < n; ++j) {
        const KTFEdge previous = chain.at(j - 1);
        if (sharesEnd(chain.at(j), previous))
            continue;
        int i = -1;
        for (int p : {previous.point0, previous.point1}) {
            const int candidate = chain.firstTouching(p, j + 1);
            if (candidate >= 0 && (i < 0 || candidate < i))
                i = candidate;
        }
        if (i < 0)
            i = chain.firstWithFreeEnd(j);
        if (i >= 0)
            chain.swap(j, i);
    }

    const KTFEdge& e0 = chain.at(0);
    const KTFEdge& e1 = chain.at(1);
    // When the first two edges do not meet, the first piece is walked from its
    // first end like every later piece.
    int start = e0.point0;
    if (hasEnd(e1, e0.point0))
        start = e0.point1;
    else if (hasEnd(e1, e0.point1))
        start = e0.point0;

    std::vector<int> out{start};
    out.reserve(size_t(n) * 2 + 2);
    int cur = start;
    for (int k = 0; k < n; ++k) {
        const KTFEdge& e = chain.at(k);
        if (e.point0 == cur) {
            out.push_back(e.point1);
            cur = e.point1;
        } else if (e.point1 == cur) {
            out.push_back(e.point0);
            cur = e.point0;
        } else {
            if (cur != start)
                out.push_back(start);
            const KTFEdge& following = chain.at(k == n - 1 ? k : k + 1);
            if (hasEnd(following, e.point0)) {
                out.push_back(e.point1);
                out.push_back(e.point0);
                cur = e.point0;
            } else {
                out.push_back(e.point0);
                out.push_back(e.point1);
                cur = e.point1;
            }
        }
    }
    if (cur != start)
        out.push_back(start);
    region.pointIds = std::move(out);
    region.pointIdCount = int(region.pointIds.size());
    region.closed = outlineClosedAfterParameters(region, closed);
}

std::vector<int> ktf_findloop(int start, std::vector<int> path, const KTFAdjacency& adjacency)
{
    return misc_findClosedLoop(start, std::move(path), adjacency);
}

void ktf_regionloops(KTFStructure* s, int r)
{
    KTFRegion& region = s->regions[size_t(r)];
    region.outlines.clear();
    dropInvalidEdgeIds(*s, region);

    const size_t points = size_t(std::max(s->pointCount, 0));
    const size_t entries = std::max(2 * size_t(std::max(s->edgeCount, 0)), points);
    auto usable = [entries](const KTFEdge& e) {
        return e.point0 >= 0 && e.point1 >= 0 && size_t(e.point0) < entries && size_t(e.point1) < entries;
    };
    // The search runs over the region's own points, numbered in their order:
    // it depends on nothing but that order, so its loops are those over all
    // the points, and a structure of many regions does not make a list of
    // every point for each of them.
    std::vector<int> own;
    for (int id : region.edgeIds) {
        const KTFEdge& e = s->edges[size_t(id)];
        if (usable(e)) {
            own.push_back(e.point0);
            own.push_back(e.point1);
        }
    }
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    auto local = [&own](int p) { return int(std::lower_bound(own.begin(), own.end(), p) - own.begin()); };
    KTFAdjacency adjacency(own.size());
    for (int id : region.edgeIds) {
        const KTFEdge& e = s->edges[size_t(id)];
        if (!usable(e))
            continue;
        adjacency[size_t(local(e.point0))].push_back(local(e.point1));
        adjacency[size_t(local(e.point1))].push_back(local(e.point0));
    }
    for (std::vector<int>& around : adjacency) {
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
    }

    bool stopped = false;
    for (std::vector<int>& loop : misc_findAllClosedLoops(adjacency, misc_loopSearchStepLimit, &stopped)) {
        for (int& p : loop)
            p = own[size_t(p)];
        region.outlines.push_back({std::move(loop), true});
    }
    if (stopped)
        ktf_error(KTFErrorOverflow, QStringLiteral("Region %1: boundary too tangled, loop search stopped.").arg(r + 1), 0);

    bool closed = true;
    const size_t n = std::min({size_t(std::max(region.parameterCount, 0)), region.parameterIds.size(),
                               region.parameters.size()});
    for (size_t j = 0; j < n; ++j) {
        const int key = region.parameterIds[j];
        const int v = region.parameters[j].intValue;
        if (key == kNonLinearKey && v == 1) {
            warn("WARNING: non-linear flag set but region is closed");
            closed = false;
            break;
        }
        if (key == kElectrodeFlagKey && v == kElectrodeOpen) {
            closed = false;
            break;
        }
    }
    for (KTFLoop& loop : region.outlines)
        loop.closed = closed;
}

int ktf_regionmaterial(const KTFStructure* s, int region)
{
    if (!s || region < 0 || size_t(region) >= s->regions.size())
        return 0;
    return s->regions[size_t(region)].material;
}

namespace {

size_t outlineLength(const KTFRegion& region)
{
    return std::min(size_t(std::max(region.pointIdCount, 0)), region.pointIds.size());
}

// The last outline position holding the point, or -1.
int lastPosition(const KTFRegion& region, int point)
{
    for (size_t k = outlineLength(region); k-- > 0;)
        if (region.pointIds[k] == point)
            return int(k);
    return -1;
}

} // namespace

int ktf_regionpickednode(const KTFStructure* s, int r)
{
    const KTFRegion& region = s->regions[size_t(r)];
    const size_t c = outlineLength(region);
    const auto begin = region.pointIds.begin();
    if (std::find(begin, begin + long(c), ktf_pickednodes[0]) != begin + long(c))
        return 0;
    if (std::find(begin, begin + long(c), ktf_pickednodes[1]) != begin + long(c))
        return 1;
    return -1;
}

int ktf_regionpath(const KTFStructure* s, int r, int direction, std::vector<KTFPoint>* points,
                   std::vector<int>* ids)
{
    if (points)
        points->clear();
    if (ids)
        ids->clear();
    const KTFRegion& region = s->regions[size_t(r)];
    const int c = int(outlineLength(region));
    const int e = lastPosition(region, ktf_pickednodes[0]);
    const int i = lastPosition(region, ktf_pickednodes[1]);
    if (e < 0 || i < 0 || e == i)
        return 0;
    int n = 0;
    if (direction == 1)
        n = e < i ? i - e + 1 : c + i - e + 1;
    else if (direction == -1)
        n = e > i ? e - i + 1 : c + e - i + 1;
    else
        return 0;
    std::vector<int> pathIds(static_cast<size_t>(n), 0);
    std::vector<KTFPoint> pathPoints(static_cast<size_t>(n));
    // The position wraps before it is compared with the end, so a path that
    // ends at position 0 (forward) or c - 1 (backward) stops there.
    int position = e;
    for (int k = 0; k < n; ++k) {
        const int id = region.pointIds[size_t(k == n - 1 ? i : position)];
        pathIds[size_t(k)] = id;
        if (id >= 0 && size_t(id) < s->points.size())
            pathPoints[size_t(k)] = s->points[size_t(id)];
        position = (position + direction + c) % c;
    }
    if (points)
        *points = std::move(pathPoints);
    if (ids)
        *ids = std::move(pathIds);
    return n;
}
