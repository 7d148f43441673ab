// The 3D view's rendering passes.
#include "view3d.h"

#include <QOpenGLFramebufferObject>

namespace Zp3d {

void View::render() { setDirty(false); }

void View::renderScene(QOpenGLFramebufferObject*, int, int) {}
void View::prepareRenderers(int, int) {}
void View::drawScene(int, int) {}
void View::drawOverlays() {}
void View::clearRubberBand()
{
    if (mRubberBand) {
        mRubberBand->setOn(false);
        mRubberBand->release();
    }
}
QImage View::renderImage(int, int) { return QImage(); }
QFont View::labelFont(int, int) { return QFont(); }

} // namespace Zp3d
