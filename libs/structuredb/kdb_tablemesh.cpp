// Meshes given by data tables instead of mesh records: a node table (x, y,
// then node values) and, in two dimensions, a table of structured
// quadrilateral cells that are split into four triangles around their centre.
// Also the multilevel line segments, which come from a data table too.
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>
#include <structuredb/kdb_valuearrays.h>
#include <structuredb/kdb_warnings.h>

#include <utility/dw_heap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <unordered_map>
#include <vector>

KDBCoordinate* KDBCoordinates::findOrAddPoint(double x, double y, double z)
{
    for (int32_t i = points.count(); i > 0; --i) {
        KDBCoordinate* p = points[i - 1];
        if (p && p->isDefined() && !p->isPlaceholder() && p->x == x && p->y == y && p->z == z)
            return p;
    }
    return new KDBCoordinate(-1, x, y, z, this);
}

int32_t KDBEdges::edgeBetween(int32_t p, int32_t q)
{
    for (int32_t i = edgeCount(); i > 0; --i) {
        const KDBEdge* e = edge(i - 1);
        if (e && e->isDefined() && ((e->firstPoint == p && e->secondPoint == q) || (e->firstPoint == q && e->secondPoint == p)))
            return i - 1;
    }
    return appendEdge(p, q, 0);
}

// The points and edges the conversion looks up (a cell's centre, a cell's
// sides), indexed as they are appended, so that a table of n cells converts
// in time linear in n: a scan of every point and edge for each cell took
// minutes for a table of a few megabytes. It answers as the scans do (the
// last defined match, else a new one), and falls back to the scan should an
// entry have changed since it was indexed.
class KDBStructure::TableMeshIndex {
public:
    explicit TableMeshIndex(KDBStructure& structure) : m_structure(structure) {}

    KDBCoordinate* findOrAddPoint(double x, double y, double z)
    {
        KDBArray<KDBCoordinate*>& points = m_structure.points;
        for (; m_indexedPoints < points.count(); ++m_indexedPoints) {
            const KDBCoordinate* p = points[m_indexedPoints];
            if (p && p->isDefined() && !p->isPlaceholder() && !std::isnan(p->x + p->y + p->z))
                m_points[pointKey(p->x, p->y, p->z)] = m_indexedPoints;
        }
        if (!std::isnan(x + y + z)) {
            const auto found = m_points.find(pointKey(x, y, z));
            if (found == m_points.end())
                return new KDBCoordinate(-1, x, y, z, &m_structure);
            KDBCoordinate* p = found->second < points.count() ? points[found->second] : nullptr;
            if (p && p->isDefined() && !p->isPlaceholder() && p->x == x && p->y == y && p->z == z)
                return p;
        }
        return m_structure.findOrAddPoint(x, y, z);
    }

    int32_t edgeBetween(int32_t p, int32_t q)
    {
        for (; m_indexedEdges < m_structure.edgeCount(); ++m_indexedEdges) {
            const KDBEdge* e = m_structure.edge(m_indexedEdges);
            if (e && e->isDefined())
                m_edges[edgeKey(e->firstPoint, e->secondPoint)] = m_indexedEdges;
        }
        const auto found = m_edges.find(edgeKey(p, q));
        if (found == m_edges.end())
            return m_structure.appendEdge(p, q, 0);
        const KDBEdge* e = m_structure.edge(found->second);
        if (e && e->isDefined() && edgeKey(e->firstPoint, e->secondPoint) == edgeKey(p, q))
            return found->second;
        return m_structure.edgeBetween(p, q);
    }

private:
    struct PointKey {
        uint64_t bits[3];
        bool operator==(const PointKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
    };
    struct PointHash {
        size_t operator()(const PointKey& k) const
        {
            uint64_t h = 0x9e3779b97f4a7c15ull;
            for (uint64_t b : k.bits)
                h = (h ^ b) * 0xff51afd7ed558ccdull;
            return size_t(h ^ (h >> 32));
        }
    };
    // Equal coordinates, equal keys: -0 and 0 compare equal.
    static PointKey pointKey(double x, double y, double z)
    {
        PointKey k;
        const double c[3] = {x == 0 ? 0.0 : x, y == 0 ? 0.0 : y, z == 0 ? 0.0 : z};
        std::memcpy(k.bits, c, sizeof k.bits);
        return k;
    }
    static uint64_t edgeKey(int32_t p, int32_t q)
    {
        const uint32_t a = uint32_t(std::min(p, q)), b = uint32_t(std::max(p, q));
        return uint64_t(a) << 32 | b;
    }

