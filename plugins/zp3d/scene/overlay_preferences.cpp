#include <zp3d/scene/overlay_preferences.h>

#include <framework/settings/scene3d.h>
#include <framework/settings/viewprefs.h>

namespace Zp3d {

namespace {

// Factory values, for code that runs before the preference sections are made.
constexpr bool kDefaultAxisVisible = true;
constexpr int kDefaultAxisDrawMode = 0;
const QColor kDefaultRulerColour(163, 81, 204);
const QColor kDefaultRulerTickColour(255, 255, 0);
const QColor kDefaultCutplaneColour(114, 114, 114);

template <class Item>
bool initialised(const Item& item)
{
    return !item.key().isEmpty();
}

} // namespace

// Qt's dark yellow by its components: the constant constructor makes this a
// constant initialisation, ready before any other file's static initialiser
// reads it (the Qt::darkYellow constructor runs only at dynamic start-up).
const QColor defaultMarkerColor(0x80, 0x80, 0x00, 0xff);

bool preferenceAxisVisible()
{
    auto& item = Zp5d::Settings::CAxis::instance().visibility();
    return initialised(item) ? item.value() : kDefaultAxisVisible;
}

int preferenceAxisDrawMode()
{
    auto& item = Zp5d::Settings::CAxis::instance().drawMode();
    return initialised(item) ? int(item.value()) : kDefaultAxisDrawMode;
}

QColor preferenceRulerColor()
{
    auto& item = Zp5d::Settings::CRuler::instance().color();
    return initialised(item) ? item.value() : kDefaultRulerColour;
}

QColor preferenceRulerTickColor()
{
    auto& item = Zp5d::Settings::CRuler::instance().tickColor();
    return initialised(item) ? item.value() : kDefaultRulerTickColour;
}

QColor preferenceCutplaneColor()
{
    auto& item = Zp5d::Settings::CCutplane::instance().color();
    return initialised(item) ? item.value() : kDefaultCutplaneColour;
}

} // namespace Zp3d
