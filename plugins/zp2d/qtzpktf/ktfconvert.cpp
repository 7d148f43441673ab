// Structure conversion: one structure of the structure database becomes a
// data set of the slot table. The steps run in a fixed order that later steps
// and the plot code rely on (sorting after the extent, outlines after the
// sort). Mesh indices come from a file and are checked once here, so every
// query after the conversion can index with them.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/regions.h>
#include <zp2d/qtzpktf/statictables.h>

#include <structuredb/kdb_deriveddoping.h>
#include <structuredb/kdb_material.h>
#include <structuredb/kdb_multilevel.h>
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>

#include <QFile>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

// Electrical quantities among the node-value columns.
constexpr int kElectricalLow = 1000;
constexpr int kElectricalHigh = 1300;
constexpr int kUserElectricalLow = 10000;
constexpr int kUserElectricalHigh = 99999;
// Region attributes turned into region parameters.
constexpr int kParamLinear = 62;
constexpr int kParamElectrodeFlag = 42;
constexpr int kParamElectrodeIndex = 46;
constexpr int kParamRegionName = 43;
// Multilevel segments of all levels together. A box's grid can reach 4e8
// lines from one table row (20000 lattice lines per axis), so a small file
// could ask for gigabytes; 4 million segments (128 MB) is far beyond what
// real refinement levels draw.
constexpr size_t kMaxLevelSegments = size_t(1) << 22;

QString toQString(const DW_String& s)
{
    return s.text() ? QString::fromUtf8(s.text(), int(s.length())) : QString();
}

bool isElectrical(int id)
{
    return (id >= kElectricalLow && id <= kElectricalHigh) || (id >= kUserElectricalLow && id <= kUserElectricalHigh);
}

// The untrusted references dropped while converting, reported once.
// The file is named when the structure came from one.
struct DroppedReferences {
    int count = 0;
    QString fileName;
    void report() const
    {
        if (count <= 0)
            return;
        const QString text = QStringLiteral("%1 references to missing points, edges or regions dropped.").arg(count);
        ktf_error(KTFErrorFileFormat, fileName.isEmpty() ? text : fileName + QStringLiteral(": ") + text, 0);
    }
};

void convertPoints(KDBStructure& s, KTFStructure& t, int dimension)
{
    const int n = s.pointCount();
    t.pointCount = n;
    if (n == 0)
        return;
    int axis = -1;
    for (int a = 0; a < 3 && axis < 0; ++a)
        if (s.max[a] > s.min[a])
            axis = a;
    const bool swapped = dimension == 1 && axis == 1;
    t.points.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const KDBCoordinate* p = s.coordinate(i);
        t.points[size_t(i)] = swapped ? KTFPoint{p->y, p->x} : KTFPoint{p->x, p->y};
    }
}

// Edges whose end points name no point are dropped; map gives each stored
// edge its new index (-1 when dropped).
void convertEdges(KDBStructure& s, KTFStructure& t, std::vector<int>& map, DroppedReferences& dropped)
{
    const int n = s.edgeCount();
    map.assign(size_t(std::max(n, 0)), -1);
    t.edges.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const KDBEdge* e = s.edge(i);
        if (!e)
            continue;
        const int a = std::min(e->firstPoint, e->secondPoint);
        const int b = std::max(e->firstPoint, e->secondPoint);
        if (a < 0 || b >= t.pointCount) {
            ++dropped.count;
            continue;
        }
        map[size_t(i)] = int(t.edges.size());
        t.edges.push_back({a, b, e->kind});
    }
    t.edgeCount = int(t.edges.size());
    t.edgesAlt = t.edges;
}

void convertTriangles(KDBStructure& s, KTFStructure& t, DroppedReferences& dropped)
{
    const int n = s.triangleCount();
    const int regions = s.regionCount();
    std::vector<int> map(size_t(std::max(n, 0)), -1);
    std::vector<KTFTriangle> list;
    list.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const KDBTriangle* k = s.triangle(i);
        const int p[3] = {k->points[0], k->points[1], k->points[2]};
        bool valid = k->region >= 0 && k->region < regions;
        for (int c : p)
            valid = valid && c >= 0 && c < t.pointCount;
        if (!valid) {
            ++dropped.count;
            continue;
        }
        KTFTriangle tri;
        tri.point0 = p[0];
        tri.point1 = p[1];
        tri.point2 = p[2];
        tri.neighbour0 = k->neighbours[0];
        tri.neighbour1 = k->neighbours[1];
        tri.neighbour2 = k->neighbours[2];
        tri.region = k->region;
        tri.number = i + 1;
        tri.mark = 0;
        map[size_t(i)] = int(list.size());
        list.push_back(tri);
    }
    // Neighbours follow their triangles; one that names no kept triangle
    // becomes "none". Negative values are boundary codes and stay.
    for (KTFTriangle& tri : list) {
        for (int* nb : {&tri.neighbour0, &tri.neighbour1, &tri.neighbour2}) {
            if (*nb < 0)
                continue;
            *nb = *nb < n ? map[size_t(*nb)] : -1;
        }
    }
    t.triangleCount = int(list.size());
    t.trianglesAlt = list;
    t.triangles = std::move(list);
}

