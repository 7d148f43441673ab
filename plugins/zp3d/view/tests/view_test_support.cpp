#include "view_test_support.h"

#include <tool_windows.h>

#include <neighbour_fakes.h>

namespace Zp3d {
namespace Testing {

namespace {

ScopedViewNeighbours* g_active = nullptr;
const char* const kKindNames[] = {"cutplane", "markers", "probe", "ruler"};

CToolWindow* makeToolWindow(int kind, QWidget* parent)
{
    windowLog().push_back(std::string("make ") + kKindNames[kind]);
    return new FakeToolWindow(kind, parent);
}

CDisplayDialog* makeDisplayDialog(QWidget* parent) { return new FakeDisplayDialog(parent); }

CObjectBrowser* makeBrowser(View*) { return new Fakes::FakeObjectBrowser; }

} // namespace

std::vector<std::string>& windowLog()
{
    static std::vector<std::string> log;
    return log;
}

FakeToolWindow::~FakeToolWindow() { windowLog().push_back(std::string("delete ") + kKindNames[mKind]); }

void FakeToolWindow::SetView(View* view, int moveKind)
{
    lastView = view;
    windowLog().push_back(std::string("SetView ") + kKindNames[mKind] + (view ? " view" : " null") +
                          (moveKind ? " move" : ""));
}

void FakeToolWindow::Fill(View* view)
{
    lastView = view;
    windowLog().push_back(std::string("Fill ") + kKindNames[mKind]);
}

void FakeDisplayDialog::SetView(View*) { windowLog().push_back("SetView display"); }

ScopedViewNeighbours::ScopedViewNeighbours()
{
    windowLog().clear();
    g_active = this;
    ViewNeighbours n;
    n.action = [](int id) -> QAction* {
        if (!g_active)
            return nullptr;
        QAction*& a = g_active->actions[id];
        if (!a) {
            a = new QAction(&g_active->dock);
            a->setCheckable(true);
        }
        return a;
    };
    n.updateActions = [] {
        if (g_active)
            ++g_active->actionUpdates;
    };
    n.mainWindow = [] { return static_cast<QWidget*>(nullptr); };
    n.browserDock = [] { return g_active ? &g_active->dock : nullptr; };
    n.toolWindow = makeToolWindow;
    n.displayDialog = makeDisplayDialog;
    n.objectBrowser = makeBrowser;
    mPrevious = setViewNeighbours(n);
    ToolWindows::create(nullptr);
}

ScopedViewNeighbours::~ScopedViewNeighbours()
{
    ToolWindows::destroy();
    setViewNeighbours(mPrevious);
    g_active = nullptr;
}

} // namespace Testing
} // namespace Zp3d
