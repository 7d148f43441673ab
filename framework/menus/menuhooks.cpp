/*
 * Keeps one shared set of functions through which menus reach the application controller. Each
 * default function looks the controller up when it is called, not when the set is built, and does
 * nothing if there is none.
 */
#include <framework/menus/menuhooks.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>

namespace Zp5d {

namespace {

MenuHooks controllerHooks()
{
    MenuHooks hooks;
    hooks.openFile = [](const QString& path) {
        if (CAppController* controller = CAppController::instance())
            controller->openFile(path, CommandLineOptions::instance(), nullptr, false);
    };
    hooks.overlayFiles = [](const QStringList& paths) {
        if (CAppController* controller = CAppController::instance())
            controller->overlayFiles(paths, nullptr);
    };
    hooks.openDocument = [](const QString& name) {
        CAppController* controller = CAppController::instance();
        if (CApplication* application = controller ? controller->application() : nullptr)
            application->openDocument(name);
    };
    return hooks;
}

} // namespace

MenuHooks& menuHooks()
{
    // Built on first use; the returned reference lets a caller replace single members, and
    // resetMenuHooks then overwrites them all.
    static MenuHooks hooks = controllerHooks();
    return hooks;
}

void resetMenuHooks() { menuHooks() = controllerHooks(); }

} // namespace Zp5d
