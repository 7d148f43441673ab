// The cut-plane tool: lazy frame, centre and square, the axis arrows, and
// its create, delete and hide steps.
#include <zp3d/objects/object_cutplane_tool.h>

#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_object.h>

#include <QCoreApplication>
#include <QMatrix4x4>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace Zp3d {

using Zp5d::Journal::CJournal;
using Zp5d::Journal::CMapper;
using Zp5d::Journal::CMemento;

namespace {

// The square is this many times half the structure box's diagonal wide, so
// it always holds the whole cut of the box.
constexpr double kSquareScale = 2.05;
// The arrows stand this share of the square's side outside corner 0.
constexpr double kArrowOffsetShare = 0.02;
// An elevation this close to the mid-plane snaps to it (three-point mode).
constexpr double kMidPlaneSnap = 0.001;
// Angles this close to 0 or 180 degrees need no rotation axis.
constexpr double kAngleTolerance = 1e-6;

// A null journal counts as not recording, so a tool without one can be hidden or destroyed with no
// null test at the call site.
bool recording(CJournal* journal) { return journal && journal->isRecording(); }

// A zero vector comes back unchanged instead of being divided by its zero length, so coinciding
// corners give a zero direction rather than NaN.
Point3d normalised(const Point3d& p)
{
    const double length = std::sqrt(Point3d::dot(p, p));
    return length > 0.0 ? Point3d::scale(p, 1.0 / length) : p;
}

Point3d negated(const Point3d& p) { return Point3d::scale(p, -1.0); }

double length(const Point3d& p) { return std::sqrt(Point3d::dot(p, p)); }

// The point goes through QVector3D and so through single precision; the rotated axes and arrow
// boxes carry float accuracy although they are stored as doubles.
Point3d mapped(const QMatrix4x4& m, const Point3d& p)
{
    const QVector3D v = m.map(QVector3D(float(p.x), float(p.y), float(p.z)));
    return {double(v.x()), double(v.y()), double(v.z())};
}

// Brings a rebuilt tool back under its old id, with its slice: the scene
// makes both again from the settings (the journal does not record while it
// undoes or redoes).
void rebuild(Scene* scene, unsigned id, const CutplaneSettings& settings)
{
    // An id that is still mapped means the tool exists, so a second rebuild does nothing.
    if (!scene || CMapper<CCutplaneToolObject>::find(id))
        return;
    scene->setCutplane(settings);
    // The new tool has a new address, and probably a new id. Giving it the old id lets the other
    // mementos, which hold only ids, find it again.
    if (auto* tool = dynamic_cast<CCutplaneToolObject*>(scene->cutplaneTool()))
        CMapper<CCutplaneToolObject>::assignId(tool, id);
}

// Deletes the tool with that id, taking it out of its scene first so the
// scene never keeps a destroyed tool.
void destroy(unsigned id)
{
    CCutplaneToolObject* tool = CMapper<CCutplaneToolObject>::find(id);
    if (!tool)
        return;
    Scene* scene = tool->scene();
    // A tool that its scene does not currently hold, or that has no scene, is deleted directly;
    // removing the scene's cut plane in that case would hit a different tool.
    if (scene && scene->cutplaneTool() == tool)
        scene->removeCutplane();
    else
        delete tool;
}

// Stores the id and a copy of the settings rather than a tool pointer, because undo destroys the
// object and redo makes another. The scene pointer is not owned and must outlive the memento.
class CObjectCutplaneToolCreateMemento : public CMemento {
public:
    CObjectCutplaneToolCreateMemento(Scene* scene, unsigned id, const CutplaneSettings& settings)
        : mScene(scene), mId(id), mSettings(settings)
    {
    }
    void undo() override { destroy(mId); }
    void redo() override { rebuild(mScene, mId, mSettings); }

private:
    Scene* mScene;
    unsigned mId;
    CutplaneSettings mSettings;
};

// The mirror image of the create memento: undo rebuilds from the settings the tool had when it was
// destroyed, and redo destroys it again.
class CObjectCutplaneToolDeleteMemento : public CMemento {
public:
    CObjectCutplaneToolDeleteMemento(Scene* scene, unsigned id, const CutplaneSettings& settings)
        : mScene(scene), mId(id), mSettings(settings)
    {
    }
    void undo() override { rebuild(mScene, mId, mSettings); }
    void redo() override { destroy(mId); }

private:
    Scene* mScene;
    unsigned mId;
    CutplaneSettings mSettings;
};

// Holds both states, so undo and redo set a value instead of toggling. If no tool has the id, both
// do nothing.
class CObjectCutplaneToolSetHiddenMemento : public CMemento {
public:
    CObjectCutplaneToolSetHiddenMemento(unsigned id, bool before, bool after)
        : mId(id), mBefore(before), mAfter(after)
    {
    }
    void undo() override
    {
        if (auto* tool = CMapper<CCutplaneToolObject>::find(mId))
            tool->setHidden(mBefore);
    }
    void redo() override
    {
        if (auto* tool = CMapper<CCutplaneToolObject>::find(mId))
            tool->setHidden(mAfter);
    }

private:
    unsigned mId;
    bool mBefore;
    bool mAfter;
};

CObjectCutplaneTool* makeCutplaneTool(Scene* scene, const BoundingBox& box, const CutplaneSettings& settings,
                                      CJournal* journal)
{
    return new CCutplaneToolObject(scene, box, settings, journal);
}

// The box of an arrow: its local box (radius sideways, start to tip along z)
// turned from +z onto the direction and moved to the foot.
BoundingBox arrowBox(const CutplaneAxisArrow& a)
{
    // Half the width of the box, wider than the shaft radius: a radius of 0.5 gives 1.2 to each
    // side.
    const double side = 2.4 * a.radius;
    QMatrix4x4 placement;
    // QMatrix4x4 multiplies new steps on the right, so points are rotated first and translated
    // afterwards. Swapping the two calls would swing the foot around the origin.
    placement.translate(float(a.foot.x), float(a.foot.y), float(a.foot.z));
    const QVector3D z(0.0f, 0.0f, 1.0f);
    const QVector3D d(float(a.direction.x), float(a.direction.y), float(a.direction.z));
    // Rounding can push the dot product just past 1 or -1, where acos returns NaN; the clamp
    // prevents that.
    const float cosine = std::clamp(QVector3D::dotProduct(z, d.normalized()), -1.0f, 1.0f);
    const float angle = float(std::acos(cosine) * 180.0 / M_PI);
    // At 180 degrees the cross product of z and the direction vanishes and gives no axis, so the y
    // axis is used. Near 0 no turn is needed. For direction (1, 0, 0) the angle is 90 and the axis
    // is y, which takes +z onto +x.
    if (std::fabs(angle - 180.0f) <= kAngleTolerance)
        placement.rotate(180.0f, 0.0f, 1.0f, 0.0f);
    else if (angle > kAngleTolerance)
        placement.rotate(angle, QVector3D::crossProduct(z, d).normalized());
    BoundingBox box;
    for (double x : {-side, side})
        for (double y : {-side, side})
            for (double zz : {a.start, a.length + a.headLength})
                BoundingBoxExtend(box, mapped(placement, {x, y, zz}));
    return box;
}

} // namespace

