#pragma once
// The scene object of one region or electrode of a loaded structure: the
// leaf of the structure's object tree, with the per-region display state the
// user edits (draw mode, label, visibility, transparency) behind undoable
// setters, its bounding box under a box mode and the range of a quantity
// over its nodes.

#include <zp3d/scene/scene_object.h>

#include <zp3d/geometry/gdb_primitives.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QString>

namespace Zp5d {
namespace Journal {
class CJournal;
}
} // namespace Zp5d

namespace Zp3d {

class CObjectMaterial;
class GDBRegion;
class GDBStructure;

class CObjectRegion : public CObject, public Zp5d::Journal::CMapper<CObjectRegion> {
public:
    // Appends itself to the material's list; records nothing.
    CObjectRegion(CObjectMaterial* material, GDBRegion* region, const QString& name, const QColor& colour,
                  Zp5d::Journal::CJournal* journal);
    // A copy for a copied scene: the region of the new geometry with the same
    // index; every display field copied. Not appended anywhere (the material's
    // copy does that).
    CObjectRegion(CObjectMaterial* material, const CObjectRegion& source, GDBStructure* geometry,
                  Zp5d::Journal::CJournal* journal);
    // The material deletes its regions; nothing is unlisted here.
    ~CObjectRegion() override;

    int type() const override { return ObjectRegion; }
    QString name() const override { return mName; }
    const QPixmap* icon() const override;
    // Undoable.
    void setHidden(bool hidden) override;

    // The undoable setters: false when the value equals the current one
    // (nothing recorded, nothing marked); otherwise the scene rebuilds its
    // region geometry.
    bool setDrawMode(int mode);
    bool setLabelText(const QString& text);
    bool setLabelColor(const QColor& colour);
    bool setShowLabel(bool show);
    bool setTransparent(bool transparent);

    // Label text, label colour, show label, visible, opaque, deselected, draw
    // mode DrawModeDefault, through the setters; true when any of them
    // (deselection aside) changed.
    bool restoreDefaults();

    // The geometry region's box when the region counts for the mode, else empty.
    BoundingBox boundingBox(int mode) const;
    // The largest (smallest) value of quantity k over the region's nodes, in
    // its own value sets: over its elements, or its faces when it has none. False
    // for k out of range (out untouched) or when no node has a value.
    bool maxValue(int k, double& out) const;
    bool minValue(int k, double& out) const;

    // Gas or air that the preferences leave out.
    bool isSuppressed() const;

    GDBRegion* geometryRegion() const { return mRegion; }
    CObjectMaterial* material() const { return mMaterial; }
    Zp5d::Journal::CJournal* journal() const { return mJournal; }
    const QColor& colour() const { return mColour; }
    int drawMode() const { return mDrawMode; }
    const QString& labelText() const { return mLabelText; }
    const QColor& labelColor() const { return mLabelColor; }
    bool showLabel() const { return mShowLabel; }
    bool isTransparent() const { return mTransparent; }
    const Point3d& labelLineStart() const { return mLabelLineStart; }
    const Point3d& labelLineEnd() const { return mLabelLineEnd; }
    // Placed by the structure object; no step.
    void setLabelLine(const Point3d& start, const Point3d& end);

private:
    bool isElectrodeRegion() const;
    void markRegionsChanged();
    template <class M, class V>
    bool set(V& field, const V& value);
    template <class Better>
    bool valueRange(int k, double start, double& out, Better better) const;

    GDBRegion* mRegion;
    CObjectMaterial* mMaterial;
    Zp5d::Journal::CJournal* mJournal;
    QString mLabelText;
    QColor mLabelColor;
    Point3d mLabelLineStart{0.0, 0.0, 0.0};
    Point3d mLabelLineEnd{0.0, 0.0, 0.0};
    bool mShowLabel;
    QString mName;
    QColor mColour;
    int mDrawMode = DrawModeDefault;
    bool mTransparent = false;
};

} // namespace Zp3d
