#pragma once
// The start of the test programs and test drivers whose application object
// shows widgets: the libraries' start without the guard
// (libs/testsupport/test_start.h) and, on every application object, the
// modal guard the program installs (framework/errors/unattended.h), so that
// a box shown in a test with nobody to answer it is closed at once and fails
// that test instead of holding the run until its timeout. (A driver that
// runs the program's own start, which installs the guard itself, may start
// with the libraries' start alone.)

#include <functional>

namespace ZpTest {

// prepareGuiTestProcessWithoutModalGuard, and from then on every
// application object has the program's modal guard, and a test during which
// the guard closed a window fails, naming its title and text. As in the
// program, a window is a fault only when nobody is there: no interactive
// shell (see attended).
// Called before the first application object is made.
void prepareGuiTestProcessWithModalGuard();

// Runs one step of a test in which a person is at the window, played by the
// test: for that step the shell services say the run is interactive, as the
// program's do in a window, so the modal dialogs the step opens and the test
// answers itself (from a timer in their event loop) are no fault. Only the
// step: a box shown anywhere else in the test fails it as in every test.
// What the services said before comes back when the step returns or throws.
void attended(const std::function<void()>& step);

} // namespace ZpTest
