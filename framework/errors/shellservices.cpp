/*
 * Holds the one installed set of shell services and hides the splash screen for a scope. The
 * pointer is not owned here.
 */
#include <framework/errors/shellservices.h>

#include <QCoreApplication>
#include <QWidget>

namespace Zp5d {

namespace {
CShellServices* g_services = nullptr;
}

CShellServices::~CShellServices()
{
    // Services that were already replaced must not clear their successor.
    if (g_services == this)
        g_services = nullptr;
}

void CShellServices::showNotice(const QString&) {}

CShellServices* CShellServices::instance() { return g_services; }

CShellServices* CShellServices::setInstance(CShellServices* services)
{
    CShellServices* previous = g_services;
    g_services = services;
    return previous;
}

SplashHider::SplashHider()
{
    if (CShellServices* s = CShellServices::instance())
        m_splash = s->splashScreen();
    if (m_splash) {
        m_splash->hide();
        // Handles the pending events now, so that the hiding takes effect before the scope goes
        // on.
        QCoreApplication::processEvents();
    }
}

SplashHider::~SplashHider()
{
    if (m_splash) {
        m_splash->show();
        QCoreApplication::processEvents();
    }
}

} // namespace Zp5d
