#pragma once
// The 2D plug-in's start-up: one call installs every service, view, tool,
// dialog and file format the plug-in owns; the maker is what the program
// registers as its 2D plug-in.

#include <appcontroller.h>

namespace Zp2d {

// Once, before the application starts; a slot a caller filled first is kept.
void install();
// The maker of the plug-in object the program registers.
Zp5d::Plugin2DMaker plugin2DMaker();

} // namespace Zp2d
