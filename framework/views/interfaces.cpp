/*
 * Holds the interfaces' out-of-line destructors and the view manager's defaults: no preparation
 * and no canvas maker.
 */
#include <framework/views/abstractviewmanager.h>
#include <framework/views/plugin.h>

namespace Zp5d {

CAbstractViewManager::~CAbstractViewManager() = default;

void CAbstractViewManager::preparePicturePresent(QOpenGLFramebufferObject*) {}

CanvasMaker* CAbstractViewManager::canvasMaker() { return nullptr; }

CPlugin::~CPlugin() = default;

} // namespace Zp5d
