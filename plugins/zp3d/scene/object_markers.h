#pragma once
// Named points the user places in the scene, drawn as a pin with a label.
// Creating and deleting a marker are undo steps like every change of its
// name, position, colours and visibility; the steps find markers and their
// container by undo id, and a marker brought back by undo keeps its old id.

#include <zp3d/scene/scene_overlays.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QString>

#include <vector>

namespace Zp3d {

class CMarkerContainerObject;
class Scene;

class CMarkerObject : public CObject, public Zp5d::Journal::CMapper<CMarkerObject> {
public:
    // Appends itself to the container (marking it) and records its creation
    // while the journal records.
    CMarkerObject(const QString& name, CMarkerContainerObject* container, const Point3d& position,
                  const QColor& colour, const QColor& textColour, bool hidden, CJournal* journal);
    // A copy for a copied scene: appends nothing, records nothing.
    CMarkerObject(CMarkerContainerObject* container, const CMarkerObject& source, CJournal* journal);
    // Takes itself out of the container (marking it) and records its removal
    // while the journal records.
    ~CMarkerObject() override;

    int type() const override { return ObjectMarker; }
    QString name() const override { return mName; }
    const QPixmap* icon() const override;
    void setHidden(bool hidden) override { setMarkerHidden(hidden); }

    // Undoable; false when unchanged. The position is unchanged only when all
    // three coordinates compare equal.
    bool setName(const QString& name);
    bool setPosition(const Point3d& position);
    bool setColor(const QColor& colour);
    bool setTextColor(const QColor& colour);
    bool setMarkerHidden(bool hidden);

    // Visible, dark yellow, the foreground colour for the text, deselected.
    bool restoreDefaults();

    // "(x, y, z)" with 8 significant digits each, "name: " in front when named.
    QString text() const;

    const Point3d& position() const { return mPosition; }
    const QColor& color() const { return mColour; }
    const QColor& textColor() const { return mTextColour; }
    CMarkerContainerObject* container() const { return mContainer; }
    CJournal* journal() const { return mJournal; }

private:
    template <class M, class V>
    bool set(V& field, const V& value);

    QString mName;
    Point3d mPosition;
    QColor mColour;
    QColor mTextColour;
    CMarkerContainerObject* mContainer;
    CJournal* mJournal;
};

class CMarkerContainerObject : public CObjectMarkerContainer, public Zp5d::Journal::CMapper<CMarkerContainerObject> {
public:
    CMarkerContainerObject(Scene* scene, CJournal* journal);
    CMarkerContainerObject(Scene* scene, const CMarkerContainerObject& source, CJournal* journal);
    // Releases the list only: the markers are deleted by deleteAll or one by one.
    ~CMarkerContainerObject() override;

    int type() const override { return ObjectMarkerContainer; }
    QString name() const override;
    const QPixmap* icon() const override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    bool isShownInBrowser() const override { return !mMarkers.empty(); }

    const std::vector<CObject*>& markers() const override { return mMarkers; }
    void deleteAll() override { deleteAllMarkers(); }
    bool resetDefaults() override { return restoreDefaults(); }
    CObjectMarkerContainer* clone(Scene* scene, CJournal* journal) const override;

    // Deletes every marker (one step each while recording); true when there
    // was any, and then the container is marked for the rebuild.
    bool deleteAllMarkers();
    bool restoreDefaults();

    void append(CMarkerObject* marker);
    // True when the marker was in the list.
    bool remove(CMarkerObject* marker);
    // Moves a marker of the list to an index (past the end: to the end).
    void moveTo(CMarkerObject* marker, size_t index);
    Scene* scene() const { return mScene; }
    CJournal* journal() const { return mJournal; }

private:
    std::vector<CObject*> mMarkers;
    Scene* mScene;
    CJournal* mJournal;
};

} // namespace Zp3d
