// The contour layers of a 2D mesh plot: per contour set the range, colours
// and levels, then every visible triangle of the level cut band by band.
// Painting into an image with opaque colours, a set's cut is kept (a pan or
// zoom only draws its pieces again, where the view puts them) in blocks of
// neighbouring triangles, so that a view culls whole blocks, and its bands
// are drawn into a layer in strips of rows on the program's pool of threads;
// the layer is kept and drawn again by a repaint that changes nothing it
// shows. Elsewhere (printers, transformed or anti-aliased painters,
// translucent colours) the triangles are cut and drawn afresh in one pass.
//
// One pass draws the pieces band by band, every piece and level line
// plainly over those before it, each in its band's colour. The kept layer
// gets the same pixels with the pieces in any order: every pixel it inks
// keeps the band of its piece, and only a later band writes over it; within
// a band the order does not show, one colour over the same colour.

#include <zp2d/graphics/render/contours.h>

#include <zp2d/graphics/render/contours_p.h>
#include <zp2d/graphics/render/draw.h>

#include <zp2d/qtzpktf/displayrecords.h>
#include <framework/plotutils/palettes.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/regions.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QMutexLocker>
#include <QPaintEngine>

#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

int paletteColours(std::vector<QColor>* colours, int scheme, int row, int count)
{
    if (const auto* palette = Zp5d::registry().find<PlotContourPaletteKind>())
        return (*palette)(colours, scheme, row, count);
    return frameworkPaletteColours(colours, scheme, row, count);
}

} // namespace

