// The build of a geometry database from a structure of the structure
// database: texts, regions and material groups, quantities with their ranges,
// node values, elements with their neighbours, rays and refinement boxes. The
// structure comes from a file, so every index it holds is checked before it
// is used; every step is linear in the size of the structure.
#include <zp3d/geometry/gdb_structure.h>

#include <zp3d/geometry/gdb_services.h>

#include <structuredb/kdb_deriveddoping.h>
#include <structuredb/kdb_material.h>
#include <structuredb/kdb_multilevelbox.h>
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>

#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Zp3d {

namespace {

constexpr int kSuccessKind = 8;
// Micrometres in the file, nanometres in the geometry.
constexpr double kNanometresPerMicrometre = 1000.0;
// "-resolution_style" bits: grid lines of the boxes, line segments, edge ticks.
constexpr int kGridLineStyle = 1;
constexpr int kLineSegmentStyle = 2;
constexpr int kEdgeSegmentStyle = 4;

// Function values and the block of user data are kept in bias tables but are no biases.
bool isSkippedBiasId(int32_t id) { return id == 5001 || id == 5002 || (id >= 5200 && id <= 5219); }

QString text(const DW_String& s) { return s.text() ? QString::fromUtf8(s.text(), int(s.length())) : QString(); }

bool inRange(int64_t index, size_t size) { return index >= 0 && uint64_t(index) < size; }

// The sides of elements (faces of tetrahedra, edges of triangles) still
// waiting for the element on their other side, keyed by their sorted nodes.
// Sides are matched as the elements are walked, and a matched side leaves the
// table at once, so it holds only the open front of the mesh: linear in time,
// small in memory. Open addressing with linear probing; deletion by backward
// shift keeps every probe run unbroken.
class OpenSides {
public:
    // The code (element * 4 + side) of the waiting side with these nodes,
    // taken out of the table; -1 after filing this side to wait. A side that
    // meets one of its own element's (a degenerate element) is not filed.
    int32_t match(int32_t a, int32_t b, int32_t c, int32_t code)
    {
        if (used * 2 >= slots.size())
            resize(slots.empty() ? kInitialSlots : slots.size() * 2);
        for (size_t i = home(a, b, c);; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.code < 0) {
                slot = {a, b, c, code};
                ++used;
                return -1;
            }
            if (slot.a == a && slot.b == b && slot.c == c) {
                if (slot.code / 4 == code / 4)
                    return -1;
                const int32_t partner = slot.code;
                erase(i);
                return partner;
            }
        }
    }

private:
    // Slots to start with; the table doubles whenever it is half full.
    static constexpr size_t kInitialSlots = 1024;

    struct Slot {
        int32_t a, b, c;
        int32_t code = -1; // -1: empty
    };

    size_t home(int32_t a, int32_t b, int32_t c) const
    {
        uint64_t h = uint64_t(uint32_t(a)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(b)) * 0xC2B2AE3D27D4EB4Full;
        h ^= uint64_t(uint32_t(c)) * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        return size_t(h) & mask;
    }

    void erase(size_t i)
    {
        for (size_t j = i;;) {
            j = (j + 1) & mask;
            if (slots[j].code < 0)
                break;
            const size_t k = home(slots[j].a, slots[j].b, slots[j].c);
            // A slot whose home lies cyclically in (i, j] stays where it is.
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (stays)
                continue;
            slots[i] = slots[j];
            i = j;
        }
        slots[i].code = -1;
        --used;
    }

    void resize(size_t capacity)
    {
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(capacity, Slot());
        mask = capacity - 1;
        used = 0;
        for (const Slot& slot : old)
            if (slot.code >= 0)
                for (size_t i = home(slot.a, slot.b, slot.c);; i = (i + 1) & mask)
                    if (slots[i].code < 0) {
                        slots[i] = slot;
                        ++used;
                        break;
                    }
    }

    std::vector<Slot> slots;
    size_t mask = 0;
    size_t used = 0;
};

