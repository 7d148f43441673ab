#pragma once
// The program's compiled-in pictures, read through ":/images/..." and
// ":/icons/images/...". Registering twice keeps one registration.

namespace Zp5d {

// Both return 1, as the resource system's own init functions do.
int registerResources();
int unregisterResources();

} // namespace Zp5d
