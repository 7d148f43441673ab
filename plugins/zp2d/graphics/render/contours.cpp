// The contour layers of a 2D mesh plot: per contour set the range, colours
// and levels, then every visible triangle of the level cut band by band.
// Painting into an image, a set's bands are drawn in strips of rows at once
// and kept as a layer that a repaint which changes nothing they show draws
// again; elsewhere (printers, transformed or anti-aliased painters) they are
// drawn in one pass.

#include "contours.h"

#include "draw.h"
#include "meshdraw.h"

#include <displayrecords.h>
#include <ktffile.h>
#include <palettes.h>
#include <plot.h>
#include <plotservices.h>
#include <quantityinfo.h>
#include <regions.h>
#include <settings.h>
#include <utils.h>

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Zp2d {

namespace {

// The framework's palettes cover these scheme codes; others fall back to the first.
constexpr int kFrameworkPaletteCount = 7;

int paletteColours(std::vector<QColor>* colours, int scheme, int row, int count)
{
    const PlotServices& services = plotServices();
    if (services.paletteColorsFor)
        return services.paletteColorsFor(colours, scheme, row, count);
    const int type = scheme >= 0 && scheme < kFrameworkPaletteCount ? scheme : 0;
    *colours = Zp5d::makePalette(type, unsigned(std::max(count, 2)));
    return int(colours->size());
}

inline int half(double v) { return int(v + 0.5); }

// Below this many triangles a contour set is banded on the calling thread:
// starting the workers would cost more than they save.
constexpr int kParallelBandTriangles = 20000;
// The most horizontal strips, one worker each, a contour set is banded in.
constexpr int kMaxBandStrips = 8;
// The fewest rows of a strip, so that thin strips do not each repeat most of
// the pieces that straddle them.
constexpr int kMinStripRows = 24;
// Pixels beyond a triangle's corners that its pieces may still ink: the pen
// draws below and right of a point, and piece corners are rounded.
constexpr int kStripMargin = 2;

// One contour set's fill as grf_fillBandsWith takes it.
struct BandJob {
    const Plot* plot = nullptr;
    const GRF3DCoord* const* triangles = nullptr;
    const double* const* values = nullptr;
    int count = 0;
    const double* levels = nullptr;
    int levelCount = 0;
    const QColor* colours = nullptr;
    int colourCount = 0;
    BandFillCallback fill = nullptr;
    BandBoundaryCallback boundary = nullptr;
};

QThreadPool& bandPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kMaxBandStrips);
        return p;
    }();
    return *pool;
}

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

// How many strips the set is banded in at once: 1 unless the painter draws
// straight into an image's pixels untransformed and unblended, where strips
// of rows give the same pixels as one pass (every strip draws the pieces
// that reach it, in the order of the one pass).
int bandStrips(QPainter* painter, const QRect& clip, int triangles)
{
    if (triangles < kParallelBandTriangles)
        return 1;
    const QImage* image = plainImage(painter);
    if (!image)
        return 1;
    const int rows = (clip & image->rect()).height();
    const int threads = std::min(kMaxBandStrips, QThread::idealThreadCount());
    return std::max(1, std::min(threads, rows / kMinStripRows));
}

// One strip of rows: the pieces of triangles that reach it, drawn through a
// painter of its own onto the image's rows.
void fillStrip(QImage& image, const QRect& strip, const BandPreferences& prefs, const BandJob& job)
{
    thread_local std::vector<const GRF3DCoord*> triangles;
    thread_local std::vector<const double*> values;
    triangles.clear();
    values.clear();
    const double top = strip.top() - kStripMargin;
    const double bottom = strip.bottom() + kStripMargin;
    for (int i = 0; i < job.count; ++i) {
        const GRF3DCoord* c = job.triangles[i];
        if (std::max({c[0].y, c[1].y, c[2].y}) < top || std::min({c[0].y, c[1].y, c[2].y}) > bottom)
            continue;
        triangles.push_back(c);
        values.push_back(job.values[i]);
    }
    if (triangles.empty())
        return;
    // The image's own memory down to the strip's last row, nothing copied:
    // drawn untransformed, clipped to the strip; the strips' clips do not
    // overlap, so no two workers write one pixel.
    uchar* bits = const_cast<uchar*>(image.constBits());
    QImage rows(bits, image.width(), strip.bottom() + 1, image.bytesPerLine(), image.format());
    QPainter painter(&rows);
    painter.setClipRect(strip);
    grf_fillBandsWith(prefs, &painter, job.plot, triangles.data(), values.data(), int(triangles.size()), job.levels,
                      job.levelCount, job.colours, job.colourCount, job.fill, job.boundary, nullptr, 0);
}

