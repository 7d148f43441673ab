// The layers of a mesh plot that draw records a structure may carry besides
// its mesh: the light rays of an optical simulation, blobs, electrodes with
// their automatic name labels, and the overlay lines a file request chose.

#include <zp2d/graphics/render/meshlayers_p.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/render/meshdraw.h>

#include <framework/plotutils/palettes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/regions.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QHash>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cmath>

namespace Zp2d {

namespace {

// Automatic electrode labels are linked to their region by index + this.
constexpr int kElectrodeLinkOffset = 3;
// Region parameters that mark and name electrodes.
constexpr int kParamElectrode = 42;
constexpr int kParamElectrodeOutline = 62;
constexpr int kParamElectrodeName = 43;
// Electrode edges are drawn this many pixels wide.
constexpr int kElectrodeEdgeWidth = 2;
// Scheme 7 colours rays by level among this many sequence colours.
constexpr int kRaySequenceColours = 12;
// Beam numbers address the bits of an int.
constexpr int kBeamBits = 31;
// A full circle in sixteenths of a degree.
constexpr int kFullCircle = 5760;
// Electrode labels are of the medium text size.
constexpr int kElectrodeLabelScale = 1;
// A name that starts on the plot area's left edge lay half under the frame,
// which is drawn last: it starts this many pixels inside.
constexpr int kElectrodeLabelInset = 4;

// Returns a reference so that setElectrodeLabelsHook can swap the stored hook in place. A static
// inside the function is built on first use, whatever the order in which other static objects are
// set up.
ElectrodeLabelsHook& labelsHook()
{
    static ElectrodeLabelsHook hook;
    return hook;
}

bool listed(const std::vector<int>& values, int count, int value)
{
    // The count is kept within the vector, so the end iterator stays valid; a negative count lists
    // nothing.
    const int n = std::max(0, std::min(count, int(values.size())));
    return std::find(values.begin(), values.begin() + n, value) != values.begin() + n;
}

// Packs x into the upper and y into the lower 32 bits, so two different points cannot share a key.
// Going through quint32 keeps the sign of a negative y out of the upper half: (1, -1) becomes
// 0x1FFFFFFFF.
qint64 key(QPoint p) { return (qint64(p.x()) << 32) ^ qint64(quint32(p.y())); }

void drawSegments(QPainter* painter, const Plot& plot, const GrfMapping& mapping,
                  const std::vector<KTFSegment>& list, const QColor& colour)
{
    // Clip and pen are set up on each call, so the callers can draw several lists in different
    // colours one after another without any preparation.
    layers::clipToPlotArea(painter, plot);
    painter->setPen(QPen(colour, 0));
    for (const KTFSegment& s : list)
        painter->drawLine(mapping.polygonPoint(s.x0, s.y0), mapping.polygonPoint(s.x1, s.y1));
    grf_resetPen(painter);
}

} // namespace

// Installs the hook and hands back the previous one, which lets a caller restore it later. An
// empty hook turns the notification off, because mesh_draw_electrodes tests it before use.
ElectrodeLabelsHook setElectrodeLabelsHook(ElectrodeLabelsHook hook)
{
    std::swap(labelsHook(), hook);
    return hook;
}

// ---- light rays

void mesh_draw_light(MeshRenderer*, QPainter* painter, const Plot& plot, int level)
{
    if (!(plot.flags[1] & MeshShowLight))
        return;
    const layers::LevelData d = layers::levelData(plot, level);
    if (!d.data)
        return;
    layers::clipToPlotArea(painter, plot);
    const LightSet& set = plot.display.mesh.light;
    // The intensity range is asked of the structure as a whole and not of the rays that pass the
    // filters below, so hiding a beam does not recolour the others.
    const double pmax = ktf_rayintensitymax(d.data);
    const double pmin = ktf_rayintensitymin(d.data);
    std::vector<QColor> colours;
    const int c = layers::schemeColours(colours, set.colours, level, -1);
    const bool bySequence = set.colours == SchemeSingle;
    // Colouring by a number modulo the colour count needs colours.
    if (!bySequence && c == 0 && set.function >= 1 && set.function <= 3)
        return;
    const GrfMapping mapping(plot, 2, 0);
    const int regionCount = int(d.data->regions.size());
    QColor colour;
    QPoint poly[4];
    for (const std::unique_ptr<KTFRay>& r : d.data->rays) {
        if (!r)
            continue;
        const KTFRay& ray = *r;
        const int beam = ray.number - 1;
        // Beam number 1 is bit 0, so set.beams = 5 shows beams 1 and 3. The range is tested first
        // because a shift by a negative or too large amount is undefined.
        if (beam < 0 || beam >= kBeamBits || !(set.beams & (1 << beam)))
            continue;
        if (set.materialCount > 0) {
            // A ray whose region is out of range counts as material 0, so with a material filter
            // it shows only if 0 is listed. An empty filter lets rays of all materials pass.
            const int material = ray.region >= 0 && ray.region < regionCount ? ktf_regionmaterial(d.data, ray.region) : 0;
            if (!listed(set.materials, set.materialCount, material))
                continue;
        }
        if (ray.order > set.max)
            continue;
        const double ux = std::cos(ray.angle);
        const double uy = std::sin(ray.angle);
        // The corners run along one side of the ray and back along the other, so the outline does
        // not cross itself. The second side is the first one shifted by the width at each end in
        // the direction of ray.angle, which lets a ray widen or narrow on its way.
        poly[0] = mapping.polygonPoint(ray.x0, ray.y0);
        poly[1] = mapping.polygonPoint(ray.x1, ray.y1);
        poly[2] = mapping.polygonPoint(ray.x1 + ray.width1 * ux, ray.y1 + ray.width1 * uy);
        poly[3] = mapping.polygonPoint(ray.x0 + ray.width0 * ux, ray.y0 + ray.width0 * uy);
        if (!mesh_pointsVisible(poly, 4, plot.width, plot.height))
            continue;
        // C++ gives a negative remainder for a negative number; adding c and reducing again brings
        // it into 0 to c - 1. With c = 6, -1 becomes 5 and 7 becomes 1. The early return above
        // keeps c from being 0 where this is called.
        auto wrap = [c](long long v) { return int(((v % c) + c) % c); };
        bool changed = true;
        if (bySequence) {
            colour = layers::sequenceColour(level % kRaySequenceColours);
        } else if (set.function == 0) {
            colour = Zp5d::wavelengthToColor(float(ray.wavelength * 1000.0));
        } else if (set.function == 1) {
            const double range = pmax - pmin;
            // Spreads the intensities over the colour list: with c = 10 and a range of 0 to 4, an
            // intensity of 1 gives 2.5, cut to colour 2. Rays of equal intensity leave no range to
            // divide by and take colour 0.
            const long long k = range == 0.0 ? 0 : (long long)(std::trunc(c * (ray.intensity - pmin) / range));
            colour = colours[size_t(wrap(k))];
        } else if (set.function == 2) {
            colour = colours[size_t(wrap(ray.number))];
        } else if (set.function == 3) {
            colour = colours[size_t(wrap(ray.order))];
        } else {
            // An unknown function chooses no colour, so the ray is drawn with whatever pen and
            // brush the painter already has.
            changed = false;
        }
        if (changed) {
            painter->setPen(QPen(colour, 0));
            painter->setBrush(QBrush(colour, Qt::SolidPattern));
        }
        if (set.style == 0) {
            painter->drawPolygon(poly, 4, Qt::OddEvenFill);
        } else if (set.style == 1) {
            const QPoint m0((poly[0].x() + poly[1].x()) / 2, (poly[0].y() + poly[1].y()) / 2);
            const QPoint m1((poly[2].x() + poly[3].x()) / 2, (poly[2].y() + poly[3].y()) / 2);
            painter->drawLine(m0, m1);
        }
    }
}

// ---- blobs

const KTFCircle* ktf_getblob(int slot, int i)
{
    const KTFStructure* s = ktf_slot(slot);
    // An empty slot and a structure without blobs give the same lookup error, while a wrong index
    // is reported as a parameter error. The callers get a null pointer in both cases and must test
    // for it.
    if (!s || s->circles.empty()) {
        ktf_error(KTFErrorLookup, QStringLiteral("Blob information not in file."), 0);
        return nullptr;
    }
    if (i < 0 || size_t(i) >= s->circles.size()) {
        ktf_error(KTFErrorParameter, QStringLiteral("Invalid blob index."), 0);
        return nullptr;
    }
    // The pointer leads into the structure's own vector, so it is valid only while that structure
    // and its list of blobs stay unchanged.
    return &s->circles[size_t(i)];
}

void mesh_draw_blobs(MeshRenderer*, QPainter* painter, const Plot& plot, int level)
{
    // Blobs are switched on and off together with the edges; no flag of their own is tested here.
    if (!(plot.flags[1] & MeshShowEdges))
        return;
    const layers::LevelData d = layers::levelData(plot, level);
    if (!d.data || d.data->circles.empty())
        return;
    const GrfMapping mapping(plot, 2, 0);
    // The mapping converts positions, not lengths. A radius is therefore measured as the distance
    // between the mapped origin and the mapped point (radius, radius). With the origin at (100,
    // 400) and that point at (130, 380), rx is 30 and ry is 20.
    const QPoint origin = mapping.point(0.0, 0.0);
    for (int i = 0; i < int(d.data->circles.size()); ++i) {
        const KTFCircle* blob = ktf_getblob(d.slot, i);
        if (!blob)
            continue;
        const QPoint centre = mapping.point(blob->x, blob->y);
        const QPoint corner = mapping.point(blob->radius, blob->radius);
        // The two axes may have different scales, so a blob can become an ellipse. The absolute
        // value allows for an axis that runs backwards on the device, and the minimum of 1 keeps a
        // tiny blob visible.
        const int rx = std::max(1, std::abs(corner.x() - origin.x()));
        const int ry = std::max(1, std::abs(corner.y() - origin.y()));
        QColor colour;
        // A number outside the palette has no colour of its own.
        if (!paletteColour(blob->colour, &colour))
            colour = layers::foregroundColour();
        // The odd size puts the centre pixel in the middle: a centre x of 200 with rx = 30 gives a
        // box from 170 to 230, which is 61 pixels.
        const QRect box(centre.x() - rx, centre.y() - ry, 2 * rx + 1, 2 * ry + 1);
        if (blob->filled) {
            painter->setPen(QPen(colour, 0));
            painter->setBrush(QBrush(colour, Qt::SolidPattern));
            painter->drawPie(box, 0, kFullCircle);
        } else {
            painter->setPen(QPen(colour, 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawArc(box, 0, kFullCircle);
        }
    }
}

// ---- electrodes

void mesh_draw_electrodes(MeshRenderer*, QPainter* painter, Plot& plot, int level)
{
    const layers::LevelData d = layers::levelData(plot, level);
    if (!d.data)
        return;
    const KTFStructure& s = *d.data;
    const int regionCount = int(s.regions.size());
    // The automatic labels are keyed by region alone; only level 0 owns them,
    // so an overlay does not replace the base structure's labels every paint.
    const bool labelPass = level == 0;
    const bool shown = plot.flags[1] & MeshShowElectrodes;
    const bool names = Zp5d::Settings::C1D2DDraw::instance().electrodeNames().value();
    // The automatic label of a region, while the region is an electrode and
    // names are shown, is made once and then left to the user: re-making it
    // at every paint threw away what the labels tool changed in it.
    const auto deleteAutomaticLabels = [&](const std::function<bool(int region)>& keep) {
        for (int r = 0; r < regionCount; ++r) {
            if (keep(r))
                continue;
            // Deletes at most one label per region and leaves the loop at once, so the index is
            // not used after the deletion has moved later labels forward. Region 0 is looked up
            // under link 3, region 1 under link 4.
            for (int n = 0; n < int(plot.labels.size()); ++n) {
                if (plot.labels[size_t(n)].link == std::uint64_t(r + kElectrodeLinkOffset)) {
                    plot.deleteLabel(n);
                    break;
                }
            }
        }
    };
    // This has to stand before the return below: when the electrodes are hidden nothing more is
    // drawn, but their labels still have to go.
    if (labelPass && !(shown && names))
        deleteAutomaticLabels([](int) { return false; });
    if (!shown)
        return;
    layers::clipToPlotArea(painter, plot);
    Zp5d::Settings::CProperties* props = Zp5d::Settings::CProperties::instance();
    const QColor electrode = props ? props->electrodeColor().value() : QColor(Qt::black);
    painter->setPen(QPen(electrode, 0));
    painter->setBrush(QBrush(electrode, Qt::SolidPattern));
    const Plot::Area area = plot.plotArea();

    // What the painting loop needs of one electrode. The point (xm, ym) is the smallest device x
    // and y of the polygon, at which the label is anchored, and edges holds indices into the
    // structure's edge list.
    struct Electrode {
        int region = 0;
        QString name;
        bool outlineOnly = false;
        QPolygon polygon;
        int xm = 0;
        int ym = 0;
        std::vector<int> edges;
    };
    std::vector<Electrode> electrodes;
    // Device point -> the electrodes whose boundary holds it.
    QHash<qint64, std::vector<int>> boundary;
    for (int r = 0; r < regionCount; ++r) {
        const KTFRegion& region = s.regions[size_t(r)];
        Electrode e;
        e.region = r;
        // The fallback name counts from 1, so a region of index 0 is called "Region 1" until a
        // name parameter replaces it.
        e.name = QStringLiteral("Region %1").arg(region.index + 1);
        bool isElectrode = false;
        // An open region gets no hatching, since filling it would close its outline.
        e.outlineOnly = !region.closed;
        // Ids and values are parallel lists; going only as far as the shorter one keeps each id
        // paired with its value.
        const size_t params = std::min(region.parameterIds.size(), region.parameters.size());
        for (size_t k = 0; k < params; ++k) {
            const KTFParameter& p = region.parameters[k];
            switch (region.parameterIds[k]) {
            case kParamElectrode:
                if (p.intValue >= 1)
                    isElectrode = true;
                break;
            case kParamElectrodeOutline:
                // This parameter assigns both flags where the one above only sets one, so the
                // order in the list matters: it overrides the mark and the outline state found
                // before it, and a value other than 1 clears them.
                isElectrode = p.intValue == 1;
                e.outlineOnly = isElectrode;
                break;
            case kParamElectrodeName:
                e.name = p.text;
                break;
            default:
                break;
            }
        }
        const int nodes = std::max(0, std::min(region.pointIdCount, int(region.pointIds.size())));
        if (!isElectrode || nodes == 0)
            continue;
        for (int k = 0; k < nodes; ++k) {
            const int node = region.pointIds[size_t(k)];
            // A node without a device point is left out, and the polygon closes over the gap.
            if (node >= 0 && node < d.pointCount)
                e.polygon << d.points[node];
        }
        // The lines below read the first corner, so a polygon that lost all its nodes must be
        // dropped here.
        if (e.polygon.isEmpty())
            continue;
        e.xm = e.polygon[0].x();
        e.ym = e.polygon[0].y();
        for (const QPoint& p : e.polygon) {
            e.xm = std::min(e.xm, p.x());
            e.ym = std::min(e.ym, p.y());
        }
        const int index = int(electrodes.size());
        for (const QPoint& p : e.polygon) {
            // Electrodes are entered in rising order, so if this one is already among the owners
            // of the point it is the last of them. Looking at the back is enough to keep
            // duplicates out.
            std::vector<int>& owners = boundary[key(p)];
            if (owners.empty() || owners.back() != index)
                owners.push_back(index);
        }
        electrodes.push_back(std::move(e));
    }
    // The edges of each electrode, in one pass over the edges.
    const int edgeCount = std::max(0, std::min(s.edgeCount, int(s.edges.size())));
    for (int i = 0; i < edgeCount && !electrodes.empty(); ++i) {
        const KTFEdge& edge = s.edges[size_t(i)];
        if (edge.point0 < 0 || edge.point0 >= d.pointCount || edge.point1 < 0 || edge.point1 >= d.pointCount)
            continue;
        // Both ends must lie on the boundary of the same electrode; only the ends are tested.
        // constFind leaves the map as it is, where operator[] would add an empty entry for each
        // inner node.
        const auto a = boundary.constFind(key(d.points[edge.point0]));
        const auto b = boundary.constFind(key(d.points[edge.point1]));
        if (a == boundary.constEnd() || b == boundary.constEnd())
            continue;
        // An edge shared by two touching electrodes is given to both, so each has its full
        // outline.
        for (int owner : *a)
            if (std::find(b->begin(), b->end(), owner) != b->end())
                electrodes[size_t(owner)].edges.push_back(i);
    }

    // The list no longer contains electrodes whose polygon came out empty, so their labels are
    // removed here as well.
    if (labelPass && names) {
        // A region that is no longer an electrode loses its label.
        deleteAutomaticLabels([&electrodes](int region) {
            return std::any_of(electrodes.begin(), electrodes.end(),
                               [region](const Electrode& e) { return e.region == region; });
        });
    }
    bool added = false;
    for (const Electrode& e : electrodes) {
        // The hatching is drawn without a pen because the border comes from the mesh edges
        // collected above, which also draw the outline of an electrode that has no hatching.
        if (!e.outlineOnly) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QBrush(electrode, Qt::BDiagPattern));
            painter->drawPolygon(e.polygon, Qt::OddEvenFill);
            painter->setBrush(QBrush(electrode, Qt::SolidPattern));
        }
        painter->setPen(QPen(QBrush(electrode), kElectrodeEdgeWidth));
        for (int i : e.edges) {
            const KTFEdge& edge = s.edges[size_t(i)];
            painter->drawLine(d.points[edge.point0], d.points[edge.point1]);
        }
        if (!labelPass || !names)
            continue;
        // The offset of the anchor from the middle of the plot area decides on which side of it
        // the text goes. With the area from 100 to 299 the middle is 200, so an xm of 150 gives dx
        // = -50.
        const int dx = e.xm - (area.left + (area.right - area.left + 1) / 2);
        const int dy = e.ym - (area.top + (area.bottom - area.top + 1) / 2);
        const std::uint64_t link = std::uint64_t(e.region + kElectrodeLinkOffset);
        const bool present = std::any_of(plot.labels.begin(), plot.labels.end(),
                                         [link](const ZPLabel& l) { return l.link == link; });
        // An existing label is left alone even if the electrode has moved or been renamed, which
        // preserves the user's changes to it.
        if (present)
            continue;
        ZPLabel label;
        label.text = e.name;
        label.link = link;
        label.colour = layers::foregroundColour();
        label.arrow = false;
        label.scale = kElectrodeLabelScale;
        label.rotation = 0;
        label.visible = true;
        label.align = labelAnchorCode(dx, dy);
        QPoint anchor(e.xm, e.ym);
        // For anchor codes 0 to 2 the text is kept clear of the left frame: with the area starting
        // at 100, an anchor at 95 or 100 moves to 104, and one at 120 stays.
        if (label.align / 3 == 0)
            anchor.setX(std::max(anchor.x(), area.left + kElectrodeLabelInset));
        QPointF world;
        // The label is stored in world coordinates, converted from the inset device point. Both of
        // its ends are the same point, as there is no arrow.
        grf_deviceToWorld(anchor, &world, plot, 2, 0, false);
        label.fromX = label.toX = world.x();
        label.fromY = label.toY = world.y();
        plot.addLabel(label);
        added = true;
    }
    if (added && labelsHook()) {
        // The dialog re-selects after the paint; the plot is found again by
        // its id, so a plot closed in between is simply not found.
        const unsigned id = PlotRegistry::idOf(&plot);
        // The call waits until control returns to the event loop, so the hook does not run in the
        // middle of this paint. The hook is tested again there because it may have been replaced
        // or removed in the meantime.
        QTimer::singleShot(0, [id]() {
            if (Plot* p = PlotRegistry::plotOf(id))
                if (labelsHook())
                    labelsHook()(*p);
        });
    }
}

// ---- overlay lines

void mesh_draw_overlayLines(MeshRenderer*, QPainter* painter, const Plot& plot, int level)
{
    const layers::LevelData d = layers::levelData(plot, level);
    if (!d.data)
        return;
    static const QColor red(255, 0, 0);
    static const QColor pink(229, 183, 183);
    const int count = int(d.data->levelSegments.size());
    const GrfMapping mapping(plot, 2, 0);
    const int first = plot.cuboidLevel;
    const int second = plot.resolutionLevel;
    const int mode = plot.resolutionStyle;
    // The mode chooses the parts of this entry: 1 draws the grid and the edges, 2 only the grid
    // and 4 only the edges. The red edges come after the pink grid so that they stay visible where
    // both coincide. An index outside the list, such as -1, draws nothing.
    if (second >= 0 && second < count) {
        const KTFLevelSegments& entry = d.data->levelSegments[size_t(second)];
        if ((mode == 1 || mode == 2) && entry.gridSegments)
            drawSegments(painter, plot, mapping, *entry.gridSegments, pink);
        if ((mode == 1 || mode == 4) && entry.edgeSegments)
            drawSegments(painter, plot, mapping, *entry.edgeSegments, red);
    }
    // The first choice does not depend on the mode and is drawn last, on top of the second one.
    if (first >= 0 && first < count && d.data->levelSegments[size_t(first)].segments)
        drawSegments(painter, plot, mapping, *d.data->levelSegments[size_t(first)].segments, red);
}

} // namespace Zp2d
