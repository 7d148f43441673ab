#pragma once
// What the application tests share: one controller for the whole program
// (it owns the application object), its main window with the view manager
// set up in a batch GL context, and the fake plug-ins it registered.

#include <framework/shell/tests/fakeviews.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/views/viewmanager.h>

#include <QString>
#include <QStringList>

namespace ZpTest {

struct AppTestGlobals {
    FakePlugin* plugin2D = nullptr;
    FakePlugin* plugin3D = nullptr;
    // The fake log as it stood after start-up registered the plug-ins.
    QStringList startupLog;
    // The bundled sample structures.
    QString sample2D;
    QString sample3D;
};

AppTestGlobals& appGlobals();

inline Zp5d::CAppController* controller() { return Zp5d::CAppController::instance(); }
inline Zp5d::CViewManager* viewManager() { return controller()->mainWindow()->viewManager(); }

} // namespace ZpTest
