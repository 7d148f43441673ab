// The table from a property-set kind to the maker of its set.
#include <zp3d/browser/object_browser.h>
#include <zp3d/browser/property_sets.h>

#include <zp3d/view/view3d.h>

namespace Zp3d {

namespace {

using Maker = CProperties* (*)(CSceneObjectBrowser* browser, CObject* object);

// Only picks the function; nothing is built here. Since the switch has no default label, a
// compiler that warns about unhandled enumerators can point at a kind added without its case.
Maker makerOf(PropertySetKind kind)
{
    switch (kind) {
    case PropertySetKind::Axis: return &makeAxisProperties;
    case PropertySetKind::AxisContainer: return &makeAxisContainerProperties;
    case PropertySetKind::Scene: return &makeSceneProperties;
    case PropertySetKind::Structure: return &makeStructureProperties;
    case PropertySetKind::Isosurface: return &makeIsosurfaceProperties;
    case PropertySetKind::IsosurfaceContainer: return &makeIsosurfaceContainerProperties;
    case PropertySetKind::Legend: return &makeLegendProperties;
    case PropertySetKind::Marker: return &makeMarkerProperties;
    case PropertySetKind::MarkerContainer: return &makeMarkerContainerProperties;
    case PropertySetKind::Contact: return &makeContactProperties;
    case PropertySetKind::Material: return &makeMaterialProperties;
    case PropertySetKind::Ray: return &makeRayProperties;
    case PropertySetKind::RayContainer: return &makeRayContainerProperties;
    case PropertySetKind::Electrode: return &makeElectrodeProperties;
    case PropertySetKind::Region: return &makeRegionProperties;
    case PropertySetKind::Ruler: return &makeRulerProperties;
    case PropertySetKind::RulerContainer: return &makeRulerContainerProperties;
    case PropertySetKind::Title: return &makeTitleProperties;
    case PropertySetKind::VectorSet: return &makeVectorSetProperties;
    }
    // Reached only by a value outside the listed kinds, such as one made by a cast. It gets the
    // scene maker, so the caller never has to test the pointer for null.
    return &makeSceneProperties;
}

} // namespace

// The kind must fit the object, as propertySetKind(object) returns it: the object's type is not
// compared with the kind here before the maker receives both.
CProperties* makePropertySet(PropertySetKind kind, CSceneObjectBrowser* browser, CObject* object)
{
    return makerOf(kind)(browser, object);
}

} // namespace Zp3d
