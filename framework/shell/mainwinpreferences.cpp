// The main window seen from the preferences dialog.
#include <framework/shell/mainwinpreferences.h>

#include <framework/shell/mainwin.h>
#include <framework/shell/mainwinparts.h>

#include <framework/preferences/preferencesdlg.h>
#include <framework/preferences/preferenceshost.h>
#include <framework/views/viewmanager.h>

#include <QToolBar>

namespace Zp5d {
namespace {

// Holds the window as a plain pointer and owns nothing, so the window has to outlive each call
// made through the host.
class CMainWinPreferencesHost : public PreferencesHost {
public:
    explicit CMainWinPreferencesHost(MainWin* window) : m_window(window) {}

    QWidget* mainWindow() const override { return m_window; }
    void updateViews() override
    {
        // The window's view manager pointer starts out null, so a repaint asked for before it is
        // set does nothing.
        if (CViewManager* views = m_window->viewManager())
            views->invalidateViews();
    }
    void updateActions() override { m_window->updateActions(); }
    void setToolTipsSuppressed(bool suppressed) override
    {
        // Only the flag changes; the filter stays installed on the buttons.
        if (CToolTipEventEater* eater = m_window->toolTipEater())
            eater->setActive(suppressed);
    }
    void installToolTipEater(QWidget* widget) override
    {
        CToolTipEventEater* eater = m_window->toolTipEater();
        if (!eater || !widget)
            return;
        // findChildren returns descendants but not the widget itself, so a toolbar passed in
        // directly would be missed by the search below.
        if (auto* toolbar = qobject_cast<QToolBar*>(widget)) {
            MainWin::installToolTipEater(eater, toolbar);
            return;
        }
        for (QToolBar* toolbar : widget->findChildren<QToolBar*>())
            MainWin::installToolTipEater(eater, toolbar);
    }

private:
    MainWin* m_window;
};

} // namespace

void registerPreferencesDialog()
{
    // A null parent, or one that is not a MainWin, fails the cast and gets a dialog without a
    // host.
    setPreferencesDialogMaker([](QWidget* parent) -> QDialog* {
        auto* window = dynamic_cast<MainWin*>(parent);
        if (!window)
            return new PreferencesDlg(parent);
        // The host goes with the dialog it serves.
        auto* host = new CMainWinPreferencesHost(window);
        auto* dialog = new PreferencesDlg(window, host);
        // QObject's destructor emits destroyed after the dialog's own destructor has run and its
        // child widgets are gone, so the host outlasts both.
        QObject::connect(dialog, &QObject::destroyed, [host] { delete host; });
        return dialog;
    });
}

} // namespace Zp5d
