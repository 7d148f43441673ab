/*
 * Builds up, copies, searches and tears down the geometry's record lists. Nodes, edges and faces
 * are appended with their position in the list as their number, and faces and edges name their
 * corners by node number, so nodes have to be there before a face computes its normal from them.
 * Quantities are kept in file order and again in lists sorted by name that share the same records,
 * so sorting has to follow each change of the file-order lists. Single records live on the heap
 * while a build's may sit in blocks, and the destructor tells the two apart.
 */
#include <zp3d/geometry/gdb_structure.h>

#include <zp3d/geometry/gdb_services.h>

#include <QHash>
#include <QTextDocument>

#include <framework/shell/naturalsortcollator.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Zp3d {

// Face i leaves out corner i. Corners run so that the normal points outward when corner 3 lies on
// the side that (1-0)x(2-0) points to.
const int kTetrahedronFaceNodes[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
// Quad i leaves out corners i and i+3, and the two triangles come last. The -1 only fills the row
// and is no corner, so loops must stop at kPrismFaceNodeCount.
const int kPrismFaceNodes[5][4] = {{1, 2, 5, 4}, {2, 0, 3, 5}, {0, 1, 4, 3}, {0, 2, 1, -1}, {3, 4, 5, -1}};
const int kPrismFaceNodeCount[5] = {4, 4, 4, 3, 3};
const int kTetrahedronEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
// Edges 0 to 2 lie in triangle 0,1,2, edges 3 to 5 are the same with 3 added to each corner, and
// edges 6 to 8 join corner k to k+3.
const int kPrismEdges[9][2] = {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {0, 3}, {1, 4}, {2, 5}};

GDBElement::~GDBElement() = default;
GDBFace::~GDBFace() = default;

namespace {

// A triangle whose doubled area vector is shorter than this (squared) is
// taken as collinear and gets no face.
constexpr double kMinSquaredNormal = 1e-30;

template <class T>
void deleteAll(std::vector<T*>& list)
{
    for (T* p : list)
        delete p;
    list.clear();
}

// Not normalised: the length is twice the triangle's area, and swapping two corners turns the
// direction round. Corners (0,0,0), (2,0,0), (0,2,0) give (0,0,4) for an area of 2.
Point3d faceNormal(const std::vector<GDBNode*>& nodes, int32_t a, int32_t b, int32_t c)
{
    const Point3d& pa = nodes[size_t(a)]->position;
    return Point3d::cross(Point3d::subtract(nodes[size_t(b)]->position, pa),
                          Point3d::subtract(nodes[size_t(c)]->position, pa));
}

} // namespace

GDBStructure::~GDBStructure()
{
    // Nodes and value sets of the build's blocks go with the blocks. A build
    // that failed may leave places without a node.
    for (GDBNode* node : nodes) {
        if (!node)
            continue;
        // Needed for block nodes too, so it comes before the test that spares them from delete.
        node->releaseValueSets();
        if (!nodeBlock.contains(node))
            delete node;
    }
    nodes.clear();
    // The structure is going away as a whole: regions need not unlist themselves.
    for (GDBRegion* region : regions)
        region->owner = nullptr;
    deleteAll(regions);
    deleteAll(materials);
    deleteAll(edges);
    deleteAll(faces);
    // std::less orders pointers into unrelated storage, which a plain < does not guarantee.
    const std::less<const GDBElement*> before;
    auto inPrismBlock = [&](const GDBElement* e) {
        return !prismBlock.empty() && !before(e, &prismBlock.front()) && !before(&prismBlock.back(), e);
    };
    // The blocks must still stand here, since their address ranges decide which elements are
    // deleted singly; they are emptied only after the loop.
    for (GDBElement* e : elements) {
        const bool inBlock = tetrahedronBlock.containsAddress(e) || inPrismBlock(e);
        if (!inBlock)
            delete e;
    }
    elements.clear();
    tetrahedronBlock.reset();
    prismBlock.clear();
    deleteAll(raySegments);
    // The sorted lists only borrow the records, which are deleted once, through the file-order
    // list.
    sortedImpurities.clear();
    deleteAll(impurities);
    sortedVectorImpurities.clear();
    deleteAll(vectorImpurities);
    delete parameterInfoDocument;
    delete biasInfoDocument;
    delete meshInfoDocument;
    delete impurityInfoDocument;
    delete vectorImpurityInfoDocument;
}

// The caller owns the result. Each node entry is dereferenced, so the source must be a completed
// build without empty places. The journal argument is not used.
GDBStructure* GDBStructure::clone(const GDBStructure& source, Zp5d::Journal::CJournal*)
{
    // The copy gets the edge lists made; it has no build to leave them to.
    source.requireElementEdges();
    auto* copy = new GDBStructure;
    copy->title = source.title;
    copy->subtitle = source.subtitle;
    copy->filePath = source.filePath;
    copy->fileName = source.fileName;
    copy->creator = source.creator;
    copy->nodeCount = source.nodeCount;
    copy->coordinateType = source.coordinateType;

    copy->impurities.reserve(source.impurities.size());
    for (const GDBImpurity* impurity : source.impurities)
        copy->impurities.push_back(new GDBImpurity(*impurity));
    copy->vectorImpurities.reserve(source.vectorImpurities.size());
    for (const GDBVectorImpurity* vector : source.vectorImpurities)
        copy->vectorImpurities.push_back(new GDBVectorImpurity(*vector));
    copy->nodes.reserve(source.nodes.size());
    for (const GDBNode* node : source.nodes)
        copy->nodes.push_back(GDBNode::copy(*node));
    copy->regions.reserve(source.regions.size());
    for (const GDBRegion* region : source.regions)
        copy->regions.push_back(new GDBRegion(copy, *region));
    copy->materials.reserve(source.materials.size());
    for (const GDBMaterial* material : source.materials)
        copy->materials.push_back(new GDBMaterial(*material));
    copy->edges.reserve(source.edges.size());
    for (const GDBEdge* edge : source.edges)
        copy->edges.push_back(new GDBEdge(*edge));
    copy->faces.reserve(source.faces.size());
    for (const GDBFace* face : source.faces) {
        // The casts rely on kind() alone: 0 is a triangle and anything else is taken as a quad, so
        // a further kind needs its own branch here.
        if (face->kind() == 0)
            copy->faces.push_back(new GDBTriangle(static_cast<const GDBTriangle&>(*face)));
        else
            copy->faces.push_back(new GDBQuad(static_cast<const GDBQuad&>(*face)));
    }
    copy->elements.reserve(source.elements.size());
    for (const GDBElement* element : source.elements) {
        if (element->kind() == 0)
            copy->elements.push_back(new GDBTetrahedron(static_cast<const GDBTetrahedron&>(*element)));
        else
            copy->elements.push_back(new GDBPrism(static_cast<const GDBPrism&>(*element)));
    }
    copy->raySegments.reserve(source.raySegments.size());
    for (const GDBRaySegment* segment : source.raySegments)
        copy->raySegments.push_back(new GDBRaySegment(*segment));
    copy->cuboids = source.cuboids;
    copy->resolutionSegments = source.resolutionSegments;
    copy->junkParameters = source.junkParameters;
    copy->biasTexts = source.biasTexts;
    // Sorted again, so that the lists point into the copy's own records.
    copy->sortImpurityLists();
    return copy;
}

void GDBStructure::sortImpurityLists()
{
    sortedImpurities = impurities;
    sortQuantitiesByName(sortedImpurities);
    sortedVectorImpurities = vectorImpurities;
    sortVectorQuantitiesByName(sortedVectorImpurities);
}

// Finds chains X, Y, Z linked by partnerId and ended by -1: ids 10, 11, 12 with partners 11, 12,
// -1 make one vector. The caller owns the new records.
std::vector<GDBVectorImpurity*> groupVectorQuantities(const std::vector<GDBImpurity*>& quantities)
{
    std::vector<GDBVectorImpurity*> out;
    QHash<int32_t, int32_t> firstWithId;
    // Filled from the back because insert replaces: with one id at places 1 and 4, place 1 is
    // stored last and wins.
    for (size_t i = quantities.size(); i > 0; --i)
        firstWithId.insert(quantities[i - 1]->quantityId, int32_t(i - 1));
    std::vector<uint8_t> grouped(quantities.size(), 0);
    for (size_t x = 0; x < quantities.size(); ++x) {
        const GDBImpurity* X = quantities[x];
        if (grouped[x] || X->partnerId == -1)
            continue;
        const int32_t y = firstWithId.value(X->partnerId, -1);
        // A start at the middle of a chain fails here, because its partner is the last component
        // and has no partner itself.
        if (y < 0 || grouped[size_t(y)] || quantities[size_t(y)]->partnerId == -1)
            continue;
        const GDBImpurity* Y = quantities[size_t(y)];
        const int32_t z = firstWithId.value(Y->partnerId, -1);
        // The third must end the chain. Of four linked quantities the first is therefore passed
        // over and the last three form the vector.
        if (z < 0 || grouped[size_t(z)] || quantities[size_t(z)]->partnerId != -1)
            continue;
        const GDBImpurity* Z = quantities[size_t(z)];
        QString name = X->name;
        if (name.endsWith(QLatin1String(" XX")))
            name.chop(3);
        else if (name.endsWith(QLatin1String(" X")))
            name.chop(2);
        out.push_back(new GDBVectorImpurity{X->index, Y->index, Z->index, X->quantityId, Y->quantityId,
                                            Z->quantityId, X->logarithmic, name, X->units});
        grouped[x] = grouped[size_t(y)] = grouped[size_t(z)] = 1;
    }
    return out;
}

// Only the pointers are reordered. Quantities that compare equal may end up in either order, as
// std::sort is not stable.
void sortQuantitiesByName(std::vector<GDBImpurity*>& list)
{
    const QCollator& collator = Zp5d::NaturalSortCollator(Qt::CaseSensitive);
    std::sort(list.begin(), list.end(),
              [&](const GDBImpurity* a, const GDBImpurity* b) { return collator.compare(a->name, b->name) < 0; });
}

void sortVectorQuantitiesByName(std::vector<GDBVectorImpurity*>& list)
{
    const QCollator& collator = Zp5d::NaturalSortCollator(Qt::CaseSensitive);
    std::sort(list.begin(), list.end(), [&](const GDBVectorImpurity* a, const GDBVectorImpurity* b) {
        return collator.compare(a->name, b->name) < 0;
    });
}

// The result is a position in the list that was searched, so a sorted index must not be used on
// impurities. Names must match exactly, and the first match wins.
int32_t GDBStructure::impurityIndex(const QString& name, bool sorted) const
{
    const auto& list = sorted ? sortedImpurities : impurities;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->name == name)
            return int32_t(i);
    return -1;
}