// The level segments of one box level, box by box: the library enumerates a
// level's grid and edge segments from its first box for every index, so each
// box is asked on its own through a one-box level.
class BoxSegments {
public:
    explicit BoxSegments(const KDBMultilevelBox& box)
    {
        m_one.levels.resize(1);
        m_one.levels[0].boxes.assign(1, box);
    }
    KDBSegment grid(int k) const { return m_one.gridSegment(0, k); }
    KDBSegment edge(int k) const { return m_one.edgeSegment(0, k); }

private:
    KDBMultilevelBoxResolutions m_one;
};

class SegmentBudget {
public:
    bool take()
    {
        if (m_used < kMaxLevelSegments) {
            ++m_used;
            return true;
        }
        if (!m_reported)
            ktf_error(KTFErrorOverflow, QStringLiteral("Too many mesh level segments; the rest are not drawn."), 0);
        m_reported = true;
        return false;
    }

private:
    size_t m_used = 0;
    bool m_reported = false;
};

KTFSegment flat(const KDBSegment& s)
{
    return {s[0], s[1], s[3], s[4]};
}

std::unique_ptr<std::vector<KTFSegment>> nonEmpty(std::vector<KTFSegment>& list)
{
    if (list.empty())
        return nullptr;
    return std::make_unique<std::vector<KTFSegment>>(std::move(list));
}

void convertLevels(KDBStructure& s, KTFStructure& t)
{
    const int lines = s.lineLevelCount();
    const int boxes = s.levelCount();
    int count = lines;
    if (boxes != 0 && boxes >= lines)
        count = boxes + 1;
    SegmentBudget budget;
    t.levelSegments.resize(size_t(std::max(count, 0)));
    for (int j = 0; j < count; ++j) {
        const KDBMultilevelLevel* boxLevel = j >= 1 ? s.level(j - 1) : nullptr;
        std::vector<KTFSegment> segments, grid, edges;
        const int outlineCount = (boxLevel ? s.boxEdgeCount(j - 1) : 0) + s.lineSegmentCount(j);
        for (int k = 0; k < outlineCount && budget.take(); ++k)
            segments.push_back(flat(ktf_levelsegment(s, j, k)));
        if (boxLevel) {
            for (const KDBMultilevelBox& box : boxLevel->boxes) {
                const BoxSegments one(box);
                for (int k = 0; k < box.interiorLines && budget.take(); ++k)
                    grid.push_back(flat(one.grid(k)));
                for (int k = 0; k < 2 * box.ticks && budget.take(); ++k)
                    edges.push_back(flat(one.edge(k)));
            }
        }
        KTFLevelSegments& level = t.levelSegments[size_t(j)];
        level.segments = nonEmpty(segments);
        level.gridSegments = nonEmpty(grid);
        level.edgeSegments = nonEmpty(edges);
    }
}

