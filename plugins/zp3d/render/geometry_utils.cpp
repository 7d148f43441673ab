/*
 * Turns the stored angles of two lights into unit vectors, packed as consecutive float triples.
 */
#include <zp3d/render/geometry_utils.h>

#include <zp3d/render/render_preferences.h>

#include <cmath>

namespace Zp3d {

namespace {

// Degrees to radians as the lights have always been turned.
constexpr double kDegreesToRadians = 0.017453292519943295;

} // namespace

void lightDirection(double latitude, double longitude, float direction[3])
{
    const double lat = latitude * kDegreesToRadians;
    const double lon = longitude * kDegreesToRadians;
    // Angles 0 and 0 give (0, 0, 1). Latitude 90 gives (0, 1, 0) up to rounding, whatever the
    // longitude.
    direction[0] = float(std::sin(lon) * std::cos(lat));
    direction[1] = float(std::sin(lat));
    direction[2] = float(std::cos(lon) * std::cos(lat));
}

void ComputeLightDirections(float directions[6])
{
    for (int light = 0; light < 2; ++light) {
        const LightPreference p = preferenceLight(light);
        // Light 1 starts at element 3.
        lightDirection(p.latitude, p.longitude, directions + 3 * light);
    }
}

} // namespace Zp3d
