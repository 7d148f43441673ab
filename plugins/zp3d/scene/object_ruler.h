#pragma once
// Rulers: a measured line between two points of the structure with major and
// minor ticks, distance labels and the values of the structure's quantities
// at both ends. Every change of an anchored ruler is undoable; creating and
// deleting one are steps that bring it back under its old id, its quantities
// returning through their own add and remove steps in journal order. A ruler
// that is not anchored belongs to the ruler window alone and records nothing.

#include <zp3d/scene/axis_ticks.h>
#include <zp3d/scene/scene_overlays.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace Zp3d {

class CRulerContainerObject;
class Scene;

struct RulerQuantity {
    QString name;
    double startValue = 0.0;
    double endValue = 0.0;
};

class CRulerObject : public CObjectRuler, public Zp5d::Journal::CMapper<CRulerObject> {
public:
    // An anchored ruler appends itself to the container and records its creation.
    CRulerObject(const QString& name, CRulerContainerObject* container, const Point3d& start, const Point3d& end,
                 double width, bool anchored, int tickCount, const QColor& rulerColor, bool hidden,
                 const QColor& tickColor, bool ticksHidden, const QColor& labelColor, bool labelsHidden,
                 CJournal* journal);
    // A copy for a copied scene: no quantities, no ticks; records nothing.
    CRulerObject(CRulerContainerObject* container, const CRulerObject& source, CJournal* journal);
    // An anchored ruler leaves the list, takes its quantities off one by one
    // (each a removal step) and records its deletion.
    ~CRulerObject() override;

    int type() const override { return ObjectRuler; }
    QString name() const override { return mName; }
    const QPixmap* icon() const override;
    void setHidden(bool hidden) override { setRulerHidden(hidden); }

    bool ticksOutOfDate() const override { return mChanged; }
    void computeTicks() override;
    QColor labelColor() const override { return mLabelColor; }

    // Undoable while anchored; false when unchanged.
    bool setRulerHidden(bool hidden);
    bool setRulerColor(const QColor& colour);
    bool setTicksHidden(bool hidden);
    bool setTickColor(const QColor& colour);
    // Counts above kMaxTickCount are taken as kMaxTickCount.
    bool setTickCount(int count);
    bool setLabelsHidden(bool hidden);
    bool setLabelColor(const QColor& colour);

    void addQuantity(const RulerQuantity& quantity);
    // Removes the first quantity equal in name and both values; marks the
    // ruler changed in every case.
    void removeQuantity(const RulerQuantity& quantity);
    // The names in display order: as added, or sorted naturally (case
    // sensitive) while "/Miscellaneous/SortQuantity" is on.
    void quantityNames(QStringList& names) const;
    // Of the i-th quantity in display order; 0 out of range.
    double startValue(int i) const;
    double endValue(int i) const;
    double delta(int i) const;
    const std::vector<RulerQuantity>& quantities() const { return mQuantities; }

    bool restoreDefaults();
    // The box of both ends grown by half the width on every side.
    BoundingBox boundingBox() const;

    static double majorStep(double x) { return rulerMajorStep(x); }
    static std::vector<TickValue> tickValues(double x, int n) { return rulerTickValues(x, n); }
    // The label displacement direction for a ruler direction.
    static Point3d labelDirection(const Vector& direction);

    const Point3d& start() const { return mStart; }
    const Point3d& end() const { return mEnd; }
    const Vector& direction() const { return mDirection; }
    double width() const { return mWidth; }
    int tickCount() const { return mTickCount; }
    const QColor& rulerColor() const { return mRulerColor; }
    const QColor& tickColor() const { return mTickColor; }
    bool areTicksHidden() const { return mTicksHidden; }
    bool areLabelsHidden() const { return mLabelsHidden; }
    bool isAnchored() const { return mAnchored; }
    const std::vector<AxisTick>& ticks() const { return mTicks; }
    CRulerContainerObject* container() const { return mContainer; }
    CJournal* journal() const { return mJournal; }

    static constexpr int kDefaultTickCount = 5;
    // A tick count from a set file is cut to this: more rings than pixels.
    static constexpr int kMaxTickCount = 100;

private:
    template <class M, class V>
    bool set(V& field, const V& value);
    bool records() const;
    void markChanged();
    std::vector<int> displayOrder() const;

    std::vector<AxisTick> mTicks;
    std::vector<RulerQuantity> mQuantities;
    QString mName;
    QColor mRulerColor;
    QColor mTickColor;
    QColor mLabelColor;
    Point3d mStart;
    Point3d mEnd;
    Vector mDirection;
    double mWidth;
    CRulerContainerObject* mContainer;
    CJournal* mJournal;
    int mTickCount;
    bool mTicksHidden;
    bool mLabelsHidden;
    bool mAnchored;
    bool mChanged = true;
};

class CRulerContainerObject : public CObjectRulerContainer, public Zp5d::Journal::CMapper<CRulerContainerObject> {
public:
    CRulerContainerObject(Scene* scene, CJournal* journal);
    CRulerContainerObject(Scene* scene, const CRulerContainerObject& source, CJournal* journal);
    ~CRulerContainerObject() override;

    int type() const override { return ObjectRulerContainer; }
    QString name() const override;
    const QPixmap* icon() const override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    bool isShownInBrowser() const override { return !mRulers.empty(); }

    const std::vector<CObject*>& rulers() const override { return mRulers; }
    void deleteRuler(CObject* ruler) override { deleteOne(ruler); }
    void deleteAll() override { deleteAllRulers(); }
    BoundingBox boundingBox() const override;
    bool resetDefaults() override { return restoreDefaults(); }
    CObjectRulerContainer* clone(Scene* scene, CJournal* journal) const override;

    // True when the ruler was in the list (and is deleted now).
    bool deleteOne(CObject* ruler);
    // True when there was any ruler; the container is then marked.
    bool deleteAllRulers();
    bool restoreDefaults();

    void append(CRulerObject* ruler);
    bool remove(CRulerObject* ruler);
    // Moves a ruler of the list to an index (past the end: to the end).
    void moveTo(CRulerObject* ruler, size_t index);
    Scene* scene() const { return mScene; }
    CJournal* journal() const { return mJournal; }

private:
    std::vector<CObject*> mRulers;
    Scene* mScene;
    CJournal* mJournal;
};

// What the ruler tool makes from a drag: "Ruler #n" with the process-wide
// counter, width 0.02 x the scene box's radius, 5 ticks, the preference
// colours, one quantity per given value pair; an anchored ruler's creation
// is committed as "Create Ruler".
CRulerObject* createToolRuler(Scene* scene, const Point3d& start, const Point3d& end, bool anchored,
                              const std::vector<RulerQuantity>& quantities);
// The ruler width as a share of the scene box's radius.
constexpr double kToolRulerWidthShare = 0.02;

} // namespace Zp3d
