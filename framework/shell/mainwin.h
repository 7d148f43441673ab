#pragma once
// The one top-level window: the seven menus, the five toolbars built from the
// toolbar preferences, the status bar, the view manager as central widget and
// the Object Browser dock. It creates and loads the preferences and follows
// 21 preference sections: toolbars and shortcuts are rebuilt, any other
// change repaints the views.

#include <framework/shell/mainwinparts.h>
#include "ui_mainwinbase.h"

#include <framework/settings/publisher.h>
#include <framework/views/viewmanagerhost.h>

#include <QList>
#include <QMainWindow>
#include <QObject>

#include <array>
#include <vector>

class QLabel;
class QTimer;
class QToolBar;

namespace Zp5d {

class CViewManager;

// Swallows tool-tip events of the toolbar buttons while active, so that the
// toolbars show no hints.
class CToolTipEventEater : public QObject {
public:
    explicit CToolTipEventEater(QObject* parent);
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_active = false;
};

class MainWin : public QMainWindow, public Ui::MainWinBase, public CSubscriber {
public:
    MainWin();
    ~MainWin() override;

    // Creates and loads the preferences, subscribes, makes the view manager
    // and finishes the window. Called once, right after construction.
    void init();

    // The action of an ActionId, from the menu whose range holds it; null
    // outside 0..88. Every id of a range is passed on, so the toolbars get the
    // quantity chooser (67) from here as the context menus get the others.
    QAction* action(int actionId) const;
    // Every menu refreshes its actions from the current view.
    void updateActions();
    // Shows the Production entry of the menu bar (hidden until then).
    void showProductionMenu();
    // The current view's widgets, left of the product label; the previous
    // ones are taken out (hidden, not deleted).
    void setStatusWidgets(const QList<QWidget*>& widgets);
    // A message the user has to read (a warning, what a view lacks) in the
    // status bar for the given time, whole: it wraps over as many lines as
    // it needs, and the view's widgets make room until it goes.
    void showNotice(const QString& text, int milliseconds);
    void clearNotice();
    bool noticeShown() const;
    // The notice on show; empty when none is.
    QString notice() const;
    QLabel* noticeLabel() const { return m_noticeLabel; }
    // Made on first request and kept; null while no maker is registered.
    QDialog* preferencesDialog();

    CViewManager* viewManager() const { return m_viewManager; }
    CToolTipEventEater* toolTipEater() const { return m_toolTipEater; }
    QLabel* productLabel() const { return m_productLabel; }
    const QList<QWidget*>& statusWidgets() const { return m_statusWidgets; }
    // The menu of a kind; null when no maker made it.
    CMainMenu* menu(MainMenuKind kind) const { return m_menus[std::size_t(kind)]; }

    QToolBar* drawingModeToolBar() const { return m_drawingModeToolBar; }
    QToolBar* fileToolBar() const { return m_fileToolBar; }
    QToolBar* showToolBar() const { return m_showToolBar; }
    QToolBar* toolsToolBar() const { return m_toolsToolBar; }
    QToolBar* viewToolBar() const { return m_viewToolBar; }

    // Takes the filter off every tool button of the toolbar, then puts it on
    // each, so that applying twice never filters an event twice.
    static void installToolTipEater(CToolTipEventEater* eater, QToolBar* toolbar);

    // Fills the toolbars from the toolbar preferences and shows or hides them.
    void applyToolbars();
    // Gives every menu action the keys the shortcut preferences hold for it.
    void applyShortcuts();
    // A toolbar from action object names; an empty name is a separator and a
    // name of no action is skipped.
    void fillToolBar(QToolBar* toolbar, const QStringList& names);

    // CSubscriber
    void update(CPublisher* publisher) override;
    using QWidget::update;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the view manager asks of the shell, answered for this window.
    class CHost : public CViewManagerHost {
    public:
        explicit CHost(MainWin* window) : m_window(window) {}
        void setStatusWidgets(const QList<QWidget*>& widgets) override;
        void updateActions() override;
        void clearObjectBrowser() override;
        bool openStructure(KDBStructure* structure, const CommandLineRequest* request) override;
        QDialog* createFileInfoDialog(QWidget* parent, const std::vector<QWidget*>& pages, int page) override;
        bool glInfoRequested() const override;

    private:
        MainWin* m_window;
    };

    void createToolBars();
    void registerShortcutDefaults();
    std::vector<CPublisher*> subscribedSections() const;
    QList<QMenu*> allMenus() const;

    std::array<CMainMenu*, kMainMenuCount> m_menus{};
    // In member and apply order: Drawing Mode, File, Show, Tools, View.
    QToolBar* m_drawingModeToolBar = nullptr;
    QToolBar* m_fileToolBar = nullptr;
    QToolBar* m_showToolBar = nullptr;
    QToolBar* m_toolsToolBar = nullptr;
    QToolBar* m_viewToolBar = nullptr;
    CViewManager* m_viewManager = nullptr;
    CToolTipEventEater* m_toolTipEater = nullptr;
    QDialog* m_preferencesDialog = nullptr;
    QList<QWidget*> m_statusWidgets;
    QLabel* m_productLabel = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QTimer* m_noticeTimer = nullptr;
    CHost m_host{this};
    bool m_subscribed = false;
};

} // namespace Zp5d
