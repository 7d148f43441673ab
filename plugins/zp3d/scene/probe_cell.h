#pragma once
// One cell of the structure copied out of the geometry database for the probe
// window: node positions, every quantity's values at each node for the cell's
// region, the faces with outward unit normals, the region and material
// colours and a few display flags. Nothing in it points back into the
// geometry, so it stays valid whatever happens to the database.

#include <zp3d/geometry/gdb_primitives.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace Zp3d {

class CObjectRegion;
class GDBElement;
class GDBFace;
class GDBNode;
class GDBStructure;

struct ProbeFace {
    std::vector<int32_t> nodes; // 3 or 4 indices into the cell's nodes
    Point3d normal{0.0, 0.0, 0.0}; // unit length, or zero for collinear first three nodes
};

struct ProbeNode {
    Point3d position{0.0, 0.0, 0.0};
    std::vector<double> values; // one per impurity index; empty without a set for the region
};

struct ProbeQuantityFlags {
    bool isNetDoping = false;
    bool isAbsNetDoping = false;
};

class ProbeCell {
public:
    // The region object's colour, the given material colour, the file name
    // without its directory, draw mode DrawModeDefault and the contoured flag
    // of the region's material object; no faces, nodes or flags yet.
    ProbeCell(const CObjectRegion& region, const QColor& materialColour, const QString& fileName);

    void addNode(const GDBNode& node, const std::vector<double>& values);
    void addQuantityFlags(bool isNetDoping, bool isAbsNetDoping);
    // The nodes must already be present; a face naming a missing node is not added.
    void addTriangle(int32_t i0, int32_t i1, int32_t i2);
    void addQuad(int32_t i0, int32_t i1, int32_t i2, int32_t i3);
    // The faces of a whole element in the element's own node numbering.
    void addTetrahedronFaces();
    void addPrismFaces();

    // The box of the node positions; the canonical empty box without nodes.
    BoundingBox boundingBox() const;

    QString name;
    QColor regionColour;
    QColor materialColour;
    std::vector<ProbeFace> faces;
    std::vector<ProbeNode> nodes;
    std::vector<ProbeQuantityFlags> quantityFlags;
    int32_t drawMode;
    bool contoured;

private:
    void addFace(std::vector<int32_t> indices);
};

// The cell of one element: null when the element's region has no region or
// no material group, or the element is of another kind.
ProbeCell* buildProbeCellForElement(const GDBStructure& geometry, const CObjectRegion& region,
                                    const GDBElement& element, const QString& fileName);
// The cell of a boundary face: its element's cell when it bounds one, else a
// cell of the face alone; null as above.
ProbeCell* buildProbeCellForFace(const GDBStructure& geometry, const CObjectRegion& region, const GDBFace& face,
                                 const QString& fileName);

} // namespace Zp3d