// The pen and brush one pass of grf_fillBandsWith leaves: the mesh colour,
// and the brush of the last band filled.
void leaveStateOfOnePass(QPainter* painter, const BandPreferences& prefs, const BandJob& job)
{
    if (job.fill) {
        int last = job.colourCount > 1 ? 1 : 0;
        for (int k = 0; k + 1 < job.levelCount; ++k)
            last = std::min(last + 1, job.colourCount - 1);
        painter->setBrush(QBrush(job.colours[last], Qt::SolidPattern));
    }
    painter->setPen(prefs.mesh);
}

// The set's bands onto the painter clipped to `clip`: in strips of rows on
// the workers when the picture allows, else in one pass. The painter is left
// with the pen and brush the one pass leaves.
void fillBands(QPainter* painter, const QRect& clip, const BandJob& job)
{
    if (job.levelCount <= 0 || job.colourCount <= 0 || !job.levels || !job.colours)
        return;
    const BandPreferences prefs = bandPreferences();
    const int strips = bandStrips(painter, clip, job.count);
    if (strips <= 1) {
        grf_fillBandsWith(prefs, painter, job.plot, job.triangles, job.values, job.count, job.levels, job.levelCount,
                          job.colours, job.colourCount, job.fill, job.boundary, nullptr, 0);
        return;
    }
    auto* image = static_cast<QImage*>(painter->device());
    const QRect area = clip & image->rect();
    QSemaphore done;
    for (int k = 0; k < strips; ++k) {
        const int y0 = area.top() + int(qint64(area.height()) * k / strips);
        const int y1 = area.top() + int(qint64(area.height()) * (k + 1) / strips);
        const QRect strip(area.left(), y0, area.width(), y1 - y0);
        bandPool().start(QRunnable::create([image, strip, &prefs, &job, &done] {
            fillStrip(*image, strip, prefs, job);
            done.release();
        }));
    }
    done.acquire(strips);
    leaveStateOfOnePass(painter, prefs, job);
}

// A set's bands painted once, kept for the repaints that would paint the
// same: a repaint that moves nothing (a tool's overlay, point information,
// a legend) draws the kept layer. The layer is a pure function of what the
// fill is given, so it is keyed by a digest of exactly that: the image and
// clip sizes, the levels, colours and switches, and every corner and value
// handed to the fill. Any change of data, levels, display settings, size,
// pan or zoom changes the digest and paints afresh.
struct ContourLayer {
    const Plot* plot = nullptr;
    int level = -1;
    int set = -1;
    quint64 digest = 0;
    QImage image; // premultiplied; transparent where no band reaches
    quint64 used = 0;
};

// Layers kept at once (a few views of one or two sets each); each is one
// picture of the view's size.
constexpr size_t kCachedContourLayers = 6;

