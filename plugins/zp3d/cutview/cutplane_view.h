#pragma once
// Zp3d::CutplaneView: the OpenGL widget of the cut-plane window that shows
// the current slice flat, in the plane's own coordinates, with axes, a region
// legend, a contour legend and a title. The window binds it to a 3D scene
// (bindScene, or copyDisplaySettings and setSlice) after every change of the
// plane; the widget rebuilds everything on the next paint.

#include <framework/views/glsurfacewidget.h>
#include <framework/views/glwrapper.h>


#include <memory>

namespace Zp5d {
class ShaderLibrary;
}

namespace Zp3d {

class CDisplayMode;
class CObjectCutplaneTool;
class CRenderLabels;
class CRenderLegends;
class CRenderSlicePreview;
class CRenderTitle;
class CutplaneScene;
class Scene;
class Slice;

class CutplaneView : public Zp5d::GLSurfaceWidget, public Zp5d::CGLWrapper {
public:
    explicit CutplaneView(QWidget* parent = nullptr);
    ~CutplaneView() override;

    // Copies the scene's display settings and shows its slice and tool
    // (nothing for a null scene), then schedules a repaint.
    void bindScene(Scene* scene);
    // The two steps of bindScene on their own, each scheduling a repaint. The
    // slice and the tool are borrowed: hand null or the new ones before the
    // scene deletes them.
    void copyDisplaySettings(const CDisplayMode& mode);
    void setSlice(Slice* slice, CObjectCutplaneTool* tool);

    CutplaneScene* scene() const { return mScene.get(); }
    // Made by initializeGL; null before.
    CRenderSlicePreview* preview() const { return mPreview.get(); }
    CRenderLegends* legends() const { return mLegends.get(); }
    CRenderTitle* titleRenderer() const { return mTitleRenderer.get(); }
    CRenderLabels* labels() const { return mLabels.get(); }
    int contourQuantityId() const { return mContourQuantityId; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void rebuild(int w, int h);
    void drawSlice(int w, int h);
    void drawOverlays();

    std::unique_ptr<CutplaneScene> mScene;
    std::unique_ptr<CRenderLegends> mLegends;
    std::unique_ptr<CRenderSlicePreview> mPreview;
    std::unique_ptr<CRenderTitle> mTitleRenderer;
    std::unique_ptr<CRenderLabels> mLabels;
    int mContourQuantityId = 0;
    Zp5d::ShaderLibrary* mPrograms = nullptr;
    // The size resizeGL last saw; a widget painted without being shown (a
    // grab) is never resized, so paintGL catches up.
    int mSizedWidth = -1;
    int mSizedHeight = -1;
};

} // namespace Zp3d
