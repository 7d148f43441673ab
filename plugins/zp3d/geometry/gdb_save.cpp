// The surface of a geometry written back as a structure file: points, the
// boundary triangles of every region (an interface once, listed in both
// regions), regions with names, materials and electrode flags, and the node
// values. The file is written beside the target and renamed over it only when
// complete, so a failed save never costs the user the file already there.
#include <zp3d/geometry/gdb_structure.h>

#include <zp3d/geometry/gdb_services.h>

#include <structuredb/kdb_structure.h>

#include <framework/errors/errors.h>
#include <framework/errors/savefailure.h>

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

namespace Zp3d {

namespace {

// Texts of the structure database are UTF-8 (the build reads them so).
DW_String utf8(const QString& text) { return DW_String::fromCString(text.toUtf8().constData()); }

} // namespace

QKor::Error::Status GDBStructure::saveStructure(const QString& path) const
{
    // Nothing is built for a target that cannot be written at all.
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath());
    const QFileInfo folder(target.absolutePath());
    if (!folder.isWritable())
        return Zp5d::cannotWriteFileBecause(path, QString::fromLocal8Bit(std::strerror(folder.isDir() ? EACCES : ENOENT)));

    std::unique_ptr<KDBStructure> out(new KDBStructure());
    out->setCreator(utf8(creator));
    for (const GDBRegion* region : regions) {
        KDBRegion* r = out->newRegion(region->id, region->materialCode);
        if (region->electrode)
            r->setIntegerAttribute42(1);
        if (!region->name.isEmpty())
            r->setTextAttribute43(region->name.toUtf8().constData());
        const GDBMaterial* material = materialByCode(region->materialCode);
        if (material && !material->name.isEmpty())
            r->setNameAttribute(utf8(material->name));
    }

    // One value column per quantity; a value set's values go to their columns.
    std::vector<int32_t> ids, column(impurities.size(), -1);
    for (const GDBImpurity* impurity : impurities)
        ids.push_back(impurity->quantityId);
    if (!ids.empty())
        out->addValueColumns(int32_t(ids.size()), ids.data(), column.data(), nullptr, nullptr);
    const int32_t columns = out->KDBNodes::columnCount();

    // Points are numbered as the triangles first use the nodes.
    std::vector<int32_t> pointOf(nodes.size(), -1);
    std::vector<int32_t> nodeOf;
    auto point = [&](int32_t node) {
        if (pointOf[size_t(node)] < 0) {
            const Point3d& p = nodes[size_t(node)]->position;
            pointOf[size_t(node)] = (new KDBCoordinate(-1, p.x, p.y, p.z, out.get()))->index;
            nodeOf.push_back(node);
        }
        return pointOf[size_t(node)];
    };
    auto attach = [&](int32_t triangle, int32_t region) {
        if (region >= 0 && region < out->regionCount())
            out->regionList[region]->addBorderElement(triangle);
    };
    // A face as one or two triangles (quads split along their first diagonal).
    auto writeFace = [&](const int32_t* corners, int count, int32_t region, int32_t otherRegion) {
        for (int t = 0; t + 2 < count; ++t) {
            out->addTriangleByIndex(point(corners[0]), point(corners[t + 1]), point(corners[t + 2]), region);
            attach(out->triangleCount() - 1, region);
            if (otherRegion >= 0)
                attach(out->triangleCount() - 1, otherRegion);
        }
    };

    std::vector<uint8_t> visited(elements.size(), 0);
    for (const GDBElement* e : elements) {
        const bool tetrahedron = e->kind() == 0;
        for (int i = 0; i < e->faceCount(); ++i) {
            const int32_t nb = e->neighbour(i);
            int32_t otherRegion = -1;
            if (nb >= 0) {
                const int32_t nbRegion = elements[size_t(nb)]->region();
                if (nbRegion == e->region() || visited[size_t(nb)])
                    continue;
                otherRegion = nbRegion;
            }
            const int* local = tetrahedron ? kTetrahedronFaceNodes[i] : kPrismFaceNodes[i];
            const int count = tetrahedron ? 3 : kPrismFaceNodeCount[i];
            int32_t corners[4];
            for (int c = 0; c < count; ++c)
                corners[c] = e->node(local[c]);
            writeFace(corners, count, e->region(), otherRegion);
        }
        visited[size_t(e->id())] = 1;
    }
    for (const GDBRegion* region : regions) {
        if (!region->elementIds.empty())
            continue;
        for (int32_t id : region->faceIds) {
            const GDBFace* face = faces[size_t(id)];
            int32_t corners[4];
            for (int c = 0; c < face->nodeCount(); ++c)
                corners[c] = face->node(c);
            writeFace(corners, face->nodeCount(), region->id, -1);
        }
    }

    // One structure node per point and region that has values there.
    std::vector<double> row(static_cast<size_t>(columns), 0.0);
    for (int32_t p = 0; p < int32_t(nodeOf.size()); ++p) {
        KDBCoordinate* point = out->coordinate(p);
        for (const GDBValueSet* set : nodes[size_t(nodeOf[size_t(p)])]->valueSets) {
            if (set->region < 0 || set->region >= out->regionCount())
                continue;
            std::fill(row.begin(), row.end(), 0.0);
            for (size_t k = 0; k < set->values.size() && k < column.size(); ++k)
                if (column[k] >= 0 && column[k] < columns)
                    row[size_t(column[k])] = set->values[k];
            point->regionNode(out->regionList[set->region], set->values.empty() || row.empty() ? nullptr : row.data());
        }
    }

    return writeStructureFileReplacing(*out, path);
}

} // namespace Zp3d
