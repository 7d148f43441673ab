// Fitting the camera to the scene (Scene::resetCamera, Scene::showFrom), the
// default rotation, the zoom limits and the matrices and planes the view draws with.
#include <zp3d/scene/scene_camera.h>

#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/settings/scene3d.h>

#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// The fitted window leaves this much room around the box (single precision, as drawn).
constexpr float kFitMargin = 1.33f;
// An axis of zero extent is scaled by this when the model is normalised.
constexpr double kFlatAxisScale = 1e6;
// Degrees to radians as the camera has always computed it.
constexpr double kDegreesToRadians = 0.017453292;

// The planes of an empty scene.
constexpr float kEmptyNear = 0.05f;
constexpr float kEmptyFar = 50.0f;
// A scene whose far side is closer than this gets the fixed planes below:
// nothing of it would be visible otherwise.
constexpr float kShortestFar = 0.1f;
constexpr float kShortFarNear = 0.0001f;
// The near plane stays within this ratio of the far one, so the depth buffer
// keeps its precision.
constexpr float kDepthRange = 10000.0f;

float scaleFactor(double extent) { return extent == 0.0 ? float(kFlatAxisScale) : float(1.0 / extent); }

} // namespace

float clampZoom(float zoom)
{
    const double fovy = preferenceFovy();
    if (!(fovy > 0.0))
        return zoom;
    return float(std::clamp(double(zoom), kMinFieldOfView / fovy, kMaxFieldOfView / fovy));
}

const QMatrix4x4& defaultRotation()
{
    static const QMatrix4x4 rotation = [] {
        const float deg = float(M_PI / 180.0);
        const float cp = std::cos(15.0f * deg), sp = std::sin(15.0f * deg);
        const float cy = std::cos(12.5f * deg), sy = std::sin(12.5f * deg);
        const float cr = std::cos(2.5f * deg), sr = std::sin(2.5f * deg);
        const QQuaternion q(cy * cr * cp + sy * sr * sp, cy * cr * sp + sy * sr * cp, sy * cr * cp - cy * sr * sp,
                            cy * sr * cp - sy * cr * sp);
        QMatrix4x4 m;
        m.rotate(q);
        return m;
    }();
    return rotation;
}

int Scene::coordinateType() const
{
    auto& prefs = Zp5d::Settings::CCoordinateSystem::instance();
    if (!prefs.selection().key().isEmpty() && prefs.selection().value() == Zp5d::Settings::CCoordinateSystem::UserDefined)
        return int(prefs.type().value());
    const GDBStructure* g = displayedGeometry();
    return g ? g->coordinateType : 0;
}

QMatrix4x4 showFromRotation(int direction, int coordinateType)
{
    struct Turn {
        float angle;
        float x, y, z;
    };
    // At most two turns per direction, applied in order; angle 0 ends the list.
    static const Turn kRightHanded[6][2] = {
        {{180, 1, 0, 0}, {180, 0, 0, 1}}, // top
        {{180, 0, 0, 1}, {0, 0, 0, 0}},   // bottom
        {{90, 1, 0, 0}, {180, 0, 0, 1}},  // front
        {{90, 1, 0, 0}, {0, 0, 0, 0}},    // back
        {{90, 1, 0, 0}, {90, 0, 0, 1}},   // left
        {{90, 1, 0, 0}, {-90, 0, 0, 1}},  // right
    };
    static const Turn kLeftHanded[6][2] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},     // top
        {{180, 0, 1, 0}, {0, 0, 0, 0}},   // bottom
        {{-90, 1, 0, 0}, {0, 0, 0, 0}},   // front
        {{180, 0, 1, 0}, {-90, 1, 0, 0}}, // back
        {{-90, 1, 0, 0}, {90, 0, 0, 1}},  // left
        {{-90, 1, 0, 0}, {-90, 0, 0, 1}}, // right
    };
    QMatrix4x4 rotation;
    if (direction < 0 || direction > 5)
        return rotation;
    const Turn* turns = coordinateType == 1 ? kLeftHanded[direction] : kRightHanded[direction];
    for (int i = 0; i < 2 && turns[i].angle != 0.0f; ++i)
        rotation.rotate(turns[i].angle, turns[i].x, turns[i].y, turns[i].z);
    return rotation;
}

