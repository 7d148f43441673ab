// Fitting the camera to the scene: the default rotation, the zoom limits and
// Scene::resetCamera.
#include "scene_camera.h"

#include "object_struct.h"
#include "scene.h"
#include "scene_rules.h"
#include "scene_services.h"

#include <gdb_structure.h>

#include <scene3d.h>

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

void Scene::resetCamera()
{
    mCamera.viewMatrix.setToIdentity();
    mCamera.modelMatrix.setToIdentity();
    const BoundingBox box = sceneBoundingBox();
    if (box.empty)
        return;
    const QMatrix4x4& rotation = defaultRotation();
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

} // namespace Zp3d
