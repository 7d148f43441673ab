// The property sets of one isosurface and of all isosurfaces, of one ray
// trace and of all ray traces, and of the vector set. The containers' plain
// "Visible" choices go through the container, which passes them on only
// while the scene displays isosurfaces or rays; their "(Various)" restores
// each child directly. A container may be momentarily empty (an undo can
// bring it back before its children), so no choice assumes a first child.

#include <zp3d/browser/property_set.h>
#include <zp3d/browser/property_sets.h>
#include <zp3d/browser/props_common.h>

#include <zp3d/objects/object_isosurface.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/render/ray_traces.h>

#include <QtGlobal>

namespace Zp3d {
namespace {

using Zp5d::PropertyEditor::CTreeView;

// Isosurface draw modes by choice index: solid, meshed, solid and meshed.
constexpr int kIsosurfaceModeCount = 3;
// Ray and vector draw modes: lines, cylinders.
constexpr int kLineModeCount = 2;
// The thickness a ray may be given, in pixels.
constexpr int kRayThicknessMinimum = 1;
constexpr int kRayThicknessMaximum = 5;
// The vector palettes 0 .. 7 (7 the fixed colour).
constexpr int kVectorPaletteCount = 8;
// Values and wavelengths are shown like "%g": 6 significant digits.
constexpr int kValueDigits = 6;

QStringList isosurfaceModeChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Solid"), QT_TRANSLATE_NOOP("CObjectBrowser", "Meshed"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Solid and Meshed")});
}

QStringList lineModeChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Lines"), QT_TRANSLATE_NOOP("CObjectBrowser", "Cylinder")});
}

// The list of the vector panel of the display dialog, in palette order
// (a test holds it against the vector set's own names).
QStringList paletteChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Blue To Red"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Red To Blue"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Rainbow"), QT_TRANSLATE_NOOP("CObjectBrowser", "Grays"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Reds"), QT_TRANSLATE_NOOP("CObjectBrowser", "Greens"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Blues"), QT_TRANSLATE_NOOP("CObjectBrowser", "Fixed")});
}

// Modes 1 and 2 show as themselves, anything else as solid.
int isosurfaceModeIndex(int mode) { return mode == 1 || mode == 2 ? mode : 0; }

// -------------------------------------------------------------- isosurfaces

class CIsosurfaceProperties final : public CProperties {
public:
    CIsosurfaceProperties(CSceneObjectBrowser* browser, CIsosurfaceObject* isosurface)
        : CProperties(browser, isosurface, isosurface->journal()), mIsosurface(isosurface)
    {
    }

    void Build(CTreeView* editor) override
    {
        CIsosurfaceObject* s = mIsosurface;
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Isosurface"));
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Quantity"), s->quantityLabel());
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Value"), formatPropertyValue(s->isoValue()));
        addBool(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Isosurface Visible"),
            [s](const bool& visible) { s->SetHidden(!visible); }, [s] { return !s->isHidden(); });
        addColor(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), QT_TRANSLATE_NOOP("Undo", "Isosurface Color"),
            [s](const QColor& c) { s->SetColor(c); }, [s] { return s->colour(); });
        addCombo(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Draw"), isosurfaceModeChoices(),
            QT_TRANSLATE_NOOP("Undo", "Isosurface Draw Mode"),
            [s](const int& index) {
                if (index >= 0 && index < kIsosurfaceModeCount)
                    s->SetDrawMode(index);
            },
            [s] { return isosurfaceModeIndex(s->drawMode()); });
    }

private:
    CIsosurfaceObject* mIsosurface;
};

// The container's "Draw": the first isosurface's mode is the reference. A
// container without isosurfaces shows "Solid", not various, and its choices
// change nothing.
class CIsosurfacesDrawMode final : public CChoiceRecord {
public:
    CIsosurfacesDrawMode(const QString& undoLabel, CIsosurfaceContainerObject* container)
        : CChoiceRecord(undoLabel, isosurfaceModeChoices()), mContainer(container)
    {
        const std::vector<CObjectIsosurface*>& list = container->isosurfaces();
        const int reference = list.empty() ? 0 : list.front()->drawMode();
        bool various = false;
        for (CObjectIsosurface* s : list) {
            mModes.push_back(s->drawMode());
            various = various || s->drawMode() != reference;
        }
        initialise(various ? 0 : isosurfaceModeIndex(reference), various);
    }