void convertTables(KDBStructure& s, KTFStructure& t)
{
    // Columns by the million share a few quantities: each quantity's id is
    // mapped, and the quantity registered, at its first column; every later
    // column of it would map and register it the same way again.
    std::unordered_map<int32_t, int> mappedId;
    for (int k = 0; k < s.tableCount(); ++k) {
        const KDBDataTable* table = s.table(k);
        if (!table)
            continue;
        auto set = std::make_unique<BiasSet>();
        set->columnCount = table->columnCount;
        set->rowCount = table->rowCount();
        set->colour = -1;
        set->columnIds.resize(size_t(set->columnCount));
        // A table without rows keeps its columns' ids alone: its columns are
        // empty and their extremes 0, which the bias set's readers take for
        // columns it does not hold.
        const bool rows = set->rowCount > 0;
        if (rows) {
            set->columns.resize(size_t(set->columnCount));
            set->columnMin.assign(size_t(set->columnCount), 0.0);
            set->columnMax.assign(size_t(set->columnCount), 0.0);
        }
        for (int c = 0; c < set->columnCount; ++c) {
            const int source = table->columnId(c);
            const auto [mapped, first] = mappedId.try_emplace(source, -1);
            if (first) {
                mapped->second = ktf_tablequantityid(s, k, c);
                ElectricalInfo::add(mapped->second, toQString(s.quantityName(source)),
                                    toQString(s.quantityUnits(source)));
            }
            set->columnIds[size_t(c)] = mapped->second;
            if (!rows)
                continue;
            std::vector<double>& column = set->columns[size_t(c)];
            column.resize(size_t(set->rowCount));
            for (int r = 0; r < set->rowCount; ++r) {
                const double v = table->value(c, r);
                column[size_t(r)] = v;
                if (r == 0 || v < set->columnMin[size_t(c)])
                    set->columnMin[size_t(c)] = v;
                if (r == 0 || v > set->columnMax[size_t(c)])
                    set->columnMax[size_t(c)] = v;
            }
        }
        t.tables.push_back(std::move(set));
    }
}

void convertExtras(KDBStructure& s, KTFStructure& t)
{
    for (int i = 0; i < s.recordsR.count(); ++i) {
        const KDBRecordR& r = s.recordsR[i];
        auto ray = std::make_unique<KTFRay>();
        ray->number = r.index + 1;
        ray->order = r.i1;
        ray->region = r.i2;
        ray->wavelength = r.d[0];
        ray->intensity = r.d[1];
        ray->x0 = r.d[2];
        ray->y0 = r.d[3];
        ray->x1 = r.d[5];
        ray->y1 = r.d[6];
        ray->width0 = r.d[8];
        ray->width1 = r.d[9];
        ray->angle = r.d[10];
        t.rays.push_back(std::move(ray));
    }
    for (int i = 0; i < s.recordsB.count(); ++i) {
        const KDBRecordB& b = s.recordsB[i];
        KTFCircle c;
        c.x = b.b[0];
        c.y = b.b[1];
        c.radius = b.b[3];
        c.colour = b.i0;
        c.filled = b.i1;
        t.circles.push_back(c);
    }
    for (const KDBRecordL& l : s.recordsL) {
        KTFLine line;
        line.kind = l.id;
        line.value = l.value;
        for (size_t k = 0; k + 1 < l.points.size(); k += 3)
            line.points.push_back({l.points[k], l.points[k + 1]});
        line.pointCount = int(line.points.size());
        t.lines.push_back(std::move(line));
    }
}

void convertNodeValues(KDBStructure& s, KTFStructure& t, DroppedReferences& dropped)
{
    t.nodeValues.assign(size_t(t.pointCount), {});
    KDBDerivedDoping doping;
    doping.buildDerivedDoping(s);
    const int columns = s.KDBNodes::columnCount();
    t.quantityIds.resize(size_t(columns));
    std::vector<const KDBDerivedExpression*> expressions(static_cast<size_t>(columns));
    // Columns that share an expression (a quantity named many times) take
    // the first one's value: a derived sum has a term per such column, so
    // evaluating it for each of them cost columns squared per node.
    std::vector<int> sameAs(static_cast<size_t>(columns));
    std::unordered_map<const KDBDerivedExpression*, int> firstColumn;
    for (int c = 0; c < columns; ++c) {
        t.quantityIds[size_t(c)] = s.columns[c];
        expressions[size_t(c)] = doping.find(s.columns[c]);
        sameAs[size_t(c)] = firstColumn.emplace(expressions[size_t(c)], c).first->second;
    }

    t.electricalAttributeCount = 3;
    t.electricalAttributeIds = {1, 2, 3};
    for (int id : t.quantityIds) {
        if (!isElectrical(id))
            continue;
        KTFElectrical e;
        e.id = id;
        e.sourceId = id;
        e.attributes.resize(3);
        e.attributes[0].text = toQString(quantityNameCached(s, id));
        e.attributes[1].text = toQString(quantityUnitsCached(s, id));
        e.attributes[2].intValue = KDBNodeQuantities::isLogQuantity(s, id);
        ImpurityInfo::refresh(id, e.attributes[0].text, e.attributes[1].text, e.attributes[2].intValue != 0);
        t.electricals.push_back(std::move(e));
    }
    t.electricalCount = int(t.electricals.size());

    for (int i = 0; i < s.nodeCount(); ++i) {
        const KDBNode* node = s.node(i);
        if (!node || node->isSkipped())
            continue;
        const int point = node->point ? node->point->index : -1;
        if (point < 0 || point >= t.pointCount) {
            ++dropped.count;
            continue;
        }
        KTFNodeValues record;
        record.material = node->effectiveMaterial();
        record.region = node->regionIndex();
        record.values.resize(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const int first = sameAs[size_t(c)];
            record.values[size_t(c)] = first < c
                ? record.values[size_t(first)]
                : KDBDerivedDoping::evaluateDerivedValue(expressions[size_t(c)], node);
        }
        t.nodeValues[size_t(point)].push_back(std::move(record));
    }
}