// A 64-bit digest in four independent lanes, so that a million triangles
// take a few milliseconds rather than one long chain of multiplications.
class Digest {
public:
    void add(quint64 word)
    {
        quint64& lane = m_lanes[m_next++ & 3];
        lane = (lane ^ word) * 0x9e3779b97f4a7c15ULL;
        lane ^= lane >> 29;
    }
    void add(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(int v) { add(quint64(quint32(v))); }
    quint64 value() const
    {
        quint64 v = m_next;
        for (quint64 lane : m_lanes) {
            v = (v ^ lane) * 0xbf58476d1ce4e5b9ULL;
            v ^= v >> 31;
        }
        return v;
    }

private:
    quint64 m_lanes[4] = {0x243f6a8885a308d3ULL, 0x13198a2e03707344ULL, 0xa4093822299f31d0ULL,
                          0x082efa98ec4e6c89ULL};
    quint64 m_next = 0;
};

quint64 jobDigest(const QImage& target, const QRect& clip, const BandPreferences& prefs, const BandJob& job)
{
    Digest d;
    for (int v : {target.width(), target.height(), clip.left(), clip.top(), clip.right(), clip.bottom(),
                  job.levelCount, job.colourCount, job.fill ? 1 : 0, job.boundary ? 1 : 0, prefs.minContour ? 1 : 0,
                  job.count})
        d.add(v);
    d.add(quint64(prefs.contour.rgba()));
    for (int k = 0; k < job.levelCount; ++k)
        d.add(job.levels[k]);
    for (int k = 0; k < job.colourCount; ++k)
        d.add(quint64(job.colours[k].rgba()));
    // A triangle's words: its corners (the level's device points, so x and
    // y fit 32 bits each; z is not drawn) and its values.
    for (int i = 0; i < job.count; ++i) {
        const GRF3DCoord* c = job.triangles[i];
        const double* v = job.values[i];
        for (int k = 0; k < 3; ++k) {
            d.add(quint64(quint32(qint32(c[k].x))) << 32 | quint32(qint32(c[k].y)));
            d.add(v[k]);
        }
    }
    return d.value();
}

// The set's bands through its kept layer when the picture allows (every
// colour opaque, so the layer's pixels are either a band's colour or
// untouched, and drawing it over gives what painting directly gives); else
// painted directly.
void fillBandsKept(QPainter* painter, const QRect& clip, const BandJob& job, int level, int set)
{
    QImage* target = plainImage(painter);
    bool opaque = job.colourCount > 0 && job.levelCount > 0 && job.levels && job.colours;
    for (int k = 0; opaque && k < job.colourCount; ++k)
        opaque = job.colours[k].alpha() == 255;
    if (!target || !opaque) {
        fillBands(painter, clip, job);
        return;
    }
    const BandPreferences prefs = bandPreferences();
    const quint64 digest = jobDigest(*target, clip, prefs, job);

    static QMutex guard;
    const QMutexLocker locked(&guard);
    static std::vector<ContourLayer> layers;
    static quint64 clock = 0;
    auto found = std::find_if(layers.begin(), layers.end(), [&](const ContourLayer& l) {
        return l.plot == job.plot && l.level == level && l.set == set;
    });
    if (found == layers.end()) {
        if (layers.size() < kCachedContourLayers) {
            layers.emplace_back();
            found = layers.end() - 1;
        } else {
            found = std::min_element(layers.begin(), layers.end(),
                                     [](const ContourLayer& a, const ContourLayer& b) { return a.used < b.used; });
        }
        *found = ContourLayer{job.plot, level, set, ~digest, QImage(), 0};
    }
    ContourLayer& layer = *found;
    layer.used = ++clock;
    if (layer.digest != digest || layer.image.size() != target->size()) {
        if (layer.image.size() != target->size())
            layer.image = QImage(target->size(), QImage::Format_ARGB32_Premultiplied);
        layer.image.fill(Qt::transparent);
        QPainter layerPainter(&layer.image);
        layerPainter.setRenderHint(QPainter::Antialiasing, false);
        layerPainter.setClipRect(clip);
        fillBands(&layerPainter, clip, job);
        layer.digest = digest;
    }
    painter->drawImage(QPoint(0, 0), layer.image);
    leaveStateOfOnePass(painter, prefs, job);
}

} // namespace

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
        points[i] = QPoint(half(polygon[i].x), half(polygon[i].y));
    if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine)
        painter->setPen(QPen(colour, 0));
    painter->drawPolygon(points, n, Qt::OddEvenFill);
}

