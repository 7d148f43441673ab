#include <framework/dialogs/viewmanagerlookup.h>

#include <framework/shell/appcontroller.h>
#include <framework/views/viewmanager.h>

#include <QWidget>

namespace Zp5d {

CViewManager* findViewManager(QWidget* from)
{
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* manager = dynamic_cast<CViewManager*>(w))
            return manager;
        // By dynamic type: the view manager declares no meta-object of its
        // own, so a meta-object search would take any GL widget for it.
        for (QObject* child : w->children()) {
            if (auto* manager = dynamic_cast<CViewManager*>(child))
                return manager;
        }
    }
    CAppController* controller = CAppController::instance();
    MainWin* window = controller ? controller->mainWindow() : nullptr;
    return window ? window->viewManager() : nullptr;
}

} // namespace Zp5d