    template <typename K, typename H>
    using Map = std::unordered_map<K, int32_t, H, std::equal_to<K>, DW_HeapAllocator<std::pair<const K, int32_t>>>;

    KDBStructure& m_structure;
    Map<PointKey, PointHash> m_points;
    Map<uint64_t, std::hash<uint64_t>> m_edges;
    int32_t m_indexedPoints = 0;
    int32_t m_indexedEdges = 0;
};

namespace {

KDBNode* ownValues(KDBNode* n)
{
    if (!(n->flags & KDBObjectFlags::OwnsValues) || !n->values) {
        double* copy = nullptr;
        const int32_t count = n->owner ? n->owner->columnCount() : 0;
        if (count > 0) {
            copy = KDBValueArrays::allocateZeroed(count);
            if (n->values)
                for (int32_t k = 0; k < count; ++k)
                    copy[k] = n->values[k];
        }
        n->values = copy;
        n->flags |= KDBObjectFlags::OwnsValues;
    }
    return n;
}

} // namespace

void KDBStructure::splitQuadrilateral(int32_t a, int32_t b, int32_t c, int32_t d, KDBRegion* cellRegion,
                                      TableMeshIndex& index)
{
    KDBCoordinate* corner[4] = {coordinate(a), coordinate(b), coordinate(c), coordinate(d)};
    double x = 0, y = 0, z = 0;
    for (KDBCoordinate* p : corner) {
        x += p->x;
        y += p->y;
        z += p->z;
    }
    KDBCoordinate* centre = index.findOrAddPoint(x * 0.25, y * 0.25, z * 0.25);
    KDBRegion* first = region(0);
    const int32_t columns = columnCount();
    KDBNode* centreNode = ownValues(centre->regionNode(first, nullptr));
    std::vector<double> sum(size_t(columns), 0.0);
    for (KDBCoordinate* p : corner) {
        if (p->isPlaceholder())
            continue;
        KDBNode* n = ownValues(p->regionNode(first, nullptr));
        for (int32_t k = 0; k < columns && n->values; ++k)
            sum[size_t(k)] += n->values[k];
    }
    for (int32_t k = 0; k < columns && centreNode->values; ++k)
        centreNode->values[k] = sum[size_t(k)] * 0.25;
    addTriangle(corner[0], corner[2], centre, first);
    addTriangle(corner[2], corner[3], centre, first);
    addTriangle(corner[3], corner[1], centre, first);
    addTriangle(corner[1], corner[0], centre, first);
    const int32_t sides[4][2] = {{a, b}, {a, c}, {b, d}, {c, d}};
    for (const auto& side : sides)
        cellRegion->addBorderElement(index.edgeBetween(side[0], side[1]));
}

void KDBStructure::convertTableMesh()
{
    double algorithm = 0.0;
    find(713, &algorithm);
    if (algorithm > 1.0) {
        kdbWarn() << "KDB WARNING: unrecognised file type, mesh algorithm = " << algorithm << "\n";
        return;
    }
    if (algorithm != 1.0 || tableCount() < 2)
        return;
    if (!contains(1))
        setValue(1, 0.0);
    const int32_t dim = KDBTruncate(value(1));
    KDBDataTable* nodeTable = table(0);
    KDBDataTable* cellTable = table(1);
    const int32_t axes = dim == 1 ? 1 : 2;
    if ((dim == 1 || dim == 2) && nodeTable->columnCount >= axes) {
        for (int32_t a = 0; a < axes; ++a)
            setValue(96 + a, nodeTable->columnIds[a]);
        std::vector<int32_t> ids;
        for (int32_t k = axes; k < nodeTable->columnCount; ++k)
            ids.push_back(KDBNodeQuantities::legacyQuantityId(nodeTable->columnIds[k]));
        setValueColumns(int32_t(ids.size()), ids.data());
        // Points of the node table come first; their indices are the table's row numbers.
        const int32_t base = pointCount();
        if (dim == 1) {
            newRegion(-1, 0);
            for (int32_t row = 0; row < nodeTable->rowCount(); ++row) {
                auto* p = new KDBCoordinate(-1, nodeTable->value(0, row), 0.0, 0.0, this);
                KDBNode* n = ownValues(p->addMaterialNode(0, nullptr));
                for (int32_t k = 0; k < int32_t(ids.size()) && n->values; ++k)
                    n->values[k] = nodeTable->value(axes + k, row);
            }
        } else {
            std::vector<KDBRegion*> cells;
            for (int32_t row = 0; row < cellTable->rowCount(); ++row)
                cells.push_back(newRegion(-1, 0));
            KDBRegion* first = region(0);
            for (int32_t row = 0; row < nodeTable->rowCount(); ++row) {
                auto* p = new KDBCoordinate(-1, nodeTable->value(0, row), nodeTable->value(1, row), 0.0, this);
                KDBNode* n = ownValues(p->addRegionNode(first, nullptr));
                for (int32_t k = 0; k < int32_t(ids.size()) && n->values; ++k)
                    n->values[k] = nodeTable->value(axes + k, row);
            }
            const int32_t rows = nodeTable->rowCount();
            // The centres come out of the points' order: kept sorted as they
            // come, the search index would move half of itself for each one.
            // It is made again, once, when a search needs it.
            dropSearchIndex();
            TableMeshIndex index(*this);
            for (int32_t row = 0; row < cellTable->rowCount(); ++row) {
                int32_t c[4] = {-1, -1, -1, -1};
                bool valid = cellTable->columnCount >= 4;
                for (int k = 0; k < 4 && valid; ++k) {
                    const double v = cellTable->value(k, row);
                    c[k] = KDBTruncate(v);
                    // A corner outside the node table would build a cell on the default point.
                    valid = v >= 0 && c[k] < rows;
                }
                if (!valid) {
                    kdbWarn() << "Warning: Bad cell " << row + 1 << " in the element table (cell ignored)\n";
                    continue;
                }
                splitQuadrilateral(base + c[0], base + c[1], base + c[2], base + c[3], cells[size_t(row)], index);
            }
        }
    }
    for (int32_t id : {713, 717, 718, 701, 702, 703, 704, 705, 706})
        remove(id);
    removeAllTables();
}

void KDBStructure::loadLinesFromTable()
{
    if (skipLines)
        return;
    lineLevels.clear();
    const int32_t number = KDBTruncate(value(618));
    if (number < 1 || number > tableCount())
        return;
    const KDBDataTable* t = table(number - 1);
    const int32_t level = t->columnOf(483);
    const int32_t ids[6] = {69, 307, 306, 489, 490, 491};
    int32_t col[6];
    for (int k = 0; k < 6; ++k)
        col[k] = t->columnOf(ids[k]);
    for (int32_t row = 0; row < t->rowCount(); ++row) {
        KDBSegment segment{};
        for (int k = 0; k < 6; ++k)
            segment[size_t(k)] = col[k] < 0 ? 0.0 : t->value(col[k], row);
        addLineSegment(level < 0 ? 0 : KDBTruncate(t->value(level, row)), segment);
    }
}
