// zp2d-plottool render: opens a 2D structure, paints its mesh plot as the
// view's paint routine does (white image, device points, layers, axes) and
// prints what a user would check by eye: the region and pixel colour under a
// world point, the contour levels and a few mesh edges with their pixels.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/graphics/render/contours.h>
#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/grf3d.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/render/meshlayers.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/slotmaterials.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/render/xsection.h>

#include <framework/errors/imagesave.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Edges listed by --print edges; enough to pick one by hand.
constexpr int kPrintedEdges = 12;

// The alpha channel is dropped: the result has the form #rrggbb.
QString hex(QRgb c) { return QColor(c).name(); }

// The displayed value of the first contour set's quantity at a world point
// of the triangle, interpolated between the corner values as the layer
// draws them (logarithms taken at the corners).
bool probeValue(const Zp2d::Plot& plot, int slot, int triangle, QPointF w, double* value)
{
    const KTFStructure* s = ktf_slot(slot);
    const int quantity = plot.display.mesh.contours[0].quantity;
    // Fails without a structure, for a negative or too large triangle index, and when the slot
    // does not hold the quantity. The caller then leaves the value out of its line. Whether the
    // point really lies in the triangle is not tested; the index is expected to come from
    // ktf_findtriangle for the same point.
    if (!s || triangle < 0 || size_t(triangle) >= s->triangles.size() || ktf_impurityindex(slot, quantity) < 0)
        return false;
    const KTFTriangle& t = s->triangles[size_t(triangle)];
    double v[3];
    ktf_triangleimpurity(slot, quantity, t, v);
    const KTFPoint& a = s->points[size_t(t.point0)];
    const KTFPoint& b = s->points[size_t(t.point1)];
    const KTFPoint& c = s->points[size_t(t.point2)];
    // Twice the signed area of the triangle. It is zero when the corners lie on one line, and then
    // no weights exist.
    const double det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (det == 0.0)
        return false;
    // Weights of the first two corners; the third is what remains to 1. For corners (0,0), (1,0),
    // (0,1) and the point (0.25,0.5), det is 1, l0 and l1 are 0.25 each and the third weight is
    // 0.5.
    const double l0 = ((b.y - c.y) * (w.x() - c.x) + (c.x - b.x) * (w.y() - c.y)) / det;
    const double l1 = ((c.y - a.y) * (w.x() - c.x) + (a.x - c.x) * (w.y() - c.y)) / det;
    ImpurityInfo info;
    info.id = quantity;
    info.resolve(ById);
    // Taking logarithms before interpolating matters: halfway between 1e15 and 1e17 the result is
    // 16, whereas the logarithm of the averaged values would be about 16.7.
    if (info.logarithmic) {
        for (double& corner : v) {
            const double raw = corner;
            corner = raw == 0.0 ? plot.logZeroValue() : std::log10(std::fabs(raw));
            // For signed logarithmic quantities the sign is put back after the logarithm of the
            // magnitude: -1e17 becomes -17 and 1e17 becomes 17. A zero corner keeps logZeroValue()
            // as it is.
            if (Zp2d::isSignedLogQuantity(quantity) && raw < 0.0)
                corner = -corner;
        }
    }
    *value = l0 * v[0] + l1 * v[1] + (1.0 - l0 - l1) * v[2];
    return true;
}

// What the record layers and the 3D list drew during the paint.
struct LayerRecords {
    // Finished output lines in drawing order, formatted while painting, so that printing needs no
    // further data from the layers.
    QStringList arrows;
    QStringList junctions;
    std::map<int, int> kinds; // 3D objects by kind (polygons: 3 outline, 4 filled)
    int walls = 0;            // filled polygons in the background colour
    QRect box;                // device bounds of every painted 3D corner
};

