#pragma once
// The plain records that the scene keeps and hands to its neighbours: the
// parameters of one cut plane, the probe position shown in the view and the
// state the 3D set-file reader and writer keep per scene.

#include <zp3d/geometry/gdb_primitives.h>

#include <QString>

namespace Zp3d {

// The parameters of one cut plane: filled by the cut-plane window, kept by
// the cut-plane tool, read by the slice and the command-line cut export.
struct CutplaneSettings {
    double pitch = 90.0;   // degrees, rotation about X
    double pan = 0.0;      // degrees, rotation about Y
    double position = 1.0; // along the normal: position of a coordinate plane, elevation of a pan/pitch plane
    bool reverseX = false;
    bool reverseY = false;
    bool swapXY = false;
    bool projectVectors = true;
    int vectorComponents = 1; // 0 "XY", 1 "XZ", 2 "YZ"
    int method = 1;           // 0 X-Y, 1 X-Z, 2 Y-Z, 3 pan/pitch/elevation, 4 three points
    MPPoint3d points[3] = {MPPoint3d(0, 0, 0), MPPoint3d(1, 0, 0), MPPoint3d(0, 1, 0)};
};

// The probed position shown in the view.
struct ProbeMarker {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double size = 0.0; // the probe radius
    bool hidden = false;
    bool valid = false; // shown, with a size
    bool dirty = false; // its drawing must be rebuilt

    // Position +- 1.2 sizes on every axis; empty unless valid.
    BoundingBox boundingBox() const;
};

// Kept for the 3D set-file reader and writer; the meaning of the second flag
// and of the text belongs to them.
struct SetFileState {
    bool loaded = false; // the last set-file load succeeded
    bool flag = false;
    QString text;
};

} // namespace Zp3d
