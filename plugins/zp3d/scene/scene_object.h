#pragma once
// The base of everything a 3D view shows and a user can select, hide or
// restyle, with the state every such object keeps; the numbering of their
// kinds (the object browser, the commands and picking dispatch on it) and the
// icons of the browser with their hidden variants.

#include <QString>

class QPixmap;

namespace Zp3d {

// The type ids; their values are fixed (set files and the browser rely on them).
enum ObjectType : int {
    ObjectAxis = 0,
    ObjectAxisContainer = 1,
    ObjectCutplaneTool = 2,
    ObjectIsosurface = 3,
    ObjectIsosurfaceContainer = 4,
    ObjectLegend = 5,
    ObjectMarker = 6,
    ObjectMarkerContainer = 7,
    ObjectMaterial = 8,
    ObjectRayTrace = 9,
    ObjectRayContainer = 10,
    ObjectRegion = 11,
    ObjectRuler = 12,
    ObjectRulerContainer = 13,
    ObjectScene = 14,
    ObjectStruct = 15,
    ObjectTitle = 16,
    ObjectVectorSet = 17,
};
constexpr int kObjectTypeCount = 18;

// Draw modes of the display mode, materials and regions; regions and materials
// also take DrawModeDefault, which follows the parent.
enum DrawMode : int {
    DrawModeSolid = 0,
    DrawModeMeshed = 1,
    DrawModeEdges = 2,
    DrawModeSolidMeshed = 3,
    DrawModePointCloud = 4,
    DrawModeDefault = 5,
};

class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject();

    virtual int type() const = 0;
    // Fixed names are translated in the context "Zephrane3D".
    virtual QString name() const = 0;
    // The 16-pixel browser icon, its hidden variant while isHidden(); null
    // only in a program without a GUI application.
    virtual const QPixmap* icon() const = 0;
    // The object's own flag; a holder of other objects answers from them.
    virtual bool isHidden() const { return mHidden; }
    // Undoable in every class that records.
    virtual void setHidden(bool hidden) = 0;
    virtual bool isSelected() const { return mSelected; }
    // Never recorded.
    virtual void setSelected(bool selected) { mSelected = selected; }
    bool isExpanded() const { return mExpanded; }
    // Never recorded; an object without a branch of its own stays collapsed.
    void setExpanded(bool expanded) { mExpanded = expanded && mExpandable; }
    // Whether the object takes part in the scene now and has a browser item.
    virtual bool isShownInBrowser() const { return true; }

protected:
    // An object with a branch in the browser (its children) keeps its
    // expansion; expanded is where it starts.
    void makeExpandable(bool expanded)
    {
        mExpandable = true;
        mExpanded = expanded;
    }
    // The state of a copy: hidden, selected and expanded as the source.
    void copyObjectState(const CObject& source)
    {
        mHidden = source.mHidden;
        mSelected = source.mSelected;
        mExpanded = source.mExpanded;
    }

    bool mHidden = false;
    bool mSelected = false;
    bool mExpanded = false;

private:
    bool mExpandable = false;
};

// The fixed browser names, translated in the context "Zephrane3D".
QString trZephrane3D(const char* text);

// The names of the kinds whose objects carry a fixed name, by type id; the
// axes take the name of their axis (0 X, 1 Y, 2 Z) and the legends of their
// kind (0 region, 1 contour, 2 vector). Empty for kinds named by their objects.
QString fixedObjectName(int type, int variant = 0);
// The icon resource of a kind; the variant is the axis index for axes, and 1
// for the electrode icon of materials and regions.
const char* objectIconResource(int type, int variant = 0);
// The overlay painted over an icon to make its hidden variant.
extern const char kHiddenOverlayResource[];

// The pair of pixmaps of one icon resource: the icon and the icon with the
// hidden overlay. Made on the first request for the resource (each class asks
// when its first object is made) and kept for the rest of the process.
struct ObjectIconPair {
    const QPixmap* normal = nullptr;
    const QPixmap* hidden = nullptr;

    const QPixmap* choose(bool isHidden) const { return isHidden ? hidden : normal; }
};
const ObjectIconPair& objectIcons(const char* resource);

} // namespace Zp3d
