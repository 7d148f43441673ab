/*
 * Keeps the list of open views, the current one and the selected ones, and turns the widget's
 * events into calls on those views. Adding a view, a click without modifiers, stepping and picking
 * a thumbnail end in setCurrentView, which brings the thumbnail list, the host's status widgets
 * and actions and the registered callback into line. layoutViews stores each view's rectangle for
 * the arrangement, and viewAt reads those rectangles back to find the view a pointer event is
 * meant for. Selection changes set flags on the views and ask for a repaint; nothing is drawn
 * here.
 */
#include <framework/views/viewmanager.h>

#include <framework/views/framebuffers.h>
#include <framework/views/thumbsdockwidget.h>
#include <framework/views/view.h>
#include <framework/views/viewmanagerhost.h>
#include <framework/views/viewrun.h>
#include <framework/views/viewsettings.h>
#include <framework/views/welcomeview.h>

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Zp5d {

// The host's one function that is not pure; an implementation is destroyed correctly through a
// pointer to the interface because it is virtual.
CViewManagerHost::~CViewManagerHost() = default;

namespace {

// The host takes the list by reference, so the empty list is a static one that outlives the call.
const QList<QWidget*>& noWidgets()
{
    static const QList<QWidget*> none;
    return none;
}

// Meta and the keypad flag do not count: a click with one of those held is treated as a plain
// click.
bool anyOf(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
}

// Ctrl with Shift or Alt passes anyOf but not this test, so such a release leaves the selection
// alone.
bool ctrlOnly(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ControlModifier) && !(modifiers & (Qt::ShiftModifier | Qt::AltModifier));
}

// The same mouse event in the view's own pixels.
QMouseEvent shifted(const QMouseEvent* event, const CView* view)
{
    // Only the local position moves; window and screen positions stay as they were. With a view at
    // (400, 0), a click at (450, 20) in the widget reaches the view as (50, 20).
    return QMouseEvent(event->type(), event->localPos() - QPointF(view->x(), view->y()), event->windowPos(),
                       event->screenPos(), event->button(), event->buttons(), event->modifiers());
}

} // namespace

CViewManager::CViewManager(QMainWindow* parent, CViewManagerHost* host)
    : GLSurfaceWidget(parent), m_host(host), m_thumbs(new CThumbsDockWidget(parent, this))
{
    m_thumbs->setFloating(false);
    // Hidden until layoutViews shows it, which happens only in arrangement 1.
    m_thumbs->hide();
    if (parent)
        parent->addDockWidget(Qt::RightDockWidgetArea, m_thumbs);
    // The widget must accept keyboard focus, or keyPressEvent and keyReleaseEvent would have no
    // keys to pass to the current view.
    setFocusPolicy(Qt::StrongFocus);
    // A window of its own, so that a frame is put on the screen for this
    // widget's area alone rather than the whole main window; the docks and
    // tool bars beside it stay plain widgets.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_NativeWindow);
    // setCurrentView blocks this signal while it moves the list's current item itself, so the
    // handler does not answer the manager's own changes.
    connect(m_thumbs->listWidget(), &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item, QListWidgetItem* previous) {
        onThumbnailChanged(item, previous);
    });
}

// The new view becomes the current and only selected one. A welcome view that stood alone is
// deleted first.
void CViewManager::addView(CView* view)
{
    if (isWelcomeOnly()) {
        CView* welcome = m_views.front();
        // The list and the current pointer let go of the welcome view before it is deleted, so
        // nothing that runs during its destruction can reach it through them.
        m_views.clear();
        if (m_currentView == welcome)
            m_currentView = nullptr;
        delete welcome;
        m_welcomeView = nullptr;
        // The pointer may have been over the welcome view; a kept hover pointer would dangle at
        // the next mouse move.
        m_hoverView = nullptr;
    }
    m_views.push_back(view);
    // The view has to be in the list by now: layoutViews gives a rectangle to listed views only.
    selectView(view);
    layoutViews();
    // On the next turn of the event loop: a large view prepares its first
    // frame in pieces first, and painting inside initializeGL would recurse
    // into the widget's set-up.
    update();
}

