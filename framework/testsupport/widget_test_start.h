#pragma once
// The start of the test programs and test drivers whose application object
// shows widgets: the libraries' start without the guard
// (libs/testsupport/test_start.h) and, on every application object, the
// modal guard the program installs (framework/errors/unattended.h), so that
// a box shown in a test with nobody to answer it is closed at once and fails
// that test instead of holding the run until its timeout. (A driver that
// runs the program's own start, which installs the guard itself, may start
// with the libraries' start alone.)

#include <framework/errors/shellservices.h>

namespace ZpTest {

// prepareGuiTestProcessWithoutModalGuard, and from then on every
// application object has the program's modal guard, and a test during which
// the guard closed a window fails, naming its title and text. As in the program, a window is a fault
// only when nobody is there: no interactive shell (see AttendedScope).
// Called before the first application object is made.
void prepareGuiTestProcessWithModalGuard();

// For the length of a scope a person is at the window, played by the test:
// the shell services say the run is interactive, as the program's do in a
// window, so the modal dialogs the test answers itself (from a timer in
// their event loop) are no fault. What the services said before comes back
// at the scope's end; the rest of what they do is theirs.
class AttendedScope : public Zp5d::CShellServices {
public:
    AttendedScope();
    ~AttendedScope() override;
    AttendedScope(const AttendedScope&) = delete;
    AttendedScope& operator=(const AttendedScope&) = delete;

    bool interactive() const override { return true; }
    QWidget* mainWindow() const override;
    QWidget* splashScreen() const override;
    void showNotice(const QString& text) override;

private:
    Zp5d::CShellServices* m_previous;
};

} // namespace ZpTest
