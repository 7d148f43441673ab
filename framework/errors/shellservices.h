#pragma once
// What the error reporter needs of the application shell: whether the program
// runs interactively, the main window that parents message boxes, and the
// splash screen to keep out of the way. The shell installs its implementation
// at start-up; without one the reporter works in console mode.

class QString;
class QWidget;

namespace Zp5d {

class CShellServices {
public:
    virtual ~CShellServices();
    // The command-line options' interactive flag.
    virtual bool interactive() const = 0;
    // The main window, or null before it exists.
    virtual QWidget* mainWindow() const = 0;
    // The splash screen, or null when none is shown.
    virtual QWidget* splashScreen() const = 0;
    // Shows a report without blocking (a remote request's error): nothing
    // unless the shell has a place for it.
    virtual void showNotice(const QString& text);

    static CShellServices* instance();
    // Returns the previous services; null means console mode.
    static CShellServices* setInstance(CShellServices* services);
};

// Hides the splash screen (if any) for the length of a scope.
class SplashHider {
public:
    SplashHider();
    ~SplashHider();
    SplashHider(const SplashHider&) = delete;
    SplashHider& operator=(const SplashHider&) = delete;

private:
    QWidget* m_splash = nullptr;
};

} // namespace Zp5d
