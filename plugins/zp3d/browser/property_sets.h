#pragma once
// The makers of the per-kind property sets; each set is a class of an
// anonymous namespace in its own source file. The dispatch table in
// property_dispatch.cpp calls them.

#include <zp3d/browser/property_set.h>

namespace Zp3d {

CProperties* makeAxisProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeAxisContainerProperties(CSceneObjectBrowser* browser, CObject* object);
// The scene's set edits the view's scene, whatever the object.
CProperties* makeSceneProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeStructureProperties(CSceneObjectBrowser* browser, CObject* object);
// props_region.cpp
CProperties* makeRegionProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeElectrodeProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeMaterialProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeContactProperties(CSceneObjectBrowser* browser, CObject* object);
// props_legend.cpp
CProperties* makeLegendProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeTitleProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeMarkerProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeMarkerContainerProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeRulerProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeRulerContainerProperties(CSceneObjectBrowser* browser, CObject* object);
// props_isosurface.cpp
CProperties* makeIsosurfaceProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeIsosurfaceContainerProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeRayProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeRayContainerProperties(CSceneObjectBrowser* browser, CObject* object);
CProperties* makeVectorSetProperties(CSceneObjectBrowser* browser, CObject* object);

} // namespace Zp3d