int32_t GDBStructure::vectorImpurityFileIndex(int32_t index, bool sorted) const
{
    const auto& list = sorted ? sortedVectorImpurities : vectorImpurities;
    if (index < 0 || size_t(index) >= list.size())
        return -1;
    // Compared by pointer, so equal names cannot be confused. With file order V, E and sorted
    // order E, V, sorted index 0 gives 1.
    const auto it = std::find(vectorImpurities.begin(), vectorImpurities.end(), list[size_t(index)]);
    return it == vectorImpurities.end() ? -1 : int32_t(it - vectorImpurities.begin());
}

GDBMaterial* GDBStructure::materialByCode(int32_t code) const
{
    for (GDBMaterial* material : materials)
        if (material->materialCode == code)
            return material;
    return nullptr;
}

GDBNode* GDBStructure::addNode(const Point3d& position)
{
    nodes.push_back(new GDBNode(position, int32_t(nodes.size())));
    return nodes.back();
}

// The ends are stored in ascending order, so (7, 3) and (3, 7) give the same pair. An edge already
// in the list is not looked for.
GDBEdge* GDBStructure::addEdge(int32_t a, int32_t b, int32_t region)
{
    auto* edge = new GDBEdge;
    edge->id = int32_t(edges.size());
    edge->lowNode = std::min(a, b);
    edge->highNode = std::max(a, b);
    edge->region = region;
    edges.push_back(edge);
    return edge;
}

