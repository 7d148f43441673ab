#pragma once
// Shows the busy cursor application-wide for the length of a scope.

#include <QGuiApplication>

namespace Zp5d {

class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor)
    {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace Zp5d