// Fills the neighbour entries a file left unknown (-1) by matching the faces
// of the first tetrahedra, one per entry of unknownFaces; entries the file
// gave are kept.
void linkTetrahedra(RecordBlock<GDBTetrahedron>& tetrahedra, const std::vector<uint8_t>& unknownFaces)
{
    if (std::none_of(unknownFaces.begin(), unknownFaces.end(), [](uint8_t m) { return m != 0; }))
        return;
    OpenSides open;
    for (size_t e = 0; e < unknownFaces.size(); ++e) {
        const int32_t* nodes = tetrahedra[e].nodes;
        for (int f = 0; f < 4; ++f) {
            int32_t a = nodes[kTetrahedronFaceNodes[f][0]], b = nodes[kTetrahedronFaceNodes[f][1]],
                    c = nodes[kTetrahedronFaceNodes[f][2]];
            if (a > b)
                std::swap(a, b);
            if (b > c)
                std::swap(b, c);
            if (a > b)
                std::swap(a, b);
            const int32_t other = open.match(a, b, c, int32_t(e) * 4 + f);
            if (other < 0)
                continue;
            if (unknownFaces[e] & (1u << f))
                tetrahedra[e].neighbours[f] = other / 4;
            if (unknownFaces[size_t(other / 4)] & (1u << (other % 4)))
                tetrahedra[size_t(other / 4)].neighbours[other % 4] = int32_t(e);
        }
    }
}

// The base triangles' neighbours (neighbour k across the edge opposite
// corner k), checked against the triangle list; unknown entries (-1) are
// matched by shared edges.
std::vector<std::array<int32_t, 3>> baseTriangleNeighbours(KDBStructure& s, int32_t pointCount)
{
    const int32_t count = s.triangleCount();
    std::vector<std::array<int32_t, 3>> neighbours(size_t(count), {-1, -1, -1});
    std::vector<uint8_t> unknown(size_t(count), 0);
    std::vector<uint8_t> valid(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        const KDBTriangle* t = s.triangleList[i];
        if (!t)
            continue;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const int32_t nb = t->neighbours[k];
            if (nb == -1)
                unknown[size_t(i)] |= uint8_t(1u << k);
            else if (nb >= 0 && nb < count && s.triangleList[nb] && !s.triangleList[nb]->isRetired())
                neighbours[size_t(i)][size_t(k)] = nb;
            inside = inside && t->points[k] >= 0 && t->points[k] < pointCount;
        }
        valid[size_t(i)] = inside;
    }
    if (std::none_of(unknown.begin(), unknown.end(), [](uint8_t m) { return m != 0; }))
        return neighbours;
    OpenSides open;
    for (int32_t i = 0; i < count; ++i) {
        if (!valid[size_t(i)])
            continue;
        const KDBTriangle* t = s.triangleList[i];
        for (int k = 0; k < 3; ++k) {
            const int32_t a = t->points[(k + 1) % 3], b = t->points[(k + 2) % 3];
            const int32_t other = open.match(std::min(a, b), std::max(a, b), -1, i * 4 + k);
            if (other < 0)
                continue;
            if (unknown[size_t(i)] & (1u << k))
                neighbours[size_t(i)][size_t(k)] = other / 4;
            if (unknown[size_t(other / 4)] & (1u << (other % 4)))
                neighbours[size_t(other / 4)][size_t(other % 4)] = i;
        }
    }
    return neighbours;
}

} // namespace

QKor::Error::Status GDBStructure::createFromStructure(const QString& fileName, KDBStructure& structure,
                                                      const Zp5d::CommandLineRequest* options, GDBStructure** result)
{
    if (result)
        *result = nullptr;
    if (structure.dimension() != 3)
        return Zp5d::Errors::notA3DStructure(fileName);
    if (structure.prismCount() > 0) {
        // Layered structures give the points of their first plane only.
        structure.buildGridPoints();
        structure.GenerateCoordinatesForAllZPlanes();
        structure.rebuildTopology(false);
    }
    // A build that throws (no memory) frees what it built as the failure
    // passes on to the open's refusal.
    auto geometry = std::make_unique<GDBStructure>();
    const QKor::Error::Status status = geometry->build(structure, fileName, options);
    if (status.kind() == kSuccessKind && result)
        *result = geometry.release();
    return status;
}

