/*
 * Turns two picked points into a cross-section plot that follows the boundary between two mesh
 * regions. Picks are first moved onto mesh nodes, then findInterfacePath walks the outline of one
 * of the two touched regions into a node list, and buildInterfaceProfile reads the values stored
 * at those nodes into one level per side. The program-wide interfacePathVariant selects the walk,
 * so repeating a search with the same picks steps through both regions and both directions.
 * Failures come back as -1, 0 or a null plot.
 */
#include <zp2d/view/tools/interfacecut.h>

#include <zp2d/view/tools/cutlinecore.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/regions.h>

#include <QCoreApplication>

#include <cmath>

namespace Zp2d {

int interfacePathVariant = 0;

namespace {

// The strings are looked up in the "CutlineDlg" translation context; another context name would
// lose their translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("CutlineDlg", text);
}

void information(const QString& text)
{
    messageBox(BoxInformation, tr("Zephrane Information"), text);
}

int firstSlot(const Plot& plot)
{
    return plot.levels.empty() ? -1 : plot.levels.front().slot;
}

// The region field indexes the list of touched regions, not the mesh's own: with regions 3 and 7
// touched, 1 means region 7.
struct Variant {
    int region; // 0 first, 1 second of the two found
    int direction;
};
constexpr Variant kVariants[4] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}};

} // namespace

int snapToInterfaceNode(const Plot& plot, QPointF* world)
{
    if (plot.type != PlotTypeMesh || !ktf_slot(firstSlot(plot)))
        return -1;
    // The search writes its result into copies, so the caller's point stays as it was when no node
    // is found.
    double x = world->x();
    double y = world->y();
    const int node = ktf_nearestpoint(firstSlot(plot), &x, &y, true);
    if (node >= 0)
        *world = QPointF(x, y);
    return node;
}

int findInterfacePath(const Plot& plot, InterfacePath* path)
{
    path->points.clear();
    path->nodes.clear();
    if (plot.levelCount > 1) {
        information(tr("Unable to take interface cutline from plot:\nThe plot contains more than one level.\n"
                       "This feature is usable on single level plots only"));
        return 0;
    }
    const KTFStructure* s = ktf_slot(firstSlot(plot));
    std::vector<int> found;
    int touching = 0;
    if (s) {
        for (size_t r = 0; r < s->regions.size(); ++r) {
            if (ktf_regionpickednode(s, int(r)) < 0)
                continue;
            ++touching;
            if (found.size() < 2)
                found.push_back(int(r));
        }
    }
    // touching counts every touched region while found keeps just the first two, so three regions
    // are refused instead of being cut to two. A missing slot leaves touching at 0 and ends here
    // as well, so below this test s is set and found has both entries.
    if (touching != 2) {
        information(tr("Please reposition points and try again.\nThose points do not touch exactly two regions."));
        return 0;
    }
    const Variant v = kVariants[interfacePathVariant];
    std::vector<KTFPoint> points;
    std::vector<int> nodes;
    const int m = ktf_regionpath(s, found[size_t(v.region)], v.direction, &points, &nodes);
    // A closed outline lists its first point again at its end; a walk across
    // that seam would meet the node twice in a row, a step of no length.
    for (int k = 0; k < m; ++k) {
        if (!path->nodes.empty() && path->nodes.back() == nodes[size_t(k)])
            continue;
        path->nodes.push_back(nodes[size_t(k)]);
        path->points.emplace_back(points[size_t(k)].x, points[size_t(k)].y);
    }
    // The counter moves on even when the walk gave no points, so a retry with the same picks takes
    // the next variant; 3 wraps to 0.
    interfacePathVariant = (interfacePathVariant + 1) % 4;
    return int(path->nodes.size());
}

