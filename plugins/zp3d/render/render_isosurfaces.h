#pragma once
// The isosurfaces as GPU geometry: flat-shaded lit triangles (Solid), the
// same triangles as lines (Meshed) or both, and a junction's outline as thick
// segments. The view clears and refills it when the scene's geometry changed.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

namespace Zp3d {

class CRenderIsosurfaces : public IsosurfaceRenderer {
public:
    explicit CRenderIsosurfaces(QOpenGLFunctions_2_0* gl) : mGl(gl) {}
    ~CRenderIsosurfaces() override;

    void Clear() override;
    // Nothing at all for an isosurface without triangles, even a junction.
    void AddSolid(CObjectIsosurface* isosurface, const QColor& solidColour, const QColor& outlineColour,
                  int outlineWidth);
    void AddMeshed(CObjectIsosurface* isosurface, const QColor& meshColour, const QColor& outlineColour,
                   int meshWidth, int outlineWidth);
    void AddSolidAndMeshed(CObjectIsosurface* isosurface, const QColor& solidColour, const QColor& meshColour,
                           const QColor& outlineColour, int meshWidth, int outlineWidth);
    // The solid chunks, pushed behind the mesh lines when there are any.
    void DrawSolids(Zp5d::CShaderProgram* program);
    // The mesh chunks in line polygon mode, then the outline segments.
    void DrawLines(Zp5d::CShaderProgram* program) override;

    const ChunkList& solidChunks() const { return mSolid; }
    const ChunkList& meshChunks() const { return mMesh; }
    const ChunkList& outlineChunks() const { return mOutline; }

    // The view's names for the same operations.
    bool hasFaces() const override { return !mSolid.empty(); }
    bool hasLines() const override { return !mMesh.empty() || !mOutline.empty(); }
    void BuildFaces(CObjectIsosurface* isosurface, const QColor& colour, const QColor& meshColour,
                    int pointSize) override
    {
        AddSolid(isosurface, colour, meshColour, pointSize);
    }
    void BuildMesh(CObjectIsosurface* isosurface, const QColor& colour, const QColor& meshColour, int lineWidth,
                   int pointSize) override
    {
        AddMeshed(isosurface, colour, meshColour, lineWidth, pointSize);
    }
    void BuildFacesAndMesh(CObjectIsosurface* isosurface, const QColor& colour, const QColor& meshColour,
                           const QColor& outlineColour, int lineWidth, int pointSize) override
    {
        AddSolidAndMeshed(isosurface, colour, meshColour, outlineColour, lineWidth, pointSize);
    }
    void DrawFaces(Zp5d::CShaderProgram* program) override { DrawSolids(program); }

private:
    void addOutline(CObjectIsosurface* isosurface, const QColor& colour, int width);

    ChunkList mSolid;
    ChunkList mMesh;
    ChunkList mOutline;
    QOpenGLFunctions_2_0* mGl;
};

// The renderer's maker for the view's table.
IsosurfaceRenderer* makeIsosurfaceRenderer(QOpenGLFunctions_2_0* gl);

} // namespace Zp3d
