#pragma once
// What the scene uses of its coordinate axes, legends, title, markers and
// rulers. Their classes implement these interfaces and hand their
// constructors to the scene through the table below; until a class is there
// its slot stays null and every scene operation skips it.

#include <zp3d/geometry/gdb_primitives.h>
#include <zp3d/scene/scene_object.h>

#include <framework/registry/registry.h>

#include <QColor>
#include <QString>

#include <vector>

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class CObjectStruct;
class CObjectVectorSet;
class GDBImpurity;
class Scene;
using Zp5d::Journal::CJournal;

// How far a legend or the title stands from its anchor, in pixels either
// way (the object browser offers 0 to 2048). An offset past the side of any
// picture (32,767 pixels at most) puts the box beside it, so any larger one
// draws alike; a set file may give any int, and the placements add the
// offset to the view's and the box's sizes, in ints and in floats. Held to
// 2^24, those sums stay exact in a float and far within an int.
constexpr int kMostOverlayOffset = 1 << 24;

// The mark an object sets when its drawing must be rebuilt; the view's
// prepare pass reads and clears it. Set when the object is made.
class ChangeMark {
public:
    bool isModified() const { return mModified; }
    void setModified(bool modified) { mModified = modified; }

private:
    bool mModified = true;
};

// One coordinate axis (type 0).
class CObjectAxis : public CObject {
public:
    // 0 lines, 1 cylinders.
    virtual int drawMode() const = 0;
};

// The coordinate system (type 1) with its three axes.
class CObjectAxisContainer : public CObject, public ChangeMark {
public:
    // The X, Y and Z axes.
    virtual const std::vector<CObject*>& axes() const = 0;
    // Fits the axes to the structure's box and marks them fitted; a fitted
    // container answers true to isShownInBrowser.
    virtual void fit(const BoundingBox& box) = 0;
    // Unfitted: nothing to show (an empty structure box).
    virtual void clearFitted() = 0;
    virtual BoundingBox boundingBox() const = 0;
    virtual bool resetDefaults() = 0;
    virtual CObjectAxisContainer* clone(Scene* scene, CJournal* journal) const = 0;
};

// The region, contour and vector legends (type 5).
class CObjectLegend : public CObject, public ChangeMark {
public:
    virtual bool resetDefaults() = 0;
    virtual CObjectLegend* clone(Scene* scene, CJournal* journal) const = 0;
    // Whether the legend has something to show; an unavailable one draws nothing.
    virtual void setAvailable(bool available) = 0;

    // The legend as a 2D overlay of the window. Origin and offset are
    // fractions of the view size from the bottom-left corner, y upward; the
    // constraint is 0 "Constrained" (placed by its position) or 1 "Floating"
    // (drawn at origin + offset). The offset is the transient displacement
    // while the legend is dragged. The origin and the constraint are undoable.
    virtual double originX() const { return 0.0; }
    virtual double originY() const { return 0.0; }
    virtual void setOrigin(double, double) {}
    virtual double offsetX() const { return 0.0; }
    virtual double offsetY() const { return 0.0; }
    virtual void setOffset(double, double) {}
    virtual int constraintId() const { return 0; }
    virtual void setConstraintId(int) {}
    // Whether the view pixel (x, y from the bottom) of a width by height view
    // lies on the legend or its border margin.
    virtual bool hitTest(int, int, int, int) const { return false; }
};

// The legend of the region or material colours.
class CRegionLegend : public CObjectLegend {
public:
    // colourType: 0 materials, 1 regions.
    virtual void updateFromStructure(int width, int height, int colourType, CObjectStruct* structure) = 0;
};

// The legend of the contoured quantity and the one place its colour scale is
// fixed: the renderers colour nodes through its three mapping operations.
class CContourLegend : public CObjectLegend {
public:
    virtual void updateContinuous(int width, int height, const GDBImpurity& quantity, double minimum, double maximum,
                                  bool logarithmic, int paletteType, bool automaticMinimum) = 0;
    virtual void updateBanded(int width, int height, const GDBImpurity& quantity, double minimum, double maximum,
                              bool logarithmic, int paletteType, int bandCount, bool automaticMinimum) = 0;
    // The scale value of a quantity value: itself on a linear scale, else its
    // base-10 logarithm ("/Miscellaneous/LogZero" for 0), negated when signed,
    // negative and the logarithm positive.
    virtual double mapValue(double value, bool isSigned) const = 0;
    // The colour of a scale value on a continuous scale; invalid on any other.
    virtual QColor colorAt(double value, bool isSigned) const = 0;
    // The band of a scale value on a banded scale (sign mode 0, 1 or 2), in
    // [0, palette size - 1]; 0 on any other scale.
    virtual int colorIndexAt(double value, int signMode) const = 0;
    virtual bool isLogarithmic() const = 0;
    // One colour per band, lowest first.
    virtual const std::vector<QColor>& palette() const = 0;
    // Level j is where band j begins, in scale units.
    virtual const std::vector<double>& levels() const = 0;
};

