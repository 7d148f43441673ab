// The preview's two axes (ticks and tick labels at fixed pixel sizes) and
// its vectors as flat line arrows.
#include <zp3d/render/cutplane_scene.h>
#include <zp3d/render/render_slice_preview.h>

#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/slice/slice_vector_field.h>

#include <QFontMetrics>
#include <QOpenGLFunctions_2_0>
#include <QTransform>

#include <cmath>

namespace Zp3d {

namespace {

// Minor ticks per major step.
constexpr int kMinorPerMajor = 4;
// Minor ticks are this share of a major tick; labels stand this many major
// tick lengths from the axis.
constexpr double kMinorTickShare = 0.3;
constexpr double kLabelDistance = 2.0;
constexpr int kThinLine = 1;
constexpr int kThickLine = 2;
// A tick step gives 4 to 8 major steps, so only a start far from zero in
// units of the step (where adding the step is lost in rounding) could make
// the major loop long; it stops after this many values.
constexpr int kMaxMajorValues = 1000;
// QTransform::rotate takes degrees, while atan2 gives radians.
constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

// Returns a step that fits between 4 and 8 whole times into L: a power of ten near L / 10, then
// halved or doubled until the count is in range. For L = 30 the step starts at 1 (30 steps),
// doubles to 2 (15) and stops at 4 (7). A length that is zero, negative or not finite gives 0,
// which previewAxisTicks takes as no ticks.
double previewTickStep(double L)
{
    if (!std::isfinite(L) || L <= 0.0)
        return 0.0;
    const double x = std::log10(L) - 1.0;
    // Rounds the size of the exponent to the nearest whole number; its sign only decides between
    // multiplying and dividing below. L = 0.5 gives x = -1.3, so n = 1 and s = 0.1.
    const int n = int(std::floor(std::fabs(x) + 0.5));
    double s = 1.0;
    for (int i = 0; i < n; ++i)
        s = x >= 0.0 ? s * 10.0 : s / 10.0;
    // The two loops cannot undo each other: a count below 4 is below 8 once the step is halved,
    // and a count of 9 or more is still at least 4.5 once the step is doubled.
    while (std::trunc(L / s) < 4.0)
        s *= 0.5;
    while (std::trunc(L / s) > 8.0)
        s *= 2.0;
    return s;
}

// Ticks come out in ascending order, both ends of the range included, with majors at multiples of
// the step. For start 3 and length 30 the step is 4: minor ticks stand at whole numbers from 3 to
// 33, majors at 4, 8 and so on up to 32.
std::vector<AxisTick> previewAxisTicks(double start, double length)
{
    std::vector<AxisTick> ticks;
    const double s = previewTickStep(length);
    if (s <= 0.0 || !std::isfinite(start))
        return ticks;
    const double end = start + length;
    // Rounding down puts the first major value at or before the start, so the minor ticks between
    // it and the first visible major are not lost. The range test drops whatever lies before the
    // start.
    const double b = std::floor(start / s) * s;
    const double q = s * 0.25;
    for (int i = 0; i < kMaxMajorValues; ++i) {
        // Computed from the index rather than by repeated adding, so rounding errors do not pile
        // up along the axis.
        const double m = b + double(i) * s;
        for (int k = 0; k < kMinorPerMajor; ++k) {
            const double t = m + double(k) * q;
            if (t < start || t > end)
                continue;
            AxisTick tick;
            tick.value = t;
            tick.major = k == 0;
            ticks.push_back(tick);
        }
        if (m > end)
            break;
    }
    CRenderSlicePreview::LabelTicks(ticks);
    return ticks;
}

void CRenderSlicePreview::LabelTicks(std::vector<AxisTick>& ticks) { AxisTick::labelMajorTicks(ticks); }

// Direction 0 is the horizontal axis from (u0, v0) with ticks going up; any other value is the
// vertical one with ticks going left. The unit is the length of a major tick in plane coordinates.
// Without ticks, a finite unit or a positive window width, neither lines nor labels are added.
void CRenderSlicePreview::BuildAxis(CAxisModel& model, int direction, double u0, double v0, double length,
                                    double unit, const QFont& labelFont, int windowWidth, const PreviewViewBox& box,
                                    std::vector<TextLabel>& labels)
{
    const bool horizontal = direction == 0;
    const double start = horizontal ? u0 : v0;
    std::vector<AxisTick> ticks = previewAxisTicks(start, length);
    if (ticks.empty() || !std::isfinite(unit) || windowWidth <= 0)
        return;
    // The position is the label's anchor, set off from the axis, not the tick's own place on it.
    for (AxisTick& t : ticks)
        t.position = horizontal ? Vector{t.value, v0 + kLabelDistance * unit, 0.0}
                                : Vector{u0 - kLabelDistance * unit, t.value, 0.0};

    // A point on the axis at value t, moved outward (+v or -u) by d.
    auto at = [&](double t, double d) {
        return horizontal ? PreviewVertex{float(t), float(v0 + d)} : PreviewVertex{float(u0 - d), float(t)};
    };
    // Vertices go in pairs, one pair per segment. The axis line itself leads the thin list and so
    // shares a chunk with the minor ticks.
    std::vector<PreviewVertex> thin{at(start, 0.0), at(start + length, 0.0)};
    std::vector<PreviewVertex> thick;
    for (const AxisTick& t : ticks) {
        std::vector<PreviewVertex>& list = t.major ? thick : thin;
        list.push_back(at(t.value, 0.0));
        list.push_back(at(t.value, t.major ? unit : kMinorTickShare * unit));
    }
    const QColor colour = preferenceForegroundColor();
    model.addChunk(thin, colour, kThinLine);
    model.addChunk(thick, colour, kThickLine);

    const QFontMetrics metrics(labelFont);
    // Plane units per window pixel, needed because text is measured in pixels. With a box 200 wide
    // in a 400 pixel window this is 0.5, so a label 30 pixels wide moves left by 7.5 to be centred
    // on its anchor.
    const double pixel = box.width() / double(windowWidth);
    for (const AxisTick& t : ticks) {
        if (!t.major)
            continue;
        const int tw = metrics.size(Qt::TextSingleLine, t.label).width();
        const QVector3D anchor(float(t.position.x - 0.5 * double(tw) * pixel), float(t.position.y),
                               float(t.position.z));
        labels.emplace_back(anchor, t.label, labelFont, colour);
    }
}

// Makes one batch for the whole field, with six vertices and one colour run per glyph. Each arrow
// is built along the x axis around the origin, then turned and moved so that its middle lies on
// the glyph's (u, v).
void CRenderSlicePreview::BuildVectors(CVectorsModel& model, const SliceVectorField* field)
{
    if (!field || field->planeSamples.glyphs.empty())
        return;
    const std::vector<QColor> colours = vectorPaletteColours(field->paletteType, field->colour);
    const float k = float(field->glyphLength) * kPreviewVectorLengthUnit;
    const int across = field->firstComponent, up = field->secondComponent;
    // A component index outside 0 to 2 reads as zero instead of past the array.
    auto component = [](const double d[3], int i) { return i >= 0 && i < 3 ? d[i] : 0.0; };

    std::vector<PreviewVertex> vertices;
    std::vector<GlyphRun> runs;
    vertices.reserve(field->planeSamples.glyphs.size() * 6);
    runs.reserve(field->planeSamples.glyphs.size());
    for (const PlaneVectorGlyph& g : field->planeSamples.glyphs) {
        const double s[3] = {k * g.vector[0], k * g.vector[1], k * g.vector[2]};
        // The length takes in all three components, while the angle below uses just the two in the
        // plane. A scaled vector (3, 0, 4) shown by components 0 and 1 is drawn 5 long along u.
        const double m = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        const float L = float(m);
        const float H = kPreviewBarbShare * L;
        double d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = m != 0.0 ? s[i] / m : s[i];
        const double angle = std::atan2(component(d, up), component(d, across)) * kDegreesPerRadian;
        // QTransform applies the last operation first: points are rotated about the origin, then
        // moved to the glyph. Swapping the two calls would swing the glyph's position around the
        // origin.
        QTransform t;
        t.translate(g.u, g.v);
        t.rotate(angle, Qt::ZAxis);
        const QPointF p0 = t.map(QPointF(double(-0.5f * L), 0.0));
        const QPointF p1 = t.map(QPointF(double(0.5f * L), 0.0));
        const QPointF p2 = t.map(QPointF(double(0.5f * L - H), double(-H)));
        const QPointF p3 = t.map(QPointF(double(0.5f * L - H), double(H)));
        // Three separate segments, the shaft and two barbs, so the tip p1 is repeated for each.
        for (const QPointF& p : {p0, p1, p1, p2, p1, p3})
            vertices.push_back({float(p.x()), float(p.y())});
        runs.push_back(GlyphRun{6, PaletteColorAt(colours, g.colourParameter)});
    }
    if (vertices.empty())
        return;
    auto batch = std::make_unique<GlyphBatch>();
    batch->runs = std::move(runs);
    batch->lineWidth = float(field->lineWidth);
    uploadArrays(model.gl, *batch, vertices.data(), vertices.size(), int(sizeof(PreviewVertex)),
                 vertexLayout<PreviewVertex>());
    model.batches.push_back(std::move(batch));
}

} // namespace Zp3d
