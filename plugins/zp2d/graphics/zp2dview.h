#pragma once
// The 2D view as the plug-in, the plot model and the data-file monitor meet
// it: the plot it shows, its journal (from the framework view), the
// re-render and being-destroyed flags, and the load, overlay and zoom-status
// operations. Painting, tools and menus belong to the view layer, whose
// class derives from this one and implements the operations.

#include <framework/views/abstractviewmanager.h>
#include <framework/views/view.h>

#include <QString>
#include <QStringList>

namespace Zp2d {

class DragBox;
class Plot;
class ProdModeDlg;

class CView : public Zp5d::CView2D {
public:
    CView(Zp5d::CAbstractViewManager* manager, int width, int height) : Zp5d::CView2D(manager, width, height) {}

    // structure: already read by the framework, or null to read the file.
    virtual bool load(const QString& fileName, KDBStructure* structure, const Zp5d::CommandLineOptions* options,
                      const Zp5d::CommandLineRequest* request) = 0;
    virtual bool openStructure(KDBStructure* structure, const Zp5d::CommandLineOptions* options,
                               const Zp5d::CommandLineRequest* request) = 0;
    // Under a journal transaction labelled "File Overlay".
    virtual bool overlay(const QStringList& files, const Zp5d::CommandLineRequest* request) = 0;
    // Rewrites the zoom status label from the plot's zoom factors.
    virtual void updateZoomStatus() = 0;
    // The view's production-mode dialog, when it has one.
    virtual ProdModeDlg* prodModeDlg() const { return nullptr; }

    Plot* plot() const { return m_plot; }
    void setPlot(Plot* plot) { m_plot = plot; }

    // Set when the off-screen image must be drawn again at the next paint.
    bool needsRerender() const { return m_rerender; }
    void setRerender(bool on)
    {
        m_rerender = on;
        m_viewMoved = false;
    }

    // Set for the whole of the view's destruction.
    bool isBeingDestroyed() const { return m_beingDestroyed; }

    // While set, callers leave the re-render flag alone (the view is in the
    // middle of something that must not be drawn yet).
    bool redrawsHeld() const { return m_redrawsHeld; }
    void setRedrawsHeld(bool on) { m_redrawsHeld = on; }

    // Draws a rubber band into the view's image with an exclusive-or pen, so
    // that drawing it twice restores the image.
    virtual void drawDragShape(const DragBox& box) { (void)box; }
    // The one way a change is shown: as requestRedraw.
    void refresh() { requestRedraw(); }
    // The same after a move of the view alone (a pan or a zoom): unless a
    // redraw for anything else is asked for before it, the paint may take
    // the data as they were at the last paint (see viewMovedOnly).
    void refreshMoved()
    {
        const bool onlyMoves = !m_rerender || m_viewMoved;
        requestRedraw();
        m_viewMoved = onlyMoves;
    }
    // Whether the redraw asked for follows moves of the view alone.
    bool viewMovedOnly() const { return m_viewMoved; }

    // A redraw request: the re-render flag, then a repaint of the view
    // manager. Nothing while the view is being destroyed.
    void requestRedraw()
    {
        if (m_beingDestroyed)
            return;
        m_rerender = true;
        m_viewMoved = false;
        // The view manager renders only the views whose base flag is set.
        setDirty(true);
        if (Zp5d::CAbstractViewManager* manager = viewManager())
            manager->updateView(this);
    }

protected:
    void setBeingDestroyed(bool on) { m_beingDestroyed = on; }

private:
    Plot* m_plot = nullptr;
    bool m_rerender = true;
    bool m_viewMoved = false;
    bool m_beingDestroyed = false;
    bool m_redrawsHeld = false;
};

} // namespace Zp2d
