/*
 * Answers the renderers' preference queries by reading the live settings on every call, so a
 * changed setting shows at the next read. The accessors for the properties go through one
 * template, the lights through another, and both test whether the settings item has a key before
 * trusting its value. Without a key the constants here, or the caller's own factory colour, are
 * returned. Nothing is cached between calls.
 */
#include <zp3d/render/render_preferences.h>

#include <framework/settings/lights.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/viewprefs.h>

namespace Zp3d {

namespace {

// Factory values, for code that runs before the preference sections are made.
const QColor kDefaultBackground(255, 255, 255);
const QColor kDefaultMeshColour(0, 0, 0);
constexpr int kDefaultMeshWidth = 1;
constexpr bool kDefaultContourEnabled = true;
const QColor kDefaultContourColour(0, 0, 0);
constexpr int kDefaultContourWidth = 1;
constexpr int kDefaultDepthCue = 2;
const QColor kDefaultLightColour(255, 255, 255);
constexpr double kDefaultLightIntensity = 0.53;
constexpr double kDefaultLatitude[2] = {30.0, 0.0};
constexpr double kDefaultLongitude[2] = {0.0, 270.0};

// An item with an empty key counts as not yet made.
template <class Item>
bool initialised(const Item& item)
{
    return !item.key().isEmpty();
}

// Takes a pointer to the accessor, so one body serves colours, widths and flags. The null test on
// the instance must come first, because the accessor is called through that pointer.
template <class T>
T propertyValue(Zp5d::Settings::TItem<T>& (Zp5d::Settings::CProperties::*get)(), const T& factory)
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    if (!p || !initialised((p->*get)()))
        return factory;
    return (p->*get)().value();
}

// The key of the enabled item stands for the whole section. The index n only picks the factory
// direction: 0 gives latitude 30, longitude 0, and 1 gives latitude 0, longitude 270.
template <class Section>
LightPreference lightOf(Section& section, int n)
{
    LightPreference light;
    if (!initialised(section.enabled())) {
        light.colour = kDefaultLightColour;
        light.intensity = float(kDefaultLightIntensity);
        light.latitude = kDefaultLatitude[n];
        light.longitude = kDefaultLongitude[n];
        return light;
    }
    light.colour = section.color().value();
    light.intensity = section.shaderIntensity();
    light.latitude = section.latitude().value();
    light.longitude = section.longitude().value();
    return light;
}

} // namespace

QColor preferenceBackgroundColor()
{
    return propertyValue(&Zp5d::Settings::CProperties::backgroundColor, kDefaultBackground);
}

QColor preferenceMeshColor() { return propertyValue(&Zp5d::Settings::CProperties::meshColor, kDefaultMeshColour); }

int preferenceMeshWidth() { return propertyValue(&Zp5d::Settings::CProperties::meshWidth, kDefaultMeshWidth); }

bool preferenceContourEnabled()
{
    return propertyValue(&Zp5d::Settings::CProperties::contourEnabled, kDefaultContourEnabled);
}

QColor preferenceContourColor()
{
    return propertyValue(&Zp5d::Settings::CProperties::contourColor, kDefaultContourColour);
}

int preferenceContourWidth()
{
    return propertyValue(&Zp5d::Settings::CProperties::contourWidth, kDefaultContourWidth);
}

int preferenceDepthCue()
{
    auto& item = Zp5d::Settings::CCamera::instance().depthCue();
    return initialised(item) ? int(item.value()) : kDefaultDepthCue;
}

QColor preferenceProbeColor(int which, const QColor& factory)
{
    Zp5d::Settings::CProbe& probe = Zp5d::Settings::CProbe::instance();
    Zp5d::Settings::TItem<QColor>* items[4] = {&probe.color(), &probe.xAxisColor(), &probe.yAxisColor(),
                                               &probe.zAxisColor()};
    // The range test must precede the array access; a position outside 0 to 3 yields the factory
    // colour.
    if (which < 0 || which > 3 || !initialised(*items[which]))
        return factory;
    return items[which]->value();
}

// Every value other than 0 selects the second light, so 2 or -1 does too.
LightPreference preferenceLight(int light)
{
    if (light == 0)
        return lightOf(Zp5d::Settings::CLight0::instance(), 0);
    return lightOf(Zp5d::Settings::CLight1::instance(), 1);
}

} // namespace Zp3d
