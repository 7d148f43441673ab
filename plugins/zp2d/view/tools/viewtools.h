#pragma once
// Installs the dialogs of the mouse tools built here as the tool manager's
// makers (labels, cutline, ruler, probe, integrate, movie, Poisson), and the hooks
// that make a cutline's view current and let the labels dialog follow the
// electrode labels a paint adds. Called once at start-up, before the first
// 2D view makes the tool manager.

namespace Zp2d {

void installViewTools();

} // namespace Zp2d
