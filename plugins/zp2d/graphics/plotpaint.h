#pragma once
// What every painter of a plot takes from the plot and the preferences: the
// plot area as a rectangle and the foreground and mesh colours (black while
// the preferences are not made, as in tests and batch drivers).

#include <zp2d/graphics/plot.h>

#include <framework/settings/settings.h>

#include <QColor>
#include <QPoint>
#include <QRect>

namespace Zp2d {

inline QRect plotAreaRect(const Plot& plot)
{
    const Plot::Area a = plot.plotArea();
    return QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
}

inline QColor plotForegroundColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

inline QColor plotMeshColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->meshColor().value() : QColor(Qt::black);
}

} // namespace Zp2d
