#pragma once
// One line per main-window action, in id order: id, object name, text,
// portable shortcut, checkable, checked, enabled (tab-separated). What the
// developer driver prints and what the tests compare with the Parts' tables.

#include <QStringList>

namespace Zp5d {

class MainWin;

QStringList describeActions(MainWin* window);

} // namespace Zp5d