// Takes the view out of the list without deleting it. For a view that is not listed, only the
// hover pointer is checked.
void CViewManager::removeView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it != m_views.end()) {
        m_views.erase(it);
        if (m_currentView == view)
            m_currentView = nullptr;
        // With A, B and C open and B current, removing B makes C, the last, current, while
        // removing A leaves B current without another call. When a single view remains it is made
        // current in either case, which also refreshes the status bar and the actions.
        if (m_views.empty()) {
            m_welcomeView = new CWelcomeView(this, 0, 0);
            // No view is to be current while nothing is open; the null also empties the host's
            // status widgets.
            setCurrentView(nullptr);
        } else if (m_views.size() == 1) {
            setCurrentView(m_views.front());
        } else if (!m_currentView) {
            // The removed view was current.
            setCurrentView(m_views.back());
        }
        layoutViews();
        update();
    }
    if (m_hoverView == view)
        m_hoverView = nullptr;
}

// Type 0 stands for all types and replaces what out holds; another type appends its matches to it.
void CViewManager::views(std::vector<CView*>& out, int type)
{
    if (type == 0) {
        out = m_views;
        return;
    }
    for (CView* view : m_views) {
        if (view->type() == type)
            out.push_back(view);
    }
}

// Appends in list order, and type 0 again matches each type.
void CViewManager::selectedViews(std::vector<CView*>& out, int type)
{
    for (CView* view : m_views) {
        if (view->isSelected() && (type == 0 || view->type() == type))
            out.push_back(view);
    }
}

void CViewManager::setCurrentViewChangedCallback(std::function<void()> callback)
{
    m_currentViewChanged = std::move(callback);
}

QDialog* CViewManager::createFileInfoDialog(const std::vector<QWidget*>& pages, int page)
{
    return m_host ? m_host->createFileInfoDialog(this, pages, page) : nullptr;
}

bool CViewManager::openStructure(KDBStructure* structure, const CommandLineRequest* request)
{
    return m_host && m_host->openStructure(structure, request);
}

// The value 2 makes the next release skip its selection step. Press and release both put it back
// to 0, so the request has to be made in between, for example from the view's own press handler.
void CViewManager::suppressSelectionOnRelease(bool suppress) { m_releaseMode = suppress ? 2 : 0; }

void CViewManager::makeGLContextCurrent() { makeCurrent(); }

// The whole widget is repainted, whichever view asked.
void CViewManager::updateView(CView*) { update(); }

QListWidget* CViewManager::thumbnailList() { return m_thumbs->listWidget(); }

// Null when there is no current view, and also when the current one is of another type.
CView* CViewManager::currentView(int type) const
{
    if (m_currentView && (type == 0 || m_currentView->type() == type))
        return m_currentView;
    return nullptr;
}

bool CViewManager::isWelcomeOnly() const
{
    return m_views.size() == 1 && m_welcomeView && m_views.front() == m_welcomeView;
}

void CViewManager::flagDirty(CView* view) { view->setDirty(true); }

// Clears the old selection first, then lets setCurrentView select the new view. A null view leaves
// nothing selected and nothing current.
void CViewManager::selectView(CView* view)
{
    for (CView* other : m_views) {
        if (other->isSelected()) {
            other->setSelected(false);
            flagDirty(other);
        }
    }
    setCurrentView(view);
    if (view)
        flagDirty(view);
    update();
}

// The current view stays as it is, so setCurrentView is not run and the callback has to be called
// from here.
void CViewManager::selectAll()
{
    for (CView* view : m_views) {
        if (!view->isSelected()) {
            view->setSelected(true);
            flagDirty(view);
        }
    }
    if (m_currentViewChanged)
        m_currentViewChanged();
    update();
}

