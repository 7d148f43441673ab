#pragma once
// The objects of the 2D object browser. The plot is the one such object; the
// browser shows its name and icon and marks it selected.

#include <QIcon>
#include <QString>

namespace Zp2d {

class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;

    // The browser's object type id. (Named apart from the plot's own plot
    // type member, which every renderer reads as `type`.)
    virtual int objectType() const = 0;
    virtual QString name() const = 0;
    virtual QIcon icon() const = 0;
    virtual bool isHidden() const = 0;
    // Returns canHide(); the value is stored only when that is true.
    virtual bool setHidden(bool hidden) = 0;
    virtual bool isSelected() const = 0;
    virtual void setSelected(bool selected) = 0;
    virtual bool canHide() const = 0;
};

} // namespace Zp2d
