/*
 * Finds toolbars by object name among the main window's descendants, giving null when there is no
 * root.
 */
#include <framework/preferences/preferenceshost.h>

#include <QToolBar>
#include <QWidget>

namespace Zp5d {

PreferencesHost::~PreferencesHost() = default;

QToolBar* PreferencesHost::toolBar(const QString& objectName) const
{
    QWidget* root = mainWindow();
    return root ? root->findChild<QToolBar*>(objectName) : nullptr;
}

} // namespace Zp5d
