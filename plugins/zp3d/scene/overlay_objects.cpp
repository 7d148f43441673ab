/*
 * Replaces four entries of the overlay factory table with functions that build the concrete
 * overlay objects; the title takes the preferred foreground colour at creation instead of a scene.
 */
#include <zp3d/scene/overlay_objects.h>

#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/scene/scene_services.h>

namespace Zp3d {

void installOverlayObjects()
{
    // Starting from the current table keeps its legend entry, since setOverlayFactories() writes
    // all five back.
    OverlayFactories f = overlayFactories();
    f.axes = [](Scene* scene, CJournal* journal) -> CObjectAxisContainer* {
        return new CAxisContainerObject(scene, journal);
    };
    f.title = [](Scene*, CJournal* journal) -> CObjectTitle* {
        return new CTitleObject(preferenceForegroundColor(), journal);
    };
    f.markers = [](Scene* scene, CJournal* journal) -> CObjectMarkerContainer* {
        return new CMarkerContainerObject(scene, journal);
    };
    f.rulers = [](Scene* scene, CJournal* journal) -> CObjectRulerContainer* {
        return new CRulerContainerObject(scene, journal);
    };
    setOverlayFactories(f);
}

} // namespace Zp3d
