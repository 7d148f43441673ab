#pragma once
// The makers of the per-kind property sets; each set is a class of an
// anonymous namespace in its own source file. The dispatch table in
// property_dispatch.cpp calls them.

#include "property_set.h"

namespace Zp3d {

CProperties* makeAxisProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeAxisContainerProperties(CSceneObjectBrowser* browser, CObject* object);
// The scene's set edits the view's scene, whatever the object.
CProperties* makeSceneProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeStructureProperties(CSceneObjectBrowser* browser, CObject* object);

} // namespace Zp3d