// The tool owns both arrows. The memento keeps the settings as they are here, so redoing the
// creation does not bring back later setting changes, which the setters do not record.
CCutplaneToolObject::CCutplaneToolObject(Scene* scene, const BoundingBox& structureBox,
                                         const CutplaneSettings& settings, CJournal* journal)
    : mScene(scene), mJournal(journal), mSettings(settings), mStructureBox(structureBox),
      mXArrow(new CutplaneAxisArrow), mYArrow(new CutplaneAxisArrow)
{
    mYArrow->axis = 1;
    setModified(true);
    if (recording(mJournal))
        mJournal->addMemento(new CObjectCutplaneToolCreateMemento(mScene, CMapper::id(this), mSettings));
}

// The copy has no journal, so hiding or destroying it records nothing. The mapper base is
// default-constructed rather than copied, and the arrows are not taken over, so two tools never
// delete the same pair.
CCutplaneToolObject::CCutplaneToolObject(const CCutplaneToolObject& other)
    : CObjectCutplaneTool(), CMapper<CCutplaneToolObject>(), mAxesValid(other.mAxesValid),
      mCentreValid(other.mCentreValid), mRectangleValid(other.mRectangleValid), mScene(other.mScene),
      mJournal(nullptr), mSettings(other.mSettings), mStructureBox(other.mStructureBox),
      mRectangleBox(other.mRectangleBox), mXAxis(other.mXAxis), mYAxis(other.mYAxis), mNormal(other.mNormal),
      mMinDistance(other.mMinDistance), mMaxDistance(other.mMaxDistance), mCentre(other.mCentre)
{
    copyObjectState(other);
    std::copy(other.mPlane, other.mPlane + 4, mPlane);
    std::copy(other.mCorners, other.mCorners + 4, mCorners);
    setModified(other.isModified());
}

CCutplaneToolObject::~CCutplaneToolObject()
{
    delete mXArrow;
    delete mYArrow;
    // The mapper base is still alive in this body, so the id can still be read. The settings are
    // the current ones, including a position written by three-point mode.
    if (recording(mJournal))
        mJournal->addMemento(new CObjectCutplaneToolDeleteMemento(mScene, CMapper::id(this), mSettings));
}