// Null means no current view. The previous view is not deselected here; callers that want a single
// selection clear it themselves.
void CViewManager::setCurrentView(CView* view)
{
    // The object browser is emptied only on a real change, so a second click on the current view
    // keeps its objects. The steps below run in either case.
    if (view != m_currentView) {
        if (m_host)
            m_host->clearObjectBrowser();
        m_currentView = view;
    }
    if (m_currentView) {
        QListWidget* list = m_thumbs->listWidget();
        // Without the block, setting the item would call onThumbnailChanged and come back into
        // this method. The former state is put back rather than false, in case a caller had
        // blocked the list already.
        const bool blocked = list->blockSignals(true);
        m_currentView->setSelected(true);
        list->setCurrentItem(m_currentView->thumbnailItem());
        list->blockSignals(blocked);
        if (m_host)
            m_host->setStatusWidgets(m_currentView->statusWidgets());
    } else if (m_host) {
        m_host->setStatusWidgets(noWidgets());
    }
    if (m_currentViewChanged)
        m_currentViewChanged();
    if (m_host)
        m_host->updateActions();
}

// With A current and B picked from A, B and C, the loop deselects A, then makes B current.
// setCurrentView selects B after the loop has passed B's own deselection, so B stays selected
// while C is still cleared.
void CViewManager::onThumbnailChanged(QListWidgetItem* item, QListWidgetItem*)
{
    for (CView* view : m_views) {
        if (view->isSelected()) {
            view->setSelected(false);
            flagDirty(view);
        }
        if (view->thumbnailItem() == item && view != m_currentView) {
            if (m_currentView) {
                m_currentView->setSelected(false);
                flagDirty(m_currentView);
            }
            setCurrentView(view);
            flagDirty(view);
        }
    }
    update();
}

// Goes round: after the last view, or with no current view, comes the first.
void CViewManager::nextView()
{
    if (m_views.empty())
        return;
    CView* next = m_views.front();
    auto it = std::find(m_views.begin(), m_views.end(), m_currentView);
    if (m_currentView && it != m_views.end() && it + 1 != m_views.end())
        next = *(it + 1);
    selectView(next);
    update();
}

// From the first view it goes round to the last; with no current view it takes the first.
void CViewManager::previousView()
{
    if (m_views.empty())
        return;
    CView* previous = m_views.front();
    if (m_currentView) {
        auto it = std::find(m_views.begin(), m_views.end(), m_currentView);
        previous = (it == m_views.end() || it == m_views.begin()) ? m_views.back() : *(it - 1);
    }
    selectView(previous);
    update();
}

void CViewManager::invalidateViews()
{
    for (CView* view : m_views)
        view->invalidate();
    update();
}

// Arrangements 0 and 1 give each view the whole area. With five views in 1000 by 600, arrangement
// 2 has 2 columns and 3 rows of 500 by 200, and the fifth view lies at (0, 400) with the cell
// beside it empty. Other values swap the roles: 2 rows and 3 columns.
std::vector<QRect> CViewManager::layoutRects(int arrangement, int count, int width, int height)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    if (arrangement == 0 || arrangement == 1) {
        rects.assign(std::size_t(count), QRect(0, 0, width, height));
        return rects;
    }
    int columns;
    int rows;
    if (arrangement == 2) {
        columns = int(std::floor(std::sqrt(float(count))));
        rows = int(std::ceil(float(count) / float(columns)));
    } else {
        rows = int(std::floor(std::sqrt(float(count))));
        columns = int(std::ceil(float(count) / float(rows)));
    }
    const int cw = width / columns;
    const int ch = height / rows;
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        // The last column and row take what the division left over: 1000 pixels in three columns
        // become 333, 333 and 334. A full grid thus covers the widget exactly, which the area
        // tests of the painting rely on.
        const int w = column == columns - 1 ? width - cw * column : cw;
        const int h = row == rows - 1 ? height - ch * row : ch;
        rects.emplace_back(cw * column, ch * row, w, h);
    }
    return rects;
}

void CViewManager::layoutViews()
{
    const int arrangement = viewArrangement();
    // Showing or hiding the dock can change this widget's size; resizeGL then runs the layout
    // again with the new one.
    m_thumbs->setVisible(arrangement == 1);
    const std::vector<QRect> rects = layoutRects(arrangement, int(m_views.size()), width(), height());
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        m_views[i]->setPosition(rects[i].x(), rects[i].y());
        m_views[i]->resize(rects[i].width(), rects[i].height());
    }
}

