// The material and region keys (record 7): one swatch per material, region,
// user-data value or region-parameter value of a mesh plot, and one per
// material along the cut of a cross-section plot. Materials the user took
// off the key in the materials preferences are left out.

#include <zp2d/graphics/render/legend.h>

#include <zp2d/graphics/render/draw.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/statictables.h>

#include <framework/settings/materials.h>

#include <QPainter>

#include <algorithm>

namespace Zp2d {

namespace {

// Gathers the names and colours of a key into two parallel lists, sizes a box from the widest
// text, has legend_begin place it, and steps one swatch rectangle down the box row by row. The
// mesh key asks the plot for its entries, while the cut key collects them from the structures in
// the levels' slots. Material names pass through materialEntry, which decides whether they are
// shown and may add a preference entry during the paint. The early returns come before the painter
// is saved, so save and restore stay paired.
const QString& electrodesName()
{
    static const QString name = QStringLiteral("Electrodes");
    return name;
}

// Both ranges include their ends: 59 and 150 match, 60 and 149 do not.
bool isElectrodeMaterial(int id) { return (id >= 50 && id <= 59) || (id >= 150 && id <= 159); }

// The four negative codes have fixed titles; any other selector is taken as the id of a region
// parameter and looked up.
QString regionKeyTitle(int selector)
{
    switch (selector) {
    case -101: return QStringLiteral("Materials");
    case -102: return QStringLiteral("Regions");
    case -103: return QStringLiteral("User Data");
    case -104: return QStringLiteral("Materials");
    default: {
        RegionParamInfo info;
        info.id = selector;
        info.resolve();
        return info.name;
    }
    }
}

// The materials preference entry of a name, made when the name is new. The
// materials section's subscribers only mark views for a redraw, so an entry
// made here does not paint again from inside this paint.
Zp5d::Settings::CMaterialEntry& materialEntry(const QString& name)
{
    return Zp5d::Settings::CMaterials::instance().findOrAddMaterial(name);
}

// A registered handler replaces the region's own description instead of adding to it, so text and
// colour come from one source.
void describe(KTFRegion& region, int selector, QString* text, QColor* colour)
{
    if (const auto* describeRegion = Zp5d::registry().find<PlotDescribeRegionKind>())
        (*describeRegion)(&region, selector, text, colour);
    else
        region.describe(selector, text, colour);
}

} // namespace

int legend_drawRegions(LegendDrawer*, QPainter* painter, Plot& plot)
{
    if (plot.legends[LegendRegions].code == LegendOff)
        return 1;
    const int selector = plot.display.mesh.regions.selector;
    const QString title = regionKeyTitle(selector);
    // Growable lists: the entries are as many as the levels' regions give.
    QStringList names;
    std::vector<QColor> colours;
    plot.regionLegendItems(names, colours);
    // The shorter list sets the limit, so one index is valid in both.
    const int k = std::min(names.size(), int(colours.size()));
    int hidden = 0;
    if (selector == -101 || selector == -104) {
        for (int i = 0; i < k; ++i) {
            // Entries off the key are blanked in place, not erased, so that names and colours keep
            // matching indexes. The loops below skip empty names.
            if (!materialEntry(names[i]).onkey().value()) {
                names[i].clear();
                colours[size_t(i)] = QColor();
                ++hidden;
            }
        }
    }
    const int rows = k - hidden;
    if (rows <= 0)
        return 1;

    const QSize cell = legend_cell(plot);
    const int cw = cell.width();
    const int ch = cell.height();
    int w = int(legend_textSize(plot, title).width());
    for (int i = 0; i < k; ++i)
        if (!names[i].isEmpty())
            w = std::max(w, legend_markupSize(plot, names[i]).width());
    painter->save();
    // Two cells are added to the rows for the title and the margins: 3 rows with ch 16 give a
    // height of 80.
    const QRect box = legend_begin(painter, plot, LegendRegions, w * 5 / 4 + 2 * cw, ch * (rows + 2),
                                   QRect(0, 0, cw, ch), QColor(Qt::black));
    const int x1 = box.left() + cw / 2;
    int y1 = box.top() + ch / 2;
    const int x2 = x1 + cw - 1;
    int y2 = y1 + ch - 1;
    painter->setPen(legend_foreground());
    legend_drawText(painter, plot, title, x1, y1 - 7 + ch / 2);
    // A swatch covers ch - 1 pixel rows and the next one starts right below it. With ch 16, one
    // runs from 100 to 114 and the next begins at 115.
    y1 = y1 + ch - 1;
    y2 = y1 + ch - 2;
    for (int i = 0; i < k; ++i) {
        if (names[i].isEmpty())
            continue;
        QBrush brush = painter->brush();
        brush.setColor(colours[size_t(i)]);
        // After the first drawn row the painter's brush is NoBrush, set below for the outline, so
        // the copy needs its style set each time or fillRect would paint nothing.
        brush.setStyle(names[i] == electrodesName() ? Qt::BDiagPattern : Qt::SolidPattern);
        const QRect swatch(QPoint(x1, y1), QPoint(x2, y2));
        painter->fillRect(swatch, brush);
        legend_recordSwatch({LegendRegions, names[i], colours[size_t(i)], swatch, swatch.center(), swatch.center()});
        painter->setPen(QColor(Qt::black));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen makes drawRect cover one pixel more than the given size, so x2 - x1 puts
        // the outline on the swatch's own edge.
        painter->drawRect(x1, y1, x2 - x1, y2 - y1);
        legend_drawText(painter, plot, names[i], x2 + 1 + cw / 2, y1 + (y2 - y1 + 1) / 2 - 3);
        y1 = y1 + ch - 1;
        y2 = y1 + ch - 2;
    }
    grf_resetPen(painter);
    painter->restore();
    return 1;
}

int legend_drawCrossSectionMaterials(QPainter* painter, Plot& plot)
{
    if (plot.legends[LegendRegions].code == LegendOff)
        return 1;
    QStringList names;
    std::vector<QColor> colours;
    for (int level = 0; level < plot.levelCount && size_t(level) < plot.levels.size(); ++level) {
        KTFStructure* slot = ktf_slot(plot.levels[size_t(level)].slot);
        if (!slot)
            continue;
        // The stored count is held to the ids present: a count of 12 with 10 ids reads 10, a
        // negative one reads none.
        const int count = std::clamp(slot->materialCount, 0, int(slot->materialIds.size()));
        for (int m = 0; m < count; ++m) {
            const int id = slot->materialIds[size_t(m)];
            MaterialInfo info;
            info.id = id;
            info.resolve(ById);
            QString name = info.name;
            QColor described;
            // If no region has this material, the looked-up name and the preference colour stand.
            if (isElectrodeMaterial(id)) {
                for (KTFRegion& region : slot->regions) {
                    if (region.material != id)
                        continue;
                    QString text;
                    QColor colour;
                    describe(region, -101, &text, &colour);
                    name = text;
                    described = colour; // the last region's description counts
                }
            }
            // Looked up by the final name, after the electrode replacement. A name shared by
            // several ids or levels is listed once, with the colour of its first appearance.
            Zp5d::Settings::CMaterialEntry& entry = materialEntry(name);
            if (!entry.onkey().value() || names.contains(name))
                continue;
            names << name;
            colours.push_back(described.isValid() ? described : entry.color().value());
        }
    }
    const int n = names.size();
    if (n == 0)
        return 1;

    const QSize cell = legend_cell(plot);
    const int cw = cell.width();
    const int ch = cell.height();
    int w = 0;
    for (const QString& name : names)
        w = std::max(w, legend_markupSize(plot, name).width());
    painter->save();
    const QColor fg = legend_foreground();
    painter->setPen(fg);
    const QRect box =
        legend_begin(painter, plot, LegendRegions, w * 5 / 4 + 2 * cw, ch * (n + 1), QRect(0, 0, cw, ch), fg);
    const int x1 = box.left() + cw / 2;
    int y1 = box.top() + ch / 2;
    // Unlike the mesh key, the next row starts on y2 itself, so neighbouring outlines share a
    // pixel row: with ch 16, 100 to 114 and then 114 to 128.
    const int x2 = x1 + cw - 2;
    int y2 = y1 + ch - 2;
    for (int i = 0; i < n; ++i) {
        const bool electrodes = names[i] == electrodesName();
        const QRect swatch(QPoint(x1, y1), QPoint(x2, y2));
        painter->fillRect(swatch, QBrush(colours[size_t(i)], electrodes ? Qt::BDiagPattern : Qt::SolidPattern));
        legend_recordSwatch({LegendRegions, names[i], colours[size_t(i)], swatch, swatch.center(), swatch.center()});
        painter->setPen(fg);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(x1, y1, x2 - x1, y2 - y1);
        legend_drawText(painter, plot, names[i], x2 + 1 + (x2 - x1 + 1) / 2, y1 + (y2 - y1 + 1) / 2);
        y1 = y2;
        y2 = y1 + ch - 2;
    }
    grf_resetPen(painter);
    painter->restore();
    return 1;
}

} // namespace Zp2d
