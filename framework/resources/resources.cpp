#include "resources.h"

// Made by the resource compiler from zp5d_resources.qrc (format version 1).
int qInitResources_zp5d_resources();
int qCleanupResources_zp5d_resources();

namespace Zp5d {

int registerResources()
{
    qInitResources_zp5d_resources();
    return 1;
}

int unregisterResources()
{
    qCleanupResources_zp5d_resources();
    return 1;
}

} // namespace Zp5d