namespace keptbands {
namespace {

// The image the painter draws into pixel for pixel (untransformed, not
// anti-aliased, plainly over, in a 32-bit format), else null.
QImage* plainImage(QPainter* painter)
{
    QPaintDevice* device = painter->device();
    const QPaintEngine* engine = painter->paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (!painter->deviceTransform().isIdentity() || painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0)
        return nullptr;
    return image;
}

// The pen and brush one pass of the fill leaves: the mesh colour, and the
// brush of the last band filled.
void leaveStateOfOnePass(QPainter* painter, const BandPreferences& prefs, const BandPaint& job)
{
    if (job.fill) {
        int last = job.colourCount > 1 ? 1 : 0;
        for (int k = 0; k + 1 < job.levelCount; ++k)
            last = std::min(last + 1, job.colourCount - 1);
        painter->setBrush(QBrush(job.colours[last], Qt::SolidPattern));
    }
    painter->setPen(prefs.mesh);
}

// A digest of what the layer shows beyond the cut and the device points
// (which the entry keeps whole): the sizes and clip, the colours and switches.
quint64 layerDigest(quint64 cut, const QImage& target, const QRect& clip, const BandPreferences& prefs,
                    const BandPaint& job)
{
    Digest d;
    d.add(cut);
    for (int v : {target.width(), target.height(), clip.left(), clip.top(), clip.right(), clip.bottom(),
                  job.plot->width, job.plot->height, job.pointCount, job.levelCount, job.colourCount,
                  job.fill ? 1 : 0, job.boundary ? 1 : 0, prefs.minContour ? 1 : 0, job.byAxis ? 1 : 0})
        d.add(v);
    for (const QColor& c : {prefs.contour, prefs.grid, prefs.mesh})
        d.add(quint64(c.rgba()));
    for (int k = 0; k < job.colourCount; ++k)
        d.add(quint64(job.colours[k].rgba()));
    const Plot::Area area = job.plot->plotArea();
    for (int v : {area.left, area.top, area.right, area.bottom})
        d.add(v);
    return d.value();
}

void paintDirect(QPainter* painter, const QRect& clip, const CutSource& source, const BandPaint& job);

// Paints a set's bands into an image: from its kept cut (cut again only
// when what it depends on changed) through its kept layer when every colour
// is opaque (the layer's pixels are then a band's colour or untouched, and
// drawing it over gives what painting directly gives), else afresh.
void paintKept(QPainter* painter, QImage& target, const QRect& clip, const CutSource& source, const BandPaint& job,
               int level, int set)
{
    if (job.levelCount <= 0 || job.colourCount <= 0 || !job.levels || !job.colours)
        return;
    bool opaque = true;
    for (int k = 0; opaque && k < job.colourCount; ++k)
        opaque = job.colours[k].alpha() == 255;
    if (!opaque) {
        paintDirect(painter, clip, source, job);
        return;
    }
    const BandPreferences prefs = bandPreferences();
    ContourKeep& keep = contourKeep();
    const QMutexLocker locked(&keep.guard);
    ContourEntry& entry = keep.entry(job.plot, level, set);
    const QRect area = clip & target.rect();
    quint64 digest = cutDigest(source);
    if ((!entry.hasCut || entry.cutDigest != digest) && source.trusted) {
        // Cut from the data as they are now: kept under their own digest,
        // not the one taken on trust.
        CutSource fresh = source;
        fresh.data = dataDigest(source.slotIndex, *source.slot, source.set->quantity);
        digest = cutDigest(fresh);
    }
    if (!entry.hasCut || entry.cutDigest != digest) {
        entry.hasCut = false;
        entry.hasLayer = false;
        entry.direct = !makeCut(source, entry.cut);
        if (entry.direct)
            entry.cut.clear();
        entry.cutDigest = digest;
        entry.hasCut = true;
        keep.bound(entry);
    }
    if (entry.direct) {
        paintDirect(painter, clip, source, job);
        return;
    }
    const quint64 layerBase = layerDigest(digest, target, clip, prefs, job);
    const size_t pointCount = size_t(std::max(job.pointCount, 0));
    // A move of the view changes the first points: most comparisons end there.
    const bool samePoints = entry.points.size() == pointCount
                            && std::equal(job.points, job.points + pointCount, entry.points.begin());
    if (!entry.hasLayer || entry.layerBase != layerBase || !samePoints || entry.layer.size() != target.size()) {
        // Only the view moved since: the layer may be moved with it.
        const bool movable = entry.hasLayer && entry.layerBase == layerBase && entry.layer.size() == target.size();
        if (entry.layer.size() != target.size())
            entry.layer = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        entry.hasLayer = false;
        LayerInk ink;
        prepareLayerInk(keep, entry.cut, prefs, job, ink);
        if (!movable || !shiftLayer(keep, entry, area, job, ink, entry.points))
            drawLayer(keep, entry, area, job, ink);
        const size_t count = size_t(std::max(job.pointCount, 0));
        entry.points.resize(count);
        const int parts = repaintPartsFor(count / 4);
        runParts(parts, [&](int k) {
            const size_t from = partStart(count, k, parts);
            std::copy(job.points + from, job.points + partStart(count, k + 1, parts), entry.points.begin() + qsizetype(from));
        });
        entry.layerBase = layerBase;
        entry.hasLayer = true;
    }
    // Only the plot area: the layer is cleared and drawn there, and the
    // painter clips everything else.
    if (!area.isEmpty())
        painter->drawImage(area.topLeft(), entry.layer, area);
    leaveStateOfOnePass(painter, prefs, job);
}

// Paints a set's bands in one direct pass, cutting afresh: for painters
// that do not draw an image's pixels one for one (printers, transformed or
// anti-aliased painters), translucent colours, and cuts too large to keep.
void paintDirect(QPainter* painter, const QRect& clip, const CutSource& source, const BandPaint& job)
{
    // Kept by the thread between paints: a repaint neither allocates nor
    // faults in fresh pages, and no entry is cleared before it is written.
    thread_local std::vector<GRF3DCoord> corners;
    thread_local std::vector<double> values;
    thread_local std::vector<const GRF3DCoord*> cornerPointers;
    thread_local std::vector<const double*> valuePointers;
    const KTFStructure& slot = *source.slot;
    const int triangleCount = source.triangleCount;
    // Triangles whose corners all lie beyond this ink nothing inside the clip.
    const QRect reach = clip.adjusted(-kPieceReach, -kPieceReach, kPieceReach, kPieceReach);
    const int materialCount = std::max(0, std::min(source.set->materialCount, int(source.set->materials.size())));
    if (corners.size() < size_t(triangleCount) * 3) {
        corners.resize(size_t(triangleCount) * 3);
        values.resize(size_t(triangleCount) * 3);
    }
    cornerPointers.clear();
    valuePointers.clear();
    for (int i = 0; i < triangleCount; ++i) {
        const KTFTriangle& t = slot.triangles[size_t(i)];
        if (materialCount > 0 && !contourMaterialMatch(&slot, *source.set, t))
            continue;
        const int ids[3] = {t.point0, t.point1, t.point2};
        QPoint p[3];
        bool valid = true;
        for (int c = 0; c < 3 && valid; ++c) {
            valid = ids[c] >= 0 && ids[c] < job.pointCount;
            if (valid)
                p[c] = job.points[ids[c]];
        }
        if (!valid || !mesh_pointsVisible(p, 3, job.plot->width, job.plot->height))
            continue;
        // Wholly beside the plot area, the clip would take every pixel.
        if (std::max({p[0].x(), p[1].x(), p[2].x()}) < reach.left()
            || std::min({p[0].x(), p[1].x(), p[2].x()}) > reach.right()
            || std::max({p[0].y(), p[1].y(), p[2].y()}) < reach.top()
            || std::min({p[0].y(), p[1].y(), p[2].y()}) > reach.bottom())
            continue;
        const size_t at = cornerPointers.size() * 3;
        double* v = &values[at];
        bandValues(source, t, v);
        for (int c = 0; c < 3; ++c)
            corners[at + size_t(c)] = {double(p[c].x()), double(p[c].y()), 0.0};
        cornerPointers.push_back(&corners[at]);
        valuePointers.push_back(v);
    }
    grf_fillBandsWith(bandPreferences(), painter, job.plot, cornerPointers.data(), valuePointers.data(),
                      int(cornerPointers.size()), job.levels, job.levelCount, job.colours, job.colourCount, job.fill,
                      job.boundary, nullptr, 0);
}

// The least and greatest value of the quantity over the plot's nodes as
// scanned for its automatic range: kept, for a plot of one level whose data
// has the digest, until the data changes.
void scannedRange(const Plot& plot, bool digested, bool trusted, quint64 data, int quantity, const int* materials,
                  int materialCount, double& low, double& high)
{
    if (!digested || plot.levels.size() != 1) {
        low = plot.quantityScan(quantity, materials, materialCount, false, false);
        high = plot.quantityScan(quantity, materials, materialCount, false, true);
        return;
    }
    ImpurityInfo info;
    info.id = quantity;
    info.resolve(ById);
    Digest d;
    d.add(data);
    d.add(quantity);
    // Whether the scan takes magnitudes.
    d.add(info.logarithmic ? 1 : 0, ktf_islogimpurity(quantity) ? 1 : 0);
    d.add(materialCount);
    for (int k = 0; k < materialCount; ++k)
        d.add(materials[k]);
    const quint64 digest = d.value();
    ContourKeep& keep = contourKeep();
    {
        const QMutexLocker locked(&keep.guard);
        for (const ContourKeep::Range& r : keep.ranges) {
            if (r.digest == digest) {
                low = r.low;
                high = r.high;
                return;
            }
        }
    }
    low = plot.quantityScan(quantity, materials, materialCount, false, false);
    high = plot.quantityScan(quantity, materials, materialCount, false, true);
    // Scanned from the data as they are now, which a digest taken on trust
    // need not stand for.
    if (trusted)
        return;
    constexpr size_t kKeptRanges = 16;
    const QMutexLocker locked(&keep.guard);
    if (keep.ranges.size() >= kKeptRanges)
        keep.ranges.erase(keep.ranges.begin());
    keep.ranges.push_back({digest, low, high});
}

} // namespace
} // namespace keptbands

