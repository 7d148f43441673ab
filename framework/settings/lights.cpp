/*
 * Supplies each light's settings keys, display paths and factory values, and turns a latitude and
 * longitude into a unit vector. Both lights share one template: their init calls hand initItems a
 * group, a page and a start direction, while the on state, white colour and intensity are the same
 * for both.
 */
#include <framework/settings/lights.h>

#include <QtMath>

namespace Zp5d {
namespace Settings {

namespace {
const char kLight0Page[] = QT_TRANSLATE_NOOP("Preferences", "Light 0");
const char kLight1Page[] = QT_TRANSLATE_NOOP("Preferences", "Light 1");
} // namespace

template <class Derived>
QVector3D TLight<Derived>::direction(double latitudeDegrees, double longitudeDegrees)
{
    // std::sin and std::cos take radians. The factory angles 30 and 0 give (0, 0.5, 0.866), and 0
    // and 270 give (-1, 0, 0) up to rounding.
    const double phi = qDegreesToRadians(latitudeDegrees);
    const double lambda = qDegreesToRadians(longitudeDegrees);
    return QVector3D(float(std::sin(lambda) * std::cos(phi)), float(std::sin(phi)),
                     float(std::cos(lambda) * std::cos(phi)));
}

template <class Derived>
void TLight<Derived>::initItems(const char* group, const char* page, double latitude, double longitude)
{
    auto key = [&](const char* name) { return QStringLiteral("/%1/%2").arg(QLatin1String(group), QLatin1String(name)); };
    auto path = [&](const char* name) { return itemPath(page, name); };
    m_enabled.init(key("Enabled"), path(QT_TRANSLATE_NOOP("Preferences", "Enabled")), true);
    m_color.init(key("Color"), path(QT_TRANSLATE_NOOP("Preferences", "Color")), QColor(255, 255, 255));
    m_intensity.init(key("Intensity"), path(QT_TRANSLATE_NOOP("Preferences", "Intensity")), 0.53);
    m_latitude.init(key("Latitude"), path(QT_TRANSLATE_NOOP("Preferences", "Latitude")), latitude);
    m_longitude.init(key("Longitude"), path(QT_TRANSLATE_NOOP("Preferences", "Longitude")), longitude);
}

// The template bodies are defined in this source file, so other files can link to them only
// through these instantiations; a further light needs its own line here.
template class TLight<CLight0>;
template class TLight<CLight1>;

CLight0& CLight0::instance()
{
    static CLight0 section;
    return section;
}

QString CLight0::pageName() { return trPreferences(kLight0Page); }

void CLight0::init() { initItems("Light0", kLight0Page, 30.0, 0.0); }

CLight1& CLight1::instance()
{
    static CLight1 section;
    return section;
}

QString CLight1::pageName() { return trPreferences(kLight1Page); }

void CLight1::init() { initItems("Light1", kLight1Page, 0.0, 270.0); }

} // namespace Settings
} // namespace Zp5d
