#pragma once
// The program's compiled-in pictures, read through ":/images/..." and
// ":/icons/images/...". Registering twice keeps one registration.

namespace Zp5d {

// Both return 1, as the resource system's own init functions do.
int registerResources();
int unregisterResources();

// The freedesktop icon name of a bundled common-command picture
// (":/icons/images/std_open_file_24.png" -> "document-open"), or an empty
// text for the program's own pictograms. Menus take the desktop theme's
// picture of that name when the theme has one, so the program looks native.
const char* themeIconName(const char* resourcePath);

} // namespace Zp5d