    void applyIndex(int index) override
    {
        const std::vector<CObjectIsosurface*> list = mContainer->isosurfaces();
        if (isVarious() && index == 0) {
            for (std::size_t i = 0; i < list.size() && i < mModes.size(); ++i)
                setMode(list[i], mModes[i]);
        } else if (const int plain = plainChoice(index); plain >= 0) {
            for (CObjectIsosurface* s : list)
                setMode(s, plain);
        }
        setCurrentIndex(index);
    }

private:
    static void setMode(CObjectIsosurface* s, int mode)
    {
        if (auto* object = dynamic_cast<CIsosurfaceObject*>(s))
            object->SetDrawMode(mode);
    }

    CIsosurfaceContainerObject* mContainer;
    std::vector<int> mModes;
};

template <class T>
std::function<std::vector<CObject*>()> childrenOf(const std::vector<T*>& list)
{
    const std::vector<T*>* l = &list;
    return [l] { return std::vector<CObject*>(l->begin(), l->end()); };
}

CJournal* structureJournal(CObjectStruct* structure) { return structure ? structure->journal() : nullptr; }

class CIsosurfaceContainerProperties final : public CProperties {
public:
    CIsosurfaceContainerProperties(CSceneObjectBrowser* browser, CIsosurfaceContainerObject* container)
        : CProperties(browser, container, structureJournal(container->structure())),
          mVisible(trUndo(QT_TRANSLATE_NOOP("Undo", "Isosurfaces Visible")), container,
                   childrenOf(container->isosurfaces())),
          mDraw(trUndo(QT_TRANSLATE_NOOP("Undo", "Isosurfaces Draw Mode")), container)
    {
    }

    void Build(CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Isosurfaces"));
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), &mVisible);
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Draw"), &mDraw);
    }

private:
    CChildrenVisibility mVisible;
    CIsosurfacesDrawMode mDraw;
};

// --------------------------------------------------------------------- rays

class CRayProperties final : public CProperties {
public:
    CRayProperties(CSceneObjectBrowser* browser, CRayTraceObject* ray)
        : CProperties(browser, ray, ray->journal()), mRay(ray)
    {
    }

    void Build(CTreeView* editor) override
    {
        CRayTraceObject* r = mRay;
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Ray Trace"));
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Name"), r->name());
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Wavelength"), formatPropertyValue(r->wavelength()));
        addBool(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Ray Trace Visible"),
            [r](const bool& visible) { r->SetHidden(!visible); }, [r] { return !r->isHidden(); });
        addColor(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), QT_TRANSLATE_NOOP("Undo", "Ray Trace Color"),
            [r](const QColor& c) { r->SetColor(c); }, [r] { return r->colour(); });
        // Only mode 1 is a cylinder here (the container counts any mode but 0).
        addCombo(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Draw"), lineModeChoices(),
            QT_TRANSLATE_NOOP("Undo", "Ray Trace Draw Mode"),
            [r](const int& index) {
                if (index >= 0 && index < kLineModeCount)
                    r->SetRayDrawMode(index);
            },
            [r] { return r->drawMode() == Cylinder ? 1 : 0; });
        addInt(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Thickness"), kRayThicknessMinimum, kRayThicknessMaximum,
            QT_TRANSLATE_NOOP("Undo", "Ray Trace Thickness"), [r](const int& n) { r->SetThickness(n); },
            [r] { return r->thickness(); });
    }

private:
    CRayTraceObject* mRay;
};

// The rays' draw mode over the container: "Lines" for mode 0, "Cylinder" for
// any other. m rays with mode 0 of n: various when 0 < m < n; index 0 when
// various or m = n (no ray too), else 1. It sets each ray directly, whether
// the scene displays rays or not.
class CRayChildrenDrawMode final : public CChoiceRecord {
public:
    CRayChildrenDrawMode(const QString& undoLabel, CRayContainerObject* container)
        : CChoiceRecord(undoLabel, lineModeChoices()), mContainer(container)
    {
        std::size_t lines = 0;
        for (CObjectRayTrace* ray : container->traces()) {
            mModes.push_back(ray->drawMode());
            lines += ray->drawMode() == Lines ? 1 : 0;
        }
        const bool various = lines > 0 && lines < mModes.size();
        initialise(various || lines == mModes.size() ? 0 : 1, various);
    }

