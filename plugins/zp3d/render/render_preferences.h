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

// The probe cursor's colours: 0 "/Probe/Color" (the sphere), 1 to 3
// "/Probe/XAxisColor", "/Probe/YAxisColor", "/Probe/ZAxisColor"; the factory
// colour while the section is not made.
QColor preferenceProbeColor(int which, const QColor& factory);

} // namespace Zp3d
