#pragma once
// The user's cut plane in one 3D view: the cut-plane settings and the box of
// the structure the plane moves through, from which the plane's frame, its
// centre and equation, the square that shows it and the two axis arrows at
// one corner are derived lazily, in three stages. Creating, deleting and
// hiding the tool are undo steps of the view's journal.

#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_types.h>

#include <framework/journal/journal.h>
#include <framework/journal/mapper.h>

#include <QString>

namespace Zp3d {

// One of the two arrows drawn at corner 0 of the square.
struct CutplaneAxisArrow {
    Point3d foot{0.0, 0.0, 0.0};
    Point3d direction{0.0, 0.0, 1.0}; // unit length
    BoundingBox box;                  // empty until placed
    double start = 0.0;
    double length = 0.0;
    double radius = 0.0;
    double headLength = 0.0;
    int axis = 0; // 0 the x arrow, 1 the y arrow

    QString label() const { return axis == 0 ? QStringLiteral("X") : QStringLiteral("Y"); }
};

// How the window defined the plane (the settings' method).
enum CutplaneMode : int { XYPlane = 0, XZPlane = 1, YZPlane = 2, PanPitchElevation = 3, ThreePoints = 4 };

class CCutplaneToolObject : public CObjectCutplaneTool, public Zp5d::Journal::CMapper<CCutplaneToolObject> {
public:
    CCutplaneToolObject(Scene* scene, const BoundingBox& structureBox, const CutplaneSettings& settings,
                        Zp5d::Journal::CJournal* journal);
    // A private copy (the slice export moves one): no arrows, no journal, no steps.
    explicit CCutplaneToolObject(const CCutplaneToolObject& other);
    CCutplaneToolObject& operator=(const CCutplaneToolObject&) = delete;
    ~CCutplaneToolObject() override;

    int type() const override { return ObjectCutplaneTool; }
    QString name() const override;
    const QPixmap* icon() const override;
    void setHidden(bool hidden) override;
    bool isSelected() const override { return false; }
    void setSelected(bool) override {}

    void setBoundsAndSettings(const BoundingBox& box, const CutplaneSettings& settings) override;
    const CutplaneSettings& settings() const override { return mSettings; }
    void Update() override;
    BoundingBox rectangleBoundingBox() const override { return mRectangleBox; }
    bool planeStale() const override { return !mCentreValid; }
    void recomputePlane() override { updateCentre(); }
    bool rectangleStale() const override { return !mRectangleValid; }
    void plane(double out[4]) const override;
    Point3d corner(int i) const override;

    // Places the two arrows just outside corner 0 along the square's sides.
    void PlaceArrows(const Point3d& corner0, const Point3d& corner1, const Point3d& corner3) override;
    // The structure box united with the arrows' boxes.
    BoundingBox Bounds() const;
    // For the slice export's copy: new settings, the stages recomputed when next read.
    void setSettings(const CutplaneSettings& settings);

    Scene* scene() const { return mScene; }
    const BoundingBox& structureBox() const { return mStructureBox; }
    const Point3d& xAxis() const { return mXAxis; }
    const Point3d& yAxis() const { return mYAxis; }
    const Point3d& normal() const { return mNormal; }
    const Point3d& centre() const { return mCentre; }
    double minDistance() const { return mMinDistance; }
    double maxDistance() const { return mMaxDistance; }
    const CutplaneAxisArrow* xArrow() const { return mXArrow; }
    const CutplaneAxisArrow* yArrow() const { return mYArrow; }

private:
    void invalidate();
    void updateAxes();
    void updateCentre();

    bool mAxesValid = false;
    bool mCentreValid = false;
    bool mRectangleValid = false;
    Scene* mScene;
    Zp5d::Journal::CJournal* mJournal;
    CutplaneSettings mSettings;
    BoundingBox mStructureBox;
    BoundingBox mRectangleBox;
    Point3d mXAxis{0.0, 0.0, 0.0};
    Point3d mYAxis{0.0, 0.0, 0.0};
    Point3d mNormal{0.0, 0.0, 0.0};
    double mMinDistance = 0.0;
    double mMaxDistance = 0.0;
    Point3d mCentre{0.0, 0.0, 0.0};
    double mPlane[4] = {0.0, 0.0, 0.0, 0.0};
    CutplaneAxisArrow* mXArrow = nullptr;
    CutplaneAxisArrow* mYArrow = nullptr;
    Point3d mCorners[4];
};

// Makes the scene build this class for its cut plane.
void installCutplaneTool();

} // namespace Zp3d
