/*
 * Copies one element or boundary face out of the geometry database into a self-contained cell.
 * Both builders go through startCell(), which checks region and material and then fills the
 * quantity flags and the nodes. Faces come last, because addFace() drops a face whose nodes are
 * not there yet. A unique_ptr holds the cell until it is complete, and the caller owns the pointer
 * returned.
 */
#include <zp3d/scene/probe_cell.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/scene_object.h>

#include <zp3d/geometry/gdb_structure.h>

#include <memory>

namespace Zp3d {

namespace {

constexpr int kTetrahedronFaces = 4;
constexpr int kPrismFaces = 5;

// Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name; "a/b" has it at 1 and
// yields "b".
QString bareFileName(const QString& fileName) { return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1); }

// Steps 1 to 5 of both builds: the cell with its colours, quantity flags and
// nodes with their values for the region; null when the region or its
// material group is missing.
template <class Item>
std::unique_ptr<ProbeCell> startCell(const GDBStructure& geometry, const CObjectRegion& regionObject,
                                     const Item& item, const QString& fileName)
{
    const int32_t regionId = item.region();
    if (regionId < 0 || size_t(regionId) >= geometry.regions.size() || !geometry.regions[size_t(regionId)])
        return nullptr;
    const GDBMaterial* group = geometry.materialByCode(geometry.regions[size_t(regionId)]->materialCode);
    if (!group)
        return nullptr;
    auto cell = std::make_unique<ProbeCell>(regionObject, group->colour, fileName);
    // One entry per impurity in database order, so that flag i describes value i of each node.
    cell->quantityFlags.reserve(geometry.impurities.size());
    for (const GDBImpurity* impurity : geometry.impurities)
        cell->addQuantityFlags(impurity->netDopingKind == 1, impurity->netDopingKind == 2);
    for (int i = 0; i < item.nodeCount(); ++i) {
        const int32_t n = item.node(i);
        if (n < 0 || size_t(n) >= geometry.nodes.size())
            return nullptr; // a cell with a node missing would be wrong, not smaller
        const GDBNode& node = *geometry.nodes[size_t(n)];
        // A node without a set for this region gets an empty value list, so readers must check its
        // length.
        const GDBValueSet* set = node.valueSet(regionId);
        cell->addNode(node, set ? set->values.toVector() : std::vector<double>());
    }
    return cell;
}

} // namespace

ProbeCell::ProbeCell(const CObjectRegion& region, const QColor& material, const QString& fileName)
    : name(bareFileName(fileName)), regionColour(region.colour()), materialColour(material), drawMode(DrawModeDefault),
      contoured(region.material() && region.material()->isContoured())
{
}

void ProbeCell::addNode(const GDBNode& node, const std::vector<double>& values)
{
    nodes.push_back(ProbeNode{node.position, values});
}

void ProbeCell::addQuantityFlags(bool isNetDoping, bool isAbsNetDoping)
{
    quantityFlags.push_back(ProbeQuantityFlags{isNetDoping, isAbsNetDoping});
}

void ProbeCell::addFace(std::vector<int32_t> indices)
{
    for (int32_t i : indices)
        if (i < 0 || size_t(i) >= nodes.size())
            return;
    // The order of the first three indices sets the direction: (0,0,0), (1,0,0), (0,1,0) gives
    // (0,0,1), and swapping the last two turns it round. The fourth node of a quad has no part in
    // it.
    const Point3d& p0 = nodes[size_t(indices[0])].position;
    Point3d normal = Point3d::cross(Point3d::subtract(nodes[size_t(indices[1])].position, p0),
                                    Point3d::subtract(nodes[size_t(indices[2])].position, p0));
    Point3d::normalize(normal); // stays zero for collinear nodes
    faces.push_back(ProbeFace{std::move(indices), normal});
}

void ProbeCell::addTriangle(int32_t i0, int32_t i1, int32_t i2) { addFace({i0, i1, i2}); }

void ProbeCell::addQuad(int32_t i0, int32_t i1, int32_t i2, int32_t i3) { addFace({i0, i1, i2, i3}); }

// Face k leaves out node k. The index orders make the normals point outwards when node 3 lies on
// the side that the normal of 0, 1, 2 points to.
void ProbeCell::addTetrahedronFaces()
{
    faces.reserve(faces.size() + kTetrahedronFaces);
    addTriangle(1, 2, 3);
    addTriangle(0, 3, 2);
    addTriangle(0, 1, 3);
    addTriangle(0, 2, 1);
}

// Nodes 0, 1, 2 form one end and 3, 4, 5 the other, with i and i + 3 joined by an edge. The two
// triangles run in opposite senses so that both normals point out.
void ProbeCell::addPrismFaces()
{
    faces.reserve(faces.size() + kPrismFaces);
    addQuad(1, 2, 5, 4);
    addQuad(2, 0, 3, 5);
    addQuad(0, 1, 4, 3);
    addTriangle(0, 2, 1);
    addTriangle(3, 4, 5);
}

BoundingBox ProbeCell::boundingBox() const
{
    BoundingBox box;
    for (const ProbeNode& node : nodes)
        BoundingBoxExtend(box, node.position);
    return box;
}

ProbeCell* buildProbeCellForElement(const GDBStructure& geometry, const CObjectRegion& region,
                                    const GDBElement& element, const QString& fileName)
{
    std::unique_ptr<ProbeCell> cell = startCell(geometry, region, element, fileName);
    if (!cell)
        return nullptr;
    switch (element.kind()) {
    case 0: cell->addTetrahedronFaces(); break;
    case 1: cell->addPrismFaces(); break;
    default: return nullptr;
    }
    return cell.release();
}

ProbeCell* buildProbeCellForFace(const GDBStructure& geometry, const CObjectRegion& region, const GDBFace& face,
                                 const QString& fileName)
{
    // An element index past the end gives null, not a cell of the face alone.
    if (face.element() >= 0) {
        if (size_t(face.element()) >= geometry.elements.size())
            return nullptr;
        return buildProbeCellForElement(geometry, region, *geometry.elements[size_t(face.element())], fileName);
    }
    std::unique_ptr<ProbeCell> cell = startCell(geometry, region, face, fileName);
    if (!cell)
        return nullptr;
    switch (face.kind()) {
    case 0: cell->addTriangle(0, 1, 2); break;
    case 1: cell->addQuad(0, 1, 2, 3); break;
    default: return nullptr;
    }
    return cell.release();
}

} // namespace Zp3d
