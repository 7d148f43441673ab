#pragma once
// Zp3d::CRenderProbeRegion: the probed cell (a ProbeCell) as GPU geometry
// for the probe window's view. Its faces are drawn in the region's or the
// material's colour, or coloured by the current quantity through the
// scene's contour legend, continuously or in stepped bands with isolines. Chunks are not indexed: the vertices
// are uploaded in the order they are made and drawn from vertex 0.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/render/render_model.h>

#include <QColor>

#include <memory>
#include <vector>

class QOpenGLFunctions_2_0;

namespace Zp3d {

class CContourLegend;
class ProbeCell;

class CRenderProbeRegion {
public:
    using Chunks = ArrayChunkList;

    class CModel : public RenderModel {
    public:
        explicit CModel(QOpenGLFunctions_2_0* functions) : gl(functions) {}
        bool isEmpty() const override { return chunks.empty(); }
        void clear() { chunks.clear(); }

        Chunks chunks;
        QOpenGLFunctions_2_0* gl;
    };

    // Isolines of the stepped colouring (pass-through program).
    class CLineModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        void addChunk(const std::vector<VertexP>& vertices, const QColor& colour, int lineWidth);
    };
    // Faces in one colour (region lighting program).
    class CSolidModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        void addChunk(const std::vector<VertexPN>& vertices, const QColor& colour);
    };
    // Faces with per-vertex colours (colour-varying region lighting program).
    class CBlendedSolidModel : public CModel {
    public:
        using CModel::CModel;
        void draw(Zp5d::CShaderProgram* program) override;
        void addChunk(const std::vector<VertexPNC>& vertices);
    };

    // Colour modes: 1 region colour, 3 continuous, 4 stepped, anything else
    // the material colour.
    enum ColourMode : int { ModeNone = 0, ModeRegion = 1, ModeMaterial = 2, ModeContinuous = 3, ModeStepped = 4 };

    explicit CRenderProbeRegion(QOpenGLFunctions_2_0* gl);
    CRenderProbeRegion(const CRenderProbeRegion&) = delete;
    CRenderProbeRegion& operator=(const CRenderProbeRegion&) = delete;
    ~CRenderProbeRegion();

    void clear();
    bool isEmpty() const;
    // Appends the cell's faces (nothing for a null cell). Modes 3 and 4 fall
    // back to plain colours when the material is not contoured or the legend
    // is missing or not built.
    void Build(const ProbeCell* cell, const CContourLegend* legend, int quantityIndex, int regionColourType,
               int mode);
    // The mode Build uses after the fallback.
    static int effectiveMode(const ProbeCell& cell, const CContourLegend* legend, int regionColourType, int mode);

    std::unique_ptr<CLineModel> lineModel;
    std::unique_ptr<CSolidModel> solidModel;
    std::unique_ptr<CBlendedSolidModel> blendedSolidModel;

private:
    void addPlainFaces(const ProbeCell& cell, const QColor& colour);
    void addContinuousFaces(const ProbeCell& cell, const CContourLegend& legend, int quantityIndex);
    void addSteppedFaces(const ProbeCell& cell, const CContourLegend& legend, int quantityIndex);
};

} // namespace Zp3d
