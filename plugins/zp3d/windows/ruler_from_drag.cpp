// Turning a ruler drag into a ruler: point location on the picked faces, the
// quantities at both ends and the one undo step of an anchored ruler.
#include <zp3d/windows/ruler_from_drag.h>

#include <zp3d/view/view3d.h>

#include <zp3d/geometry/barycentric.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace Zp3d {

namespace {

// Ends this close (squared distance) make no ruler: a click, not a drag.
constexpr double kMinSquaredLength = 1e-24;

// Null for a negative index, one past the end, or an empty slot, so callers can test one pointer
// instead of three conditions.
const Point3d* nodePosition(const GDBStructure& geometry, int32_t node)
{
    if (node < 0 || size_t(node) >= geometry.nodes.size() || !geometry.nodes[size_t(node)])
        return nullptr;
    return &geometry.nodes[size_t(node)]->position;
}

// Signed weights, so that a point beyond an edge is refused instead of being
// mirrored into the triangle; within the slack they are clamped and rescaled.
bool inTriangle(const GDBStructure& geometry, const GDBFace& face, const int corners[3], const Point3d& point,
                FacePoint& located)
{
    const Point3d* p[3];
    for (int i = 0; i < 3; ++i) {
        located.nodes[i] = face.node(corners[i]);
        p[i] = nodePosition(geometry, located.nodes[i]);
        if (!p[i])
            return false;
    }
    // A weight the call leaves unwritten stays at -1 and fails the range test below.
    double w[3] = {-1.0, -1.0, -1.0};
    triangleBarycentricSigned(w, *p[0], *p[1], *p[2], point);
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Written as a negated test so that a NaN weight is refused too. With the slack of 1e-6, a
        // weight of -5e-7 passes and is clamped to 0, while -2e-6 is refused.
        if (!(w[i] >= -kFaceWeightSlack && w[i] <= 1.0 + kFaceWeightSlack))
            return false;
        w[i] = std::clamp(w[i], 0.0, 1.0);
        sum += w[i];
    }
    if (!(sum > 0.0))
        return false;
    // Weights of -5e-7, 0.4 and 0.6000005 are clamped to 0, 0.4 and 0.6000005; dividing by their
    // sum, 1.0000005, makes the total 1 again.
    for (int i = 0; i < 3; ++i)
        located.weights[i] = w[i] / sum;
    return true;
}

} // namespace

// A failed try may already have written node numbers into located, so its content counts only when
// the result is true.
bool locateOnFace(const GDBStructure& geometry, const GDBFace& face, const Point3d& point, FacePoint& located)
{
    static const int kFirst[3] = {0, 1, 2};
    static const int kSecond[3] = {0, 2, 3};
    if (face.nodeCount() < 3)
        return false;
    if (inTriangle(geometry, face, kFirst, point, located))
        return true;
    // The second triangle shares the diagonal between nodes 0 and 2 with the first; a point on
    // that diagonal is settled by the first.
    return face.kind() == 1 && face.nodeCount() == 4 && inTriangle(geometry, face, kSecond, point, located);
}

double valueAt(const GDBStructure& geometry, const FacePoint& located, int32_t region, int32_t quantityIndex)
{
    double value = 0.0;
    for (int i = 0; i < 3; ++i) {
        const int32_t n = located.nodes[i];
        // The remaining weights are not rescaled: weights 0.5, 0.3 and 0.2 with values 10, 10 and
        // a missing third node give 8, not 10.
        if (n < 0 || size_t(n) >= geometry.nodes.size() || !geometry.nodes[size_t(n)])
            continue;
        const GDBValueSet* set = geometry.nodes[size_t(n)]->valueSet(region);
        if (set)
            value += located.weights[i] * set->value(quantityIndex);
    }
    return value;
}

CRulerObject* CreateRulerFromDrag(RulerDrag& drag, bool anchored)
{
    View* view = drag.view;
    if (!view || !drag.startFace || !drag.endFace)
        return nullptr;
    const Point3d d = Point3d::subtract(drag.end, drag.start);
    // Both sides are squared, which saves the root: 1e-24 stands for a length of 1e-12.
    if (Point3d::dot(d, d) <= kMinSquaredLength)
        return nullptr;

    Zp5d::Journal::CTransactionScope scope(view->journal());
    // From here on a failure is kept in status instead of returned at once, so that the view is
    // repainted either way and the error is reported in one place.
    QKor::Error::Status status = Zp5d::Errors::success();
    Scene* scene = view->scene();
    const BoundingBox box = scene->structureBoundingBox();
    CObjectStruct* structure = scene->structureObject();
    const GDBStructure* geometry = structure ? structure->geometry() : nullptr;
    if (box.empty || !geometry)
        status = Zp5d::Errors::emptyView();

    FacePoint start;
    FacePoint end;
    // The status test has to come first: without a structure geometry is null, and the short
    // circuit keeps it from being dereferenced.
    if (!status.isError() && (!locateOnFace(*geometry, *drag.startFace, drag.start, start) ||
                              !locateOnFace(*geometry, *drag.endFace, drag.end, end)))
        status = Zp5d::Errors::internalError(QCoreApplication::translate(
            "Error Messages", "Cannot compute the barycentric position of a point on a triangle"));

    CRulerObject* ruler = nullptr;
    if (!status.isError()) {
        std::vector<RulerQuantity> quantities;
        quantities.reserve(geometry->impurities.size());
        for (const GDBImpurity* q : geometry->impurities) {
            if (!q)
                continue;
            // Each end is read in the region of its own face, since a drag may start in one region
            // and end in another. The value is looked up by q->index, not by the position in this
            // list, which shifts when null entries are skipped.
            quantities.push_back({q->name, valueAt(*geometry, start, drag.startFace->region(), q->index),
                                  valueAt(*geometry, end, drag.endFace->region(), q->index)});
        }
        // Numbers the ruler, adds the quantities and commits an anchored one.
        ruler = createToolRuler(scene, drag.start, drag.end, anchored, quantities);
        scene->markAll();
    }
    view->repaint();
    if (status.isError())
        Zp5d::reportError(status);
    return ruler;
}

} // namespace Zp3d
