#pragma once
// Shared fixtures of the preferences tests: a stand-in main window that
// implements the dialog's host (seven menus with named commands and two named
// submenus, five toolbars, a tool-tip eater, and the main window's answers to
// the shortcut and toolbar notices), a recorder subscribed to every section,
// and scripted answers for every modal dialog the panels open.

#include <framework/errors/reporter.h>
#include <framework/preferences/preferenceshost.h>
#include <framework/settings/publisher.h>
#include <framework/settings/store.h>
#include <framework/views/viewrun.h>

#include <QAction>
#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}
inline void PrintTo(const QColor& color, std::ostream* os) { *os << color.name(QColor::HexArgb).toStdString(); }

namespace Zp5d {
namespace Test {

// Swallows tool-tip events while its flag is set.
class CToolTipEater : public QObject {
public:
    using QObject::QObject;
    bool active = false;
    int eaten = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CFakeMainWindow : public QMainWindow, public PreferencesHost, public CSubscriber {
public:
    CFakeMainWindow();
    ~CFakeMainWindow() override;

    // PreferencesHost
    QWidget* mainWindow() const override { return const_cast<CFakeMainWindow*>(this); }
    void updateViews() override { ++viewUpdates; }
    void updateActions() override { ++actionUpdates; }
    void setToolTipsSuppressed(bool suppressed) override { eater->active = suppressed; }
    void installToolTipEater(QWidget* widget) override;

    // The main window's answers to the shortcut and toolbar notices.
    void update(CPublisher* publisher) override;
    void applyShortcuts();
    void applyToolbarSettings();

    QAction* action(const QString& objectName) const;
    QMenu* menu(const QString& objectName) const;
    QToolBar* bar(const char* objectName) const { return findChild<QToolBar*>(QLatin1String(objectName)); }
    // Object names of a toolbar's buttons, "" for a separator.
    QStringList buttons(const char* objectName) const;

    CToolTipEater* eater = nullptr;
    int viewUpdates = 0;
    int actionUpdates = 0;

private:
    QMenu* addMenu(const char* objectName, const char* title);
    QAction* addCommand(QMenu* menu, const char* objectName, const char* text, const char* keys = "");
    void rebuildToolBar(QToolBar* toolBar, const QStringList& buttons);
};

// Which sections notified, in order, by class name.
class CNoticeRecorder : public CSubscriber {
public:
    CNoticeRecorder();
    ~CNoticeRecorder() override;
    void update(CPublisher* publisher) override;
    int count(const std::string& section) const;
    std::vector<std::string> log;

private:
    std::vector<Settings::SSectionRef> m_sections;
};

// Scripted answers, while it lives, for every modal dialog the panels run
// (the toolkit's colour and font choosers and questions, the panels' own
// dialogs) and for the reports they make.
class CScriptedDialogs {
public:
    CScriptedDialogs();
    ~CScriptedDialogs();
    CScriptedDialogs(const CScriptedDialogs&) = delete;
    CScriptedDialogs& operator=(const CScriptedDialogs&) = delete;

    // Colours handed out in turn; an invalid one is a cancelled dialog.
    std::deque<QColor> colors;
    std::vector<QColor> colorInitials;
    // The font dialog's answer.
    QFont font;
    bool fontAccepted = true;
    // Every question's answer, and the texts asked, with the buttons Return
    // and Escape would press.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList questions;
    std::vector<QMessageBox::StandardButton> defaultButtons;
    std::vector<QMessageBox::StandardButton> escapeButtons;
    // Runs each other modal dialog; by default it is rejected unseen.
    std::function<int(QDialog*)> runDialog;
    int dialogsRun = 0;
    // Codes and texts of the reported errors.
    std::vector<int> errorCodes;
    QStringList errorTexts;

private:
    DialogRunnerInPlace m_runner;
    ReportSink m_reports;
};

// Every section back to its factory state, shortcuts registered from a fresh
// stand-in main window, the save-on-exit flag set.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<CFakeMainWindow> window;
};

} // namespace Test
} // namespace Zp5d
