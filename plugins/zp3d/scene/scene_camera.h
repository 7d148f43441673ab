#pragma once
// The camera and projection records of a scene, the zoom limits and the
// default rotation the camera is fitted with.

#include <QMatrix4x4>

namespace Zp3d {

struct SceneCamera {
    QMatrix4x4 viewMatrix;  // rotation of the scene and its distance from the eye
    QMatrix4x4 modelMatrix; // optional per-axis normalisation, then centring
};

struct SceneProjection {
    float aspect = 1.0f;
    float nearPlane = 1.0f;
    float farPlane = 10.0f;
    float height = 10.0f; // of the orthographic window, in scene units
    float zoom = 1.0f;    // smaller is closer
    QMatrix4x4 overlayMatrix;
};

// The zoom factor limited so that fovy times zoom stays within
// [kMinFieldOfView, kMaxFieldOfView] degrees, fovy the "/Camera/Fovy" preference.
float clampZoom(float zoom);
// The narrowest and widest effective field of view, in degrees.
constexpr double kMinFieldOfView = 0.006;
constexpr double kMaxFieldOfView = 140.0;

// Pitch 30, yaw 25 and roll 5 degrees, made once.
const QMatrix4x4& defaultRotation();

} // namespace Zp3d
