// The structure file reader after the last record: element corners that
// name no point are reported, grid lines and one-dimensional edges are made,
// electrode nodes become points, and the structure is repaired and completed.
#include <structuredb/kdb_structure_read_p.h>
#include <structuredb/kdb_warnings.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <set>
#include <string>

namespace KDBRead {

namespace {

// Creator prefixes of the 3D simulators whose surface is the z-minimum face.
const char* const kThreeDSurfaceCreators[] = {"zpdevic ", "zpflow", "zp3d"};

} // namespace

// The element is kept as the file gives it (the structure's users drop
// elements naming no point); the warning says which record it came from.
void Reader::reportMissingCorners()
{
    for (const ElementCorners& e : farCorners) {
        const int32_t count = e.tetrahedron ? s.tetrahedronCount() : s.triangleCount();
        if (e.index < 0 || e.index >= count)
            continue;
        int32_t corners[4] = {0, 0, 0, 0};
        int n = 3;
        if (e.tetrahedron) {
            const KDBTetrahedron* t = s.tetrahedron(e.index);
            if (!t)
                continue;
            n = 4;
            for (int k = 0; k < 4; ++k)
                corners[k] = t->corners[k];
        } else {
            const KDBTriangle* t = s.triangle(e.index);
            if (!t)
                continue;
            for (int k = 0; k < 3; ++k)
                corners[k] = t->points[k];
        }
        for (int k = 0; k < n; ++k)
            if (corners[k] < 0 || corners[k] >= s.pointCount()) {
                kdbWarn() << "Warning: Bad point index " << int64_t(corners[k]) + 1 << " detected in "
                          << in->positionName() << " " << e.record << "\n";
                break;
            }
    }
}

int32_t Reader::nodeMaterial(KDBNode* n)
{
    if (n->type & (KDBNode::Material | KDBNode::Surface))
        return n->material;
    return n->region ? n->region->material : n->material;
}

KDBRegion* Reader::regionFor(int32_t material, std::unordered_map<int32_t, KDBRegion*>& firstOf)
{
    // A cross-section may change material at every point: the regions are
    // walked once, not for each change.
    if (firstOf.empty())
        for (int32_t i = s.regionCount(); i > 0; --i)
            if (KDBRegion* r = s.regionList[i - 1])
                firstOf[r->material] = r;
    const auto known = firstOf.find(material);
    if (known != firstOf.end())
        return known->second;
    KDBRegion* made = s.newRegion(-1, material);
    firstOf[material] = made;
    return made;
}

void Reader::oneDimensionalEdges()
{
    const int32_t m = s.pointCount();
    KDBCoordinate* last = s.coordinate(m - 1);
    if (m < 1 || last->nodeCount() == 0)
        return;
    KDBNode* first = last->nodeAt(0);
    if (first->type == KDBNode::Normal) {
        kdbWarn() << "KDB Warning: 1D file is inconsistent.\nIt contains region nodes but no borders." << std::endl;
        return;
    }
    int32_t material = nodeMaterial(first);
    if (material == 0 && last->nodeCount() > 1)
        material = nodeMaterial(last->nodeAt(1));
    std::unordered_map<int32_t, KDBRegion*> firstOf;
    KDBRegion* current = regionFor(material, firstOf);
    for (int32_t k = m - 1; k >= 1; --k) {
        const int32_t e = s.setEdge(k - 1, k - 1, k, 0);
        if (KDBEdge* edge = s.edge(e))
            edge->region = current;
        current->addBorderElement(e);
        KDBCoordinate* p = s.coordinate(k - 1);
        for (int32_t j = p->nodeCount(); j > 0; --j) {
            const int32_t mat = nodeMaterial(p->nodeAt(j - 1));
            if (mat != current->material) {
                current = regionFor(mat, firstOf);
                break;
            }
        }
    }
}

void Reader::axisLines()
{
    int32_t tableOf[3];
    for (int a = 0; a < 3; ++a)
        tableOf[a] = KDBTruncate(s.remove(605 + a));
    const int32_t uniform[3] = {KDBTruncate(s.remove(701)), KDBTruncate(s.remove(702)), KDBTruncate(s.remove(710))};
    bool uniformFlag = uniform[0] || uniform[1] || uniform[2];
    s.uniformGrid = uniformFlag;
    s.gridCounters[0] = s.gridCounters[1] = 0;
    if (!uniformFlag && !tableOf[0] && !tableOf[1] && !tableOf[2])
        return;
    // The grid is held to the grid's own bound, as one of parameters is,
    // before any line is made: a count of a few bytes, or a few hundred
    // rows a table, would make millions of points.
    int64_t planned[3];
    for (int a = 0; a < 3; ++a) {
        const int32_t t = tableOf[a];
        if (t == 0)
            planned[a] = s.gridLines[a].count() + (uniform[a] > 1 ? uniform[a] : 0);
        else if (t >= 1 && t <= s.tableCount())
            planned[a] = s.table(t - 1)->rowCount();
        else
            planned[a] = s.gridLines[a].count();
    }
    const bool withinBound = KDBCoordinates::gridWithinBound(planned);
    std::set<int32_t> toDelete;
    static const char kAxisName[3] = {'X', 'Y', 'Z'};
    for (int a = 0; a < 3; ++a) {
        const int32_t t = tableOf[a];
        KDBArray<double>& lines = s.gridLines[a];
        if (t == 0) {
            const int32_t n = uniform[a];
            if (n > 1 && withinBound) {
                const double lo = s.min[a], hi = s.max[a];
                for (int32_t k = 0; k < n; ++k)
                    lines.append((double(n - 1 - k) * lo + double(k) * hi) / double(n - 1));
            }
            continue;
        }
        s.uniformGrid = false;
        s.remove(608 + a);
        if (t < 1 || t > s.tableCount()) {
            // A table number beyond the file's tables names no lines.
            kdbWarn() << "Warning: Bad table number " << t << " for the " << kAxisName[a] << " axis\n";
            continue;
        }
        toDelete.insert(t - 1);
        KDBDataTable* table = s.table(t - 1);
        int32_t column = table->columnOf(s.axisQuantity(a));
        if (column < 0)
            column = table->columnOf(a == 0 ? 69 : 307);
        if (column < 0) {
            if (table->columnCount == 0)
                throw FormatError{std::string("ERROR: Structure file format error.\n       Con not determine column for ") +
                                  kAxisName[a] + ".  Table=" + std::to_string(t) +
                                  " TableID=" + std::to_string(t - 1) + "\n"};
            if (a == 0)
                column = 0;
            else if (a == 1)
                column = (t == tableOf[0] && table->columnCount > 1) ? 1 : 0;
            else
                column = std::min((t == tableOf[0] ? 1 : 0) + (t == tableOf[1] ? 1 : 0), table->columnCount - 1);
        }
        lines.clear();
        for (int32_t row = 0; withinBound && row < table->rowCount(); ++row)
            lines.append(table->value(column, row));
    }
    for (auto it = toDelete.rbegin(); it != toDelete.rend(); ++it)
        s.removeTable(*it);
    if (!withinBound)
        for (int a = 0; a < 3; ++a)
            s.gridLines[a].clear();
    s.gridCount = int32_t(int64_t(s.gridLines[0].count()) * s.gridLines[1].count() * s.gridLines[2].count());
    {
        const MadeBeyondRecords made(*this);
        s.updateGridPoints();
    }
}

void Reader::electrodeNodesToPoints()
{
    // "h" records name nodes (1-based in the file); an electrode holds the
    // points of those nodes. Nodes are numbered in the order of their records,
    // and none has been added, merged or renumbered yet.
    for (int32_t e = 0; e < s.electrodePoints.count(); ++e) {
        KDBArray<int32_t>* list = s.electrodePoints[e];
        if (!list)
            continue;
        int32_t kept = 0;
        for (int32_t k = 0; k < list->count(); ++k) {
            const int32_t n = (*list)[k];
            const KDBNode* node = s.node(n);
            if (!node || !node->point) {
                kdbWarn() << "Warning: Bad electrode node index " << int64_t(n) + 1 << " detected\n";
                continue;
            }
            (*list)[kept++] = node->point->index;
        }
        list->truncate(kept);
    }
}

void Reader::afterLastRecord()
{
    electrodeNodesToPoints();
    s.collectElectrodes();
    s.checksumStatus = in->checksumStatus();
    if (legacyCount)
        kdbWarn() << "Warning: 'A' lines used by divinor are no longer supported.\n"
                  << "         " << legacyCount << " 'A' lines ignored.\n";

    // Surface and back faces.
    auto opposite = [](uint32_t f) { return ((f * 8) & 63) | ((f / 8) & 7); };
    uint32_t surface = 2, back = 16;
    double sv = 0, bv = 0;
    const bool hasSurface = s.find(32, &sv), hasBack = s.find(33, &bv);
    if (hasSurface || hasBack) {
        surface = hasSurface ? uint32_t(KDBTruncate(sv)) & 63 : opposite(uint32_t(KDBTruncate(bv)) & 63);
        back = hasBack ? uint32_t(KDBTruncate(bv)) & 63 : opposite(surface);
    } else if (s.dimension() == 1) {
        surface = 1;
        back = 8;
    } else if (s.dimension() == 3) {
        const char* c = s.creator.text();
        if (!c || !*c) {
            if (!c) {
                surface = 32;
                back = 4;
            }
        } else {
            for (const char* prefix : kThreeDSurfaceCreators)
                if (std::strncmp(c, prefix, std::strlen(prefix)) == 0) {
                    surface = 4;
                    back = 32;
                }
        }
    }
    s.surfaceFace = surface;
    s.backFace = back;

    axisLines();

    double savedMin[3], savedMax[3];
    std::copy(s.min, s.min + 3, savedMin);
    std::copy(s.max, s.max + 3, savedMax);

    s.convertTableMesh();
    s.levelLimit = budget.levels;
    s.boxLimit = budget.boxes;
    s.build();
    s.loadLinesFromTable();
    s.levelLimit = s.boxLimit = INT64_MAX;

    if (s.dimension() == 1) {
        s.sortPoints(false);
        if (s.edgeCount() == 0 && s.nodeCount() != 0) {
            oneDimensionalEdges();
        } else if (s.edgeCount() != 0) {
            for (int32_t g = 0; g < s.regionCount(); ++g) {
                KDBRegion* region = s.regionList[g];
                if (!region || region->isRetired())
                    continue;
                for (int32_t k = 0; k < region->border.count(); ++k) {
                    const int32_t e = region->border[k];
                    if (!indexOk(e))
                        continue;
                    if (!s.edge(e))
                        s.setEdge(e, -1, -1, 0);
                    if (KDBEdge* edge = s.edge(e))
                        edge->region = region;
                }
            }
        }
    }
    // A 2D grid made from parameters brings its triangles but no edge: when
    // the file gives none either, its regions get their borders from the
    // triangles (the region border rebuild), as a one-dimensional file's
    // get theirs from its points, so that each has an outline to draw.
    if (s.dimension() == 2 && s.gridPointsBuilt && s.triangleCount() > 0 && s.edgeCount() == 0)
        s.rebuildBorders();
    // Nodes read without a region get the nodes of their elements' regions,
    // which then take the values of the material-form (dummy) nodes.
    if (nodesWithoutRegion)
        s.rebuildTopology(false);
    if (dummyNodes)
        s.resolveDummyNodes();
    if (nodesWithoutRegion)
        s.compactNodes();
    if (s.dimension() == 1)
        s.renumberByPoints();

    for (int32_t g = s.regionCount(); g > 0; --g) {
        KDBRegion* region = s.regionList[g - 1];
        if (!region || region->isRetired())
            continue;
        for (int32_t k = region->border.count(); k > 0; --k)
            if (region->border[k - 1] == -1) {
                region->removeBorderElementAt(k - 1);
                kdbWarn() << "Warning: Region #" << g << " has border with no edge. (border removed) " << std::endl;
            }
    }

    if (!pointsInOrder)
        s.compactPoints();
    if (!edgesInOrder)
        s.compactEdges();
    if (!prismsInOrder)
        s.compact();
    if (!regionsInOrder)
        s.compactRegions();

    if (s.dimension() == 2 && s.coordinateDimension() == 1)
        s.collapseToOneDimension();

    for (int32_t k = s.triangleCount(); k > 0; --k) {
        KDBTriangle* tr = s.triangleList[k - 1];
        if (!tr)
            continue;
        for (int32_t side = 2; side >= 0; --side)
            if (tr->neighbours[side] == KDBRegions::Outside) {
                s.classifyBoundaryEdge(tr, side);
                if (tr->neighbours[side] == KDBRegions::Ambient)
                    tr->neighbours[side] = KDBRegions::Outside;
            }
    }

    s.fixed = 0;
    for (int a = 0; a < 3; ++a) {
        if (savedMin[a] < s.min[a])
            s.min[a] = savedMin[a];
        if (savedMax[a] > s.max[a])
            s.max[a] = savedMax[a];
    }
    s.updateRealFaces();
}

} // namespace KDBRead