void registerMaterial(const KDBMaterialAnswers& answers, int id)
{
    MaterialInfo m;
    m.id = id;
    m.resolve(ById);
    if (m.id != -1 || id == -1)
        return;
    MaterialInfo::add(id, toQString(answers.name(id)), answers.materialClass(id));
}

void registerMaterials(KDBStructure& s, const KDBMaterialAnswers& answers, int dimension)
{
    for (int i = 0; i < s.regionCount(); ++i)
        if (const KDBRegion* r = s.regionList[i])
            registerMaterial(answers, r->material);
    if (dimension != 1)
        return;
    for (int i = 0; i < s.nodeCount(); ++i) {
        const KDBNode* node = s.node(i);
        if (node && !node->isSkipped())
            registerMaterial(answers, node->effectiveMaterial());
    }
}

KTFParameter intParameter(int v)
{
    KTFParameter p;
    p.intValue = v;
    return p;
}

void convertRegions(KDBStructure& s, const KDBMaterialAnswers& answers, KTFStructure& t, const std::vector<int>& edgeMap,
                    DroppedReferences& dropped)
{
    for (int i = 0; i < s.regionCount() && size_t(i) < t.regions.size(); ++i) {
        KTFRegion& region = t.regions[size_t(i)];
        region.index = i;
        region.colour = 0;
        const KDBRegion* r = s.regionList[i];
        if (!r || r->isRetired())
            continue;
        region.material = r->material;
        for (int k = 0; k < r->border.count(); ++k) {
            const int e = r->border[k];
            const int mapped = e >= 0 && size_t(e) < edgeMap.size() ? edgeMap[size_t(e)] : -1;
            if (mapped < 0) {
                ++dropped.count;
                continue;
            }
            region.edgeIds.push_back(mapped);
        }
        region.edgeIdCount = int(region.edgeIds.size());
        region.pointIds.clear();
        region.pointIdCount = 0;
        if (r->integerAttribute62() != 0) {
            region.parameterIds.push_back(kParamLinear);
            region.parameters.push_back(intParameter(1));
        }
        if (r->integerAttribute42() != 0) {
            region.parameterIds.push_back(kParamElectrodeFlag);
            region.parameters.push_back(intParameter(1));
            region.parameterIds.push_back(kParamElectrodeIndex);
            region.parameters.push_back(intParameter(r->integerAttribute46()));
        }
        if (const char* name = r->textAttribute43()) {
            KTFParameter p;
            p.text = QString::fromUtf8(name);
            region.parameterIds.push_back(kParamRegionName);
            region.parameters.push_back(p);
        }
        region.parameterCount = int(region.parameterIds.size());
        region.colour = answers.colour(r->material);
    }
}

void registerImpurities(KDBStructure& s, const std::vector<int>& ids)
{
    ImpurityInfo::addStandardQuantities();
    for (int id : ids)
        ImpurityInfo::add(id, toQString(KDBNodeQuantities::quantityName(s, id)),
                          toQString(KDBNodeQuantities::quantityUnits(s, id)),
                          KDBNodeQuantities::isLogQuantity(s, id) != 0, KDBNodeQuantities::nextVectorComponent(id));
}

} // namespace

KTFConversionServices ktf_conversionservices()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    KTFConversionServices table;
    table.collectMaterials = registry.current<ConversionCollectMaterialsKind>();
    table.impurityFunctionCount = registry.current<ConversionImpurityFunctionCountKind>();
    return table;
}

void ktf_setconversionservices(const KTFConversionServices& table)
{
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<ConversionCollectMaterialsKind>(table.collectMaterials);
    registry.provide<ConversionImpurityFunctionCountKind>(table.impurityFunctionCount);
}

