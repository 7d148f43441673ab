#pragma once
// The ray traces of a structure: all ray segments of one beam at one
// wavelength form one ray trace (scene type 9), every ray trace sits in the
// structure's ray container (type 10, "Ray Traces"), sorted by beam and then
// wavelength. Name, colour, draw mode, thickness and visibility are undoable;
// mementos find the objects through their undo ids, never by pointer.

#include <zp3d/render/render_model.h>

#include <zp3d/scene/scene_neighbours.h>

#include <framework/journal/journal.h>
#include <framework/journal/mapper.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace Zp3d {

class CObjectStruct;
class CRayContainerObject;
class GDBStructure;
struct GDBRaySegment;

// How a ray trace is drawn.
enum RayDrawMode : int { Lines = 0, Cylinder = 1 };

class CRayTraceObject : public CObjectRayTrace, public Zp5d::Journal::CMapper<CRayTraceObject> {
public:
    // Inserts itself at its sorted place in the container's list unless an
    // equal ray trace is there; records its creation while the journal records.
    CRayTraceObject(int beam, double wavelength, CRayContainerObject* container, CJournal* journal);
    // A copy for a cloned container; not inserted (the container appends it), nothing recorded.
    CRayTraceObject(CRayContainerObject* container, const CRayTraceObject& source, CJournal* journal);
    // Leaves the container's list and records its deletion while the journal records.
    ~CRayTraceObject() override;

    int type() const override { return ObjectRayTrace; }
    QString name() const override { return mName; }
    const QPixmap* icon() const override;
    void setHidden(bool hidden) override { SetHidden(hidden); }

    // CObjectRayTrace
    int drawMode() const override { return mRayDrawMode; }
    int lineWidth() const override { return mThickness; }
    std::size_t segmentCount() const override { return mSegments.size(); }

    // Undoable; an equal value does nothing. A change marks the scene's models.
    void SetColor(const QColor& colour);
    void SetName(const QString& name);
    void SetHidden(bool hidden);
    void SetThickness(int thickness);
    void SetRayDrawMode(int mode);
    // Visible, unselected, the wavelength's colour, Lines, thickness 1; true
    // when anything but the selection changed.
    bool ResetDisplay();
    void AddSegment(uint32_t index) { mSegments.push_back(index); }
    // The segments' end points; empty without segments or container.
    Zp3d::BoundingBox BoundingBox() const;

    // Two vertices per segment, zero-length ones included.
    void BuildLineVertices(std::vector<VertexP>& out) const;
    // 360 lit vertices (start disc, side, end disc) per segment of non-zero length.
    void BuildTubeVertices(std::vector<VertexPN>& out, float radius) const;

    int beam() const { return mBeam; }
    double wavelength() const { return mWavelength; }
    const QColor& colour() const { return mColour; }
    int thickness() const { return mThickness; }
    const std::vector<uint32_t>& segments() const { return mSegments; }
    CRayContainerObject* container() const { return mContainer; }
    CJournal* journal() const { return mJournal; }

private:
    // The segment records of the container's structure; null without one.
    const std::vector<GDBRaySegment*>* segmentRecords() const;
    void markChanged();

    CRayContainerObject* mContainer;
    CJournal* mJournal;
    double mWavelength;
    QString mName;
    QColor mColour;
    int mRayDrawMode = Lines;
    int mBeam;
    int mThickness = 1;
    std::vector<uint32_t> mSegments;
};

class CRayContainerObject : public CObjectRayContainer, public Zp5d::Journal::CMapper<CRayContainerObject> {
public:
    // Groups the structure's ray segments into ray traces and names them
    // "Ray Trace #1", "#2", ... in list order.
    CRayContainerObject(CObjectStruct* structure, CJournal* journal);
    // A copy for a cloned structure object, with copies of the ray traces.
    CRayContainerObject(CObjectStruct* structure, const CRayContainerObject& source, CJournal* journal);
    // Deletes the ray traces in list order (each records its deletion).
    ~CRayContainerObject() override;

    int type() const override { return ObjectRayContainer; }
    QString name() const override;
    const QPixmap* icon() const override;
    // Hidden while the display mode hides rays, and while no ray trace is visible.
    bool isHidden() const override;
    // Each ray trace in turn (one undo step each), while shown in the browser.
    void setHidden(bool hidden) override;
    // The display mode's ray-trace switch.
    bool isShownInBrowser() const override;

    // CObjectRayContainer
    const std::vector<CObjectRayTrace*>& traces() const override { return mRays; }
    Zp3d::BoundingBox boundingBox() const override;
    bool ResetDisplay() override;
    CObjectRayContainer* Clone(CObjectStruct* structure, CJournal* journal) const override;

    Zp3d::BoundingBox BoundingBox() const;
    // The position of (beam, wavelength) in the sorted list: the first entry
    // not before it, wavelengths within the tolerance counting as equal.
    std::size_t lowerBound(int beam, double wavelength, double tolerance) const;
    // The ray trace at a position, or null.
    CRayTraceObject* rayAt(std::size_t i) const;
    // Inserts a new ray trace at its place unless an equal one is listed.
    bool insert(CRayTraceObject* ray);
    // Takes the first equal pointer out of the list.
    void remove(CRayTraceObject* ray);

    CObjectStruct* structure() const { return mStructure; }
    // The structure's geometry; null without one.
    const GDBStructure* geometry() const;

    // Grouping tolerances (nm): segments joining a ray trace, and a new ray
    // trace counting as already listed.
    static constexpr double kGroupTolerance = 1e-4;
    static constexpr double kInsertTolerance = 1e-7;

private:
    CObjectStruct* mStructure;
    std::vector<CObjectRayTrace*> mRays;
};

// The maker the structure object calls when a structure has ray segments.
CObjectRayContainer* makeRayContainer(CObjectStruct* structure, CJournal* journal);

} // namespace Zp3d
