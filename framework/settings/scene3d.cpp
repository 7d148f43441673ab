/*
 * Defines four independent preference sections for 3D views, each with a single shared instance, a
 * translated page name and an init that gives its items their key, display path and default.
 * Loading, saving and the other operations come from the TSection base. An instance is built on
 * its first use, but its items have no keys until init has run, so init has to come before any
 * load or save.
 */
#include <framework/settings/scene3d.h>

namespace Zp5d {
namespace Settings {

namespace {
const char kAxisPage[] = QT_TRANSLATE_NOOP("Preferences", "Axis");
const char kCameraPage[] = QT_TRANSLATE_NOOP("Preferences", "Camera");
const char kCoordinatePage[] = QT_TRANSLATE_NOOP("Preferences", "Coordinate System");
const char kCutplanePage[] = QT_TRANSLATE_NOOP("Preferences", "Cutplane");
} // namespace

CAxis& CAxis::instance()
{
    // A function-local static is constructed once, even when threads race to the first call; later
    // access to the items is not locked by this.
    static CAxis section;
    return section;
}

QString CAxis::pageName() { return trPreferences(kAxisPage); }

void CAxis::init()
{
    // The key is a fixed literal, while the path goes through translation. Rewording a display
    // name leaves stored settings readable; changing the key would orphan them.
    m_visibility.init("/Axis/Visibility", itemPath(kAxisPage, QT_TRANSLATE_NOOP("Preferences", "Visibility")), true);
    m_drawMode.init("/Axis/DrawMode", itemPath(kAxisPage, QT_TRANSLATE_NOOP("Preferences", "Draw Mode")), Lines);
}

CCamera& CCamera::instance()
{
    static CCamera section;
    return section;
}

QString CCamera::pageName() { return trPreferences(kCameraPage); }

void CCamera::init()
{
    m_projection.init("/Camera/Projection", itemPath(kCameraPage, QT_TRANSLATE_NOOP("Preferences", "Projection")),
                      Perspective);
    m_fovy.init("/Camera/Fovy", itemPath(kCameraPage, QT_TRANSLATE_NOOP("Preferences", "Fovy")), 25.0f);
    // The default is not the first enumerator here: WireframeOnly is 2, so a zero value would mean
    // Always instead.
    m_depthCue.init("/Camera/DepthCue", itemPath(kCameraPage, QT_TRANSLATE_NOOP("Preferences", "Depth Cue")),
                    WireframeOnly);
}

CCoordinateSystem& CCoordinateSystem::instance()
{
    static CCoordinateSystem section;
    return section;
}

QString CCoordinateSystem::pageName() { return trPreferences(kCoordinatePage); }

void CCoordinateSystem::init()
{
    // The two defaults work together: while the selection is Automatic, the RightHanded type below
    // has no effect.
    m_selection.init("/CoordinateSystem/Selection",
                     itemPath(kCoordinatePage, QT_TRANSLATE_NOOP("Preferences", "Selection")), Automatic);
    m_type.init("/CoordinateSystem/Type", itemPath(kCoordinatePage, QT_TRANSLATE_NOOP("Preferences", "Type")),
                RightHanded);
}

CCutplane& CCutplane::instance()
{
    static CCutplane section;
    return section;
}

QString CCutplane::pageName() { return trPreferences(kCutplanePage); }

void CCutplane::init()
{
    m_color.init("/Cutplane/Color", itemPath(kCutplanePage, QT_TRANSLATE_NOOP("Preferences", "Color")),
                 QColor(114, 114, 114));
    m_projectVectorQuantities.init("/Cutplane/ProjectVectorQuantities",
                                   itemPath(kCutplanePage, QT_TRANSLATE_NOOP("Preferences", "Project Vector Quantities")),
                                   true);
    m_interactiveDrag.init("/Cutplane/InteractiveDrag",
                           itemPath(kCutplanePage, QT_TRANSLATE_NOOP("Preferences", "Interactive Drag")), false);
}

} // namespace Settings
} // namespace Zp5d