std::vector<Zp5d::RegistrySlot> ktf_conversionslots()
{
    return {
        Zp5d::slotOf<ConversionCollectMaterialsKind>(),
        Zp5d::slotOf<ConversionImpurityFunctionCountKind>(),
    };
}

int ktf_load_structure(KTFStructure* target, QFile* file, KDBStructure* structure)
{
    std::unique_ptr<KDBStructure> built;
    if (file) {
        built = std::make_unique<KDBStructure>();
        const int fd = file->handle();
        // The reader takes the descriptor from where the device stands.
        if (fd >= 0)
            ::lseek(fd, off_t(file->pos()), SEEK_SET);
        // What a broken file left is not its structure: an empty or partial
        // plot would pass for the file's content.
        if (!built->readDescriptor(fd)) {
            ktf_error(KTFErrorFile, QString::fromStdString(built->readError), 0);
            return kKTFUnreadableStructure;
        }
        structure = built.get();
    }
    if (!target || !structure)
        return -1;
    KDBStructure& s = *structure;
    const int checksum = s.checksumStatus;

    if (!built) {
        target->releaseStructure();
        target->structure = structure; // the caller's: referenced, never destroyed here
    }
    int dimension = s.dimension();
    if (dimension == 1) {
        s.rebuildTopology(false);
        dimension = s.dimension();
    }
    if (dimension == 3)
        return -1; // a structure read here dies with `built`, leaving none
    if (built)
        target->adoptStructure(built.release());

    DroppedReferences dropped;
    // A structure read elsewhere names its file through the data set.
    dropped.fileName = file ? file->fileName() : target->fileName;
    target->dimension = dimension;
    const QString title = toQString(s.aText);
    if (!title.isEmpty())
        target->title = title;

    PackageInfo package;
    package.name = ktf_packagename(toQString(s.creator));
    if (!package.name.isEmpty())
        package.resolve(ByName);
    target->packageId = package.name.isEmpty() ? -1 : package.id;

    convertPoints(s, *target, dimension);
    std::vector<int> edgeMap;
    convertEdges(s, *target, edgeMap, dropped);
    convertLevels(s, *target);
    target->regions.resize(size_t(std::max(s.regionCount(), 0)));
    convertTriangles(s, *target, dropped);
    convertTables(s, *target);

    for (int i = 0; i < s.electrodeCount(); ++i)
        target->electrodeNames.push_back(toQString(s.electrodeName(i)));
    const int junk = s.parameterCount();
    target->junkCount = junk;
    target->junkIds.resize(size_t(junk));
    target->junkParameters.resize(size_t(junk));
    target->xLabel = toQString(s.axisTitle(0));
    target->yLabel = toQString(s.axisTitle(1));
    target->xAxisFlag = s.axisFlag(0);
    target->yAxisFlag = s.axisFlag(1);
    for (int i = 0; i < junk; ++i) {
        target->junkIds[size_t(i)] = s.parameterId(i);
        target->junkParameters[size_t(i)].value = s.parameterValue(i);
    }
    convertExtras(s, *target);
    convertNodeValues(s, *target, dropped);

    target->comment.clear();
    const QString comment = toQString(s.qText);
    if (!comment.isEmpty())
        target->comment = comment;
    // Each material's name, class and colour from one pass over the regions.
    const KDBMaterialAnswers materials(s);
    registerMaterials(s, materials, dimension);
    convertRegions(s, materials, *target, edgeMap, dropped);
    target->loadState = 1;

    if (const auto collectMaterials = ktf_conversionservices().collectMaterials)
        collectMaterials(target);
    ktf_adddopingquantities(target);
    ktf_addcurrenttotals(target);
    registerImpurities(s, target->quantityIds);
    ktf_applyelectrodenames(target);

    // A reload starts from the extent of a new data set, as the first load did.
    target->xMin = target->yMin = target->xMax = target->yMax = 0.0;
    ktf_setextent(target);
    if (target->triangleCount >= 1) {
        ktf_sorttriangles(target, 0, target->xMin, target->yMin, target->xMax);
        ktf_sorttriangles(target, 2, target->xMin, target->yMin, target->xMax);
    }
    if (dimension != 1) {
        for (size_t r = 0; r < target->regions.size(); ++r) {
            ktf_regionoutline(target, int(r));
            if (target->triangleCount == 0)
                ktf_regionloops(target, int(r));
        }
    }
    dropped.report();
    target->loadState = 2;
    return checksum;
}
