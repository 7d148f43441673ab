// The contour layers of a 2D mesh plot: per contour set the range, colours
// and levels, then every visible triangle of the level cut band by band.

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

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    painter->setClipRect(QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom)), Qt::ReplaceClip);
    const PlotLevel& l = plot.levels[size_t(level)];
    const KTFStructure* slot = ktf_slot(l.slot);
    if (!slot)
        return;
    const int pointCount =
        std::max(0, std::min({l.devicePointCount, int(l.devicePoints.size()), int(slot->points.size())}));
    const int triangleCount = std::max(0, std::min(slot->triangleCount, int(slot->triangles.size())));
    const double logZero = plot.logZeroValue();

    std::vector<GRF3DCoord> corners;
    std::vector<double> values;
    std::vector<const GRF3DCoord*> cornerPointers;
    std::vector<const double*> valuePointers;
    std::vector<double> levels;
    std::vector<QColor> colours;

    for (ContourSet& set : plot.display.mesh.contours) {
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

        corners.resize(size_t(triangleCount) * 3);
        values.resize(size_t(triangleCount) * 3);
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
        grf_fillBands(painter, &plot, cornerPointers.data(), valuePointers.data(), int(cornerPointers.size()),
                      levels.data(), n, colours.data(), colourCount, fill, boundary, nullptr, 0);
    }
    grf_resetPen(painter);
}

} // namespace Zp2d