QKor::Error::Status GDBStructure::build(KDBStructure& s, const QString& name, const Zp5d::CommandLineRequest* options)
{
    readTexts(s, name);
    const int32_t system = s.coordinateType();
    if (system == 1)
        coordinateType = 0;
    else if (system == 2)
        coordinateType = 1;
    else
        coordinateType = creator.contains(QLatin1String("TRIUMVO"), Qt::CaseInsensitive) ||
                                 creator.contains(QLatin1String("GRIDVAN"), Qt::CaseInsensitive)
                             ? 1
                             : 0;

    if (s.triangleCount() == 0 && s.tetrahedronCount() == 0 && s.prismCount() == 0)
        return Zp5d::Errors::empty3DStructure(fileName);
    if (s.regionCount() == 0)
        return Zp5d::Errors::structureWithNoRegion(fileName);

    readJunkParameters(s);
    readBiasTexts(s);
    buildRegionsAndMaterials(s);
    KDBDerivedDoping doping;
    buildImpurities(s, doping);
    // The elements first: an owner about to discard the structure lets its
    // tetrahedra go as soon as the geometry has its own, before the nodes
    // take their memory, so that the two forms of the mesh are never held.
    nodeCount = s.pointCount();
    buildElements(s);
    if (s.consumable)
        s.releaseTetrahedra();
    buildNodes(s);
    readNodeValues(s, doping);
    for (GDBImpurity* impurity : impurities)
        computeImpurityRange(*impurity);
    readRaySegments(s);
    if (options)
        readRefinementBoxes(s, options->resolutionStyle);
    collectRegionElements();
    buildLooseFaces(s);
    buildElementFaces();
    collectRegionFaces();
    buildEdges();
    flagFeatureEdges();
    collectEdgeLists();
    elementEdgesPending = true;
    // The labels' anchors here, on the thread that builds, rather than on
    // the window's as the regions' objects are made.
    for (GDBRegion* region : regions)
        if (region)
            region->labelAnchor();
    return Zp5d::Errors::success();
}

void GDBStructure::readTexts(KDBStructure& s, const QString& name)
{
    filePath = name;
    fileName = QFileInfo(name).fileName();
    creator = text(s.creator);
    title = text(s.aText);
    subtitle = text(s.qText);
}

void GDBStructure::readJunkParameters(KDBStructure& s)
{
    junkParameters.reserve(size_t(s.parameterCount()));
    for (int32_t i = 0; i < s.parameterCount(); ++i)
        junkParameters.push_back({s.parameterId(i), s.parameterValue(i)});
}

void GDBStructure::readBiasTexts(KDBStructure& s)
{
    // Columns whose name differs from the standard one: a later column of the
    // same name is the same bias and takes the first one's id.
    struct NamedColumn {
        QString name;
        int32_t id;
    };
    std::vector<NamedColumn> renamed;
    const KDBStructure* standard = KDBStructure::defaultStructure;
    for (int32_t t = 0; t < s.tableCount(); ++t) {
        if (s.rowCount(t) != 1)
            continue;
        const KDBDataTable* table = s.table(t);
        for (int32_t j = 0; j < table->columnCount; ++j) {
            const int32_t columnId = table->columnId(j);
            int32_t id = columnId;
            const QString name = text(s.quantityName(columnId));
            const QString standardName = standard ? text(standard->quantityName(columnId)) : name;
            if (name != standardName) {
                const auto it = std::find_if(renamed.begin(), renamed.end(),
                                             [&](const NamedColumn& c) { return c.name == name; });
                if (it != renamed.end())
                    id = it->id;
                else
                    renamed.push_back({name, id});
            }
            if (isSkippedBiasId(id))
                continue;
            const QString units = text(s.quantityUnits(columnId));
            QString value = QString::number(table->value(j, 0), 'g', 6);
            if (units != QLatin1String("---"))
                value += decodeUnitsEscapes(units);
            biasTexts.push_back({name, value});
        }
    }
}