// Installs the layer trace and the 3D paint observer for as long as it lives and then puts the
// earlier ones back. Both write into the LayerRecords passed in, which must therefore outlive this
// object: declare the records first.
class LayerRecording {
public:
    explicit LayerRecording(LayerRecords& r)
    {
        Zp2d::MeshLayerTrace trace;
        trace.arrow = [&r](QPoint c, int length, double angle, int colour, double magnitude) {
            r.arrows << QStringLiteral("arrow=%1,%2 length=%3 angle=%4 colour=%5 magnitude=%6")
                            .arg(c.x()).arg(c.y()).arg(length).arg(angle, 0, 'g', 6).arg(colour)
                            .arg(magnitude, 0, 'g', 6);
        };
        trace.junction = [&r](int kind, int level, QPoint a, QPoint b) {
            // Kind 0 is a junction, anything else is listed as depletion. The midpoint, in whole
            // pixels, gives a place on the segment whose colour can be checked: 10 and 13 give 11.
            r.junctions << QStringLiteral("%1=%2,%3-%4,%5 level=%6 mid=%7,%8")
                               .arg(kind == 0 ? QStringLiteral("junction") : QStringLiteral("depletion"))
                               .arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()).arg(level)
                               .arg((a.x() + b.x()) / 2).arg((a.y() + b.y()) / 2);
        };
        m_trace = Zp2d::setMeshLayerTrace(trace);
        // Read once here and copied into the observer, so walls are counted against the background
        // colour in force when the recording began.
        const QColor background = Zp5d::Settings::CProperties::instance()->backgroundColor().value();
        m_observer = Zp2d::setGrf3dPaintObserver([&r, background](const Zp2d::grf3d_object& o, const QPoint* p, int n) {
            // Outline and filled polygons share one object kind; the filled ones are counted under
            // 4 to keep them apart. The keys 0 to 4 are the indexes of the names printed by
            // list-summary. A wall is counted here as well as in `walls`.
            ++r.kinds[o.kind == Zp2d::Grf3dPolygon && o.filled ? 4 : o.kind];
            if (o.kind == Zp2d::Grf3dPolygon && o.filled && o.colour == background)
                ++r.walls;
            // The first corner starts the box as a rectangle of one pixel, which is no longer
            // null, and later corners extend it. Its right and bottom are therefore the largest
            // coordinates painted, not one beyond them.
            for (int i = 0; i < n; ++i)
                r.box = r.box.isNull() ? QRect(p[i], p[i]) : r.box.united(QRect(p[i], p[i]));
        });
    }
    ~LayerRecording()
    {
        Zp2d::setMeshLayerTrace(m_trace);
        Zp2d::setGrf3dPaintObserver(m_observer);
    }

private:
    Zp2d::MeshLayerTrace m_trace;
    Zp2d::Grf3dPaintObserver m_observer;
};

// Prints one --print item from the records. False means that the word is not one of these items
// and that nothing was printed, which the caller turns into an error.
bool printLayerRecords(const QString& what, const LayerRecords& r, const Zp2d::Plot& plot)
{
    if (what == QLatin1String("arrows")) {
        for (const QString& line : r.arrows)
            out(line);
        out(QStringLiteral("arrows=%1").arg(r.arrows.size()));
    } else if (what == QLatin1String("junctions")) {
        for (const QString& line : r.junctions)
            out(line);
        out(QStringLiteral("segments=%1").arg(r.junctions.size()));
    } else if (what == QLatin1String("labels")) {
        int automatic = 0;
        for (const Zp2d::ZPLabel& label : plot.labels) {
            // Labels without a link are passed over, so the total printed below covers linked
            // labels only.
            if (label.link == 0)
                continue;
            ++automatic;
            out(QStringLiteral("label=%1 link=%2 align=%3 at=%4,%5")
                    .arg(label.text).arg(label.link).arg(label.align)
                    .arg(label.fromX, 0, 'g', 6).arg(label.fromY, 0, 'g', 6));
        }
        out(QStringLiteral("labels=%1").arg(automatic));
    } else if (what == QLatin1String("list-summary")) {
        static const char* const names[] = {"markers", "texts", "lines", "outlines", "filled"};
        QStringList parts;
        // The records are const and a kind that was never painted has no entry, for which at()
        // would throw. The count() test prints 0 instead.
        for (int k = 0; k < 5; ++k)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(names[k])).arg(r.kinds.count(k) ? r.kinds.at(k) : 0);
        out(parts.join(QLatin1Char(' ')));
        out(QStringLiteral("walls=%1").arg(r.walls));
        // When no 3D object was painted the box is still null and prints as 0,0--1,-1. The plot
        // area follows in the same form so that the two can be compared.
        out(QStringLiteral("box=%1,%2-%3,%4").arg(r.box.left()).arg(r.box.top()).arg(r.box.right()).arg(r.box.bottom()));
        const Zp2d::Plot::Area a = plot.plotArea();
        out(QStringLiteral("area=%1,%2-%3,%4").arg(a.left).arg(a.top).arg(a.right).arg(a.bottom));
    } else {
        return false;
    }
    return true;
}

} // namespace

