// The 3D view's keys: information about the file (bias and junk
// parameters), the key help on standard output, the point and region under
// the pointer, and a report of the GL buffers, box, projection and matrices
// for support. Also the hit test of the window overlays that the mouse and
// the picks share.
#include <zp3d/view/view3d.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_records.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/viewrun.h>
#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>

#include <cstdio>
#include <memory>

namespace Zp3d {

namespace {

// The information tabs the keys B and J open.
constexpr int kJunkParameterTab = 0;
// Both constants are positions in the page list that fileInfoPages builds, junk parameters first
// and bias second; a change of order there has to be matched here.
constexpr int kBiasInfoTab = 1;

const char* const kHelpLines[] = {
    "",
    "Zephrane keyboard commands",
    "  b ... Show bias info",
    "  h ... Help list",
    "  j ... Junk parameter list",
    "  p ... Position of cursor",
    "  r ... Region parameters",
};

QString tr3d(const char* text) { return QCoreApplication::translate("Zephrane3D", text); }

void showInformation(const QString& text)
{
    Zp5d::reportError(
        Zp5d::Errors::customNotice(QCoreApplication::translate("Error Messages", "Zephrane Information"), text));
}

// Fills the same four-place format once per matrix row, top row first, and ends with an empty line
// so that the matrices stand apart in the report.
QString matrixRows(const char* format, const QMatrix4x4& m)
{
    QString text;
    for (int r = 0; r < 4; ++r)
        text += QString::fromLatin1(format).arg(m(r, 0)).arg(m(r, 1)).arg(m(r, 2)).arg(m(r, 3));
    return text + QLatin1Char('\n');
}

} // namespace

Primitive2D* View::overlayAt(const QPoint& pixel)
{
    if (auto* title = dynamic_cast<Primitive2D*>(mScene->title()); title && title->hitTest(width(), height(), pixel))
        return title;
    // A legend is moved through its overlay stand-in, which keeps the
    // legend's own undoable placement in step.
    if (CObjectLegend* legend = legendAt(pixel)) {
        mLegendOverlay->bind(legend);
        return mLegendOverlay.get();
    }
    return nullptr;
}

// Reads where the cursor is now, relative to this widget, because a key event carries no position.
QPoint View::pointerPosition() const { return mapFromGlobal(QCursor::pos()); }

// Keys are dropped while a mouse gesture is under way, so no dialog or pick interrupts a drag. A
// key with a case here stays accepted even when its conditions are not met; the rest are passed on
// through ignore.
void View::keyPressEvent(QKeyEvent* event)
{
    if (mMouseState != MouseIdle)
        return;
    const bool structure = mScene->structureObject() != nullptr;
    switch (event->key()) {
    case Qt::Key_B:
    case Qt::Key_J: {
        if (!structure || !viewManager())
            return;
        std::vector<QWidget*> pages;
        fileInfoPages(pages);
        const int tab = event->key() == Qt::Key_B ? kBiasInfoTab : kJunkParameterTab;
        // The dialog is owned here and destroyed when this block ends, after runDialogOverView has
        // returned. The manager may also give none.
        std::unique_ptr<QDialog> dialog(viewManager()->createFileInfoDialog(pages, tab));
        if (dialog)
            Zp5d::runDialogOverView(this, dialog.get());
        return;
    }
    case Qt::Key_H:
        for (const char* line : kHelpLines) {
            std::printf("%s\n", line);
            std::fflush(stdout);
        }
        return;
    case Qt::Key_P: {
        const QPoint pixel = pointerPosition();
        // A hidden scene is not picked at all. Two picks are needed: the first finds the object,
        // the second the point on that region's face, without vertex snapping, so the text gives
        // the spot under the pointer.
        CObject* object = mScene->isHidden() ? nullptr : pickObject(pixel);
        if (!object || object->type() != ObjectRegion)
            return;
        Point3d point{0.0, 0.0, 0.0};
        if (!pickFaceAt(pixel, static_cast<CObjectRegion*>(object), false, point))
            return;
        showInformation(tr3d("Pointer coordinate is:\n(%1, %2, %3)").arg(point.x).arg(point.y).arg(point.z));
        return;
    }
    case Qt::Key_R: {
        CObject* object = mScene->isHidden() ? nullptr : pickObject(pointerPosition());
        if (!object || object->type() != ObjectRegion)
            return;
        auto* region = static_cast<CObjectRegion*>(object);
        const CObjectMaterial* material = region->material();
        const GDBRegion* geometry = region->geometryRegion();
        if (!material || material->name().isEmpty() || !geometry)
            return;
        // The number shown is one above the stored id: id 0 reads as region 1.
        QString text = tr3d("Region Number: %1\n\n").arg(geometry->id + 1);
        text += tr3d("Material: %1\n").arg(material->name());
        text += tr3d("Region Name: %1\n").arg(region->name());
        if (material->isElectrode())
            text += tr3d("Electrode Index: %1\n").arg(geometry->electrodeNumber);
        showInformation(text);
        return;
    }
    case Qt::Key_D:
        // Masking first and then comparing with both bits means that Shift and Ctrl must be down
        // together, while Alt makes no difference. A plain D does nothing.
        if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
            (Qt::ShiftModifier | Qt::ControlModifier))
            showInformation(debugReport());
        return;
    default: event->ignore(); return;
    }
}

