#pragma once
// The OpenGL 2.0 function table through which views, renderers and the
// plug-ins' own GL widgets issue their calls.

#include <QOpenGLFunctions_2_0>

class QColor;

namespace Zp5d {

class CGLWrapper : public QOpenGLFunctions_2_0 {
public:
    // glClearColor with the colour's channels as floats between 0 and 1.
    void clearColor(const QColor& color);
};

} // namespace Zp5d