// The legend of the vector set's magnitudes.
class CVectorLegend : public CObjectLegend {
public:
    virtual void update(int width, int height, CObjectVectorSet* vectorSet, const QString& quantity) = 0;
};

// Title and subtitle (type 16).
class CObjectTitle : public CObject, public ChangeMark {
public:
    // Undoable.
    virtual void setDefaultTitle(const QString& title) = 0;
    virtual void setDefaultSubtitle(const QString& subtitle) = 0;
    // The titles a file request asks for; written directly.
    virtual void setCommandLineTitle(const QString& title) = 0;
    virtual void setCommandLineSubtitle(const QString& subtitle) = 0;
    virtual QString commandLineTitle() const = 0;
    virtual QString commandLineSubtitle() const = 0;
    // Undoable; a null text gives way to the command-line and default titles.
    virtual void setUserTitle(const QString& title) = 0;
    virtual void setUserSubtitle(const QString& subtitle) = 0;
    // The title line shown: the user title unless null, else the command-line
    // title unless null, else the default title.
    virtual QString displayedTitle() const = 0;
    virtual bool resetDefaults() = 0;
    virtual CObjectTitle* clone(Scene* scene, CJournal* journal) const = 0;
};

// The markers (type 7).
class CObjectMarkerContainer : public CObject, public ChangeMark {
public:
    virtual const std::vector<CObject*>& markers() const = 0;
    // Every marker deleted (undoable); the container is marked modified.
    virtual void deleteAll() = 0;
    virtual bool resetDefaults() = 0;
    virtual CObjectMarkerContainer* clone(Scene* scene, CJournal* journal) const = 0;
};

// One ruler (type 12).
class CObjectRuler : public CObject {
public:
    virtual bool ticksOutOfDate() const = 0;
    virtual void computeTicks() = 0;
    virtual QColor labelColor() const = 0;
};

// The rulers (type 13).
class CObjectRulerContainer : public CObject, public ChangeMark {
public:
    virtual const std::vector<CObject*>& rulers() const = 0;
    // Undoable deletions; the container is marked modified.
    virtual void deleteRuler(CObject* ruler) = 0;
    virtual void deleteAll() = 0;
    virtual BoundingBox boundingBox() const = 0;
    virtual bool resetDefaults() = 0;
    virtual CObjectRulerContainer* clone(Scene* scene, CJournal* journal) const = 0;
};

enum LegendKind : int { RegionLegend = 0, ContourLegend = 1, VectorLegend = 2 };

// The constructors the scene calls when it is made.
struct OverlayFactories {
    CObjectAxisContainer* (*axes)(Scene* scene, CJournal* journal) = nullptr;
    // position: the corner of the legend preferences (0 off .. 6 top right).
    CObjectLegend* (*legend)(int kind, Scene* scene, int position, CJournal* journal) = nullptr;
    CObjectTitle* (*title)(Scene* scene, CJournal* journal) = nullptr;
    CObjectMarkerContainer* (*markers)(Scene* scene, CJournal* journal) = nullptr;
    CObjectRulerContainer* (*rulers)(Scene* scene, CJournal* journal) = nullptr;
};
// The table as the registry holds it now.
OverlayFactories overlayFactories();
// Provides every entry (an empty one takes it away); returns the table before.
OverlayFactories setOverlayFactories(const OverlayFactories& factories);
// Each entry is a registry kind; the functions above read and provide them all.
struct OverlayAxesKind {
    using Provider = decltype(OverlayFactories::axes);
    static constexpr const char* name = "zp3d.overlay.axes";
};
struct OverlayLegendKind {
    using Provider = decltype(OverlayFactories::legend);
    static constexpr const char* name = "zp3d.overlay.legend";
};
struct OverlayTitleKind {
    using Provider = decltype(OverlayFactories::title);
    static constexpr const char* name = "zp3d.overlay.title";
};
struct OverlayMarkersKind {
    using Provider = decltype(OverlayFactories::markers);
    static constexpr const char* name = "zp3d.overlay.markers";
};
struct OverlayRulersKind {
    using Provider = decltype(OverlayFactories::rulers);
    static constexpr const char* name = "zp3d.overlay.rulers";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> overlaySlots();

} // namespace Zp3d