bool isSignedLogQuantity(int id) { return id == 115 || id == 150; }

void contourLevels(const ContourSet& set, double step, int n, bool logarithmic, std::vector<double>& levels)
{
    levels.assign(size_t(std::max(n, 0)), 0.0);
    if (n <= 0)
        return;
    const double lo = set.minValue;
    const double hi = set.maxValue;
    if (!isSignedLogQuantity(set.quantity) || !logarithmic) {
        for (int j = 0; j < n; ++j)
            levels[size_t(j)] = lo + j * step;
        return;
    }
    const int h = n / 2;
    const double s = h > 1 ? (hi - lo) / (h - 1) : step;
    if (n % 2 == 1) {
        levels[size_t(h)] = 0.0;
        for (int j = 0; j < h; ++j) {
            levels[size_t(h + 1 + j)] = lo + j * s;
            levels[size_t(h - 1 - j)] = -(lo + j * s);
        }
        return;
    }
    levels[size_t(h - 1)] = 0.0;
    for (int j = 0; j < h; ++j)
        levels[size_t(h + j)] = lo + j * s;
    const double s2 = h >= 3 ? (hi - lo) / (h - 2) : step;
    for (int j = 0; j < h - 1; ++j)
        levels[size_t(h - 2 - j)] = -(lo + j * s2);
}

