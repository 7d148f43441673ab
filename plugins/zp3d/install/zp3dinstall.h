#pragma once
// The 3D plug-in's start-up: one call installs every service, object,
// tool window and dialog the plug-in owns, the maker of the plug-in object
// among them.

#include <framework/shell/appcontroller.h>
#include <framework/registry/registry.h>

#include <vector>

namespace Zp3d {

// Before the application starts: every slot the plug-in's layers ask for is
// provided in the registry (the plug-in object's maker among them).
void install();
// The slots the plug-in's layers ask for, all provided by install().
std::vector<Zp5d::RegistrySlot> askedSlots();
// Those provided when the shell makes the plug-in object with its window.
std::vector<Zp5d::RegistrySlot> askedSlotsWithWindow();

} // namespace Zp3d