    void applyIndex(int index) override
    {
        const std::vector<CObjectRayTrace*> rays = mContainer->traces();
        if (isVarious() && index == 0) {
            for (std::size_t i = 0; i < rays.size() && i < mModes.size(); ++i)
                setMode(rays[i], mModes[i]);
        } else if (const int plain = plainChoice(index); plain >= 0) {
            for (CObjectRayTrace* ray : rays)
                setMode(ray, plain);
        }
        setCurrentIndex(index);
    }

private:
    static void setMode(CObjectRayTrace* ray, int mode)
    {
        if (auto* object = dynamic_cast<CRayTraceObject*>(ray))
            object->SetRayDrawMode(mode);
    }

    CRayContainerObject* mContainer;
    std::vector<int> mModes;
};

class CRayContainerProperties final : public CProperties {
public:
    CRayContainerProperties(CSceneObjectBrowser* browser, CRayContainerObject* container)
        : CProperties(browser, container, structureJournal(container->structure())),
          mVisible(trUndo(QT_TRANSLATE_NOOP("Undo", "Ray Traces Visible")), container,
                   childrenOf(container->traces())),
          mDraw(trUndo(QT_TRANSLATE_NOOP("Undo", "Ray Traces Draw Mode")), container)
    {
    }

    void Build(CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Ray Traces"));
        // Plain choices do nothing while the scene displays no rays (the
        // container's setHidden waits for the display); "(Various)" restores
        // each ray directly.
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), &mVisible);
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Draw"), &mDraw);
    }

private:
    CChildrenVisibility mVisible;
    CRayChildrenDrawMode mDraw;
};

// --------------------------------------------------------------- vector set

class CVectorSetProperties final : public CProperties {
public:
    CVectorSetProperties(CSceneObjectBrowser* browser, CVectorSetObject* vectors)
        : CProperties(browser, vectors, structureJournal(vectors->structureObject())), mVectors(vectors)
    {
    }

    void Build(CTreeView* editor) override
    {
        CVectorSetObject* v = mVectors;
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Vector Set"));
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Quantity"), v->quantityName());
        addBool(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Vector Set Visible"),
            [v](const bool& visible) { v->SetHidden(!visible); }, [v] { return !v->isHidden(); });
        addCombo(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Colors"), paletteChoices(),
            QT_TRANSLATE_NOOP("Undo", "Vector Set Colors"),
            [v](const int& index) {
                if (index >= 0 && index < kVectorPaletteCount)
                    v->SetPaletteType(index);
            },
            [v] { return paletteIndex(v->paletteType()); });
        addCombo(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Draw"), lineModeChoices(),
            QT_TRANSLATE_NOOP("Undo", "Vector Set Draw Mode"),
            [v](const int& index) {
                if (index >= 0 && index < kLineModeCount)
                    v->SetVectorDrawMode(index);
            },
            [v] { return v->vectorDrawMode() == 1 ? 1 : 0; });
    }

private:
    // A palette type outside the list shows as the first entry.
    static int paletteIndex(int type) { return type >= 1 && type < kVectorPaletteCount ? type : 0; }

    CVectorSetObject* mVectors;
};

} // namespace

QString formatPropertyValue(double value) { return QString::number(value, 'g', kValueDigits); }

QStringList vectorPaletteChoices() { return paletteChoices(); }

CProperties* makeIsosurfaceProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* isosurface = dynamic_cast<CIsosurfaceObject*>(object);
    return isosurface ? new CIsosurfaceProperties(browser, isosurface) : nullptr;
}

CProperties* makeIsosurfaceContainerProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* container = dynamic_cast<CIsosurfaceContainerObject*>(object);
    return container ? new CIsosurfaceContainerProperties(browser, container) : nullptr;
}

CProperties* makeRayProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* ray = dynamic_cast<CRayTraceObject*>(object);
    return ray ? new CRayProperties(browser, ray) : nullptr;
}

CProperties* makeRayContainerProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* container = dynamic_cast<CRayContainerObject*>(object);
    return container ? new CRayContainerProperties(browser, container) : nullptr;
}

CProperties* makeVectorSetProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* vectors = dynamic_cast<CVectorSetObject*>(object);
    return vectors ? new CVectorSetProperties(browser, vectors) : nullptr;
}

} // namespace Zp3d