QString CCutplaneToolObject::name() const { return QCoreApplication::translate("Zephrane3D", "Cutplane Tool"); }

const QPixmap* CCutplaneToolObject::icon() const
{
    return objectIcons(objectIconResource(ObjectCutplaneTool)).choose(isHidden());
}

void CCutplaneToolObject::setHidden(bool hidden)
{
    if (hidden == mHidden)
        return;
    // Recorded before the assignment, while mHidden still holds the old value that undo needs.
    if (recording(mJournal))
        mJournal->addMemento(new CObjectCutplaneToolSetHiddenMemento(CMapper::id(this), mHidden, hidden));
    mHidden = hidden;
    setModified(true);
}

// All three flags must fall together: Update() returns at once while the rectangle is valid, so
// clearing only the axes or the centre would leave the old square in place.
void CCutplaneToolObject::invalidate()
{
    mAxesValid = false;
    mCentreValid = false;
    mRectangleValid = false;
    setModified(true);
}

void CCutplaneToolObject::setBoundsAndSettings(const BoundingBox& box, const CutplaneSettings& settings)
{
    mStructureBox = box;
    mSettings = settings;
    invalidate();
}

void CCutplaneToolObject::setSettings(const CutplaneSettings& settings)
{
    mSettings = settings;
    invalidate();
}

void CCutplaneToolObject::updateAxes()
{
    if (mAxesValid)
        return;
    // The pan about y acts on a vector first, then the pitch about x, because each rotate call
    // multiplies on the right.
    QMatrix4x4 r;
    r.rotate(float(mSettings.pitch), 1.0f, 0.0f, 0.0f);
    r.rotate(float(mSettings.pan), 0.0f, 1.0f, 0.0f);
    mXAxis = mapped(r, {1.0, 0.0, 0.0});
    mYAxis = negated(mapped(r, {0.0, -1.0, 0.0}));
    if (mSettings.reverseX)
        mXAxis = negated(mXAxis);
    if (mSettings.reverseY)
        mYAxis = negated(mYAxis);
    // The swap comes after the reversals, so a reversed X axis ends up as a reversed Y axis.
    if (mSettings.swapXY)
        std::swap(mXAxis, mYAxis);
    if (mSettings.method == YZPlane) {
        mXAxis = negated(mXAxis);
        std::swap(mXAxis, mYAxis);
        mNormal = negated(Point3d::cross(mXAxis, mYAxis));
    } else {
        // Each flag flips the sign of this product, and the loop below flips it back. With
        // reverseX alone, -x cross y is -z, and one negation restores z; two flags cancel out.
        mNormal = Point3d::cross(mXAxis, mYAxis);
    }
    // The flags turn only the in-plane axes: the normal stays R (0, 0, 1).
    for (bool flag : {mSettings.reverseY, mSettings.reverseX, mSettings.swapXY})
        if (flag)
            mNormal = negated(mNormal);

    const Point3d c = mStructureBox.center();
    const Point3d d = Point3d::subtract(Point3d::add(c, mNormal), c);
    const double dd = Point3d::dot(d, d);
    // Gives the signed position of a point along the normal, measured from the box centre. A zero
    // normal yields 0 instead of a division by zero.
    auto along = [&](const Point3d& p) { return dd > 0.0 ? Point3d::dot(Point3d::subtract(p, c), d) / dd : 0.0; };
    mMinDistance = 0.0;
    mMaxDistance = 0.0;
    const Point3d lo = mStructureBox.minimum();
    const Point3d hi = mStructureBox.maximum();
    // The eight box corners give the range the plane can sweep. A cube of side 10 with normal (0,
    // 0, 1) gives -5 to 5.
    for (double z : {lo.z, hi.z})
        for (double y : {lo.y, hi.y})
            for (double x : {lo.x, hi.x}) {
                const double t = along({x, y, z});
                if (t < mMinDistance)
                    mMinDistance = t;
                else if (t > mMaxDistance)
                    mMaxDistance = t;
            }

    // Only the first point sets the elevation. It is projected onto the normal through the centre
    // and scaled by the limit on its side: -2 in a range of -5 to 5 becomes -0.4. Points outside
    // the range give -1 or 1, which also avoids dividing by a zero limit when the box is flat
    // along the normal. The result overwrites the stored position.
    if (mSettings.method == ThreePoints) {
        const Point3d p{mSettings.points[0].x, mSettings.points[0].y, mSettings.points[0].z};
        const Point3d q = Point3d::add(c, Point3d::scale(mNormal, Point3d::dot(mNormal, p) - Point3d::dot(mNormal, c)));
        const double l = along(q);
        double e = 0.0;
        if (std::fabs(l) < kMidPlaneSnap)
            e = 0.0;
        else if (l < 0.0)
            e = l < mMinDistance ? -1.0 : -std::fabs(l / mMinDistance);
        else
            e = l > mMaxDistance ? 1.0 : std::fabs(l / mMaxDistance);
        mSettings.position = e;
    }
    mAxesValid = true;
}

