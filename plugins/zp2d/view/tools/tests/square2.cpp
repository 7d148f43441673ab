/*
 * Builds a small two-material mesh by hand in a new structure slot, so that tests can predict
 * results by arithmetic. Points come first, then triangles, outline edges and node values, which
 * refer to points through one shared index formula. The stored counts are copied from the vectors
 * once these are full, and the extent and region outlines are worked out after the data they need
 * is in place.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/regions.h>

namespace ToolsTest {

namespace {

constexpr int kSide = 5;

// Row-major index with i as column and j as row, so node(3, 2) = 13. It has to match the order in
// which the points are pushed. Nothing checks the range: i = 5 would land on the next row.
int node(int i, int j)
{
    return j * kSide + i;
}

} // namespace

double oxideDoping(int i)
{
    return 1e10 * (i + 1);
}

// Six decades above the oxide value in the same column, so a value taken from the wrong side of
// the interface stands out.
double siliconDoping(int i)
{
    return 1e16 * (i + 1);
}

void registerVocabulary()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MaterialInfo::add(kOxide, QStringLiteral("Oxide"), 1);
    MaterialInfo::add(kSilicon, QStringLiteral("Silicon"), 2);
    ImpurityInfo::add(kLinear, QStringLiteral("Linear"), QStringLiteral("V"), false, -1);
    ImpurityInfo::add(kDoping, QStringLiteral("Doping"), QStringLiteral("cm-3"), true, -1);
    // The last argument links an x component to its y component; -1 means no partner. Both ids of
    // a pair have to be registered for the vector to be usable.
    ImpurityInfo::add(kJeX, QStringLiteral("Je- X"), QStringLiteral("A"), false, kJeY);
    ImpurityInfo::add(kJeY, QStringLiteral("Je- Y"), QStringLiteral("A"), false, -1);
    ImpurityInfo::add(kFieldX, QStringLiteral("Field X"), QStringLiteral("V"), false, kFieldY);
    ImpurityInfo::add(kFieldY, QStringLiteral("Field Y"), QStringLiteral("V"), false, -1);
}

int makeSquare2(const QString& fileName)
{
    registerVocabulary();
    const int slot = ktf_newslot();
    KTFStructure* s = ktf_slot(slot);
    s->fileName = fileName;
    s->loadType = KTFLoadStructure;
    s->loadState = 2;
    s->dimension = 2;
    // j is the outer loop, so a point's position in the vector equals node(i, j).
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            s->points.push_back(KTFPoint{i * 0.25, j * 0.25});
    s->pointCount = int(s->points.size());
    ktf_setextent(s);
    s->regions.resize(2);
    s->regions[0].index = 0;
    s->regions[0].material = kOxide;
    s->regions[1].index = 1;
    s->regions[1].material = kSilicon;
    int number = 1;
    for (int j = 0; j < kSide - 1; ++j) {
        for (int i = 0; i < kSide - 1; ++i) {
            // Cell row j starts at y = 0.25 j, so rows 2 and 3 lie above 0.5 and belong to the
            // oxide.
            const int region = j >= 2 ? 0 : 1;
            // The cell is cut along its diagonal into two counter-clockwise triangles. Cell (0, 0)
            // gives 0, 1, 6 and 0, 6, 5, numbered 1 and 2.
            KTFTriangle a;
            a.point0 = node(i, j);
            a.point1 = node(i + 1, j);
            a.point2 = node(i + 1, j + 1);
            a.region = region;
            a.number = number++;
            KTFTriangle b;
            b.point0 = node(i, j);
            b.point1 = node(i + 1, j + 1);
            b.point2 = node(i, j + 1);
            b.region = region;
            b.number = number++;
            s->triangles.push_back(a);
            s->triangles.push_back(b);
        }
    }
    s->triangleCount = int(s->triangles.size());
    // Outline edges: the rectangle of each half; the interface edges once.
    auto addEdge = [&](int a, int b, std::initializer_list<int> regions) {
        s->edges.push_back(KTFEdge{a, b, 0});
        // Regions hold indices into the edge vector, so an interface edge is stored once and
        // listed by both. Each region ends up with 12 of the 20 edges.
        for (int r : regions)
            s->regions[size_t(r)].edgeIds.push_back(int(s->edges.size()) - 1);
    };
    for (int i = 0; i < kSide - 1; ++i) {
        addEdge(node(i, 2), node(i + 1, 2), {0, 1});
        addEdge(node(i, 4), node(i + 1, 4), {0});
        addEdge(node(i, 0), node(i + 1, 0), {1});
    }
    for (int j = 0; j < kSide - 1; ++j) {
        const int r = j >= 2 ? 0 : 1;
        addEdge(node(0, j), node(0, j + 1), {r});
        addEdge(node(4, j), node(4, j + 1), {r});
    }
    s->edgeCount = int(s->edges.size());
    s->edgesAlt = s->edges;
    for (int r = 0; r < 2; ++r) {
        s->regions[size_t(r)].edgeIdCount = int(s->regions[size_t(r)].edgeIds.size());
        // The outline is derived from the region's edge ids, so these and their count are set
        // first.
        ktf_regionoutline(s, r);
    }
    // This order fixes the meaning of each position in a node's value list below; tests also
    // address entries by position.
    s->quantityIds = {kLinear, kDoping, kJeX, kJeY, kFieldX, kFieldY};
    s->nodeValues.resize(s->points.size());
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const KTFPoint p = s->points[size_t(node(i, j))];
            auto record = [&](int region) {
                KTFNodeValues v;
                v.region = region;
                v.material = region == 0 ? kOxide : kSilicon;
                v.values = {2 * p.x + 3 * p.y, region == 0 ? oxideDoping(i) : siliconDoping(i), 0.0, 1.0 + p.y,
                            1.0 + p.x, 0.0};
                return v;
            };
            std::vector<KTFNodeValues>& records = s->nodeValues[size_t(node(i, j))];
            // Row j = 2 passes both conditions, which gives interface nodes two records, the oxide
            // one first.
            if (j >= 2)
                records.push_back(record(0));
            if (j <= 2)
                records.push_back(record(1));
        }
    }
    s->materialIds = {kOxide, kSilicon};
    s->materialCount = 2;
    return slot;
}

} // namespace ToolsTest
