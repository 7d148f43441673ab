/*
 * Fetches both preferences from the settings singletons at each call and keeps no copy here. A
 * missing properties instance is allowed for, with white as the answer; the arrangement has no
 * such fallback.
 */
#include <framework/views/viewsettings.h>

#include <framework/settings/mainwindow.h>
#include <framework/settings/viewprefs.h>

namespace Zp5d {

QColor viewBackgroundColor()
{
    Settings::CProperties* properties = Settings::CProperties::instance();
    return properties ? properties->backgroundColor().value() : QColor(255, 255, 255);
}

int viewArrangement() { return static_cast<int>(Settings::CMainWindow::instance().layoutStrategy().value()); }

void setViewArrangement(int value)
{
    Settings::CMainWindow::instance().layoutStrategy().setValue(
        static_cast<Settings::CMainWindow::LayoutStrategy>(value));
}

} // namespace Zp5d
