// Colour-id picking of the 3D view.
#include "view3d.h"

#include <QVector3D>

namespace Zp3d {

CObject* View::pickObject(const QPoint&) { return nullptr; }
GDBFace* View::pickFaceAt(const QPoint&, CObjectRegion*, bool, Point3d&) { return nullptr; }
GDBFace* View::pickRegionFace(const GDBRegion&, int, const QPoint&) { return nullptr; }
bool View::pointOnFace(const QPoint&, bool, const GDBStructure&, const GDBFace&, Point3d&) const { return false; }
void View::depthAtPixel(const QPoint&, QVector3D& point) { point = QVector3D(); }
void View::showContextMenu(CObject*, const QPoint&) {}
std::vector<int> View::contextMenuEntries(const CObject*, bool) { return {}; }
int View::effectiveDrawStyle(const CObjectRegion&) const { return 0; }
bool View::regionTakesPart(const CObjectRegion&) const { return false; }

} // namespace Zp3d