Plot* buildInterfaceProfile(Plot& mesh, const std::vector<int>& nodes)
{
    const int n = int(nodes.size());
    if (mesh.levelCount != 1 || mesh.levels.empty() || n < 2)
        return nullptr;
    const int slot = firstSlot(mesh);
    const KTFStructure* s = ktf_slot(slot);
    if (!s)
        return nullptr;
    const size_t q = s->quantityIds.size();
    // One node with exactly one record reduces the whole profile to a single level. A node without
    // records does not change the count; its values stay zero.
    int sides = 2;
    for (int node : nodes) {
        const std::vector<KTFNodeValues>* records = ktf_nodevalues(slot, node);
        const size_t count = records ? records->size() : 0;
        if (count > 2) {
            information(tr("Encountered a point with too many nodes\n(not an interface point)\n"
                           "Cutline cannot be generated."));
            return nullptr;
        }
        if (count == 1)
            sides = 1;
    }
    const std::vector<KTFNodeValues>* first = ktf_nodevalues(slot, nodes[0]);
    if (!first || first->empty()) {
        information(tr("The first point of the path carries no values.\nCutline cannot be generated."));
        return nullptr;
    }
    const int id0 = (*first)[0].material;
    const int id1 = sides == 2 && first->size() > 1 ? (*first)[1].material : id0;

    std::vector<std::vector<CutlineCrossing>> lists(static_cast<size_t>(sides));
    double distance = 0.0;
    for (int j = 0; j < n; ++j) {
        const size_t node = size_t(nodes[size_t(j)]);
        // Sums the straight steps between neighbouring nodes: points (0,0), (3,4), (3,6) get
        // distances 0, 5 and 7. An index outside the point list adds no length.
        if (j > 0 && node < s->points.size() && size_t(nodes[size_t(j - 1)]) < s->points.size()) {
            const KTFPoint a = s->points[size_t(nodes[size_t(j - 1)])];
            const KTFPoint b = s->points[node];
            distance += std::hypot(b.x - a.x, b.y - a.y);
        }
        // Each side gets a zero-filled entry at every node before records are read, so the lists
        // keep equal length and the same distances even where a side has no record.
        for (int side = 0; side < sides; ++side) {
            CutlineCrossing c;
            c.distance = distance;
            KTFNodeValues v;
            v.material = side == 0 ? id0 : id1;
            v.region = 0;
            v.values.assign(q, 0.0);
            c.values.push_back(std::move(v));
            lists[size_t(side)].push_back(std::move(c));
        }
        if (const std::vector<KTFNodeValues>* records = ktf_nodevalues(slot, int(node))) {
            for (const KTFNodeValues& r : *records) {
                // Sides are told apart by material, not by record position, since the order of the
                // records may differ from node to node.
                const int side = sides == 2 && r.material != id0 ? 1 : 0;
                std::vector<double>& to = lists[size_t(side)].back().values.front().values;
                for (size_t i = 0; i < q && i < r.values.size(); ++i)
                    to[i] = r.values[i];
            }
        }
    }

    Plot* plot = new Plot();
    plot->setType(PlotTypeXSection);
    std::vector<int> levelSide;
    for (int side = 0; side < sides; ++side) {
        // A side whose level could not be added is left out, so level numbers and sides can
        // differ: if side 0 fails, level 0 holds side 1 and must be named after id1.
        if (addCrossingLevel(*plot, slot, lists[size_t(side)]) >= 0)
            levelSide.push_back(side);
    }
    if (levelSide.empty()) {
        plot->removeAllLevels();
        delete plot;
        return nullptr;
    }
    PlotDisplaySet set;
    XSectionDisplay& x = set.xsection;
    x.quantities = {meshCurrentQuantity(mesh)};
    x.quantityCount = 1;
    x.source = &mesh;
    x.sourceIndex = storedCutlineCount(mesh);
    const KTFPoint a = size_t(nodes.front()) < s->points.size() ? s->points[size_t(nodes.front())] : KTFPoint();
    const KTFPoint b = size_t(nodes.back()) < s->points.size() ? s->points[size_t(nodes.back())] : KTFPoint();
    x.cutStart = {a.x, a.y};
    x.cutEnd = {b.x, b.y};
    x.offset = 0.0;
    x.interfaceCut = true;
    plot->setDisplay(set, kCutDescriptionMask);
    for (size_t level = 0; level < levelSide.size(); ++level) {
        MaterialInfo material;
        material.id = levelSide[level] == 0 ? id0 : id1;
        material.resolve(ById);
        plot->setLevelName(int(level), tr("Profile in %1").arg(material.name));
    }
    if (sides == 1)
        plot->setSubTitle(plot->levelName(0));
    return plot;
}

} // namespace Zp2d
