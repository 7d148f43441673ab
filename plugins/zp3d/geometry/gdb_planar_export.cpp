// A planar structure copied into a structure of the structure database and
// written as a two-dimensional structure file: plane coordinates become x and
// y with z = 0, triangles keep their neighbours across shared sides, only
// boundary edges are written (numbered by their place in the edge list), and
// regions carry their electrode flags, names and material names.
#include <zp3d/geometry/gdb_planar.h>

#include <zp3d/geometry/gdb_services.h>

#include <structuredb/kdb_material.h>
#include <structuredb/kdb_structure.h>

#include <framework/errors/errors.h>

#include <QFileInfo>

#include <memory>

namespace Zp3d {

namespace {

// Triangle sides without a neighbour carry this marker.
constexpr int32_t kNoNeighbour = KDBRegions::BackSide;
// User-defined quantities: they describe themselves in the file.
constexpr int32_t kFirstUserQuantity = 1000;
constexpr int32_t kLastUserQuantity = 1299;
// Material codes the structure's own material list names as well.
bool ownMaterialCode(int32_t code) { return (code >= 50 && code <= 59) || (code >= 150 && code <= 189); }

// Texts of the structure database are UTF-8: the build and the 2D loader read them so.
DW_String utf8(const QString& text) { return DW_String::fromCString(text.toUtf8().constData()); }
DW_String utf8OrNone(const QString& text) { return text.isEmpty() ? DW_String() : utf8(text); }

} // namespace

void GDBPlanarStruct::exportToStructure(KDBStructure& out) const
{
    out.setCreator(utf8(creator));
    out.aText = utf8OrNone(title);
    out.qText = utf8OrNone(subtitle);

    // Points arrive in index order, not in position order: no search index
    // is kept while they do, so adding them stays linear.
    out.dropSearchIndex();
    for (const GDBPlanarPoint* p : points)
        new KDBCoordinate(p->index, p->u, p->v, 0.0, &out);

    const int32_t firstTriangle = out.triangleCount();
    for (const GDBPlanarTriangle* t : triangles) {
        KDBTriangle* added = out.addTriangleByIndex(t->p0, t->p1, t->p2, t->region);
        for (int32_t& nb : added->neighbours)
            nb = kNoNeighbour;
    }
    // A triangle's neighbour i lies across the side opposite its point i.
    auto link = [&](int32_t from, int32_t to, const GDBPlanarEdge& e) {
        KDBTriangle* t = out.triangleList[firstTriangle + from];
        if (!t || t->isRetired())
            return;
        for (int i = 0; i < 3; ++i)
            if (t->points[i] != e.lo && t->points[i] != e.hi) {
                t->neighbours[i] = firstTriangle + to;
                return;
            }
    };
    for (const GDBPlanarEdge* e : edges) {
        if (e->boundary)
            out.setEdge(e->index, e->lo, e->hi, 0);
        if (e->triangleCount == 2) {
            link(e->triangle0, e->triangle1, *e);
            link(e->triangle1, e->triangle0, *e);
        }
    }

    for (const GDBPlanarRegion* region : regions) {
        KDBRegion* r = out.newRegion(region->index, region->materialCode);
        const GDBPlanarMaterial* group = nullptr;
        for (const GDBPlanarMaterial* m : materials)
            if (m->materialCode == region->materialCode) {
                group = m;
                break;
            }
        const bool named = group && !group->name.isEmpty();
        if (named) {
            out.defineNamedVariable(region->materialCode, utf8(group->name));
            if (ownMaterialCode(region->materialCode))
                KDBMaterialVocabulary::setMaterialName(out, region->materialCode, utf8(group->name));
        }
        if (region->electrode) {
            r->setIntegerAttribute42(1);
            r->setIntegerAttribute46(region->electrodeNumber);
        }
        if (!region->name.isEmpty())
            r->setTextAttribute43(region->name.toUtf8().constData());
        if (named)
            r->setNameAttribute(utf8(group->name));
        for (int32_t e : region->edgeIndices)
            if (e >= 0 && size_t(e) < edges.size() && edges[size_t(e)]->boundary)
                r->addBorderElement(e);
    }

    std::vector<int32_t> ids, column(quantities.size(), -1);
    for (const GDBImpurity* q : quantities)
        ids.push_back(q->quantityId);
    if (!ids.empty())
        out.addValueColumns(int32_t(ids.size()), ids.data(), column.data(), nullptr, nullptr);
    for (const GDBImpurity* q : quantities) {
        if (q->quantityId < kFirstUserQuantity || q->quantityId > kLastUserQuantity)
            continue;
        KDBTableVariable variable(q->quantityId);
        if (!q->name.isEmpty())
            variable.setAttribute(KDBAttrNodeName, KorFileItem(utf8(q->name)));
        if (!q->units.isEmpty())
            variable.setAttribute(KDBAttrNodeUnits, KorFileItem(utf8(q->units)));
        KorFileItem logarithmic;
        logarithmic.setInt64(q->logarithmic ? 1 : 0);
        variable.setAttribute(KDBAttrOverrideLog, logarithmic);
        out.addVariable(variable);
    }

    const int32_t columns = out.KDBNodes::columnCount();
    std::vector<double> row(size_t(columns > 0 ? columns : 0), 0.0);
    for (const GDBPlanarPoint* p : points) {
        KDBCoordinate* point = out.coordinate(p->index);
        for (const GDBValueSet* set : p->valueSets) {
            KDBRegion* region = out.region(set->region);
            if (!region)
                region = out.defaultRegion;
            std::fill(row.begin(), row.end(), 0.0);
            for (size_t k = 0; k < set->values.size() && k < column.size(); ++k)
                if (column[k] >= 0 && column[k] < columns)
                    row[size_t(column[k])] = set->values[k];
            point->regionNode(region, set->values.empty() || row.empty() ? nullptr : row.data());
        }
    }
}

QKor::Error::Status writePlanarStructure(const GDBPlanarStruct& planar, const QString& path)
{
    std::unique_ptr<KDBStructure> out(new KDBStructure());
    planar.exportToStructure(*out);
    return writeStructureFileReplacing(*out, path);
}

} // namespace Zp3d
