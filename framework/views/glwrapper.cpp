/*
 * Passes a QColor's four channels, alpha included, on to glClearColor as floats.
 */
#include <framework/views/glwrapper.h>

#include <QColor>

namespace Zp5d {

void CGLWrapper::clearColor(const QColor& color)
{
    glClearColor(float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF()));
}

} // namespace Zp5d