bool contourMaterialMatch(const KTFStructure* slot, const ContourSet& set, const KTFTriangle& triangle)
{
    const int material = ktf_regionmaterial(slot, triangle.region);
    const int n = std::max(0, std::min(set.materialCount, int(set.materials.size())));
    return std::find(set.materials.begin(), set.materials.begin() + n, material) != set.materials.begin() + n;
}

void mesh_fillBandPiece(QPainter* painter, const Plot*, const GRF3DCoord* polygon, int n, const QColor& colour)
{
    QPoint points[kBandPolygonSize];
    n = std::min(n, kBandPolygonSize);
    for (int i = 0; i < n; ++i)
        points[i] = QPoint(keptbands::half(polygon[i].x), keptbands::half(polygon[i].y));
    if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine)
        painter->setPen(QPen(colour, 0));
    painter->drawPolygon(points, n, Qt::OddEvenFill);
}

void mesh_drawBandBoundary(QPainter* painter, const Plot*, const GRF3DCoord* polygon, const QColor& colour, double)
{
    if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine)
        painter->setPen(QPen(colour, 0));
    painter->drawLine(QPoint(keptbands::half(polygon[0].x), keptbands::half(polygon[0].y)),
                      QPoint(keptbands::half(polygon[1].x), keptbands::half(polygon[1].y)));
}

