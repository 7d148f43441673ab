/*
 * Gives four preference sections their page titles, storage keys, tree paths and factory values.
 * Each init() hands its items a key, a path built from the section's page constant, and the value
 * to start from, so a page title and its items' paths share one source. Three sections are
 * function-local statics reached by reference. The fourth hangs on a file-level pointer that stays
 * null until create() runs, so its users get a pointer.
 */
#include <framework/settings/viewprefs.h>

namespace Zp5d {
namespace Settings {

namespace {
// QT_TRANSLATE_NOOP only marks a literal for the translation tools and yields it unchanged. That
// is why these can be plain constants, set before a translator is installed; the lookup is left to
// the time of use, as in pageName().
const char kModelViewPage[] = QT_TRANSLATE_NOOP("Preferences", "Model View");
const char kProbePage[] = QT_TRANSLATE_NOOP("Preferences", "Probe");
const char kPropertiesPage[] = QT_TRANSLATE_NOOP("Preferences", "Properties");
const char kRulerPage[] = QT_TRANSLATE_NOOP("Preferences", "Ruler");

// Written only by create() and never reset, so a pointer obtained from instance() after that stays
// valid until the process ends.
CProperties* g_properties = nullptr;

// The application font made fit for OpenGL-compatible rendering, 10 points.
QFont factoryFont()
{
    // A default-constructed QFont takes the application's default font as it is at this moment, so
    // the family depends on QApplication::setFont() having run before init().
    QFont font;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // This sets the whole strategy, replacing whatever the application font carried. The push and
    // pop around it limit the muted deprecation warning to this statement.
    font.setStyleStrategy(QFont::OpenGLCompatible);
#pragma GCC diagnostic pop
    // Set explicitly because the application font has its own size: CApplication chooses 9 points,
    // and plots would otherwise start from that.
    font.setPointSize(10);
    return font;
}
} // namespace

CModelView& CModelView::instance()
{
    // Constructed on the first call, which the language makes safe against concurrent first calls.
    // Construction does not call init(); that is a separate step.
    static CModelView section;
    return section;
}

QString CModelView::pageName() { return trPreferences(kModelViewPage); }

void CModelView::init()
{
    // Needs no capture, since the page constant has static storage. The name passed in stays the
    // untranslated literal.
    auto path = [](const char* name) { return itemPath(kModelViewPage, name); };
    m_scaleXEnabled.init("/ModelView/ScaleXEnabled", path(QT_TRANSLATE_NOOP("Preferences", "Scale X Enabled")), true);
    m_scaleYEnabled.init("/ModelView/ScaleYEnabled", path(QT_TRANSLATE_NOOP("Preferences", "Scale Y Enabled")), true);
    m_scaleZEnabled.init("/ModelView/ScaleZEnabled", path(QT_TRANSLATE_NOOP("Preferences", "Scale Z Enabled")), true);
}

CProbe& CProbe::instance()
{
    static CProbe section;
    return section;
}

QString CProbe::pageName() { return trPreferences(kProbePage); }

void CProbe::init()
{
    auto path = [](const char* name) { return itemPath(kProbePage, name); };
    // The section prefix keeps equal item names apart: this one is "/Probe/Color", while the
    // ruler's is "/Ruler/Color".
    m_color.init("/Probe/Color", path(QT_TRANSLATE_NOOP("Preferences", "Color")), QColor(255, 0, 255));
    m_xAxisColor.init("/Probe/XAxisColor", path(QT_TRANSLATE_NOOP("Preferences", "X Axis Color")), QColor(255, 0, 0));
    m_yAxisColor.init("/Probe/YAxisColor", path(QT_TRANSLATE_NOOP("Preferences", "Y Axis Color")), QColor(0, 255, 0));
    m_zAxisColor.init("/Probe/ZAxisColor", path(QT_TRANSLATE_NOOP("Preferences", "Z Axis Color")), QColor(0, 0, 255));
}

CProperties* CProperties::instance() { return g_properties; }

CProperties* CProperties::create()
{
    // There is no lock here, so the first call has to be over before other threads use the
    // section.
    if (!g_properties)
        g_properties = new CProperties;
    return g_properties;
}

QString CProperties::pageName() { return trPreferences(kPropertiesPage); }

void CProperties::init()
{
    auto path = [](const char* name) { return itemPath(kPropertiesPage, name); };
    m_backgroundColor.init("/Properties/BackgroundColor", path(QT_TRANSLATE_NOOP("Preferences", "Background Color")),
                           QColor(255, 255, 255));
    m_cutlineColor.init("/Properties/CutlineColor", path(QT_TRANSLATE_NOOP("Preferences", "Cutline Color")),
                        QColor(216, 216, 216));
    m_depletionColor.init("/Properties/DepletionColor", path(QT_TRANSLATE_NOOP("Preferences", "Depletion Color")),
                          QColor(255, 0, 0));
    m_edgeColor.init("/Properties/EdgeColor", path(QT_TRANSLATE_NOOP("Preferences", "Edge Color")), QColor(0, 0, 0));
    m_electrodeColor.init("/Properties/ElectrodeColor", path(QT_TRANSLATE_NOOP("Preferences", "Electrode Color")),
                          QColor(0, 255, 255));
    m_foregroundColor.init("/Properties/ForegroundColor", path(QT_TRANSLATE_NOOP("Preferences", "Foreground Color")),
                           QColor(0, 0, 0));
    m_gridColor.init("/Properties/GridColor", path(QT_TRANSLATE_NOOP("Preferences", "Grid Color")), QColor(0, 0, 255));
    m_junctionColor.init("/Properties/JunctionColor", path(QT_TRANSLATE_NOOP("Preferences", "Junction Color")),
                         QColor(163, 81, 204));
    m_meshColor.init("/Properties/MeshColor", path(QT_TRANSLATE_NOOP("Preferences", "Mesh Color")), QColor(0, 0, 0));
    m_contourColor.init("/Properties/ContourColor", path(QT_TRANSLATE_NOOP("Preferences", "Contour Color")),
                        QColor(0, 0, 0));
    m_rayColor.init("/Properties/RayColor", path(QT_TRANSLATE_NOOP("Preferences", "Ray Color")), QColor(0, 0, 255));
    m_vectorColor.init("/Properties/VectorColor", path(QT_TRANSLATE_NOOP("Preferences", "Vector Color")),
                       QColor(255, 0, 255));
    m_zoomColor.init("/Properties/ZoomColor", path(QT_TRANSLATE_NOOP("Preferences", "Zoom Color")),
                     QColor(163, 81, 204));
    m_showAir.init("/Properties/ShowAir", path(QT_TRANSLATE_NOOP("Preferences", "Show Air")), false);
    m_showGas.init("/Properties/ShowGas", path(QT_TRANSLATE_NOOP("Preferences", "Show Gas")), false);
    m_contourEnabled.init("/Properties/ContourEnabled",
                          path(QT_TRANSLATE_NOOP("Preferences", "Contour Outline Enabled")), true);
    m_meshWidth.init("/Properties/MeshWidth", path(QT_TRANSLATE_NOOP("Preferences", "Mesh Width")), 1);
    m_contourWidth.init("/Properties/ContourWidth", path(QT_TRANSLATE_NOOP("Preferences", "Contour Outline Width")), 1);
    // factoryFont() is evaluated when init() runs, not at program load, so the application object
    // must exist by then.
    m_font.init("/Properties/Font", path(QT_TRANSLATE_NOOP("Preferences", "Font")), factoryFont());
}

CRuler& CRuler::instance()
{
    static CRuler section;
    return section;
}

QString CRuler::pageName() { return trPreferences(kRulerPage); }

void CRuler::init()
{
    auto path = [](const char* name) { return itemPath(kRulerPage, name); };
    m_color.init("/Ruler/Color", path(QT_TRANSLATE_NOOP("Preferences", "Color")), QColor(163, 81, 204));
    m_tickColor.init("/Ruler/TickColor", path(QT_TRANSLATE_NOOP("Preferences", "Tick Color")), QColor(255, 255, 0));
}

} // namespace Settings
} // namespace Zp5d
