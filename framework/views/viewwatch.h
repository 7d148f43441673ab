#pragma once
// A window that can outlive the view it works on (a tool, a kept dialog, a
// modeless dialog of another window) holds that view through a watch: the
// view's close (destroyView, the one way every close goes) or its deletion
// lets go of every watch on it first, so the window reads no view from then
// on and is told, to close or to empty itself.

#include <functional>

namespace Zp5d {

class CView;

class CViewWatch {
public:
    // Called after the watch has let go of its view: the owner closes,
    // empties itself or goes on without the view. Never given the view.
    using Gone = std::function<void()>;

    CViewWatch() = default;
    explicit CViewWatch(Gone gone) : m_gone(std::move(gone)) {}
    CViewWatch(const CViewWatch&) = delete;
    CViewWatch& operator=(const CViewWatch&) = delete;
    ~CViewWatch();

    // Watches the view (none for null). A view whose close was already asked
    // is not taken: the watch holds none, and its owner is not told.
    void watch(CView* view);
    CView* view() const { return m_view; }

    // Every watch on the view lets go and tells its owner: as its close is
    // asked, and from ~CView for a view deleted without one.
    static void letGo(const CView* view);
    // For ~CView: after its watches let go, the address may be a new view's.
    static void forgetView(const CView* view);
    // Whether the view's close was asked (it may wait for its runs).
    static bool isGoing(const CView* view);

private:
    CView* m_view = nullptr;
    Gone m_gone;
};

// A watched view of the view class V, read as a pointer to V: none once the
// view's close was asked.
template <typename V>
class TViewPointer {
public:
    TViewPointer() = default;
    explicit TViewPointer(CViewWatch::Gone gone) : m_watch(std::move(gone)) {}
    TViewPointer(const TViewPointer&) = delete;
    TViewPointer& operator=(const TViewPointer&) = delete;

    TViewPointer& operator=(V* view)
    {
        m_typed = view;
        m_watch.watch(view);
        return *this;
    }
    V* get() const { return m_watch.view() ? m_typed : nullptr; }
    operator V*() const { return get(); }
    V* operator->() const { return get(); }

private:
    CViewWatch m_watch;
    V* m_typed = nullptr;
};

} // namespace Zp5d
