#pragma once
// Stepped contour bands of one face: a face whose corners lie in different
// bands is cut along the level crossings of its edges into one polygon per
// band, fanned into flat-coloured triangles, and the cuts become isolines.

#include "render_model.h"

#include <gdb_primitives.h>

#include <QColor>

#include <vector>

namespace Zp3d {

// A corner of a face: its position, its mapped value and its band.
struct BandCorner {
    Point3d position;
    double value;
    int band;
};

// The bands' colours (one per band) and the levels (level j is where band j
// begins; a missing level counts as 0).
struct BandScale {
    const std::vector<QColor>& palette;
    const std::vector<double>& levels;
};

// Appends the face (3 or 4 corners) as band triangles with the face normal:
// whole in the colour of its band when all corners share one, else each
// triangle ((0, 1, 2), and (2, 3, 0) for a quad) cut into its bands. The
// isolines (each piece twice, once from each band it separates) go to
// isolines when it is not null.
void appendSteppedFace(const std::vector<BandCorner>& corners, const Point3d& normal, const BandScale& scale,
                       std::vector<VertexPNC>& triangles, std::vector<VertexP>* isolines);

} // namespace Zp3d
