#pragma once
// How the framework dialogs find the view manager they export or describe:
// it is the main window's central widget, so the dialog's parent chain leads
// to it (the main window holds it, a view-manager parent is it).

class QWidget;

namespace Zp5d {

class CViewManager;

// The first view manager that is one of from and its ancestors or a direct
// child of one of them; else the application controller's; null when none.
CViewManager* findViewManager(QWidget* from);

} // namespace Zp5d