int contourColours(const ContourSet& set, int row, std::vector<QColor>& colours)
{
    colours.clear();
    if (set.fill == 0 && set.levelLineWidths && set.colours == SchemeFix)
        return paletteColours(&colours, SchemeFix, 0, -1);
    if (set.colours == SchemeCustom) {
        const int count = set.steps < 0 ? Zp5d::Settings::C1D2DPlot::instance().contNumColors().value() : set.steps;
        Zp5d::interpolatePalette(set.customColours, unsigned(std::max(count, 0)), colours);
        return int(colours.size());
    }
    return paletteColours(&colours, set.colours, row, set.steps);
}
void mesh_draw_contours(QPainter* painter, Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowContours) || level < 0 || level >= int(plot.levels.size()))
        return;
    // Within the frame, as every layer of the plot.
    const Plot::Area area = plot.frameArea();
    const QRect clip(QPoint(area.left, area.top), QPoint(area.right, area.bottom));
    painter->setClipRect(clip, Qt::ReplaceClip);
    // A device holding some rows of the picture (a print painted some rows
    // at a time) takes only the triangles that reach them.
    QRect visible = clip;
    if (const QPaintDevice* device = painter->device()) {
        bool invertible = false;
        const QTransform toPlot = painter->deviceTransform().inverted(&invertible);
        if (invertible)
            visible &= toPlot.mapRect(QRect(0, 0, device->width(), device->height()));
    }
    const PlotLevel& l = plot.levels[size_t(level)];
    const KTFStructure* slot = ktf_slot(l.slot);
    if (!slot)
        return;
    const int pointCount =
        std::max(0, std::min({l.devicePointCount, int(l.devicePoints.size()), int(slot->points.size())}));
    const int triangleCount = std::max(0, std::min(slot->triangleCount, int(slot->triangles.size())));
    QImage* target = keptbands::plainImage(painter);

    std::vector<double> levels;
    std::vector<QColor> colours;

    for (size_t setIndex = 0; setIndex < plot.display.mesh.contours.size(); ++setIndex) {
        ContourSet& set = plot.display.mesh.contours[setIndex];
        if (std::find(slot->quantityIds.begin(), slot->quantityIds.end(), set.quantity) == slot->quantityIds.end())
            continue;
        const BandFillCallback fill = set.fill == 0 ? nullptr : mesh_fillBandPiece;
        const BandBoundaryCallback boundary = set.fill == 0 || set.outline ? mesh_drawBandBoundary : nullptr;

        const int materialCount = std::max(0, std::min(set.materialCount, int(set.materials.size())));
        const int* materials = materialCount > 0 ? set.materials.data() : nullptr;
        // Painted into an image, the level's data is digested once, for the
        // kept range of a plot of one level and for the kept cut.
        bool trusted = false;
        const quint64 data = target ? keptbands::paintDataDigest(l.slot, *slot, set.quantity, trusted) : 0;
        if (set.autoMin || set.autoMax) {
            double low = 0.0;
            double high = 0.0;
            keptbands::scannedRange(plot, target != nullptr, trusted, data, set.quantity, materials, materialCount, low,
                                    high);
            if (set.autoMin) {
                set.minValue = plot.quantityDrawn(set.quantity, low, false);
                applyMinimumDopingClip(set.quantity, set.minValue);
            }
            if (set.autoMax) {
                set.maxValue = plot.quantityDrawn(set.quantity, high, true);
                applyMinimumDopingClip(set.quantity, set.maxValue);
            }
        }
        if (set.minValue == set.maxValue)
            widenEmptyRange(set.minValue, set.maxValue);

        const int colourCount = contourColours(set, level, colours);
        ImpurityInfo info;
        info.id = set.quantity;
        info.resolve(ById);
        const bool logarithmic = info.logarithmic;

        // Fewer steps would divide by zero or give no level at all.
        if (set.steps < kMinContourSteps) {
            std::fprintf(stderr, "contours: %d steps give no band\n", set.steps);
            continue;
        }
        const int n = set.steps - 1;
        const double step = (set.maxValue - set.minValue) / (set.steps - 2);
        if (!(step > 0.0))
            continue;
        contourLevels(set, step, n, logarithmic, levels);

        keptbands::CutSource source;
        source.slotIndex = l.slot;
        source.slot = slot;
        source.data = data;
        source.trusted = trusted;
        source.set = &set;
        source.triangleCount = triangleCount;
        source.levels = levels.data();
        source.levelCount = n;
        source.logarithmic = logarithmic;
        source.signedLog = logarithmic && isSignedLogQuantity(set.quantity);
        source.logZero = plot.logZeroValue();

        keptbands::BandPaint job;
        job.plot = &plot;
        job.points = l.devicePoints.constData();
        job.pointCount = pointCount;
        job.byAxis = l.devicePointsByAxis;
        job.levels = levels.data();
        job.levelCount = n;
        job.colours = colours.data();
        job.colourCount = colourCount;
        job.fill = fill;
        job.boundary = boundary;
        if (target)
            keptbands::paintKept(painter, *target, clip, source, job, level, int(setIndex));
        else
            keptbands::paintDirect(painter, visible, source, job);
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
