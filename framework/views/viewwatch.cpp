// The watches on views and the views that are going. All of it lives on the
// GUI thread, where views are made, closed and deleted.

#include <framework/views/viewwatch.h>

#include <algorithm>
#include <vector>

namespace Zp5d {

namespace {

std::vector<CViewWatch*>& watches()
{
    static std::vector<CViewWatch*> list;
    return list;
}

std::vector<const CView*>& goingViews()
{
    static std::vector<const CView*> list;
    return list;
}

} // namespace

CViewWatch::~CViewWatch() { watch(nullptr); }

void CViewWatch::watch(CView* view)
{
    std::vector<CViewWatch*>& list = watches();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_view = isGoing(view) ? nullptr : view;
    if (m_view)
        list.push_back(this);
}

void CViewWatch::letGo(const CView* view)
{
    if (!view)
        return;
    if (!isGoing(view))
        goingViews().push_back(view);
    // One watch at a time, looked up afresh: an owner told may drop or make
    // other watches.
    for (;;) {
        std::vector<CViewWatch*>& list = watches();
        const auto it = std::find_if(list.begin(), list.end(), [view](const CViewWatch* w) { return w->m_view == view; });
        if (it == list.end())
            return;
        CViewWatch* watch = *it;
        list.erase(it);
        watch->m_view = nullptr;
        // A copy: the owner may delete the watch.
        if (const Gone gone = watch->m_gone)
            gone();
    }
}

void CViewWatch::forgetView(const CView* view)
{
    letGo(view);
    std::vector<const CView*>& going = goingViews();
    going.erase(std::remove(going.begin(), going.end(), view), going.end());
}

bool CViewWatch::isGoing(const CView* view)
{
    const std::vector<const CView*>& going = goingViews();
    return view && std::find(going.begin(), going.end(), view) != going.end();
}

} // namespace Zp5d
