#include "abstractviewmanager.h"
#include "plugin.h"

namespace Zp5d {

CAbstractViewManager::~CAbstractViewManager() = default;

CPlugin::~CPlugin() = default;

} // namespace Zp5d
