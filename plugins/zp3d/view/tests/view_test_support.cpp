/*
 * Replaces the services a 3D view looks up in the registry with fakes for the lifetime of one
 * ScopedViewNeighbours object. The constructor saves a copy of the registry, provides makers and
 * callbacks, then creates the tool-window holder; the destructor undoes this in reverse. The fake
 * windows append their calls to one shared log, so tests can check order as well as content.
 */
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/tool_windows.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>

namespace Zp3d {
namespace Testing {

namespace {

ScopedViewNeighbours* g_active = nullptr;
// Indexed directly by window kind, so it needs one entry for each kind below kToolWindowCount, in
// the same order.
const char* const kKindNames[] = {"cutplane", "markers", "probe", "ruler"};

CToolWindow* makeToolWindow(int kind, QWidget* parent)
{
    windowLog().push_back(std::string("make ") + kKindNames[kind]);
    return new FakeToolWindow(kind, parent);
}

CDisplayDialog* makeDisplayDialog(QWidget* parent) { return new FakeDisplayDialog(parent); }

CObjectBrowser* makeBrowser(View*) { return new Fakes::FakeObjectBrowser; }

} // namespace

// The log is static, so lines written while windows are being deleted still have a place to go;
// the next ScopedViewNeighbours clears it.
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
    // The stand-ins alone: what the program provides besides is taken away.
    Zp5d::Registry& registry = Zp5d::registry();
    mPrevious = registry;
    registry.provide<ProbeAtPickKind>(nullptr);
    registry.provide<RulerFromDragKind>(nullptr);
    registry.provide<TakePendingRulerKind>(nullptr);
    registry.provide<PassProgramsKind>(nullptr);
    registry.provide<MainWindowActionKind>([](int id) -> QAction* {
        if (!g_active)
            return nullptr;
        // Looking up an unknown id inserts a null entry, which is filled on first request. Later
        // requests for that id get the same action, and the dock owns it as its Qt parent.
        QAction*& a = g_active->actions[id];
        if (!a) {
            a = new QAction(&g_active->dock);
            a->setCheckable(true);
        }
        return a;
    });
    registry.provide<UpdateMainWindowActionsKind>([] {
        if (g_active)
            ++g_active->actionUpdates;
    });
    registry.provide<MainWindowKind>([] { return static_cast<QWidget*>(nullptr); });
    registry.provide<BrowserDockKind>([]() -> QWidget* { return g_active ? &g_active->dock : nullptr; });
    for (int kind = 0; kind < kToolWindowCount; ++kind)
        registry.provide<ToolWindowMakerKind>([kind](QWidget* parent) { return makeToolWindow(kind, parent); }, kind);
    registry.provide<DisplayDialogKind>(&makeDisplayDialog);
    registry.provide<ObjectBrowserKind>(&makeBrowser);
    ToolWindows::create(nullptr);
}

ScopedViewNeighbours::~ScopedViewNeighbours()
{
    // The windows go first, while the fakes and their registry entries are still in place.
    ToolWindows::destroy();
    Zp5d::registry() = mPrevious;
    g_active = nullptr;
}

} // namespace Testing
} // namespace Zp3d
