// Kept apart from every Qt header: Xlib defines macros (Status, Bool, None)
// that clash with names used elsewhere.
#include <framework/shell/tests/xinput.h>

#include <X11/Xlib.h>

#include <initializer_list>

namespace ZpTest {

bool sendXMouseClick(unsigned long window, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        event.xbutton.time = CurrentTime;
        if (type == ButtonRelease)
            event.xbutton.state = Button1Mask;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace ZpTest
