/*
 * Builds the arrows of a slice's vector field for the 3D view, as lines or as solid cylinders with
 * cone heads. BuildSliceVectors copies the field's volume glyphs into samples, works out colours
 * and scales, and fills one of the two models according to the draw mode. The model's build has an
 * arrow builder write vertices and one colour run per sample, then appends them as a batch that
 * its draw method passes on. Both kinds of arrow are centred on the sample position.
 */
#include <zp3d/render/slice_vectors.h>

#include <zp3d/scene/object_struct.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/slice/slice_vector_field.h>

#include <QOpenGLFunctions_2_0>

#include <cmath>

namespace Zp3d {

namespace {

// The length setting scales the sampled vectors by this share.
constexpr float kSliceLengthUnit = 0.006f;
// The radius setting is in units of this share of the structure's half diagonal.
constexpr float kSliceRadiusUnit = 0.0001f;

// A zero length copies the vector unchanged, which avoids dividing by zero; d is then the zero
// vector.
void normalised(const double v[3], double t, double d[3])
{
    for (int i = 0; i < 3; ++i)
        d[i] = t != 0.0 ? v[i] / t : v[i];
}

} // namespace

// Adds to both lists without clearing them: six vertices, for the shaft and two barbs, and one run
// per sample, in sample order. The factor k turns a sample vector into the drawn one, so a vector
// of length 2 with k = 0.3 is drawn 0.6 long.
void BuildSliceLineArrows(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours, float k,
                          std::vector<LineGlyphVertex>& vertices, std::vector<GlyphRun>& runs)
{
    runs.reserve(runs.size() + samples.size());
    for (const VectorSample& s : samples) {
        const double v[3] = {k * s.vector[0], k * s.vector[1], k * s.vector[2]};
        const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const float L = float(lv);
        double d[3];
        normalised(v, lv, d);
        const float h = 0.5f * L;
        const float b = kSliceBarbShare * L;
        // The frame's z axis runs along the arrow with its origin at the sample, so the tip lies
        // at z = h and the barbs end b behind it and b to each side. The shaft's ends are computed
        // from d directly, without the frame.
        const QMatrix4x4 m = GlyphFrame(s.position, d);
        LineGlyphVertex tail, tip;
        const double half = double(L) * 0.5;
        tail = {float(s.position[0]) - float(half * d[0]), float(s.position[1]) - float(half * d[1]),
                float(s.position[2]) - float(half * d[2])};
        tip = {float(s.position[0]) + float(half * d[0]), float(s.position[1]) + float(half * d[1]),
               float(s.position[2]) + float(half * d[2])};
        const QVector3D left = m.map(QVector3D(-b, 0, h - b)), right = m.map(QVector3D(b, 0, h - b));
        vertices.push_back(tail);
        vertices.push_back(tip);
        vertices.push_back(tip);
        vertices.push_back({left.x(), left.y(), left.z()});
        vertices.push_back(tip);
        vertices.push_back({right.x(), right.y(), right.z()});
        // The colour follows the sample's own magnitude, not the drawn length, so changing the
        // length setting leaves the colours alone.
        runs.push_back(GlyphRun{6, PaletteColorAt(colours, s.magnitude)});
    }
}

// Each arrow is a shaft, if there is room for one, and a cone head, each with a disc closing its
// rear end. r is the shaft radius and k the length factor.
void BuildSliceCylinderArrows(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours, float r,
                              float k, std::vector<SolidGlyphVertex>& vertices, std::vector<GlyphRun>& runs)
{
    runs.reserve(runs.size() + samples.size());
    QMatrix4x4 s0;
    s0.scale(r, r, 1.0f);
    const float lim = kArrowHeadRadii * r;
    for (const VectorSample& s : samples) {
        const double v[3] = {k * s.vector[0], k * s.vector[1], k * s.vector[2]};
        const double t = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const float L = float(t);
        // The head has a fixed length set by the radius, but never more than the whole arrow. With
        // a limit of 3, an arrow 10 long gets a head of 3 and a shaft of 7, while one 2 long is
        // all head. The head's width follows its length, so short arrows also get narrower heads.
        const float u = lim <= L ? lim : L;
        const float shaft = L - u;
        const float w = kSliceHeadWidthShare * u;
        // The tail, half the drawn vector behind the sample. The frame starts here, so z runs from
        // 0 at the tail to L at the tip.
        const double base[3] = {s.position[0] - 0.5 * v[0], s.position[1] - 0.5 * v[1], s.position[2] - 0.5 * v[2]};
        double d[3];
        normalised(v, t, d);
        QMatrix4x4 m = GlyphFrame(base, d);
        // Has to match the number of vertices this arrow appends, which differs with and without a
        // shaft, because the run applies its colour to that many.
        int count = 0;
        if (shaft > 0.0f) {
            AppendTransformedMesh(UnitDiscMesh(), m * s0, vertices);
            QMatrix4x4 side;
            side.scale(r, r, shaft);
            AppendTransformedMesh(UnitCylinderMesh(), m * side, vertices);
            // Moves the frame to the end of the shaft so that the head is built on top of it.
            // Without a shaft the head starts at the tail.
            m.translate(0.0f, 0.0f, shaft);
            count = int(UnitDiscMesh().size() + UnitCylinderMesh().size());
        }
        QMatrix4x4 headBase, head;
        headBase.scale(w, w, 1.0f);
        head.scale(w, w, u);
        AppendTransformedMesh(UnitDiscMesh(), m * headBase, vertices);
        AppendTransformedMesh(UnitConeMesh(), m * head, vertices);
        count += int(UnitDiscMesh().size() + UnitConeMesh().size());
        runs.push_back(GlyphRun{count, PaletteColorAt(colours, s.magnitude)});
    }
}

CVectorsLineModel::~CVectorsLineModel() = default;
CVectorsCylinderModel::~CVectorsCylinderModel() = default;

// Appends a batch to those already held, as the cylinder model's build does.
void CVectorsLineModel::build(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours,
                              float lengthFactor, int lineWidth)
{
    std::vector<LineGlyphVertex> vertices;
    std::vector<GlyphRun> runs;
    BuildSliceLineArrows(samples, colours, lengthFactor, vertices, runs);
    appendGlyphBatch(mGl, mBatches, vertices, std::move(runs), float(lineWidth));
}

void CVectorsLineModel::draw(Zp5d::CShaderProgram* program) { drawLineGlyphBatches(mGl, mBatches, program); }

void CVectorsCylinderModel::build(const std::vector<VectorSample>& samples, const std::vector<QColor>& colours,
                                  float radius, float lengthFactor)
{
    std::vector<SolidGlyphVertex> vertices;
    std::vector<GlyphRun> runs;
    BuildSliceCylinderArrows(samples, colours, radius, lengthFactor, vertices, runs);
    appendGlyphBatch(mGl, mBatches, vertices, std::move(runs));
}

void CVectorsCylinderModel::draw(Zp5d::CShaderProgram* program) { drawSolidGlyphBatches(mGl, mBatches, program); }

// Fills just one of the models: lines for draw mode 0, cylinders for any other. A null field, or
// one without plane glyphs, leaves both untouched.
void BuildSliceVectors(const SliceVectorField* field, CVectorsLineModel& lines, CVectorsCylinderModel& cylinders)
{
    if (!field || field->planeSamples.glyphs.empty())
        return;
    std::vector<VectorSample> samples;
    samples.reserve(field->volumeSamples.glyphs.size());
    for (const VolumeVectorGlyph& g : field->volumeSamples.glyphs)
        samples.push_back(VectorSample{{g.position.x, g.position.y, g.position.z},
                                       {g.vector[0], g.vector[1], g.vector[2]},
                                       g.colourParameter,
                                       g.region});
    const std::vector<QColor> colours = vectorPaletteColours(field->paletteType, field->colour);
    const float k = float(field->glyphLength) * kSliceLengthUnit;
    if (field->drawMode == 0) {
        lines.build(samples, colours, k, field->lineWidth);
        return;
    }
    // Stands in for the half diagonal when there is no structure or its box is empty, so the
    // radius still has a scale.
    float half = 1.0f;
    if (field->structure) {
        const BoundingBox box = field->structure->boundingBox(BoxNotSuppressed);
        if (!box.empty) {
            // Half the box's diagonal: a box of 6 x 8 x 0 halves to (3, 4, 0), which has length 5.
            // A radius setting of 20 then gives a shaft radius of 5 * 0.0001 * 20 = 0.01.
            const Point3d d = Point3d::scale(Point3d::subtract(box.maximum(), box.minimum()), 0.5);
            half = float(std::sqrt(Point3d::dot(d, d)));
        }
    }
    cylinders.build(samples, colours, half * kSliceRadiusUnit * float(field->glyphRadius), k);
}

} // namespace Zp3d
