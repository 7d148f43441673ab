#pragma once
// Puts the seven real menus and the file-information dialog into the main
// window's makers; the program calls it before the window is made.

namespace Zp5d {

void registerMainMenus();

} // namespace Zp5d