int commandRenderMesh(const ToolOptions& options)
{
    if (options.positional.size() != 1)
        return kNotAMeshPlot;
    Zp2dTest::PluginFixture fixture;
    Zp5d::CView* view = fixture.plugin->createView(&fixture.manager, 0, 0);
    // The kind is checked before loading, so a file of another kind is turned away without a
    // message and another render command can take it. A structure that then fails to load is a
    // real error and returns 1.
    if (ktf_filekind(options.positional.front()) != KTFLoadStructure) {
        delete view;
        return kNotAMeshPlot;
    }
    if (!fixture.plugin->load(options.positional.front(), nullptr, view, nullptr, nullptr)) {
        delete view;
        return 1;
    }
    Zp2d::Plot* plot = static_cast<Zp2dTest::FakeView*>(view)->plot();
    if (!plot || plot->type != Zp2d::PlotTypeMesh)
        return kNotAMeshPlot;
    // Size and options come before transformData(), because the device points it computes depend
    // on both.
    plot->width = options.width;
    plot->height = options.height;
    if (!applyPlotOptions(options, *plot))
        return 2;

    QImage image(std::max(options.width, 1), std::max(options.height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    plot->transformData();
    LegendCapture legends;
    // The order of these declarations matters: `recording` writes into `records`, so it has to be
    // created after it and destroyed before it. Both recorders must be in place before the
    // painting starts.
    LayerRecords records;
    const LayerRecording recording(records);
    {
        QPainter painter(&image);
        // The painter has a scope of its own, so it has finished with the image before pixels are
        // read or the file is written.
        Zp2d::MeshRenderer renderer(fixture.plugin->monitor());
        const int viewMode = Zp2d::ViewSolid;
        const int solidKind = Zp2d::SolidMaterials;
        Zp2d::mesh_draw(&renderer, &painter, plot, &viewMode, &solidKind);
        // One call draws the axes, so either flag is enough to make it. They are painted after the
        // mesh layers and lie on top of them.
        if (plot->flags[0] & (Zp2d::GeneralXAxis | Zp2d::GeneralYAxis))
            Zp2d::mesh_draw_axes(&painter, *plot);
        if (options.legends) {
            Zp2d::QtZpApp* app = fixture.plugin->monitor();
            Zp2d::LegendDrawer drawer{app, app ? app->shiftTable : nullptr};
            // The painter's state is saved and restored around the legends, so pens, fonts or
            // clipping changed there do not remain. Legends come last and cover what lies below
            // them.
            painter.save();
            Zp2d::legend_draw(&drawer, &painter, *plot, &viewMode, &solidKind);
            painter.restore();
        }
    }
    // The edges and the probes below look at the structure of the first level only; -1 stands for
    // a plot without levels.
    const int slot = plot->levels.empty() ? -1 : plot->levels.front().slot;
    for (const QString& what : options.print) {
        if (what == QLatin1String("levels")) {
            const Zp2d::ContourSet& set = plot->display.mesh.contours[0];
            ImpurityInfo info;
            info.id = set.quantity;
            info.resolve(ById);
            std::vector<double> levels;
            // The spacing divides the range into steps - 2 intervals, which takes steps - 1
            // levels: from 0 to 6 with 8 steps the spacing is 1 and 7 levels are asked for. Below
            // the minimum number of steps nothing is computed and the printed list is empty.
            if (set.steps >= Zp2d::kMinContourSteps)
                Zp2d::contourLevels(set, (set.maxValue - set.minValue) / (set.steps - 2), set.steps - 1,
                                    info.logarithmic, levels);
            std::vector<QColor> colours;
            Zp2d::contourColours(set, 0, colours);
            QStringList l;
            for (double v : levels)
                l << QString::number(v, 'g', 6);
            QStringList c;
            for (const QColor& colour : colours)
                c << colour.name();
            out(QStringLiteral("quantity=%1 min=%2 max=%3 levels=%4")
                    .arg(set.quantity)
                    .arg(set.minValue, 0, 'g', 6)
                    .arg(set.maxValue, 0, 'g', 6)
                    .arg(l.join(QLatin1Char(','))));
            out(QStringLiteral("colours=%1").arg(c.join(QLatin1Char(','))));
        } else if (what == QLatin1String("edges")) {
            const KTFStructure* s = ktf_slot(slot);
            const QPolygon& points = plot->levels.front().devicePoints;
            int printed = 0;
            // Every seventh triangle is looked at, 0, 7, 14 and so on, to spread the sample over
            // the mesh. Skipped edges do not count towards kPrintedEdges, so the search goes on
            // until enough are visible or the triangles run out. Without a structure the loop does
            // not start.
            for (size_t i = 0; s && i < s->triangles.size() && printed < kPrintedEdges; i += 7) {
                const KTFTriangle& t = s->triangles[i];
                if (t.point0 >= points.size() || t.point1 >= points.size())
                    continue;
                const QPoint a = points[t.point0];
                const QPoint b = points[t.point1];
                const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
                // The edge is listed with the colour at its midpoint, so that point has to lie
                // inside the image.
                if (!image.rect().contains(mid))
                    continue;
                out(QStringLiteral("edge=%1,%2-%3,%4 mid=%5,%6 pixel=%7")
                        .arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y())
                        .arg(mid.x()).arg(mid.y())
                        .arg(hex(image.pixel(mid))));
                ++printed;
            }
        } else if (what == QLatin1String("legends") || what == QLatin1String("legendtexts")) {
            // printLegendItems goes through the whole print list itself. Handing it one word at a
            // time keeps the requested order and avoids printing both items twice when both are
            // asked for.
            ToolOptions one = options;
            one.print = QStringList{what};
            printLegendItems(one, *plot, legends);
        } else if (printLayerRecords(what, records, *plot)) {
        } else {
            // An unknown word ends the command here: items before it have already been printed,
            // but no probes follow and no image is written.
            err(QStringLiteral("nothing to print as %1").arg(what));
            return 2;
        }
    }
    for (const auto& probe : options.probes) {
        const QPointF w(probe.first, probe.second);
        QPoint d;
        Zp2d::grf_worldToDevicePoint(w, &d, *plot, 0);
        // The search uses the world point, not the pixel, so a probe can report its region and
        // value even when it maps outside the image.
        const int triangle = ktf_findtriangle(slot, KTFPoint{w.x(), w.y()});
        QString region = QStringLiteral("none");
        QString material = QStringLiteral("none");
        const KTFStructure* s = ktf_slot(slot);
        if (s && triangle >= 0 && size_t(triangle) < s->triangles.size()) {
            const int r = s->triangles[size_t(triangle)].region;
            if (r >= 0 && size_t(r) < s->regions.size()) {
                // The describe function takes a region that is not const, while ktf_slot() is read
                // as const here.
                KTFRegion& reg = const_cast<KTFStructure*>(s)->regions[size_t(r)];
                QColor colour;
                QString text;
                // Without a registered describe function the text stays empty and the unset colour
                // prints as #000000.
                if (const auto* describe = Zp5d::registry().find<Zp2d::PlotDescribeRegionKind>())
                    (*describe)(&reg, -101, &text, &colour);
                // Regions are shown counted from 1, so index 0 prints as 1.
                region = QString::number(reg.index + 1);
                material = QStringLiteral("%1 colour=%2").arg(text, colour.name());
            }
        }
        QString line = QStringLiteral("probe=%1,%2 device=%3,%4 triangle=%5 region=%6 material=%7")
                           .arg(w.x()).arg(w.y()).arg(d.x()).arg(d.y()).arg(triangle).arg(region, material);
        double value = 0.0;
        // For a logarithmic quantity this is the interpolated logarithm: 17 stands for 1e17. The
        // value is left out when probeValue fails, and the pixel when the point lies outside the
        // image.
        if (probeValue(*plot, slot, triangle, w, &value))
            line += QStringLiteral(" value=%1").arg(value, 0, 'g', 6);
        if (image.rect().contains(d))
            line += QStringLiteral(" pixel=%1").arg(hex(image.pixel(d)));
        out(line);
    }
    if (!options.out.isEmpty()) {
        if (!Zp5d::saveImageFileOrSay("zp2d-plottool", image, options.out, "PNG"))
            return 1;
        out(QStringLiteral("out=%1").arg(options.out));
    }
    return 0;
}

namespace {

// Opens the structure and cuts it from --from to --to into a cross-section
// plot (one level); none with a message when either fails.
std::unique_ptr<Zp2d::Plot> cutPlot(Zp2dTest::PluginFixture& fixture, const ToolOptions& options)
{
    if (options.positional.size() != 1) {
        err(QStringLiteral("wants one 2D structure file and --from x,y --to x,y"));
        return nullptr;
    }
    Zp5d::CView* view = fixture.plugin->createView(&fixture.manager, 0, 0);
    if (!fixture.plugin->load(options.positional.front(), nullptr, view, nullptr, nullptr)) {
        delete view;
        return nullptr;
    }
    Zp2d::Plot* source = static_cast<Zp2dTest::FakeView*>(view)->plot();
    auto plot = std::make_unique<Zp2d::Plot>();
    plot->setType(Zp2d::PlotTypeXSection);
    // A single line of two points, so the cut gives the one level that the callers read with
    // levels.front().
    const std::vector<QPointF> line{QPointF(options.from.first, options.from.second),
                                    QPointF(options.to.first, options.to.second)};
    // addCutLevels returns nonzero on failure. The source is tested first because it is
    // dereferenced in the call.
    if (!source || plot->addCutLevels(*source, 1, {line})) {
        err(QStringLiteral("the cut meets no triangle"));
        return nullptr;
    }
    ktf_collectmaterials(ktf_slot(plot->levels.front().slot));
    plot->width = options.width;
    plot->height = options.height;
    // The defaults are set once the levels exist and before the plot is returned, so options
    // applied by commandCut override them.
    plot->setDefaultDisplay();
    return plot;
}

// A node can hold values for more than one material; two entries print as A/B. A null list gives
// an empty text.
QString materialsOf(const std::vector<KTFNodeValues>* list)
{
    QStringList names;
    if (list) {
        for (const KTFNodeValues& v : *list) {
            MaterialInfo info;
            info.id = v.material;
            info.resolve(ById);
            names << info.name;
        }
    }
    return names.join(QLatin1Char('/'));
}

} // namespace

int commandCut(const ToolOptions& options)
{
    Zp2dTest::PluginFixture fixture;
    std::unique_ptr<Zp2d::Plot> plot = cutPlot(fixture, options);
    if (!plot)
        return 1;
    if (!applyPlotOptions(options, *plot))
        return 2;
    QImage image(std::max(options.width, 1), std::max(options.height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Fills the device points that the drawing uses and that the "nodes" item prints below.
    plot->transformData();
    {
        QPainter painter(&image);
        Zp2d::XSectionDrawer drawer{fixture.plugin->monitor()};
        Zp2d::xsec_draw(&drawer, &painter, *plot);
    }
    const int slot = plot->levels.front().slot;
    const KTFStructure* s = ktf_slot(slot);
    const Zp2d::PlotLevel& level = plot->levels.front();
    if (options.print.contains(QLatin1String("nodes"))) {
        QStringList ids;
        for (int i = 0; i < s->materialCount && size_t(i) < s->materialIds.size(); ++i)
            ids << QString::number(s->materialIds[size_t(i)]);
        out(QStringLiteral("nodes=%1 materials=%2").arg(s->pointCount).arg(ids.join(QLatin1Char(','))));
        // Stops at the shorter of the node count and the device points. In the cut structure a
        // point's x is the distance along the cut, while the x printed after it is the pixel
        // column.
        for (int i = 0; i < s->pointCount && i < level.devicePoints.size(); ++i)
            out(QStringLiteral("node=%1 distance=%2 x=%3 materials=%4 netdoping=%5")
                    .arg(i)
                    .arg(s->points[size_t(i)].x, 0, 'g', 6)
                    .arg(level.devicePoints[i].x())
                    .arg(materialsOf(ktf_nodevalues(slot, i)))
                    .arg(ktf_netdoping(slot, i), 0, 'g', 6));
    }
    if (!options.out.isEmpty()) {
        if (!Zp5d::saveImageFileOrSay("zp2d-plottool", image, options.out, "PNG"))
            return 1;
        out(QStringLiteral("out=%1").arg(options.out));
    }
    return 0;
}

int commandJunctions(const ToolOptions& options)
{
    Zp2dTest::PluginFixture fixture;
    std::unique_ptr<Zp2d::Plot> plot = cutPlot(fixture, options);
    if (!plot)
        return 1;
    const int slot = plot->levels.front().slot;
    const KTFStructure* s = ktf_slot(slot);
    int found = 0;
    // Tests each pair of neighbouring nodes, which are taken to follow one another along the cut:
    // 5 nodes give the pairs 0-1 to 3-4, and fewer than two nodes give none.
    for (int i = 0; i + 1 < s->pointCount; ++i) {
        double at = 0.0;
        if (ktf_junctionpoint(slot, i, i + 1, &at)) {
            out(QStringLiteral("junction=%1 between=%2,%3").arg(at, 0, 'g', 6).arg(i).arg(i + 1));
            ++found;
        }
    }
    // The total is printed even when it is 0, and finding no junction still returns 0.
    out(QStringLiteral("junctions=%1").arg(found));
    return 0;
}
