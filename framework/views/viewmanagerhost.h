#pragma once
// What the view manager needs of the application shell around it: the main
// window's status bar and action state, the object browser, the opener of
// structures, the file-information dialog and the -glinfo request. The shell
// installs its implementation; without one these do nothing.

#include <framework/views/viewinterfaces.h>

#include <QList>

#include <vector>

class QDialog;
class QWidget;

namespace Zp5d {

class CViewManagerHost {
public:
    virtual ~CViewManagerHost();
    // The main window shows these in its status bar (the current view's).
    virtual void setStatusWidgets(const QList<QWidget*>& widgets) = 0;
    // The main window refreshes every action from the current view.
    virtual void updateActions() = 0;
    // The Object Browser dock forgets the previous view's objects.
    virtual void clearObjectBrowser() = 0;
    // The application controller opens the structure in a new view with the
    // process's command-line options; true when a view was opened.
    virtual bool openStructure(KDBStructure* structure, const CommandLineRequest* request) = 0;
    // A new, unshown file-information dialog with the given pages, open at page.
    virtual QDialog* createFileInfoDialog(QWidget* parent, const std::vector<QWidget*>& pages, int page) = 0;
    // Whether the command line asked for -glinfo.
    virtual bool glInfoRequested() const = 0;
};

} // namespace Zp5d
