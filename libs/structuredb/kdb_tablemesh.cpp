// Meshes given by data tables instead of mesh records: a node table (x, y,
// then node values) and, in two dimensions, a table of structured
// quadrilateral cells that are split into four triangles around their centre.
// Also the multilevel line segments, which come from a data table too.
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>
#include <structuredb/kdb_valuearrays.h>
#include <structuredb/kdb_warnings.h>

#include <iostream>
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

void KDBStructure::splitQuadrilateral(int32_t a, int32_t b, int32_t c, int32_t d, KDBRegion* cellRegion)
{
    KDBCoordinate* corner[4] = {coordinate(a), coordinate(b), coordinate(c), coordinate(d)};
    double x = 0, y = 0, z = 0;
    for (KDBCoordinate* p : corner) {
        x += p->x;
        y += p->y;
        z += p->z;
    }
    KDBCoordinate* centre = findOrAddPoint(x * 0.25, y * 0.25, z * 0.25);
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
        cellRegion->addBorderElement(edgeBetween(side[0], side[1]));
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
                splitQuadrilateral(base + c[0], base + c[1], base + c[2], base + c[3], cells[size_t(row)]);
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
