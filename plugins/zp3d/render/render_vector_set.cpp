#include "render_vector_set.h"

#include <gdb_records.h>
#include <object_region.h>
#include <object_struct.h>
#include <object_vector_set.h>
#include <scene_rules.h>

#include <QOpenGLFunctions_2_0>

#include <set>

namespace Zp3d {

namespace {

std::set<int> visibleRegions(const CObjectVectorSet& set)
{
    std::set<int> ids;
    for (const CObjectRegion* region : set.selectedRegions())
        if (region && !region->isHidden() && region->geometryRegion())
            ids.insert(region->geometryRegion()->id);
    return ids;
}

} // namespace

CRenderVectorSet::~CRenderVectorSet() = default;

void CRenderVectorSet::Clear() { mBatches.clear(); }

float CRenderVectorSet::radiusFactor(CObjectVectorSet& set)
{
    double h = 1.0;
    if (CObjectStruct* structure = set.structureObject()) {
        const BoundingBox box = structure->boundingBox(BoxNotSuppressed);
        if (!box.empty)
            h = box.radius();
    }
    return float(h * kVectorRadiusUnit * set.glyphRadius());
}

float CRenderVectorSet::lengthFactor(const CObjectVectorSet& set) { return float(set.glyphLength()) * kVectorLengthUnit; }

void CRenderVectorSet::BuildLines(CObjectVectorSet* set)
{
    if (!set)
        return;
    const std::vector<VectorSample>& samples = set->GetSamples();
    if (samples.empty())
        return;
    std::vector<LineGlyphVertex> vertices;
    std::vector<GlyphRun> runs;
    BuildLineArrows(samples, visibleRegions(*set), vectorPaletteColours(set->paletteType(), set->fixedColour()),
                    radiusFactor(*set), lengthFactor(*set), vertices, runs);
    if (vertices.empty())
        return;
    std::unique_ptr<GlyphBatch> batch = uploadGlyphBatch(mGl, vertices, std::move(runs));
    batch->lineWidth = float(set->lineWidth());
    mBatches.push_back(std::move(batch));
}

void CRenderVectorSet::BuildCylinders(CObjectVectorSet* set)
{
    if (!set)
        return;
    const std::vector<VectorSample>& samples = set->GetSamples();
    if (samples.empty())
        return;
    std::vector<SolidGlyphVertex> vertices;
    std::vector<GlyphRun> runs;
    BuildCylinderArrows(samples, visibleRegions(*set), vectorPaletteColours(set->paletteType(), set->fixedColour()),
                        radiusFactor(*set), lengthFactor(*set), vertices, runs);
    if (vertices.empty())
        return;
    mBatches.push_back(uploadGlyphBatch(mGl, vertices, std::move(runs)));
}

void CRenderVectorSet::DrawLines(Zp5d::CShaderProgram* program)
{
    if (mBatches.empty())
        return;
    mGl->glDisable(GL_BLEND);
    mGl->glEnable(GL_DEPTH_TEST);
    for (const auto& batch : mBatches) {
        mGl->glLineWidth(batch->lineWidth);
        drawGlyphBatch(mGl, *batch, program, GL_LINES);
    }
}

void CRenderVectorSet::DrawCylinders(Zp5d::CShaderProgram* program)
{
    if (mBatches.empty())
        return;
    mGl->glDisable(GL_BLEND);
    mGl->glEnable(GL_DEPTH_TEST);
    mGl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    mGl->glDisable(GL_CULL_FACE);
    mGl->glDisable(GL_POLYGON_OFFSET_FILL);
    for (const auto& batch : mBatches)
        drawGlyphBatch(mGl, *batch, program, GL_TRIANGLES);
}

VectorSetRenderer* makeVectorSetRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderVectorSet(gl); }

} // namespace Zp3d
