#pragma once
// Real window-system input for the tests that must tell user input from
// other events: a mouse click sent through the X server to a window.

namespace ZpTest {

// Sends a left-button press and release at (x, y) of the X window and waits
// until the server has handled them. False without a display.
bool sendXMouseClick(unsigned long window, int x, int y);

} // namespace ZpTest
