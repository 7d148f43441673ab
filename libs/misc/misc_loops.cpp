// The closed-loop search. Loops are searched from every boundary point, so
// the search keeps visited marks across searches and skips the rings whose
// loop is already known: the usual boundary, a set of plain rings, costs one
// walk per ring instead of one per point.

#include <misc/misc_loops.h>

#include <algorithm>
#include <set>

namespace {

// Visited marks that are cleared in constant time by starting a new round.
struct LoopMarks {
    std::vector<unsigned> round;
    unsigned current = 0;

    void begin(size_t n)
    {
        if (round.size() < n)
            round.resize(n, 0);
        if (++current == 0) {
            std::fill(round.begin(), round.end(), 0);
            current = 1;
        }
    }
    bool marked(int p) const { return p >= 0 && size_t(p) < round.size() && round[size_t(p)] == current; }
    void mark(int p)
    {
        if (p >= 0 && size_t(p) < round.size())
            round[size_t(p)] = current;
    }
};

const std::vector<int>& neighboursOf(const MiscAdjacency& adjacency, int p)
{
    static const std::vector<int> none;
    return p >= 0 && size_t(p) < adjacency.size() ? adjacency[size_t(p)] : none;
}

// Depth-first search for a path back to the first point of path. A point
// whose search failed cannot lead back under any later path either (its whole
// reachable part was searched), so it stays marked: the loop found is the one
// the plain backtracking search finds, in linear time. steps counts down the
// work allowed; below 0 the search gives up with an empty loop.
std::vector<int> searchLoop(int start, std::vector<int> path, const MiscAdjacency& adjacency, LoopMarks& marks,
                            long long& steps)
{
    marks.begin(adjacency.size());
    for (int p : path)
        marks.mark(p);
    if (std::find(path.begin(), path.end(), start) != path.end())
        return {};
    path.push_back(start);
    marks.mark(start);
    std::vector<size_t> next(1, 0);
    while (!next.empty()) {
        if (--steps < 0)
            return {};
        const int p = path.back();
        const std::vector<int>& around = neighboursOf(adjacency, p);
        if (next.back() >= around.size()) {
            path.pop_back();
            next.pop_back();
            continue;
        }
        const int q = around[next.back()++];
        if (path.size() >= 2 && q == path[path.size() - 2])
            continue;
        if (q == path.front()) {
            path.push_back(q);
            return path;
        }
        if (marks.marked(q))
            continue;
        marks.mark(q);
        path.push_back(q);
        next.push_back(0);
    }
    return {};
}

} // namespace

std::vector<int> misc_findClosedLoop(int start, std::vector<int> path, const MiscAdjacency& adjacency,
                                     long long stepLimit)
{
    LoopMarks marks;
    long long steps = stepLimit;
    return searchLoop(start, std::move(path), adjacency, marks, steps);
}

std::vector<std::vector<int>> misc_findAllClosedLoops(const MiscAdjacency& adjacency, long long stepLimit,
                                                      bool* stopped)
{
    if (stopped)
        *stopped = false;
    const size_t n = adjacency.size();

    // A connected part in which every point has two neighbours is one ring:
    // a search from any of its points gives the same point set, so only its
    // lowest point is searched from.
    std::vector<int> part(n, -1);
    std::vector<char> isRing;
    std::vector<char> ringDone;
    std::vector<int> queue;
    for (size_t p = 0; p < n; ++p) {
        if (adjacency[p].empty() || part[p] >= 0)
            continue;
        const int id = int(isRing.size());
        bool ring = true;
        queue.assign(1, int(p));
        part[p] = id;
        for (size_t k = 0; k < queue.size(); ++k) {
            const std::vector<int>& around = adjacency[size_t(queue[k])];
            ring = ring && around.size() == 2;
            for (int q : around)
                if (q >= 0 && size_t(q) < n && part[size_t(q)] < 0) {
                    part[size_t(q)] = id;
                    queue.push_back(q);
                }
        }
        isRing.push_back(ring);
        ringDone.push_back(0);
    }

    std::vector<std::vector<int>> loops;
    std::set<std::vector<int>> keys;
    LoopMarks marks;
    long long steps = stepLimit;
    for (size_t p = 0; p < n; ++p) {
        if (adjacency[p].empty())
            continue;
        const int id = part[p];
        if (isRing[size_t(id)]) {
            if (ringDone[size_t(id)])
                continue;
            ringDone[size_t(id)] = 1;
        }
        std::vector<int> loop = searchLoop(int(p), {}, adjacency, marks, steps);
        if (steps < 0) {
            if (stopped)
                *stopped = true;
            break;
        }
        if (loop.empty())
            continue;
        std::vector<int> key = loop;
        std::sort(key.begin(), key.end());
        key.erase(std::unique(key.begin(), key.end()), key.end());
        if (keys.insert(std::move(key)).second)
            loops.push_back(std::move(loop));
    }
    return loops;
}