void GDBStructure::buildRegionsAndMaterials(KDBStructure& s)
{
    QHash<int32_t, GDBMaterial*> groupOfCode;
    // The vocabulary's name of each material, from one pass over the regions;
    // the preference colour of each group's name, in one visit to the GUI
    // thread once the groups are made.
    const KDBMaterialAnswers vocabulary(s);
    std::vector<QString> colourNames;
    const size_t firstGroup = materials.size();
    regions.reserve(size_t(s.regionCount()));
    for (int32_t i = 0; i < s.regionCount(); ++i) {
        KDBRegion* r = s.regionList[i];
        const int32_t code = r ? r->material : -1;
        const char* regionName = r ? r->textAttribute43() : nullptr;
        const bool electrode = r && r->integerAttribute42() != 0;
        auto* region = new GDBRegion(this, regionName ? QString::fromUtf8(regionName) : QString(),
                                     int32_t(regions.size()), code, electrode, r ? r->integerAttribute46() : 0);
        GDBMaterial*& group = groupOfCode[code];
        if (!group) {
            // The colour is the vocabulary name's; the file's own material
            // name names the group.
            QString materialName = text(vocabulary.name(code));
            colourNames.push_back(materialName);
            if (r && r->hasAttribute(KDBRegion::MaterialNameKey))
                materialName = text(const_cast<KorFileItem*>(r->attribute(KDBRegion::MaterialNameKey))->asString());
            group = new GDBMaterial{materialName, code, QColor(), {}};
            materials.push_back(group);
        }
        group->regionIds.push_back(region->id);
    }
    const std::vector<QColor> colours = materialColours(colourNames);
    for (size_t k = 0; k < colours.size() && firstGroup + k < materials.size(); ++k)
        materials[firstGroup + k]->colour = colours[k];
}

void GDBStructure::buildImpurities(KDBStructure& s, KDBDerivedDoping& doping)
{
    doping.buildDerivedDoping(s);
    const KDBArray<int32_t>& columns = s.KDBNodes::columns;
    impurities.reserve(size_t(columns.count()));
    for (int32_t k = 0; k < columns.count(); ++k) {
        const int32_t id = columns[k];
        DW_String name, units;
        quantityNameCached(s, name, id);
        quantityUnitsCached(s, units, id);
        impurities.push_back(new GDBImpurity(k, id, text(name), text(units),
                                             KDBNodeQuantities::isLogQuantity(s, id) != 0,
                                             KDBNodeQuantities::nextVectorComponent(id)));
    }
    groupVectorImpurities();
    sortImpurityLists();
}

void GDBStructure::groupVectorImpurities()
{
    std::vector<GDBVectorImpurity*> grouped = groupVectorQuantities(impurities);
    vectorImpurities.insert(vectorImpurities.end(), grouped.begin(), grouped.end());
}

void GDBStructure::buildNodes(KDBStructure& s)
{
    nodeCount = s.pointCount();
    const size_t count = size_t(std::max(nodeCount, 0));
    reserveLarge(nodes, count);
    nodes.resize(count);
    // A block is destroyed whole: nothing that may fail comes between its
    // allocation and the construction of its every record (each range of the
    // pool runs, also when another fails).
    nodeBlock.allocate(count);
    forEachRange(count, rangeCount(count), [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i) {
            const KDBCoordinate* p = s.points[int32_t(i)];
            nodes[i] = &nodeBlock.construct(i, p ? Point3d{p->x, p->y, p->z} : Point3d{0, 0, 0}, int32_t(i));
        }
    });
}

