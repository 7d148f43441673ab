/*
 * Declares four sections that each pass themselves to TSection as the template argument. The base
 * casts itself to that class and calls forEachItem, which is how load, save, reset, import and
 * tree reach the items. An item missing from forEachItem would still work in memory but would not
 * be stored, reset or shown.
 */
#pragma once
// Preferences of the 3D plug-in: axes, camera, coordinate system and cut plane.

#include <framework/settings/section.h>

namespace Zp5d {
namespace Settings {

// The template argument must be the class itself, since TSection casts its own object to that
// type.
class CAxis : public TSection<CAxis> {
public:
    enum DrawMode : int { Lines = 0, Cylinders = 1 };

    static CAxis& instance();
    static QString pageName();
    void init();

    // The accessors return the item itself, so a caller can write to it directly; subscribers hear
    // of that only if the caller then calls notifySubscribers.
    TItem<bool>& visibility() { return m_visibility; }
    TItem<DrawMode>& drawMode() { return m_drawMode; }

    // A template because the items have different types: f must accept both TItem<bool> and
    // TItem<DrawMode>, as a generic lambda does. The order of the calls is the order of the nodes
    // added by tree.
    template <class F>
    void forEachItem(F&& f)
    {
        f(m_visibility);
        f(m_drawMode);
    }

private:
    TItem<bool> m_visibility;
    TItem<DrawMode> m_drawMode;
};

class CCamera : public TSection<CCamera> {
public:
    enum Projection : int { Perspective = 0, Orthogonal = 1 };
    // The enumerators are unscoped, so outside code writes CCamera::Always; a second enum in this
    // class could not reuse the names.
    enum DepthCue : int { Always = 0, Never = 1, WireframeOnly = 2 };

    static CCamera& instance();
    static QString pageName();
    void init();

    TItem<Projection>& projection() { return m_projection; }
    // Vertical field of view of the perspective projection, in degrees.
    TItem<float>& fovy() { return m_fovy; }
    TItem<DepthCue>& depthCue() { return m_depthCue; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_projection);
        f(m_fovy);
        f(m_depthCue);
    }

private:
    TItem<Projection> m_projection;
    TItem<float> m_fovy;
    TItem<DepthCue> m_depthCue;
};

class CCoordinateSystem : public TSection<CCoordinateSystem> {
public:
    enum Selection : int { Automatic = 0, UserDefined = 1 };
    enum Type : int { RightHanded = 0, LeftHanded = 1 };

    static CCoordinateSystem& instance();
    static QString pageName();
    void init();

    TItem<Selection>& selection() { return m_selection; }
    // Has effect only while the selection is UserDefined.
    TItem<Type>& type() { return m_type; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_selection);
        f(m_type);
    }

private:
    TItem<Selection> m_selection;
    TItem<Type> m_type;
};

class CCutplane : public TSection<CCutplane> {
public:
    static CCutplane& instance();
    static QString pageName();
    void init();

    TItem<QColor>& color() { return m_color; }
    // The cut-plane tool window writes these two directly, without notifying.
    TItem<bool>& projectVectorQuantities() { return m_projectVectorQuantities; }
    TItem<bool>& interactiveDrag() { return m_interactiveDrag; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_color);
        f(m_projectVectorQuantities);
        f(m_interactiveDrag);
    }

private:
    TItem<QColor> m_color;
    TItem<bool> m_projectVectorQuantities;
    TItem<bool> m_interactiveDrag;
};

} // namespace Settings
} // namespace Zp5d
