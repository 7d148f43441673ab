#pragma once
// Connects the 2D view's paint routine to the table-plot and legend renderers
// and gives the table surfaces the 3D object list; the plug-in calls it once.

namespace Zp2d {

void installPaintHooks();

} // namespace Zp2d
