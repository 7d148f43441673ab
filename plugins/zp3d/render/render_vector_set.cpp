/*
 * Turns the samples of a vector set into a glyph batch and draws it. Both build methods take the
 * same path: samples, visible region ids, palette colours and the two scale factors go to an arrow
 * builder, and its vertices and colour runs are appended to the batch list. Both draw methods read
 * that one list, so an object must be drawn in the form it was built in. Since building appends,
 * Clear comes before a rebuild.
 */
#include <zp3d/render/render_vector_set.h>

#include <zp3d/geometry/gdb_records.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/scene_rules.h>

#include <QOpenGLFunctions_2_0>

#include <set>

namespace Zp3d {

namespace {

// Ids of the selected regions that are not hidden and have geometry; the arrow builders get this
// set to filter the samples.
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

// With a half diagonal of 50 and a radius setting of 10 the factor is 50 * 1e-4 * 10 = 0.05.
// Without a structure, or with an empty box, a half diagonal of 1 stands in.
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
    appendGlyphBatch(mGl, mBatches, vertices, std::move(runs), float(set->lineWidth()));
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
    appendGlyphBatch(mGl, mBatches, vertices, std::move(runs));
}

void CRenderVectorSet::DrawLines(Zp5d::CShaderProgram* program) { drawLineGlyphBatches(mGl, mBatches, program); }

void CRenderVectorSet::DrawCylinders(Zp5d::CShaderProgram* program)
{
    drawSolidGlyphBatches(mGl, mBatches, program);
}

VectorSetRenderer* makeVectorSetRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderVectorSet(gl); }

} // namespace Zp3d
