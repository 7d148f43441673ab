#pragma once
// The camera and projection records of a scene, the zoom limits, the default
// rotation the camera is fitted with, the six standard directions and the
// near and far planes the view draws with.

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>
#include <QVector4D>

namespace Zp3d {

struct BoundingBox;

struct SceneCamera {
    QMatrix4x4 viewMatrix;  // rotation of the scene and its distance from the eye
    QMatrix4x4 modelMatrix; // optional per-axis normalisation, then centring

    // What every scene object is drawn with: the view matrix times the model
    // matrix, whose scale is dropped on the axes the "/ModelView/Scale?Enabled"
    // preferences switch off, and whose z is mirrored for coordinate type 1.
    QMatrix4x4 modelViewMatrix(int coordinateType) const;

    // A view matrix split into its last column, the lengths of its first
    // three columns and the rotation of the normalised columns (single
    // precision, as the mouse modes rebuild it).
    static void decompose(const QMatrix4x4& m, QVector4D& translation, QVector3D& scale, QQuaternion& rotation);
};

struct SceneProjection {
    float aspect = 1.0f;
    float nearPlane = 1.0f;
    float farPlane = 10.0f;
    float height = 10.0f; // of the orthographic window, in scene units
    float zoom = 1.0f;    // smaller is closer
    QMatrix4x4 overlayMatrix;

    // Perspective or orthographic by "/Camera/Projection", with the planes stored here.
    QMatrix4x4 matrix() const;
    // The planes around a scene box already mapped by the model-view matrix.
    void fitPlanes(const BoundingBox& eyeBox);
};

// The zoom factor limited so that fovy times zoom stays within
// [kMinFieldOfView, kMaxFieldOfView] degrees, fovy the "/Camera/Fovy" preference.
float clampZoom(float zoom);
// The narrowest and widest effective field of view, in degrees.
constexpr double kMinFieldOfView = 0.006;
constexpr double kMaxFieldOfView = 140.0;

// Pitch 30, yaw 25 and roll 5 degrees, made once.
const QMatrix4x4& defaultRotation();

// The standard directions of Scene::showFrom.
enum ShowFromDirection : int { ShowFromTop = 0, ShowFromBottom, ShowFromFront, ShowFromBack, ShowFromLeft, ShowFromRight };
// The rotation of a standard direction for a coordinate type; the identity
// for a direction outside 0 to 5.
QMatrix4x4 showFromRotation(int direction, int coordinateType);

} // namespace Zp3d
