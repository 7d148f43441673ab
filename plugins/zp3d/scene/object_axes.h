#pragma once
// The scene's coordinate system: three axes X, Y and Z along three edges of a
// frame 2.5 % larger than the structure's box, each with an automatic
// division, major and minor ticks, labels on the major ticks and a name, all
// undoable. The container lays the axes out and marks itself for the view's
// rebuild whenever an axis setting changes.

#include <zp3d/scene/axis_ticks.h>
#include <zp3d/scene/scene_overlays.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QString>

#include <vector>

namespace Zp3d {

class CAxisContainerObject;
class Scene;

class CAxisObject : public CObjectAxis, public Zp5d::Journal::CMapper<CAxisObject> {
public:
    CAxisObject(CAxisContainerObject* container, const QColor& axisColour, int index, const QString& labelText,
                CJournal* journal);
    // A copy for a copied scene; not appended anywhere.
    CAxisObject(CAxisContainerObject* container, const CAxisObject& source, CJournal* journal);
    // Takes itself out of the container's list; when it was there the
    // coordinate system is no longer shown and the whole scene is rebuilt.
    ~CAxisObject() override;

    int type() const override { return ObjectAxis; }
    QString name() const override;
    const QPixmap* icon() const override;
    // The undoable setAxisHidden once laid out; nothing before.
    void setHidden(bool hidden) override;
    bool isShownInBrowser() const override { return mLaidOut; }
    int drawMode() const override { return mDrawMode; }

    // Undoable: false when the value equals the current one; otherwise the
    // container is marked for the rebuild.
    bool setMinimum(double value);
    bool setMaximum(double value);
    bool setDivision(double value);
    bool setNumMinorTicks(int value);
    bool setAxisDrawMode(int value);
    bool setAxisColor(const QColor& colour);
    bool setLabelColor(const QColor& colour);
    bool setAxisHidden(bool hidden);
    bool setLabelHidden(bool hidden);
    bool setDivisionLabelsHidden(bool hidden);

    // Visible, deselected, both labels shown, label colour, axis colour, draw
    // mode, minimum, maximum and division back to the automatic ones, 4
    // ticks, through the setters; true when any of them changed.
    bool restoreDefaults();

    // Fits the axis from start to end at the origin; the first layout fixes
    // the automatic division, later ones keep the division.
    void layout(const Point3d& origin, double labelSize, double tickSize, double start, double end,
                const Point3d& labelOffset);
    // The ticks of the current minimum, maximum, division and tick count.
    std::vector<TickValue> computeTickValues() const;
    // The automatic division of the current minimum and maximum.
    double autoDivision() const;

    // The unit vector of the axis index.
    const Vector& direction() const;
    static const Vector& direction(int index);
    static QColor defaultColor(int index);

    int index() const { return mIndex; }
    const QString& labelText() const { return mLabelText; }
    const QColor& axisColor() const { return mAxisColor; }
    const QColor& labelColor() const { return mLabelColor; }
    const Point3d& origin() const { return mOrigin; }
    const BoundingBox& boundingBox() const { return mBox; }
    double minimum() const { return mMinimum; }
    double maximum() const { return mMaximum; }
    double division() const { return mDivision; }
    double automaticMinimum() const { return mAutoMinimum; }
    double automaticMaximum() const { return mAutoMaximum; }
    double automaticDivision() const { return mAutoDivision; }
    double tickSize() const { return mTickSize; }
    double labelSize() const { return mLabelSize; }
    int numMinorTicks() const { return mTicksPerDivision; }
    bool isLabelHidden() const { return mLabelHidden; }
    bool isDivisionLabelsHidden() const { return mDivisionLabelsHidden; }
    bool isLaidOut() const { return mLaidOut; }
    const std::vector<AxisTick>& ticks() const { return mTicks; }
    CAxisContainerObject* container() const { return mContainer; }

    // Ticks per division when the axis is made and after restoreDefaults.
    static constexpr int kDefaultTicks = 4;

private:
    friend class CAxisContainerObject;
    template <class M, class V>
    bool set(V& field, const V& value);

    std::vector<AxisTick> mTicks;
    CAxisContainerObject* mContainer;
    CJournal* mJournal;
    QColor mAxisColor;
    QColor mLabelColor;
    QString mLabelText;
    Point3d mOrigin{0.0, 0.0, 0.0};
    BoundingBox mBox;
    double mMinimum = 0.0;
    double mMaximum = 0.0;
    double mDivision = 0.0;
    double mAutoMinimum = 0.0;
    double mAutoMaximum = 0.0;
    double mAutoDivision = 0.0;
    double mTickSize = 0.0;
    double mLabelSize = 0.0;
    int mDrawMode;
    int mIndex;
    int mTicksPerDivision = kDefaultTicks;
    bool mLabelHidden = false;
    bool mDivisionLabelsHidden = false;
    bool mLaidOut = false;
};

class CAxisContainerObject : public CObjectAxisContainer, public Zp5d::Journal::CMapper<CAxisContainerObject> {
public:
    CAxisContainerObject(Scene* scene, CJournal* journal);
    CAxisContainerObject(Scene* scene, const CAxisContainerObject& source, CJournal* journal);
    ~CAxisContainerObject() override;

    int type() const override { return ObjectAxisContainer; }
    QString name() const override;
    const QPixmap* icon() const override;
    // Hidden while not shown, else only when every axis is hidden.
    bool isHidden() const override;
    // Each axis in turn, once shown; nothing before.
    void setHidden(bool hidden) override;
    bool isShownInBrowser() const override { return mShown; }

    const std::vector<CObject*>& axes() const override { return mAxes; }
    void fit(const BoundingBox& box) override { layoutAxes(box); }
    void clearFitted() override { mShown = false; }
    BoundingBox boundingBox() const override { return mBox; }
    bool resetDefaults() override { return restoreDefaults(); }
    CObjectAxisContainer* clone(Scene* scene, CJournal* journal) const override;

    // Lays the three axes out around a non-empty box, the frame 2.5 % of the
    // (model-scaled) diagonal larger on every side, and shows the container.
    void layoutAxes(const BoundingBox& box);
    // The union of the axes' boxes.
    void updateBoundingBox();
    bool restoreDefaults();

    CAxisObject* axis(int index) const;
    Scene* scene() const { return mScene; }
    // Taken out of the list by an axis's destructor; true when it was there.
    bool removeAxis(CAxisObject* axis);
    void setShown(bool shown) { mShown = shown; }

    // The frame's margin as a share of the box's diagonal.
    static constexpr double kMarginShare = 0.025;

private:
    std::vector<CObject*> mAxes;
    BoundingBox mBox;
    Scene* mScene;
    bool mShown = false;
};

// The model-scale factors the axes and their renderer compensate: the
// diagonal of the scene camera's model matrix, 1 on the axes whose
// "/ModelView/Scale?Enabled" preference is off (all 1 without a scene).
void sceneModelScale(const Scene* scene, double scale[3]);

} // namespace Zp3d