// In a stack the views share one rectangle, so the point is not looked at; the welcome view is
// returned even when it is not current. In a grid an empty cell gives null, and the event handlers
// then pass nothing on.
CView* CViewManager::viewAt(const QPoint& point) const
{
    const int arrangement = viewArrangement();
    if (arrangement == 0 || arrangement == 1)
        return isWelcomeOnly() ? m_welcomeView : currentView(0);
    for (CView* view : m_views) {
        if (QRect(view->x(), view->y(), view->width(), view->height()).contains(point))
            return view;
    }
    return nullptr;
}

void CViewManager::mousePressEvent(QMouseEvent* event)
{
    CView* view = viewAt(event->pos());
    if (!view)
        return;
    // A press on a view that is already selected keeps a selection of several views whole; the
    // release without modifiers reduces it to that view.
    if (!view->isSelected() && !anyOf(event->modifiers())) {
        selectView(view);
        update();
    }
    // Reset before the view sees the press, so that a suppression the view asks for in its handler
    // lasts until the release.
    m_releaseMode = 0;
    QMouseEvent local = shifted(event, view);
    runOverView(view, [&] { view->mousePressEvent(&local); });
}

void CViewManager::mouseReleaseEvent(QMouseEvent* event)
{
    CView* view = viewAt(event->pos());
    if (!view)
        return;
    if (m_releaseMode != 2) {
        if (!anyOf(event->modifiers())) {
            selectView(view);
            // Ctrl alone toggles a view in or out of the selection, except the current view, which
            // stays selected.
            update();
        } else if (view != m_currentView && ctrlOnly(event->modifiers())) {
            view->setSelected(!view->isSelected());
            update();
        }
    }
    QMouseEvent local = shifted(event, view);
    runOverView(view, [&] { view->mouseReleaseEvent(&local); });
    m_releaseMode = 0;
}

void CViewManager::mouseDoubleClickEvent(QMouseEvent* event)
{
    CView* view = viewAt(event->pos());
    if (!view)
        return;
    QMouseEvent local = shifted(event, view);
    runOverView(view, [&] { view->mouseDoubleClickEvent(&local); });
}

void CViewManager::mouseMoveEvent(QMouseEvent* event)
{
    CView* view = viewAt(event->pos());
    if (view != m_hoverView) {
        // The old view gets its leave before the new one gets its enter. Over an empty cell there
        // is only the leave, and no hover view remains.
        if (m_hoverView) {
            QEvent leave(QEvent::Leave);
            m_hoverView->leaveEvent(&leave);
            m_hoverView = nullptr;
        }
        if (view) {
            QEvent enter(QEvent::Enter);
            view->enterEvent(&enter);
            m_hoverView = view;
        }
    }
    if (view) {
        QMouseEvent local = shifted(event, view);
        runOverView(view, [&] { view->mouseMoveEvent(&local); });
    }
}

void CViewManager::wheelEvent(QWheelEvent* event)
{
    CView* view = viewAt(event->position().toPoint());
    if (!view)
        return;
    // A wheel event cannot be moved, so it is built anew with the position in the view's pixels
    // and the other values taken over.
    QWheelEvent local(event->position() - QPointF(view->x(), view->y()), event->globalPosition(),
                      event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                      event->inverted(), event->source());
    runOverView(view, [&] { view->wheelEvent(&local); });
}

void CViewManager::keyPressEvent(QKeyEvent* event)
{
    // Keys follow the current view, not the one under the pointer; without a current view they are
    // dropped.
    if (CView* view = currentView(0))
        runOverView(view, [&] { view->keyPressEvent(event); });
}

void CViewManager::keyReleaseEvent(QKeyEvent* event)
{
    if (CView* view = currentView(0))
        runOverView(view, [&] { view->keyReleaseEvent(event); });
}

void CViewManager::enterEvent(QEvent* event)
{
    // The event carries no position, so the view is found from the cursor's place on the screen.
    m_hoverView = viewAt(mapFromGlobal(QCursor::pos()));
    if (m_hoverView)
        m_hoverView->enterEvent(event);
}

void CViewManager::leaveEvent(QEvent* event)
{
    if (m_hoverView) {
        m_hoverView->leaveEvent(event);
        m_hoverView = nullptr;
    }
}

} // namespace Zp5d
