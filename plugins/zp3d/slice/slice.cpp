// The slice. Its colours come from palette type 2 spread over the number of
// regions (at least 2, at most 64, so that more regions repeat colours);
// regions are coloured and named in the order of their material groups.
#include <zp3d/slice/slice.h>

#include <zp3d/slice/slice_vector_field.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>

#include <framework/errors/errors.h>
#include <framework/errors/savefailure.h>
#include <framework/plotutils/palettes.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cfloat>

namespace Zp3d {

namespace {

// Palette colours for the regions: never fewer than two stops apart, never
// more than the 64 a legend can tell apart.
constexpr int kMinPaletteColours = 2;
constexpr int kMaxPaletteColours = 64;
// The palette type of the region colours: magenta, blue, cyan, green, yellow, red.
constexpr unsigned kRegionPaletteType = Zp5d::PaletteMagentaToRed;
// valueRange lifts the low end of a concentration's range to this value, so values from 1e10 to
// 1e15 are reported as 1e12 to 1e15.
constexpr double kConcentrationFloor = 1e12;

QString translated(const char* text) { return QCoreApplication::translate("Zephrane3D", text); }

// An empty name becomes a number and a name starting with # gets a word in front; other names pass
// unchanged. The electrode number is the caller's running count, while the region number is the
// region's own index plus one, so an unnamed region of index 4 reads "Region #5" wherever its
// group comes.
QString displayName(const GDBPlanarRegion& region, int electrodeNumber)
{
    if (region.electrode) {
        if (region.name.isEmpty())
            return translated("Electrode #%1").arg(electrodeNumber);
        if (region.name.startsWith(QLatin1Char('#')))
            return translated("Electrode %1").arg(region.name);
        return region.name;
    }
    if (region.name.isEmpty())
        return translated("Region #%1").arg(region.index + 1);
    if (region.name.startsWith(QLatin1Char('#')))
        return translated("Region %1").arg(region.name);
    return region.name;
}

// Only the direction of the edge is kept. Its length is dropped, so the size of the tool's
// rectangle does not scale the plane coordinates.
Point3d unitAxis(const Point3d& from, const Point3d& to)
{
    Point3d axis = Point3d::subtract(to, from);
    Point3d::normalize(axis);
    return axis;
}

} // namespace

QKor::Error::Status Slice::create(Scene* scene, CObjectStruct* structure, CObjectCutplaneTool* tool, Slice** slice,
                                  bool projectVectors)
{
    if (!structure || !structure->geometry() || !tool)
        return Zp5d::Errors::emptyPlanarStructure();
    // Both refreshes come before the corners and the plane are read below; a stale tool would
    // otherwise hand over the values of its earlier position.
    if (tool->planeStale())
        tool->recomputePlane();
    if (tool->rectangleStale())
        tool->Update();
    // Corners 1 and 3 are the neighbours of corner 0, and corner 2 lies diagonally opposite.
    // Corners (0.5,0,0), (0.5,3,0) and (0.5,0,4) give u = (0,1,0) and v = (0,0,1).
    const Point3d c0 = tool->corner(0);
    const Point3d u = unitAxis(c0, tool->corner(1));
    const Point3d v = unitAxis(c0, tool->corner(3));
    double plane[4];
    tool->plane(plane);
    GDBPlanarStruct* planar = structure->geometry()->cutByPlane(plane, u, v, projectVectors);
    if (!planar)
        return Zp5d::Errors::emptyPlanarStructure();
    if (scene) {
        planar->title = scene->sceneTitle();
        planar->subtitle = scene->sceneSubtitle();
    }
    *slice = new Slice(scene, planar, structure, tool->settings());
    return Zp5d::Errors::success();
}

// Works in three steps whose order matters: parts get their flags from the preferences, then
// material objects of the same name overwrite those flags, then the vector field is sampled from
// the planar structure.
Slice::Slice(Scene* owner, GDBPlanarStruct* planarStructure, CObjectStruct* structureObject,
             const CutplaneSettings& settings)
    : scene(owner), planar(planarStructure), structure(structureObject)
{
    // One region gives 2 and 65 regions give 64. The lower bound also keeps the k % n below from
    // dividing by zero for an empty list.
    const int n = int(std::min<size_t>(std::max<size_t>(planar->regions.size(), kMinPaletteColours), kMaxPaletteColours));
    std::vector<QColor> palette;
    {
        std::vector<QColor> stops;
        Zp5d::paletteStops(kRegionPaletteType, stops);
        Zp5d::interpolatePalette(stops, unsigned(n), palette);
    }

    materialParts.reserve(planar->materials.size());
    // Both counters run across all groups and do not restart with a new one, so colours and
    // electrode numbers continue through the slice.
    int k = 0, electrodes = 0;
    for (GDBPlanarMaterial* group : planar->materials) {
        auto* part = new SliceMaterialPart(group);
        part->contoured = true;
        part->hidden = !materialCounts(group->materialCode);
        materialParts.push_back(part);
        part->regionParts.reserve(group->regionIndices.size());
        for (int32_t index : group->regionIndices) {
            // An index outside the region list makes no part and uses up neither a colour nor an
            // electrode number.
            if (index < 0 || size_t(index) >= planar->regions.size())
                continue;
            GDBPlanarRegion* region = planar->regions[size_t(index)];
            const QColor colour = palette.empty() ? QColor() : palette[size_t(k % n)];
            ++k;
            // Counted before the name is made, so the first electrode is number 1. Electrodes with
            // a name of their own advance the count too.
            if (region->electrode)
                ++electrodes;
            part->regionParts.push_back(new SliceRegionPart(region, displayName(*region, electrodes), colour));
        }
    }

    if (structure) {
        const std::vector<CObjectMaterial*>& objects = structure->materials();
        for (SliceMaterialPart* part : materialParts) {
            // A group without an object of its name keeps the flags set above. Where one is found,
            // its hidden flag replaces the preference's answer in both directions.
            const auto found = findObjectByName(objects.begin(), objects.end(), part->group->name);
            if (found == objects.end())
                continue;
            part->hidden = (*found)->isHidden();
            part->contoured = (*found)->isContoured();
        }
    }

    CObjectVectorSet* set = structure ? structure->vectorSet() : nullptr;
    if (set && !set->isHidden()) {
        // The field filters by geometry region id, so null entries and region objects without a
        // geometry region are left out here.
        std::set<int32_t> regionSet;
        for (const CObjectRegion* region : set->selectedRegions())
            if (region && region->geometryRegion())
                regionSet.insert(region->geometryRegion()->id);
        // The pair is components 0 and 1 by default, 0 and 2 for setting 1, and 1 and 2 for
        // setting 2; another value such as 7 keeps the default. Each sample count belongs to its
        // component and must change with it.
        int first = 0, second = 1, firstCount = set->sampleCount(0), secondCount = set->sampleCount(1);
        if (settings.vectorComponents == 1) {
            second = 2;
            secondCount = set->sampleCount(2);
        } else if (settings.vectorComponents == 2) {
            first = 1;
            second = 2;
            firstCount = set->sampleCount(1);
            secondCount = set->sampleCount(2);
        }
        // The counts are swapped along with the components: 0 and 1 with 4 and 5 samples become 1
        // and 0 with 5 and 4.
        if (settings.swapXY) {
            std::swap(first, second);
            std::swap(firstCount, secondCount);
        }
        vectorField = new SliceVectorField(structure, planar, first, second, firstCount, secondCount,
                                           set->quantityName(), set->paletteType(), set->fixedColour(),
                                           set->lineWidth(), set->glyphRadius(), set->glyphLength(),
                                           set->vectorDrawMode(), regionSet);
    }
}

// The slice owns its parts, the vector field and the planar structure. The planar structure goes
// last because the parts and the field hold pointers into it. The scene and the structure object
// are borrowed and stay alive.
Slice::~Slice()
{
    for (SliceMaterialPart* part : materialParts)
        delete part;
    delete vectorField;
    delete planar;
    materialParts.clear();
}

QKor::Error::Status Slice::exportStructure(const QString& path) const
{
    // "a/b.str" gives "a", a bare "b.str" gives the working folder, and "/b.str" gives the root,
    // for which left(0) would be an empty string.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QFileInfo info(folder);
    // Tested before the writer runs, so that the status can carry a system reason: EACCES for a
    // folder that exists, ENOENT otherwise.
    if (!info.isDir() || !info.isWritable())
        return Zp5d::cannotWriteFileBecause(path, QString::fromLocal8Bit(std::strerror(info.isDir() ? EACCES : ENOENT)));
    return writePlanarStructure(*planar, path);
}

BoundingBox2D Slice::bounds2D() const
{
    BoundingBox2D box;
    if (hidden)
        return box;
    for (const SliceMaterialPart* part : materialParts)
        box.unite(part->bounds2D());
    return box;
}

// Parts whose material the preferences leave out are passed over, so showing the slice does not
// bring them into view. The slice's own flag changes in any case.
void Slice::setHidden(bool h)
{
    hidden = h;
    for (SliceMaterialPart* part : materialParts) {
        if (!materialCounts(part->group->materialCode))
            continue;
        part->hidden = h;
        for (SliceRegionPart* region : part->regionParts)
            region->hidden = h;
    }
}

bool Slice::restoreDefaults()
{
    bool changed = hidden;
    hidden = false;
    // clearHidden stands left of the || so that it runs for each part; the other way round, the
    // first change would stop the remaining parts from being reset.
    for (SliceMaterialPart* part : materialParts)
        changed = part->clearHidden() || changed;
    if (changed && scene)
        scene->setRegionsChanged(true);
    return changed;
}

// A slice that is already shown returns at once, and its parts are left as they are even if all of
// them are hidden.
bool Slice::refreshVisibility()
{
    if (!hidden)
        return true;
    bool visible = false;
    // The loop does not stop at the first visible part, since later hidden parts may also have a
    // shown region part and need their flag cleared.
    for (SliceMaterialPart* part : materialParts) {
        if (!part->hidden) {
            visible = true;
            continue;
        }
        const bool shownRegion = std::any_of(part->regionParts.begin(), part->regionParts.end(),
                                             [](const SliceRegionPart* r) { return !r->hidden; });
        if (shownRegion) {
            part->hidden = false;
            visible = true;
        }
    }
    if (visible)
        hidden = false;
    return visible;
}

// Starts from an inverted pair, DBL_MAX and -DBL_MAX, which is also the answer for a q out of
// range or when no part is contoured. Hidden parts still count; only the contoured flag leaves a
// part out.
std::pair<double, double> Slice::valueRange(int q) const
{
    double low = DBL_MAX, high = -DBL_MAX;
    if (q < 0 || size_t(q) >= planar->quantities.size())
        return {low, high};
    for (const SliceMaterialPart* part : materialParts) {
        if (!part->contoured)
            continue;
        for (const SliceRegionPart* region : part->regionParts) {
            const std::pair<double, double> range = region->valueRange(*planar, q);
            low = std::min(low, range.first);
            high = std::max(high, range.second);
        }
    }
    // Applied once to the united range. The inverted pair passes through unchanged, since DBL_MAX
    // is not below the floor.
    if (GDBImpurity::isConcentration(*planar->quantities[size_t(q)]) && low < kConcentrationFloor)
        low = kConcentrationFloor;
    return {low, high};
}

namespace {

QKor::Error::Status createSlice(Scene* scene, CObjectStruct* structure, CObjectCutplaneTool* tool, Slice** slice,
                                bool projectVectors)
{
    return Slice::create(scene, structure, tool, slice, projectVectors);
}
// Deleting null does nothing, but the four functions below dereference their slice and need a real
// one.
void destroySlice(Slice* slice) { delete slice; }
void setSliceHidden(Slice* slice, bool hidden) { slice->setHidden(hidden); }
bool restoreSlice(Slice* slice) { return slice->restoreDefaults(); }
bool refreshSlice(Slice* slice) { return slice->refreshVisibility(); }
QKor::Error::Status exportSlice(const Slice* slice, const QString& path) { return slice->exportStructure(path); }

} // namespace

void installSliceOperations()
{
    // The scene makes, changes and drops its slice through this table, so it has to be installed
    // before a scene is asked for a cut.
    SliceOperations operations;
    operations.create = createSlice;
    operations.destroy = destroySlice;
    operations.setHidden = setSliceHidden;
    operations.restoreDefaults = restoreSlice;
    operations.refreshVisibility = refreshSlice;
    operations.exportStructure = exportSlice;
    setSliceOperations(operations);
}

} // namespace Zp3d
