#pragma once
// The 3D plug-in's start-up: one call installs every service, object,
// tool window and dialog the plug-in owns; the maker is what the program
// registers as its 3D plug-in.

#include <appcontroller.h>

namespace Zp3d {

// Once, before the application starts.
void install();
// The maker of the plug-in object the program registers.
Zp5d::Plugin3DMaker plugin3DMaker();

} // namespace Zp3d