void mesh_drawBandBoundary(QPainter* painter, const Plot*, const GRF3DCoord* polygon, const QColor& colour, double)
{
    if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine)
        painter->setPen(QPen(colour, 0));
    painter->drawLine(QPoint(half(polygon[0].x), half(polygon[0].y)), QPoint(half(polygon[1].x), half(polygon[1].y)));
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
    const Plot::Area area = plot.plotArea();
    const QRect clip(QPoint(area.left, area.top), QPoint(area.right, area.bottom));
    painter->setClipRect(clip, Qt::ReplaceClip);
    // Triangles whose corners all lie beyond this ink nothing inside the clip.
    const QRect reach = clip.adjusted(-kStripMargin, -kStripMargin, kStripMargin, kStripMargin);
    const PlotLevel& l = plot.levels[size_t(level)];
    const KTFStructure* slot = ktf_slot(l.slot);
    if (!slot)
        return;
    const int pointCount =
        std::max(0, std::min({l.devicePointCount, int(l.devicePoints.size()), int(slot->points.size())}));
    const int triangleCount = std::max(0, std::min(slot->triangleCount, int(slot->triangles.size())));
    const double logZero = plot.logZeroValue();

    // Kept by the thread between paints: a repaint neither allocates nor
    // faults in fresh pages, and no entry is cleared before it is written.
    thread_local std::vector<GRF3DCoord> corners;
    thread_local std::vector<double> values;
    thread_local std::vector<const GRF3DCoord*> cornerPointers;
    thread_local std::vector<const double*> valuePointers;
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
        if (set.autoMin) {
            set.minValue = plot.quantityMin(set.quantity, materials, materialCount, false);
            applyMinimumDopingClip(set.quantity, set.minValue);
        }
        if (set.autoMax) {
            set.maxValue = plot.quantityMax(set.quantity, materials, materialCount, false);
            applyMinimumDopingClip(set.quantity, set.maxValue);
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

        if (corners.size() < size_t(triangleCount) * 3) {
            corners.resize(size_t(triangleCount) * 3);
            values.resize(size_t(triangleCount) * 3);
        }
        cornerPointers.clear();
        valuePointers.clear();
        const bool signedLog = logarithmic && isSignedLogQuantity(set.quantity);
        for (int i = 0; i < triangleCount; ++i) {
            const KTFTriangle& t = slot->triangles[size_t(i)];
            if (materialCount > 0 && !contourMaterialMatch(slot, set, t))
                continue;
            const int ids[3] = {t.point0, t.point1, t.point2};
            QPoint p[3];
            bool valid = true;
            for (int c = 0; c < 3 && valid; ++c) {
                valid = ids[c] >= 0 && ids[c] < pointCount;
                if (valid)
                    p[c] = l.devicePoints[ids[c]];
            }
            if (!valid || !mesh_pointsVisible(p, 3, plot.width, plot.height))
                continue;
            // Wholly beside the plot area, the clip would take every pixel.
            if (std::max({p[0].x(), p[1].x(), p[2].x()}) < reach.left()
                || std::min({p[0].x(), p[1].x(), p[2].x()}) > reach.right()
                || std::max({p[0].y(), p[1].y(), p[2].y()}) < reach.top()
                || std::min({p[0].y(), p[1].y(), p[2].y()}) > reach.bottom())
                continue;
            const size_t at = cornerPointers.size() * 3;
            double* v = &values[at];
            ktf_triangleimpurity(l.slot, set.quantity, t, v);
            if (logarithmic) {
                for (int c = 0; c < 3; ++c) {
                    const double raw = v[c];
                    v[c] = raw == 0.0 ? logZero : std::log10(std::fabs(raw));
                    if (signedLog && raw < 0.0)
                        v[c] = -v[c];
                }
            }
            for (int c = 0; c < 3; ++c)
                corners[at + size_t(c)] = {double(p[c].x()), double(p[c].y()), 0.0};
            cornerPointers.push_back(&corners[at]);
            valuePointers.push_back(v);
        }
        BandJob job;
        job.plot = &plot;
        job.triangles = cornerPointers.data();
        job.values = valuePointers.data();
        job.count = int(cornerPointers.size());
        job.levels = levels.data();
        job.levelCount = n;
        job.colours = colours.data();
        job.colourCount = colourCount;
        job.fill = fill;
        job.boundary = boundary;
        fillBandsKept(painter, clip, job, level, int(setIndex));
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
