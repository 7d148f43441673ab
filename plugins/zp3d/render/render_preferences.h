#pragma once
// The preferences the 3D renderers and the view's passes read at every
// build and frame, with the factory value while the preference sections do
// not exist (drivers and tests that run without them).

#include <QColor>

namespace Zp3d {

// "/Properties/BackgroundColor": the clear colour and the fog colour.
QColor preferenceBackgroundColor();
// "/Properties/MeshColor" and "/Properties/MeshWidth" (pixels).
QColor preferenceMeshColor();
int preferenceMeshWidth();
// "/Properties/ContourEnabled", "/Properties/ContourColor", "/Properties/ContourWidth": the isolines.
bool preferenceContourEnabled();
QColor preferenceContourColor();
int preferenceContourWidth();
// "/Camera/DepthCue": 0 always, 1 never, 2 wireframe only.
int preferenceDepthCue();

// One of the two lights ("/Light0/...", "/Light1/...").
struct LightPreference {
    QColor colour;
    float intensity = 0.0f; // 0 for a light that is off
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
};
LightPreference preferenceLight(int light);

} // namespace Zp3d
