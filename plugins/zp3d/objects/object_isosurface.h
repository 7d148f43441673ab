#pragma once
// The isosurfaces of the 3D scene: one quantity at one value, optionally
// restricted to one material group, with the triangle mesh extracted once at
// construction, and the container that owns the isosurfaces of a structure
// object. Creation, deletion and every property change are recorded in the
// view's journal; mementos find objects again by their undo ids, so undo and
// redo re-create them under their old ids.

#include <zp3d/geometry/isosurface_mesh.h>
#include <zp3d/scene/scene_neighbours.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QString>

#include <vector>

namespace Zp3d {

class CIsosurfaceContainerObject;
class GDBImpurity;
class GDBStructure;
class Scene;
struct GDBMaterial;

// Below this magnitude the value of "Net Doping" is a junction.
constexpr double kJunctionTolerance = 1e-5;

class CIsosurfaceObject : public CObjectIsosurface, public Zp5d::Journal::CMapper<CIsosurfaceObject> {
public:
    // Extracts the mesh, joins the container (when given) and records the
    // creation while the journal records.
    CIsosurfaceObject(const QString& name, const QColor& colour, CIsosurfaceContainerObject* container, Scene* scene,
                      GDBStructure* geometry, GDBImpurity* quantity, double isoValue, GDBMaterial* group, int drawMode,
                      bool hidden, CJournal* journal);
    // A copy for the container of a cloned structure object; the mesh is
    // copied, not extracted again. Records nothing and joins no container.
    static CIsosurfaceObject* Clone(CIsosurfaceContainerObject* container, const CIsosurfaceObject& source,
                                    CJournal* journal);
    // Leaves the container and records the deletion while the journal records.
    ~CIsosurfaceObject() override;

    int type() const override { return ObjectIsosurface; }
    QString name() const override { return mName; }
    const QPixmap* icon() const override;
    void setHidden(bool hidden) override { SetHidden(hidden); }

    // The undoable setters: an equal value records and marks nothing.
    void SetColor(const QColor& colour);
    void SetDrawMode(int mode);
    void SetHidden(bool hidden);
    bool ResetDisplay() override;

    int drawMode() const override { return mDrawMode; }
    QColor colour() const override { return mColour; }
    std::size_t triangleCount() const override { return mTriangles.size(); }
    const std::vector<IsoVertex>& vertices() const override { return mVertices; }
    const std::vector<IsosurfaceTriangle>& triangles() const override { return mTriangles; }
    const std::vector<IsosurfaceEdge>& outlineEdges() const override { return mOutline; }

    const QString& quantityLabel() const { return mLabel; }
    double isoValue() const { return mIsoValue; }
    GDBImpurity* quantity() const { return mQuantity; }
    GDBMaterial* materialGroup() const { return mGroup; }
    CIsosurfaceContainerObject* container() const { return mContainer; }
    Scene* scene() const { return mScene; }
    GDBStructure* geometry() const { return mGeometry; }
    CJournal* journal() const { return mJournal; }
    bool isJunction() const;

private:
    struct CloneTag {};
    CIsosurfaceObject(CloneTag, CIsosurfaceContainerObject* container, const CIsosurfaceObject& source,
                      CJournal* journal);
    void markChanged();

    CIsosurfaceContainerObject* mContainer;
    CJournal* mJournal;
    Scene* mScene;
    GDBStructure* mGeometry;
    GDBImpurity* mQuantity;
    GDBMaterial* mGroup;
    QString mName;
    QString mLabel;
    QColor mColour;
    std::vector<IsoVertex> mVertices;
    std::vector<IsosurfaceTriangle> mTriangles;
    std::vector<IsosurfaceEdge> mOutline;
    double mIsoValue;
    int mDrawMode;
};

class CIsosurfaceContainerObject : public CObjectIsosurfaceContainer,
                                   public Zp5d::Journal::CMapper<CIsosurfaceContainerObject> {
public:
    // Becomes the structure object's container; records its creation.
    CIsosurfaceContainerObject(CObjectStruct* structure, CJournal* journal);
    // Deletes its isosurfaces (each recording its deletion), clears the
    // structure object's pointer and records its own deletion.
    ~CIsosurfaceContainerObject() override;

    int type() const override { return ObjectIsosurfaceContainer; }
    QString name() const override;
    const QPixmap* icon() const override;
    // Not shown, or every isosurface hidden (an empty container too).
    bool isHidden() const override;
    // Each isosurface in turn, while shown; one recorded step each.
    void setHidden(bool hidden) override;
    // The scene's isosurface display switch.
    bool isShownInBrowser() const override;

    const std::vector<CObjectIsosurface*>& isosurfaces() const override { return mList; }
    bool ResetDisplay() override;
    // A copy with copies of the isosurfaces; records nothing and leaves the
    // structure object's pointer to the caller.
    CObjectIsosurfaceContainer* Clone(CObjectStruct* structure, CJournal* journal) const override;

    CObjectStruct* structure() const { return mStructure; }

    // The list is kept by the isosurfaces themselves.
    void insert(CIsosurfaceObject* isosurface, std::size_t position);
    void remove(CIsosurfaceObject* isosurface);
    // Position in the list; the size when absent.
    std::size_t indexOf(const CIsosurfaceObject* isosurface) const;

private:
    struct CloneTag {};
    CIsosurfaceContainerObject(CloneTag, CObjectStruct* structure, CJournal* journal);

    std::vector<CObjectIsosurface*> mList;
    CObjectStruct* mStructure;
    CJournal* mJournal;
};

// Hands the isosurface and container constructors to the scene's table,
// keeping its other entries.
void installIsosurfaceObjects();

} // namespace Zp3d
