#pragma once
// The dump tool's part for the sets of the scene's other objects: adding
// isosurfaces and a vector set before the browser is built (--iso, --vectors),
// printing what those sets edit (legends, title, markers, rulers,
// isosurfaces, rays, vector set) and where an overlay lands in a render.

#include <QString>

class QImage;

namespace Zp3d {

class CObject;
class View;

namespace Dump {

// "QUANTITY=VALUE": the quantity's isosurfaces at the value (a logarithmic
// quantity's value is given as it is, the scene takes its logarithm). False
// with a message on stderr when the quantity or value is not there.
bool addIsosurfaces(View& view, const QString& spec);
// The vector set of the named vector quantity over every region.
bool addVectorSet(View& view, const QString& quantity);
// One line per legend, the title, each marker, ruler, isosurface and ray and
// the vector set.
void printSetState(View& view);
// When the object is a legend or the title: the box of the pixels of the
// rendered image that change when it is hidden (x right, y down), and the
// quadrant it lies in. render draws the view and returns the picture.
void printOverlayBox(View& view, CObject* object, const QImage& shown, QImage (*render)(View& view));

} // namespace Dump
} // namespace Zp3d
