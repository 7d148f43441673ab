#pragma once
// Start-up registration of the 2D display dialogs.

namespace Zp2d {

// Installs the makers of the 2D display dialogs in the 2D view and of the
// layer dialogs in the 2D mesh display dialog.
void installDisplayDialogs();

} // namespace Zp2d