// Builds the support text untranslated. It also works without a scene: the box is then reported as
// invalid and the text ends there.
QString View::debugReport()
{
    // The zeros remain in the report when there is no view manager or no current context, since GL
    // can be queried only with a context current.
    GLint bits[5] = {0, 0, 0, 0, 0};
    if (viewManager()) {
        viewManager()->makeGLContextCurrent();
        if (QOpenGLContext::currentContext()) {
            const GLenum names[5] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS};
            for (int i = 0; i < 5; ++i)
                glProvider()->glGetIntegerv(names[i], &bits[i]);
        }
    }
    QString text = QStringLiteral("DEBUG INFORMATION\n\n");
    text += QStringLiteral("Color buffer size = RGBA(%1, %2, %3, %4)\n").arg(bits[0]).arg(bits[1]).arg(bits[2]).arg(bits[3]);
    text += QStringLiteral("Depth buffer size = %1\n").arg(bits[4]);
    text += QLatin1Char('\n');
    const BoundingBox box = mScene ? mScene->sceneBoundingBox() : BoundingBox();
    if (box.empty) {
        text += QStringLiteral("Scene BBox invalid\n");
    } else {
        text += QStringLiteral("Scene BBox min<%1, %2, %3>, max<%4, %5, %6>\n\n")
                    .arg(box.minX)
                    .arg(box.minY)
                    .arg(box.minZ)
                    .arg(box.maxX)
                    .arg(box.maxY)
                    .arg(box.maxZ);
    }
    if (!mScene)
        return text;
    const SceneProjection& projection = mScene->projection();
    text += QStringLiteral("Projection height=%1\n").arg(projection.height);
    text += QStringLiteral("Projection aspect=%1\n").arg(projection.aspect);
    // Comes from the preferences, unlike the values around it, which are the scene projection's
    // own.
    text += QStringLiteral("Projection fovy=%1\n").arg(preferenceFovy());
    text += QStringLiteral("Projection Z near=%1\n").arg(projection.nearPlane);
    text += QStringLiteral("Projection Z far=%1\n").arg(projection.farPlane);
    text += QStringLiteral("Zoom factor=%1\n").arg(projection.zoom);
    text += QLatin1Char('\n');
    const SceneCamera& camera = mScene->camera();
    text += matrixRows("Model matrix=(%1, %2, %3, %4)\n", camera.modelMatrix);
    text += matrixRows("View matrix=(%1, %2, %3, %4)\n", camera.viewMatrix);
    text += matrixRows("Projection matrix=(%1, %2, %3, %4)\n", projection.matrix());
    // Reads each axis's scale off the diagonal of the model matrix, but only where its preference
    // is enabled: with scaling on for z alone and a diagonal of 2, 2, 5 the line shows 1, 1, 5.
    float scaling[3];
    for (int axis = 0; axis < 3; ++axis)
        scaling[axis] = preferenceScaleEnabled(axis) ? camera.modelMatrix(axis, axis) : 1.0f;
    text += QStringLiteral("ScalingFactor=(%1, %2, %3)\n").arg(scaling[0]).arg(scaling[1]).arg(scaling[2]);
    text += QLatin1Char('\n');
    return text;
}

} // namespace Zp3d
