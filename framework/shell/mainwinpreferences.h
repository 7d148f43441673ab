#pragma once
// The preferences dialog made for the main window: the window answers what the
// dialog's panels need of it (its toolbars, the view repaint, the menu refresh
// and the tool-tip eater).

namespace Zp5d {

// Registers the maker with which MainWin::preferencesDialog makes the real
// dialog. The program calls it once before the main window exists.
void registerPreferencesDialog();

} // namespace Zp5d