QMatrix4x4 SceneCamera::modelViewMatrix(int coordinateType) const
{
    QMatrix4x4 model = modelMatrix;
    for (int axis = 0; axis < 3; ++axis)
        if (!preferenceScaleEnabled(axis))
            model(axis, axis) = 1.0f;
    if (coordinateType == 1)
        model(2, 2) = -model(2, 2);
    return viewMatrix * model;
}

QMatrix4x4 SceneProjection::matrix() const
{
    QMatrix4x4 m;
    if (preferenceProjection() == 0) {
        m.perspective(float(preferenceFovy()) * zoom, aspect, nearPlane, farPlane);
    } else {
        const float h = height * zoom;
        const float w = h * aspect;
        m.ortho(-w / 2.0f, w / 2.0f, -h / 2.0f, h / 2.0f, nearPlane, farPlane);
    }
    return m;
}

void SceneProjection::fitPlanes(const BoundingBox& eyeBox)
{
    if (eyeBox.empty) {
        nearPlane = kEmptyNear;
        farPlane = kEmptyFar;
        return;
    }
    float farValue = float(-eyeBox.minZ);
    float nearValue = float(-eyeBox.maxZ);
    if (farValue < kShortestFar) {
        nearValue = kShortFarNear;
        farValue = kShortestFar;
    } else {
        nearValue = std::max(nearValue, farValue / kDepthRange);
    }
    nearPlane = nearValue;
    farPlane = farValue;
}

void Scene::fitCamera(const BoundingBox& box, const QMatrix4x4& rotation)
{
    const Point3d c = box.center();
    const bool mirrored = coordinateType() == 1;

    QMatrix4x4 model;
    if (mView && mView->isNormalized() && mStructureObject) {
        const BoundingBox shown = mStructureObject->boundingBox(BoxNotSuppressed);
        model.scale(scaleFactor(shown.maxX - shown.minX), scaleFactor(shown.maxY - shown.minY),
                    scaleFactor(shown.maxZ - shown.minZ));
    }
    model.translate(float(-c.x), float(-c.y), float(mirrored ? c.z : -c.z));
    mCamera.modelMatrix = model;

    BoundingBox turned = box;
    turned.transform(rotation * model);
    const double dx = turned.maxX - turned.minX;
    const double dy = turned.maxY - turned.minY;
    const double dz = turned.maxZ - turned.minZ;
    const float aspect = mProjection.aspect;
    const float height = aspect >= float(dx / dy) ? float(dy) * kFitMargin : float(dx) * kFitMargin / aspect;
    mProjection.height = height;

    const double fovy = preferenceFovy() * kDegreesToRadians;
    const double distance = double(height) / (2.0 * std::tan(fovy / 2.0)) + dz / 2.0;
    QMatrix4x4 view;
    view.translate(0.0f, 0.0f, float(-distance));
    mCamera.viewMatrix = view * rotation;
}

void Scene::resetCamera()
{
    mCamera.viewMatrix.setToIdentity();
    mCamera.modelMatrix.setToIdentity();
    const BoundingBox box = sceneBoundingBox();
    if (box.empty)
        return;
    fitCamera(box, defaultRotation());
}

void Scene::showFrom(int direction)
{
    if (!mStructureObject)
        return;
    mCamera.viewMatrix.setToIdentity();
    mCamera.modelMatrix.setToIdentity();
    const BoundingBox box = mStructureObject->boundingBox(BoxVisibleNotSuppressed);
    if (box.empty)
        return;
    fitCamera(box, showFromRotation(direction, coordinateType()));
}

} // namespace Zp3d
