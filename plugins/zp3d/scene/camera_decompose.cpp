// The split of a view matrix into translation, scale and rotation that the
// trackball starts from; the rotation is taken from the largest of the trace
// and the diagonal so that no branch divides by a value near zero.
#include <zp3d/scene/scene_camera.h>

#include <cmath>

namespace Zp3d {

namespace {

// Below this trace the quaternion is read from the largest diagonal element.
constexpr float kTraceFloor = 0.00001f;

} // namespace

void SceneCamera::decompose(const QMatrix4x4& m, QVector4D& translation, QVector3D& scale, QQuaternion& rotation)
{
    translation = m.column(3);
    float s[3];
    for (int c = 0; c < 3; ++c)
        s[c] = m.column(c).toVector3D().length();
    scale = QVector3D(s[0], s[1], s[2]);
    float r[3][3];
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r[row][c] = s[c] != 0.0f ? m(row, c) / s[c] : 0.0f;
    const float trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > kTraceFloor) {
        const float k = 0.5f / std::sqrt(trace + 1.0f);
        rotation = QQuaternion(0.25f / k, (r[2][1] - r[1][2]) * k, (r[0][2] - r[2][0]) * k, (r[1][0] - r[0][1]) * k);
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float k = 0.5f / std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]);
        rotation = QQuaternion((r[2][1] - r[1][2]) * k, 0.25f / k, (r[0][1] + r[1][0]) * k, (r[0][2] + r[2][0]) * k);
    } else if (r[1][1] > r[2][2]) {
        const float k = 0.5f / std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]);
        rotation = QQuaternion((r[0][2] - r[2][0]) * k, (r[0][1] + r[1][0]) * k, 0.25f / k, (r[1][2] + r[2][1]) * k);
    } else {
        const float k = 0.5f / std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]);
        rotation = QQuaternion((r[1][0] - r[0][1]) * k, (r[0][2] + r[2][0]) * k, (r[1][2] + r[2][1]) * k, 0.25f / k);
    }
}

} // namespace Zp3d