void CCutplaneToolObject::updateCentre()
{
    if (mCentreValid)
        return;
    // Must run before the position is read, since three-point mode computes it there.
    updateAxes();
    // Not clamped: elevations beyond [-1, 1] extrapolate.
    const double s = mMinDistance + (mSettings.position + 1.0) * 0.5 * (mMaxDistance - mMinDistance);
    mCentre = Point3d::add(mStructureBox.center(), Point3d::scale(mNormal, s));
    mPlane[0] = mNormal.x;
    mPlane[1] = mNormal.y;
    mPlane[2] = mNormal.z;
    // Completes the plane equation, so that normal · p + mPlane[3] is 0 for points on the plane.
    mPlane[3] = -Point3d::dot(mNormal, mCentre);
    mCentreValid = true;
    setModified(true);
}

void CCutplaneToolObject::Update()
{
    if (mRectangleValid)
        return;
    // Brings the centre, and through it the axes, up to date before either is used. A 3 x 4 x 12
    // box has diagonal 13, so the side is 13.325.
    updateCentre();
    const double size = kSquareScale * length(Point3d::subtract(mStructureBox.maximum(), mStructureBox.minimum())) / 2.0;
    const Point3d u = Point3d::scale(mXAxis, size);
    const Point3d v = Point3d::scale(mYAxis, size);
    // The corners run round the edge from corner 0, with corner 1 along X and corner 3 along Y;
    // PlaceArrows relies on that layout.
    mCorners[0] = Point3d::subtract(mCentre, Point3d::scale(Point3d::add(u, v), 0.5));
    mCorners[1] = Point3d::add(mCorners[0], u);
    mCorners[2] = Point3d::add(mCorners[1], v);
    mCorners[3] = Point3d::add(mCorners[0], v);
    mRectangleBox = BoundingBox();
    for (const Point3d& p : mCorners)
        BoundingBoxExtend(mRectangleBox, p);
    mRectangleValid = true;
}

// Returns the stored values without computing them, so after a settings change Update() has to run
// first. The same holds for corner(), which gives the origin for an index outside 0 to 3.
void CCutplaneToolObject::plane(double out[4]) const { std::copy(mPlane, mPlane + 4, out); }

Point3d CCutplaneToolObject::corner(int i) const { return i >= 0 && i < 4 ? mCorners[i] : Point3d{0.0, 0.0, 0.0}; }

// Update() does not call this, so the arrows and their share of Bounds() keep the last placement
// until it runs again.
void CCutplaneToolObject::PlaceArrows(const Point3d& corner0, const Point3d& corner1, const Point3d& corner3)
{
    if (!mXArrow || !mYArrow)
        return;
    const Point3d ex = Point3d::subtract(corner1, corner0);
    const Point3d ey = Point3d::subtract(corner3, corner0);
    const double l = kArrowOffsetShare * std::max(length(ex), length(ey));
    const Point3d x = normalised(ex);
    const Point3d y = normalised(ey);
    const Point3d foot = Point3d::subtract(Point3d::subtract(corner0, Point3d::scale(x, l)), Point3d::scale(y, l));
    struct Side {
        CutplaneAxisArrow* arrow;
        Point3d direction;
        Point3d end;
    };
    for (const Side& side : {Side{mXArrow, x, corner1}, Side{mYArrow, y, corner3}}) {
        CutplaneAxisArrow& a = *side.arrow;
        a.foot = foot;
        a.direction = side.direction;
        a.start = 0.0;
        // Measured from the shared foot to a point l beyond the far corner. For a square of side
        // 100, l is 2 and the length is sqrt(104² + 2²), about 104.02; the head adds 4 more.
        a.length = length(Point3d::subtract(Point3d::add(side.end, Point3d::scale(side.direction, l)), foot));
        a.radius = l * 0.25;
        a.headLength = 2.0 * l;
        a.box = arrowBox(a);
    }
}

BoundingBox CCutplaneToolObject::Bounds() const
{
    BoundingBox box = mStructureBox;
    if (mXArrow)
        box.unite(mXArrow->box);
    if (mYArrow)
        box.unite(mYArrow->box);
    return box;
}

void installCutplaneTool()
{
    // Reads the whole set, replaces one entry and writes it back, so factories installed by others
    // stay in place.
    NeighbourFactories factories = neighbourFactories();
    factories.cutplaneTool = makeCutplaneTool;
    setNeighbourFactories(factories);
}

} // namespace Zp3d