// Returns null and leaves the list unchanged for a collinear triangle, so callers must check the
// result.
GDBFace* GDBStructure::addTriangleFace(int32_t a, int32_t b, int32_t c, int32_t region, int32_t element)
{
    Point3d n = faceNormal(nodes, a, b, c);
    const double squared = Point3d::dot(n, n);
    // Written as a negated >= so that a NaN from bad coordinates is refused as well.
    if (!(squared >= kMinSquaredNormal))
        return nullptr;
    n = Point3d::scale(n, 1.0 / std::sqrt(squared));
    const int32_t corners[3] = {a, b, c};
    faces.push_back(new GDBTriangle(int32_t(faces.size()), corners, n, region, element));
    return faces.back();
}

// The normal comes from a, b and c alone; d is only stored. Unlike the triangle version it has no
// collinearity test and never returns null.
GDBFace* GDBStructure::addQuadFace(int32_t a, int32_t b, int32_t c, int32_t d, int32_t region, int32_t element)
{
    Point3d n = faceNormal(nodes, a, b, c);
    Point3d::normalize(n);
    const int32_t corners[4] = {a, b, c, d};
    faces.push_back(new GDBQuad(int32_t(faces.size()), corners, n, region, element));
    return faces.back();
}

} // namespace Zp3d
