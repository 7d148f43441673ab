#pragma once
// Stand-ins around a 3D view for its tests: a view manager that records what
// views ask of it (and may hold a current off-screen GL context), tool
// windows and a display dialog with flags, and a main window whose action
// refreshes are counted.

#include <zp3d/view/view3d.h>
#include <zp3d/view/view_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/framebuffers.h>

#include <QAction>
#include <QDialog>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zp3d {
namespace Testing {

class FakeViewManager : public Zp5d::CAbstractViewManager {
public:
    FakeViewManager() = default;
    ~FakeViewManager() override
    {
        if (context)
            context->doneCurrent();
    }

    // A current context on an off-screen surface; the GL functions resolve in it.
    bool makeContext()
    {
        surface = std::make_unique<QOffscreenSurface>();
        QSurfaceFormat format;
        format.setDepthBufferSize(24);
        surface->setFormat(format);
        surface->create();
        context = std::make_unique<QOpenGLContext>();
        context->setFormat(format);
        if (!context->create() || !context->makeCurrent(surface.get()))
            return false;
        return initializeOpenGLFunctions();
    }

    void addView(Zp5d::CView* view) override { added.push_back(view); }
    void removeView(Zp5d::CView* view) override { removed.push_back(view); }
    void views(std::vector<Zp5d::CView*>& out, int) override { out = added; }
    void selectedViews(std::vector<Zp5d::CView*>&, int) override {}
    void setCurrentViewChangedCallback(std::function<void()> callback) override { currentViewChanged = callback; }
    QDialog* createFileInfoDialog(const std::vector<QWidget*>&, int) override { return nullptr; }
    bool openStructure(KDBStructure*, const Zp5d::CommandLineRequest*) override { return false; }
    void suppressSelectionOnRelease(bool) override {}
    void makeGLContextCurrent() override
    {
        ++makeCurrentCalls;
        if (context)
            context->makeCurrent(surface.get());
    }
    void updateView(Zp5d::CView*) override { ++updates; }
    QWidget* widget() override { return nullptr; }
    QListWidget* thumbnailList() override { return nullptr; }
    Zp5d::CanvasMaker* canvasMaker() override { return maker.get(); }

    std::vector<Zp5d::CView*> added;
    std::vector<Zp5d::CView*> removed;
    std::function<void()> currentViewChanged;
    int updates = 0;
    int makeCurrentCalls = 0;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    // A window's canvas maker, sharing the context, where a test asks for one.
    std::unique_ptr<Zp5d::CanvasMaker> maker;
};

// A region with a given box (bounds already known) and its material group.
inline GDBRegion* addBoxRegion(GDBStructure& g, const QString& name, int32_t code, const BoundingBox& box)
{
    auto* region = new GDBRegion(&g, name, int32_t(g.regions.size()), code, false, 0);
    region->bounds = box;
    region->boundsValid = true;
    auto* group = new GDBMaterial;
    group->name = name;
    group->materialCode = code;
    group->colour = QColor(10, 20, 30);
    group->regionIds.push_back(region->id);
    g.materials.push_back(group);
    return region;
}

// Every SetView, Fill and show of the tool windows, in order.
std::vector<std::string>& windowLog();

class FakeToolWindow : public CToolWindow {
public:
    FakeToolWindow(int kind, QWidget* parent) : CToolWindow(parent), mKind(kind) {}
    ~FakeToolWindow() override;
    void SetView(View* view, int moveKind) override;
    void Fill(View* view) override;
    bool snap() const override { return snapBox; }
    bool snapToVertex() const override { return snapToVertexBox; }
    bool anchorRuler() const override { return anchorBox; }

    int mKind;
    View* lastView = nullptr;
    bool snapBox = false;
    bool snapToVertexBox = false;
    bool anchorBox = true;
};

class FakeDisplayDialog : public CDisplayDialog {
public:
    explicit FakeDisplayDialog(QWidget* parent) : CDisplayDialog(parent) {}
    void SetView(View* view) override;
};

// Installs the stand-ins (tool windows, display dialog, browser, counted
// main-window actions) for its lifetime and makes the tool-window holder.
class ScopedViewNeighbours {
public:
    ScopedViewNeighbours();
    ~ScopedViewNeighbours();
    ScopedViewNeighbours(const ScopedViewNeighbours&) = delete;
    ScopedViewNeighbours& operator=(const ScopedViewNeighbours&) = delete;

    int actionUpdates = 0;
    std::map<int, QAction*> actions;
    QWidget dock;

private:
    Zp5d::Registry mPrevious;
};

} // namespace Testing
} // namespace Zp3d
