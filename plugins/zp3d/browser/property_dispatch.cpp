// The table from a property-set kind to the maker of its set.
#include "object_browser.h"
#include "property_sets.h"

#include <view3d.h>

namespace Zp3d {

namespace {

using Maker = CProperties* (*)(CSceneObjectBrowser* browser, CObject* object);

// TEMPORARY: the kinds whose sets are not written yet show the scene's set
// (as an object without a set of its own does) until their makers land.
constexpr Maker kNotYetWritten = &makeSceneProperties;

Maker makerOf(PropertySetKind kind)
{
    switch (kind) {
    case PropertySetKind::Axis: return &makeAxisProperties;
    case PropertySetKind::AxisContainer: return &makeAxisContainerProperties;
    case PropertySetKind::Scene: return &makeSceneProperties;
    case PropertySetKind::Structure: return &makeStructureProperties;
    case PropertySetKind::Isosurface:
    case PropertySetKind::IsosurfaceContainer:
    case PropertySetKind::Legend:
    case PropertySetKind::Marker:
    case PropertySetKind::MarkerContainer:
    case PropertySetKind::Contact:
    case PropertySetKind::Material:
    case PropertySetKind::Ray:
    case PropertySetKind::RayContainer:
    case PropertySetKind::Electrode:
    case PropertySetKind::Region:
    case PropertySetKind::Ruler:
    case PropertySetKind::RulerContainer:
    case PropertySetKind::Title:
    case PropertySetKind::VectorSet: return kNotYetWritten;
    }
    return &makeSceneProperties;
}

} // namespace

CProperties* makePropertySet(PropertySetKind kind, CSceneObjectBrowser* browser, CObject* object)
{
    return makerOf(kind)(browser, object);
}

} // namespace Zp3d
