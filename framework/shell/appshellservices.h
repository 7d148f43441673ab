#pragma once
// The shell's side of the error reporter's seam, as far as the command line
// decides it: the interactive flag. The application controller derives from
// this to add its main window and splash screen.

#include <framework/errors/shellservices.h>

namespace Zp5d {

class CAppShellServices : public CShellServices {
public:
    // The options record's interactive flag; its default (true) while no
    // record exists.
    bool interactive() const override;
    QWidget* mainWindow() const override;
    QWidget* splashScreen() const override;
};

} // namespace Zp5d