void GDBStructure::readNodeValues(KDBStructure& s, const KDBDerivedDoping& doping)
{
    const KDBArray<int32_t>& columns = s.KDBNodes::columns;
    const int32_t n = columns.count();
    std::vector<const KDBDerivedExpression*> expressions(static_cast<size_t>(n), nullptr);
    for (int32_t k = 0; k < n; ++k)
        expressions[size_t(k)] = doping.find(columns[k]);

    // Each structure node gives the node of its point one value set for its
    // region; a later one for the same point and region adds nothing. The
    // sets are laid out node by node, in the structure's order within a
    // node: the structure nodes are sorted by their point (a counting sort),
    // the repeats dropped, and then each range of nodes makes its sets and
    // reads their values in parallel.
    const int32_t sourceCount = std::max(s.KDBNodes::nodeCount(), 0);
    std::vector<int32_t> targetOf(size_t(sourceCount), -1), regionOfSource(size_t(sourceCount), -1);
    forEachRange(size_t(sourceCount), rangeCount(size_t(sourceCount)), [&](size_t begin, size_t end, unsigned) {
        for (size_t i = begin; i < end; ++i) {
            const KDBNode* node = s.KDBNodes::nodes[int32_t(i)];
            if (node && node->point && inRange(node->point->index, nodes.size())) {
                targetOf[i] = int32_t(node->point->index);
                regionOfSource[i] = node->regionIndex();
            }
        }
    });
    std::vector<int32_t> first(nodes.size() + 1, 0);
    for (int32_t t : targetOf)
        if (t >= 0)
            ++first[size_t(t) + 1];
    for (size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
    // The sources of each node in order, then only those that make a set.
    std::vector<int32_t> source(size_t(first.back()));
    {
        std::vector<int32_t> cursor(first.begin(), first.end() - 1);
        for (int32_t i = 0; i < sourceCount; ++i)
            if (targetOf[size_t(i)] >= 0)
                source[size_t(cursor[size_t(targetOf[size_t(i)])]++)] = i;
    }
    std::vector<int32_t> regionOf(source.size());
    size_t kept = 0;
    for (size_t t = 0; t < nodes.size(); ++t) {
        const size_t own = kept;
        for (int32_t j = first[t]; j < first[t + 1]; ++j) {
            const int32_t region = regionOfSource[size_t(source[size_t(j)])];
            if (std::find(regionOf.begin() + long(own), regionOf.begin() + long(kept), region) !=
                regionOf.begin() + long(kept))
                continue;
            source[kept] = source[size_t(j)];
            regionOf[kept++] = region;
        }
        first[t] = int32_t(own);
    }
    first[nodes.size()] = int32_t(kept);

    valuePool.reset(kept > 0 && n > 0 ? new double[kept * size_t(n)] : nullptr);
    adviseLargePages(valuePool.get(), kept * size_t(std::max(n, 0)) * sizeof(double));
    const unsigned ranges = rangeCount(nodes.size());
    std::vector<uint8_t> invalidIn(ranges, 0);
    // As for the nodes: each range constructs its sets before anything that
    // may fail, and every range runs.
    valueSetBlock.allocate(kept);
    forEachRange(nodes.size(), ranges, [&](size_t begin, size_t end, unsigned range) {
        for (size_t j = size_t(first[begin]); j < size_t(first[end]); ++j) {
            GDBValueSet& set = valueSetBlock.construct(j);
            set.region = regionOf[j];
            set.inBlock.set = true;
            set.values = GDBRow<double>::view(valuePool.get() + j * size_t(n), size_t(n));
        }
        for (size_t t = begin; t < end; ++t) {
            std::vector<GDBValueSet*>& list = nodes[t]->valueSets;
            list.reserve(size_t(first[t + 1] - first[t]));
            for (size_t j = size_t(first[t]); j < size_t(first[t + 1]); ++j) {
                GDBValueSet& set = valueSetBlock[j];
                double* values = valuePool.get() + j * size_t(n);
                list.push_back(&set);
                std::fill(values, values + n, 0.0);
                const KDBNode* node = s.KDBNodes::nodes[source[j]];
                if (node->isRetired() || !node->hasRealValues())
                    continue;
                for (int32_t k = 0; k < n; ++k) {
                    const double v = KDBDerivedDoping::evaluateDerivedValue(expressions[size_t(k)], node);
                    if (std::isfinite(v))
                        values[k] = v;
                    else
                        invalidIn[range] = 1;
                }
            }
        }
    });
    if (std::any_of(invalidIn.begin(), invalidIn.end(), [](uint8_t i) { return i != 0; }))
        reportGeometryError(Zp5d::Errors::invalidImpurityValue());
}

void GDBStructure::computeImpurityRange(GDBImpurity& impurity)
{
    std::vector<uint8_t> counts(regions.size());
    for (size_t r = 0; r < regions.size(); ++r)
        counts[r] = materialCounts(regions[r]->materialCode);
    impurity.setRangeOfValues(nodes, counts);
}

void GDBStructure::buildElements(KDBStructure& s)
{
    const int32_t tetrahedronCount = s.tetrahedronCount();
    const int32_t prismCount = s.prismCount();
    reserveLarge(elements, size_t(tetrahedronCount) + size_t(prismCount));
    int32_t skipped = 0;

    // Tetrahedra whose corners or region lie outside the structure are left
    // out; the others are numbered in order. By ranges of the structure's
    // tetrahedra in parallel, each is made in the new block at its own index,
    // keeping its neighbour indices as the file gives them. Only when any
    // was left out (a damaged file) are the rest moved down, in one pass,
    // and their neighbours renumbered.
    const size_t count = size_t(std::max(tetrahedronCount, 0));
    elements.resize(count);
    // Per tetrahedron: its unknown neighbours (bit k for side k), or left out.
    constexpr uint8_t kLeftOut = 0x80;
    std::vector<uint8_t> unknownFaces(count, 0);
    const unsigned ranges = rangeCount(count);
    std::vector<int32_t> skippedIn(ranges, 0), leftOutIn(ranges, 0);
    // As for the nodes: allocated last, constructed whole.
    tetrahedronBlock.allocate(count);
    forEachRange(count, ranges, [&](size_t begin, size_t end, unsigned range) {
        for (size_t i = begin; i < end; ++i) {
            const KDBTetrahedron* t = s.items[int32_t(i)];
            bool inside = t && inRange(t->region, regions.size());
            for (int k = 0; k < 4 && inside; ++k)
                inside = inRange(t->corners[k], size_t(nodeCount));
            GDBTetrahedron& element = tetrahedronBlock.construct(i, int32_t(i), inside ? t->region : -1);
            elements[i] = &element;
            if (!inside) {
                unknownFaces[i] = kLeftOut;
                ++leftOutIn[range];
                skippedIn[range] += t != nullptr;
                continue;
            }
            std::copy(t->corners, t->corners + 4, element.nodes);
            uint8_t unknown = 0;
            for (int k = 0; k < 4; ++k) {
                const int32_t nb = t->neighbours[k];
                if (nb == -1)
                    unknown |= uint8_t(1u << k);
                else if (nb >= 0 && nb < tetrahedronCount)
                    element.neighbours[k] = nb;
            }
            unknownFaces[i] = unknown;
        }
    });
    for (unsigned r = 0; r < ranges; ++r)
        skipped += skippedIn[r];
    if (std::any_of(leftOutIn.begin(), leftOutIn.end(), [](int32_t n) { return n > 0; })) {
        // The block keeps the left-out ones past the end of the list.
        std::vector<int32_t> elementOf(count, -1);
        size_t next = 0;
        for (size_t i = 0; i < count; ++i) {
            if (unknownFaces[i] & kLeftOut)
                continue;
            elementOf[i] = int32_t(next);
            tetrahedronBlock[next] = tetrahedronBlock[i];
            tetrahedronBlock[next].elementIdField = int32_t(next);
            unknownFaces[next] = unknownFaces[i];
            elements[next] = &tetrahedronBlock[next];
            ++next;
        }
        elements.resize(next);
        unknownFaces.resize(next);
        forEachRange(next, rangeCount(next), [&](size_t begin, size_t end, unsigned) {
            for (size_t e = begin; e < end; ++e)
                for (int32_t& nb : tetrahedronBlock[e].neighbours)
                    if (nb >= 0)
                        nb = elementOf[size_t(nb)];
        });
    }
    linkTetrahedra(tetrahedronBlock, unknownFaces);

    if (prismCount > 0) {
        const int64_t perLayer = s.layerStride();
        const int32_t rows = std::max(s.zPlanes.count() - 1, 0);
        const auto triangleNeighbours = baseTriangleNeighbours(s, nodeCount);
        // Each prism inside the planes is filed under its base triangle with its layer row.
        struct Entry {
            int32_t row;
            int32_t element;
        };
        std::vector<int32_t> triangleOf;
        std::vector<Entry> filed;
        prismBlock.reserve(size_t(prismCount));
        for (int32_t j = 0; j < prismCount; ++j) {
            const KDBPrism* p = s.prism(j);
            if (!p)
                continue;
            const KDBTriangle* base = inRange(p->triangle, size_t(s.triangleCount())) ? s.triangleList[p->triangle]
                                                                                      : nullptr;
            bool valid = base && inRange(p->region, regions.size()) && p->lowerPlane >= 0 && p->upperPlane >= 0;
            int64_t corner[6] = {};
            for (int k = 0; k < 6 && valid; ++k) {
                corner[k] = int64_t(base->points[k % 3]) + perLayer * (k < 3 ? p->lowerPlane : p->upperPlane);
                valid = inRange(corner[k], size_t(nodeCount));
            }
            if (!valid) {
                ++skipped;
                continue;
            }
            prismBlock.emplace_back(int32_t(elements.size()), p->region);
            GDBPrism* element = &prismBlock.back();
            for (int k = 0; k < 6; ++k)
                element->nodes[k] = int32_t(corner[k]);
            elements.push_back(element);
            const int32_t row = std::min(p->lowerPlane, p->upperPlane);
            if (row < rows) {
                triangleOf.push_back(p->triangle);
                filed.push_back({row, element->elementIdField});
            }
        }

        // The table of (row, triangle) entries, bucketed by triangle; a later
        // prism on the same row and triangle replaces the earlier one.
        const size_t triangles = triangleNeighbours.size();
        std::vector<int32_t> start(triangles + 1, 0);
        for (int32_t t : triangleOf)
            ++start[size_t(t) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        std::vector<Entry> table(filed.size());
        {
            std::vector<int32_t> cursor(start.begin(), start.end() - 1);
            for (size_t i = 0; i < filed.size(); ++i)
                table[size_t(cursor[size_t(triangleOf[i])]++)] = filed[i];
        }
        for (size_t t = 0; t < triangles; ++t)
            std::stable_sort(table.begin() + start[t], table.begin() + start[t + 1],
                             [](const Entry& a, const Entry& b) { return a.row < b.row; });
        auto lookup = [&](int32_t triangle, int32_t row) {
            if (!inRange(triangle, triangles) || row < 0 || row >= rows)
                return -1;
            const auto first = table.begin() + start[size_t(triangle)], last = table.begin() + start[size_t(triangle) + 1];
            auto it = std::upper_bound(first, last, row, [](int32_t r, const Entry& e) { return r < e.row; });
            return it != first && (it - 1)->row == row ? (it - 1)->element : -1;
        };
        for (size_t t = 0; t < triangles; ++t)
            for (int32_t i = start[t]; i < start[t + 1]; ++i) {
                const Entry& entry = table[size_t(i)];
                if (i + 1 < start[t + 1] && table[size_t(i) + 1].row == entry.row)
                    continue; // replaced by a later prism
                auto* prism = static_cast<GDBPrism*>(elements[size_t(entry.element)]);
                for (int k = 0; k < 3; ++k) {
                    const int32_t other = triangleNeighbours[t][size_t(k)];
                    if (other >= 0) {
                        const int32_t found = lookup(other, entry.row);
                        if (found >= 0)
                            prism->neighbours[k] = found;
                    }
                }
                if (entry.row > 0)
                    prism->neighbours[3] = lookup(int32_t(t), entry.row - 1);
                if (entry.row + 1 < rows)
                    prism->neighbours[4] = lookup(int32_t(t), entry.row + 1);
            }
    }
    if (skipped > 0)
        std::fprintf(stderr, "Zephrane: %d elements of \"%s\" name nodes, regions or layers outside the structure; "
                             "they are left out\n",
                     skipped, filePath.toUtf8().constData());
}

void GDBStructure::readRaySegments(KDBStructure& s)
{
    raySegments.reserve(size_t(s.recordsR.count()));
    for (int32_t i = 0; i < s.recordsR.count(); ++i) {
        const KDBRecordR& r = s.recordsR[i];
        auto* segment = new GDBRaySegment;
        segment->rayId = r.i2;
        segment->beamId = r.index;
        segment->wavelength = r.d[0] * kNanometresPerMicrometre;
        segment->start = {r.d[2], r.d[3], r.d[4]};
        segment->end = {r.d[5], r.d[6], r.d[7]};
        raySegments.push_back(segment);
    }
}

void GDBStructure::readRefinementBoxes(KDBStructure& s, int style)
{
    const int32_t levels = multilevelLevelCount(s);
    auto cuboid = [](const KDBSegment& segment, int32_t level) {
        return GDBCuboid{{segment[0], segment[1], segment[2]}, {segment[3], segment[4], segment[5]}, level};
    };
    for (int32_t level = 1; level < levels; ++level)
        for (int32_t i = 0; i < multilevelBoxCount(s, level); ++i)
            cuboids.push_back(cuboid(multilevelBox(s, level, i), level));
    for (int32_t level = 1; level < levels; ++level) {
        const KDBMultilevelLevel* boxes = s.level(level - 1);
        if ((style & kGridLineStyle) && boxes)
            for (int32_t k = 0; k < boxes->interiorLines; ++k)
                resolutionSegments.push_back(cuboid(s.gridSegment(level - 1, k), level));
        if (style & kLineSegmentStyle)
            for (int32_t k = 0; k < s.lineSegmentCount(level); ++k)
                resolutionSegments.push_back(cuboid(s.lineSegment(level, k), level));
        if ((style & kEdgeSegmentStyle) && boxes)
            for (int32_t k = 0; k < 2 * boxes->edgeTicks; ++k)
                resolutionSegments.push_back(cuboid(s.edgeSegment(level - 1, k), level));
    }
}

} // namespace Zp3d
