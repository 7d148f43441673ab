#pragma once
// The 2D plug-in's start-up: one call installs every service, view, tool,
// dialog and file format the plug-in owns, the maker of the plug-in object
// among them.

#include <framework/shell/appcontroller.h>
#include <framework/registry/registry.h>

#include <vector>

namespace Zp2d {

// Once, before the application starts; a slot a caller filled first is kept.
// The maker of the plug-in object is provided in the registry.
void install();
// The registry slots the plug-in's layers ask for, all provided by install().
std::vector<Zp5d::RegistrySlot> askedSlots();

} // namespace Zp2d
