#pragma once
// What the scene uses of its coordinate axes, legends, title, markers and
// rulers. Their classes implement these interfaces and hand their
// constructors to the scene through the table below; until a class is there
// its slot stays null and every scene operation skips it.

#include "gdb_primitives.h"
#include "scene_object.h"

#include <QString>

#include <vector>

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class Scene;
using Zp5d::Journal::CJournal;

// The coordinate system (type 1) with its three axes.
class CObjectAxisContainer : public CObject {
public:
    // The X, Y and Z axes.
    virtual const std::vector<CObject*>& axes() const = 0;
    // Fits the axes to the structure's box and marks them fitted; a fitted
    // container answers true to isShownInBrowser.
    virtual void fit(const BoundingBox& box) = 0;
    virtual BoundingBox boundingBox() const = 0;
    virtual bool resetDefaults() = 0;
    virtual CObjectAxisContainer* clone(Scene* scene, CJournal* journal) const = 0;
};

// The region, contour and vector legends (type 5).
class CObjectLegend : public CObject {
public:
    virtual bool resetDefaults() = 0;
    virtual CObjectLegend* clone(Scene* scene, CJournal* journal) const = 0;
};

// Title and subtitle (type 16).
class CObjectTitle : public CObject {
public:
    // Undoable.
    virtual void setDefaultTitle(const QString& title) = 0;
    virtual void setDefaultSubtitle(const QString& subtitle) = 0;
    // The titles a file request asks for; written directly.
    virtual void setCommandLineTitle(const QString& title) = 0;
    virtual void setCommandLineSubtitle(const QString& subtitle) = 0;
    virtual bool resetDefaults() = 0;
    virtual CObjectTitle* clone(Scene* scene, CJournal* journal) const = 0;
};

// The markers (type 7).
class CObjectMarkerContainer : public CObject {
public:
    virtual const std::vector<CObject*>& markers() const = 0;
    virtual bool resetDefaults() = 0;
    virtual CObjectMarkerContainer* clone(Scene* scene, CJournal* journal) const = 0;
};

// The rulers (type 13).
class CObjectRulerContainer : public CObject {
public:
    virtual const std::vector<CObject*>& rulers() const = 0;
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
const OverlayFactories& overlayFactories();
// Returns the table in force before.
OverlayFactories setOverlayFactories(const OverlayFactories& factories);

} // namespace Zp3d
