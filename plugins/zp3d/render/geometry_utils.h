#pragma once
// Small geometric helpers of the 3D renderers and views.

namespace Zp3d {

// The directions of the two lights from "/Light0/Latitude", "/Light0/Longitude",
// "/Light1/Latitude" and "/Light1/Longitude" (degrees): (sin lon cos lat,
// sin lat, cos lon cos lat), light 0 in [0..2] and light 1 in [3..5].
void ComputeLightDirections(float directions[6]);

// The direction of a latitude and longitude in degrees, as stored.
void lightDirection(double latitude, double longitude, float direction[3]);

} // namespace Zp3d
