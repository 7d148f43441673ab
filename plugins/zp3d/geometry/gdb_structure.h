#pragma once
// GDBStructure: the 3D plug-in's own form of one three-dimensional device
// structure, built once from a structure of the structure database and then
// read by everything that shows, cuts or probes it. Everything is addressed by
// position: every id stored in a record is an index into one of the vectors
// below. After the build only the lazy caches change (region bounds and the
// information documents).

#include <zp3d/geometry/gdb_elements.h>
#include <zp3d/geometry/gdb_records.h>

#include <errorstatus/status.h>

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class KDBDerivedDoping;
class KDBStructure;
class QTextDocument;

namespace Zp5d {
struct CommandLineRequest;
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class GDBPlanarStruct;

class GDBStructure {
public:
    GDBStructure() = default;
    GDBStructure(const GDBStructure&) = delete;
    GDBStructure& operator=(const GDBStructure&) = delete;
    // Releases nodes, regions, material groups, edges, faces, elements, ray
    // segments, impurities and vector impurities in that order, then the documents.
    ~GDBStructure();

    // Builds the geometry of a structure read by the structure database; the
    // structure is prepared in place first. On success *result is a new
    // geometry owned by the caller; otherwise it is null and the status says why.
    static QKor::Error::Status createFromStructure(const QString& fileName, KDBStructure& structure,
                                                   const Zp5d::CommandLineRequest* options, GDBStructure** result);
    // Every step of the build in its fixed order; the status is success when all ran.
    QKor::Error::Status build(KDBStructure& structure, const QString& fileName,
                              const Zp5d::CommandLineRequest* options);

    // A deep copy for a cloned view. The journal is not kept: nothing here records.
    static GDBStructure* clone(const GDBStructure& source, Zp5d::Journal::CJournal* journal = nullptr);

    // Position of the first impurity named exactly name, in the sorted list
    // or in file order; -1 when none.
    int32_t impurityIndex(const QString& name, bool sorted) const;
    // The file-order position of the vector impurity at index of the sorted
    // (or file-order) list; -1 for an index outside the list.
    int32_t vectorImpurityFileIndex(int32_t index, bool sorted) const;
    GDBMaterial* materialByCode(int32_t code) const;

    // Record factories: each appends and gives the new record the old size as id.
    GDBNode* addNode(const Point3d& position);
    GDBEdge* addEdge(int32_t a, int32_t b, int32_t region);
    // Nothing is made for a (nearly) collinear triangle.
    GDBFace* addTriangleFace(int32_t a, int32_t b, int32_t c, int32_t region, int32_t element);
    // Always made; a degenerate quad keeps a zero normal.
    GDBFace* addQuadFace(int32_t a, int32_t b, int32_t c, int32_t d, int32_t region, int32_t element);

    // Vector quantities from X, Y, Z components chained by their partner ids.
    void groupVectorImpurities();
    // The sorted lists again, by name in natural order (case-sensitive).
    void sortImpurityLists();

    // The build steps after the elements, in the order build() calls them.
    void collectRegionElements();
    void buildLooseFaces(KDBStructure& structure);
    void buildPrismRegionFaces(KDBStructure& structure, int32_t region, int32_t first, int32_t last);
    void buildElementFaces();
    void collectRegionFaces();
    void buildEdges();
    void flagFeatureEdges();
    void collectEdgeLists();
    void collectElementEdges();

    // The region's distinct element edges (its elementEdges). A build leaves
    // them to the first request: only the element and volume meshes draw
    // them, and at a million elements they cost a fifth of the build. Safe
    // from any thread.
    const std::vector<std::pair<int32_t, int32_t>>& elementEdges(const GDBRegion& region) const;
    void requireElementEdges() const;

    // The five information documents, built on first request and kept.
    QTextDocument* parameterInfo();
    QTextDocument* biasInfo();
    QTextDocument* meshInfo();
    QTextDocument* impurityInfo();
    QTextDocument* vectorImpurityInfo();

    // The cross-section along the plane (a, b, c, d with a unit normal) in the
    // in-plane axes u and v: a surface-mesh cut when there are no volume
    // elements, else a volume-mesh cut. Null without nodes or when a volume
    // cut is empty; the caller owns the result.
    GDBPlanarStruct* cutByPlane(const double plane[4], const Point3d& axisU, const Point3d& axisV,
                                bool projectVectors) const;

    // Whether the point lies in the plane of one of the listed local faces of
    // the element (within the isosurface face tolerance).
    bool isPointOnTetrahedronFaces(const GDBElement& element, const std::vector<int>& faces,
                                   const Point3d& point) const;
    bool isPointOnPrismFaces(const GDBElement& element, const std::vector<int>& faces, const Point3d& point) const;

    // Writes the surface (points, boundary triangles, regions, quantities and
    // node values) as a structure file. An existing file is replaced only
    // once the new one is complete.
    QKor::Error::Status saveStructure(const QString& path) const;

    QString title;
    QString subtitle;
    QString filePath;
    QString fileName;
    QString creator;
    int32_t nodeCount = 0;
    int32_t coordinateType = 0;
    QTextDocument* parameterInfoDocument = nullptr;
    QTextDocument* biasInfoDocument = nullptr;
    QTextDocument* meshInfoDocument = nullptr;
    QTextDocument* impurityInfoDocument = nullptr;
    QTextDocument* vectorImpurityInfoDocument = nullptr;
    std::vector<GDBNode*> nodes;
    std::vector<GDBRegion*> regions;
    std::vector<GDBMaterial*> materials;
    std::vector<GDBFace*> faces;
    std::vector<GDBEdge*> edges;
    std::vector<GDBImpurity*> impurities;
    std::vector<GDBImpurity*> sortedImpurities;
    std::vector<GDBVectorImpurity*> vectorImpurities;
    std::vector<GDBVectorImpurity*> sortedVectorImpurities;
    std::vector<GDBElement*> elements;
    std::vector<GDBRaySegment*> raySegments;
    std::vector<GDBCuboid> cuboids;
    std::vector<GDBCuboid> resolutionSegments;
    std::vector<GDBJunkParameter> junkParameters;
    std::vector<GDBBiasText> biasTexts;

private:
    // The build's elements, nodes and value sets live in these blocks
    // (elements, nodes and the nodes' set lists point into them), the values
    // of the sets in one flat array: a million small allocations would cost
    // more than the rest of the build. Records added one by one (a copy's, a
    // later node's) are owned one by one.
    RecordBlock<GDBTetrahedron> tetrahedronBlock;
    std::vector<GDBPrism> prismBlock;
    RecordBlock<GDBNode> nodeBlock;
    RecordBlock<GDBValueSet> valueSetBlock;
    std::unique_ptr<double[]> valuePool;
    // Set by a build until the element edges are made.
    mutable std::atomic<bool> elementEdgesPending{false};
    mutable std::mutex elementEdgesMutex;

    void readTexts(KDBStructure& structure, const QString& fileName);
    void readJunkParameters(KDBStructure& structure);
    void readBiasTexts(KDBStructure& structure);
    void buildRegionsAndMaterials(KDBStructure& structure);
    void buildImpurities(KDBStructure& structure, KDBDerivedDoping& doping);
    void buildNodes(KDBStructure& structure);
    void readNodeValues(KDBStructure& structure, const KDBDerivedDoping& doping);
    void computeImpurityRange(GDBImpurity& impurity);
    void buildElements(KDBStructure& structure);
    void readRaySegments(KDBStructure& structure);
    void readRefinementBoxes(KDBStructure& structure, int style);
};

} // namespace Zp3d
