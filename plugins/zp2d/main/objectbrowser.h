#pragma once
// The link of a 2D view to the main window's object-browser panel: when the
// user selects an item of the panel's tree while the view is the current 2D
// view, the item's object (the view's plot) becomes the selected object and
// the property tree is emptied (2D objects have no property rows).

#include <zp2d/graphics/zp2dobject.h>

#include <QMetaType>
#include <QObject>

#include <functional>

Q_DECLARE_METATYPE(Zp2d::CObject*)

namespace Zp5d {
class CView;
}

namespace Zp2d {

class CView;

// Tree items carry their object in column 0 under this role.
constexpr int kObjectRole = Qt::UserRole + 1;

// The type id of Zp2d::CObject* ("Zp2d::CObject*"), registered on first use.
int objectPointerTypeId();

class CObjectBrowser : public QObject {
public:
    explicit CObjectBrowser(CView* view);
    ~CObjectBrowser() override;

    void onSelectionChanged();
    void select(CObject* object);
    // Lists the view's objects in the panel's tree: one item for the plot,
    // with its name and icon, carrying the plot under kObjectRole. The tree
    // is emptied first without signals; nothing is selected.
    void listObjects();

    CObject* current() const { return m_current; }

    // The current 2D view of the view manager (replaceable for tests).
    static std::function<Zp5d::CView*(CView* view)>& currentViewResolver();

private:
    bool isCurrentView() const;

    CView* m_view = nullptr;
    QObject* m_propertySet = nullptr; // never made for 2D objects
    CObject* m_current = nullptr;
};

} // namespace Zp2d
