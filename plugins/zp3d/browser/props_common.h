#pragma once
// What the per-kind property sets share beyond the framework: choice lists
// translated in the browser's context, in the order of their indices, and
// the one form of a read-only number.

#include <zp3d/browser/property_set.h>

#include <framework/propertyeditor/items.h>

#include <QStringList>

#include <initializer_list>

namespace Zp3d {

inline QStringList trBrowserList(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* text : texts)
        out << trBrowser(text);
    return out;
}

inline QStringList flagChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "false"), QT_TRANSLATE_NOOP("CObjectBrowser", "true")});
}

// A value or wavelength as "%g" writes it: 6 significant digits.
QString formatPropertyValue(double value);
// The "Colors" choices of the vector set, in palette-type order.
QStringList vectorPaletteChoices();

} // namespace Zp3d
