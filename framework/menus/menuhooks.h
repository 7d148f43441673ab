#pragma once
// What the menus ask of the application controller and the application
// object, behind functions that tests replace: opening and overlaying data
// files as File > Open does, and opening an installed document.

#include <QString>
#include <QStringList>

#include <functional>

namespace Zp5d {

struct MenuHooks {
    // AppController::openFile with the command-line options, no request and
    // the recent list kept.
    std::function<void(const QString& path)> openFile;
    // AppController::overlayFiles with no request.
    std::function<void(const QStringList& paths)> overlayFiles;
    // CApplication::openDocument.
    std::function<void(const QString& name)> openDocument;
};

// The hooks in use; every member is set.
MenuHooks& menuHooks();
// Puts the controller's own back.
void resetMenuHooks();

} // namespace Zp5d
