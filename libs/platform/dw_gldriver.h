#pragma once
// The OpenGL driver stays loaded for the rest of the process once it was
// loaded. The display library unloads it when the application closes its
// display, yet the driver can still be reached: a canvas-making thread that
// is not yet joined, exit handlers that run its code or free its blocks, and
// the leak check at exit, which reads the driver's static data to find the
// blocks it keeps (unloaded, they show as leaks from an unknown module).

// Marks every loaded DRI driver never to be unloaded; does nothing where
// none is loaded, and may be called again. The program calls it once its
// application made the contexts' shared one (the driver is loaded then); a
// tool whose windows or contexts come later runs it as its application
// object goes (qAddPostRoutine), as the test start-up does.
void DW_keepGLDriverLoaded();
