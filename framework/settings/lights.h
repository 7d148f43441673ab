#pragma once
// The two directional lights of 3D views. CLight0 and CLight1 are twins that
// differ in their keys, page names and factory direction.

#include <framework/settings/section.h>

#include <QVector3D>

namespace Zp5d {
namespace Settings {

template <class Derived>
class TLight : public TSection<Derived> {
public:
    TItem<bool>& enabled() { return m_enabled; }
    TItem<QColor>& color() { return m_color; }
    TItem<double>& intensity() { return m_intensity; }
    // Degrees.
    TItem<double>& latitude() { return m_latitude; }
    TItem<double>& longitude() { return m_longitude; }

    // x = sin(lon) cos(lat), y = sin(lat), z = cos(lon) cos(lat).
    static QVector3D direction(double latitudeDegrees, double longitudeDegrees);
    QVector3D direction() const { return direction(m_latitude.value(), m_longitude.value()); }
    // What a view hands to its shaders: 0 for a light that is off.
    float shaderIntensity() const { return m_enabled.value() ? float(m_intensity.value()) : 0.0f; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_enabled);
        f(m_color);
        f(m_intensity);
        f(m_latitude);
        f(m_longitude);
    }

protected:
    void initItems(const char* group, const char* page, double latitude, double longitude);

private:
    TItem<bool> m_enabled;
    TItem<QColor> m_color;
    TItem<double> m_intensity;
    TItem<double> m_latitude;
    TItem<double> m_longitude;
};

class CLight0 : public TLight<CLight0> {
public:
    static CLight0& instance();
    static QString pageName();
    void init();
};

class CLight1 : public TLight<CLight1> {
public:
    static CLight1& instance();
    static QString pageName();
    void init();
};

} // namespace Settings
} // namespace Zp5d
