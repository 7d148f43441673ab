#include "abstractviewmanager.h"
#include "plugin.h"

namespace Zp5d {

CAbstractViewManager::~CAbstractViewManager() = default;

void CAbstractViewManager::preparePicturePresent(QOpenGLFramebufferObject*) {}

CPlugin::~CPlugin() = default;

} // namespace Zp5d
