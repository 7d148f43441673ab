// The 3D set-file writer: the scene's presentation as an element tree,
// written once through a save file.
#include <zp3d/setfile/setfile3d.h>
#include <zp3d/setfile/setfile3d_words.h>

#include <zp3d/scene/object_axes.h>
#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/render/ray_traces.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>

#include <framework/errors/errors.h>
#include <framework/settings/lights.h>
#include <framework/errors/savefailure.h>
#include <framework/errors/savefile.h>
#include <framework/xmlsetfile/xmlvalues.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <zp3d/geometry/gdb_records.h>
#include <zp3d/geometry/gdb_structure.h>

#include <QDir>

#include <map>
#include <memory>
#include <set>

namespace Zp3d {

namespace {

using Kw = SetFile3DKeyword;
using Zp5d::CXmlOutNode;
namespace W = SetFile3DWords;

// Element and attribute names come through this lookup, so the writers spell none themselves; the
// m00 to m33 attributes of writeMatrix are the exception.
const QString& kw(Kw k) { return setFile3DKeywordName(k); }

CXmlOutNode* child(CXmlOutNode* parent, Kw k) { return parent->addChild(kw(k)); }
void put(CXmlOutNode* node, Kw k, const QString& text) { node->setAttribute(kw(k), text); }
void putBool(CXmlOutNode* node, Kw k, bool b) { put(node, k, Zp5d::boolText(b)); }
void putInt(CXmlOutNode* node, Kw k, int n) { put(node, k, Zp5d::intText(n)); }
void putCount(CXmlOutNode* node, Kw k, unsigned n) { put(node, k, QString::number(n)); }
void putReal(CXmlOutNode* node, Kw k, double x) { put(node, k, Zp5d::doubleText(x)); }
void putColor(CXmlOutNode* node, Kw k, const QColor& c) { put(node, k, Zp5d::colorText(c)); }
// A value outside the table still yields its fallback word, so the attribute is written in every
// case: horizontal alignment 5 becomes "left".
void putWord(CXmlOutNode* node, Kw k, const W::Table& table, int value) { put(node, k, W::word(table, value)); }

// "m" row column; QMatrix4x4's (row, column) hides its column-major storage.
void writeMatrix(CXmlOutNode* parent, Kw k, const QMatrix4x4& m)
{
    // Makes sixteen attributes, m00 to m33: m12 is row 1, column 2, so a translation sits in m03,
    // m13 and m23.
    CXmlOutNode* node = child(parent, k);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            node->setAttribute(QStringLiteral("m%1%2").arg(r).arg(c), Zp5d::doubleText(double(m(r, c))));
}

// A template because the two lights are separate settings classes, CLight0 and CLight1, which need
// only offer the same five accessors.
template <class Light>
void writeLight(CXmlOutNode* lights, int index, Light& light)
{
    CXmlOutNode* node = child(lights, Kw::light);
    putInt(node, Kw::index, index);
    putBool(node, Kw::on, light.enabled().value());
    putColor(node, Kw::color, light.color().value());
    putReal(node, Kw::intensity, light.intensity().value());
    putReal(node, Kw::latitude, light.latitude().value());
    putReal(node, Kw::longitude, light.longitude().value());
}

void writeAxes(CXmlOutNode* root, Scene& scene)
{
    // The axes element is made before the container is checked, so a scene without axes gets an
    // empty one. A missing axis is left out without shifting the others, since tags[i] goes with
    // axis(i).
    CXmlOutNode* axes = child(root, Kw::axes);
    auto* container = dynamic_cast<CAxisContainerObject*>(scene.axes());
    const Kw tags[3] = {Kw::x_axis, Kw::y_axis, Kw::z_axis};
    for (int i = 0; i < 3; ++i) {
        const CAxisObject* axis = container ? container->axis(i) : nullptr;
        if (!axis)
            continue;
        CXmlOutNode* node = child(axes, tags[i]);
        putBool(node, Kw::hidden, axis->isHidden());
        putColor(node, Kw::color, axis->axisColor());
        putColor(node, Kw::label_color, axis->labelColor());
        putBool(node, Kw::label_hidden, axis->isLabelHidden());
        putBool(node, Kw::division_labels_hidden, axis->isDivisionLabelsHidden());
        putReal(node, Kw::minimum, axis->minimum());
        putReal(node, Kw::maximum, axis->maximum());
        putReal(node, Kw::division, axis->division());
        putInt(node, Kw::number_of_ticks, axis->numMinorTicks());
    }
}

void writeLegend(CXmlOutNode* root, Kw k, CObjectLegend* legend)
{
    // The hidden flag is read from the CObjectLegend, the rest from the CLegendCore side of the
    // same object. A null legend, or one of another class, makes the cast null and no element is
    // written, unlike the axes.
    auto* core = dynamic_cast<CLegendCore*>(legend);
    if (!core)
        return;
    CXmlOutNode* node = child(root, k);
    putBool(node, Kw::hidden, legend->isHidden());
    putColor(node, Kw::foreground_color, core->foregroundColor());
    putColor(node, Kw::background_color, core->backgroundColor());
    putWord(node, Kw::constraint, W::kConstraint, core->constraint());
    putWord(node, Kw::legend_position, W::kLegendPosition, core->position());
    putInt(node, Kw::horizontal_offset, core->horizontalOffset());
    putInt(node, Kw::vertical_offset, core->verticalOffset());
}

void writeTitle(CXmlOutNode* root, Scene& scene)
{
    auto* title = dynamic_cast<CTitleObject*>(scene.title());
    if (!title)
        return;
    CXmlOutNode* node = child(root, Kw::title);
    putBool(node, Kw::hidden, title->isHidden());
    putColor(node, Kw::color, title->color());
    // A user title that was never set is null; one set to "" is written empty.
    if (!title->userTitle().isNull())
        put(node, Kw::title, title->userTitle());
    if (!title->userSubtitle().isNull())
        put(node, Kw::subtitle, title->userSubtitle());
    putWord(node, Kw::constraint, W::kConstraint, title->constraintId());
    putWord(node, Kw::horizontal_alignment, W::kHorizontalAlignment, title->horizontalAlign());
    putWord(node, Kw::vertical_alignment, W::kVerticalAlignment, title->verticalAlign());
    putInt(node, Kw::horizontal_offset, title->horizontalOffset());
    putInt(node, Kw::vertical_offset, title->verticalOffset());
}

// Adds one point per call, so the order of calls is the order of the points: a marker makes one, a
// cut plane in mode 4 makes one for each entry of its list.
void writePoint(CXmlOutNode* parent, double x, double y, double z)
{
    CXmlOutNode* point = child(parent, Kw::point);
    putReal(point, Kw::x, x);
    putReal(point, Kw::y, y);
    putReal(point, Kw::z, z);
}

void writeMarkers(CXmlOutNode* root, Scene& scene)
{
    CObjectMarkerContainer* container = scene.markers();
    // A missing or empty container gives no markers element at all.
    if (!container || container->markers().empty())
        return;
    CXmlOutNode* markers = child(root, Kw::markers);
    for (CObject* object : container->markers()) {
        auto* marker = dynamic_cast<CMarkerObject*>(object);
        if (!marker)
            continue;
        CXmlOutNode* node = child(markers, Kw::marker);
        put(node, Kw::name, marker->name());
        writePoint(node, marker->position().x, marker->position().y, marker->position().z);
    }
}

void writeDisplay(CXmlOutNode* root, const CDisplayMode& mode)
{
    CXmlOutNode* display = child(root, Kw::display);
    putWord(display, Kw::region_color_type, W::kRegionColor, mode.regionColorType());
    putWord(display, Kw::default_draw_mode, W::kDrawMode, mode.drawMode());
    CXmlOutNode* flags = child(display, Kw::flags);
    // Regions and contours exclude each other in the flags: with colour type 0 and contours on,
    // regions is false and contours true. A colour type other than 0 or 1 also gives false, though
    // region_color_type above is then written as "material".
    const bool regions =
        !mode.isContourDisplayOn() && (mode.regionColorType() == 0 || mode.regionColorType() == 1);
    putBool(flags, Kw::regions, regions);
    putBool(flags, Kw::contours, mode.isContourDisplayOn());
    putBool(flags, Kw::rays, mode.isRayTraceDisplayOn());
    putBool(flags, Kw::isosurfaces, mode.isIsosurfaceDisplayOn());
    putBool(flags, Kw::vectors, mode.isVectorDisplayOn());
    putBool(flags, Kw::cutplanes, mode.isPlanarStructDisplayOn());
}

void writeContours(CXmlOutNode* root, const CDisplayMode& mode)
{
    const ContourSettings& c = mode.contourSettings();
    CXmlOutNode* contours = child(root, Kw::contours);
    put(contours, Kw::quantity, c.dopingName);
    CXmlOutNode* limits = child(contours, Kw::limits);
    putWord(limits, Kw::choose_from, W::kLimitSource, c.contourLimitSelectType);
    CXmlOutNode* minimum = child(limits, Kw::minimum);
    // The value is written even when use_default is true, so the number and the switch are kept
    // independently; the maximum below does the same.
    putReal(minimum, Kw::value, c.minImpurityValue);
    putBool(minimum, Kw::use_default, c.autoMinLimit);
    CXmlOutNode* maximum = child(limits, Kw::maximum);
    putReal(maximum, Kw::value, c.maxImpurityValue);
    putBool(maximum, Kw::use_default, c.autoMaxLimit);
    CXmlOutNode* legend = child(contours, Kw::legend);
    putWord(legend, Kw::type, W::kContourType, c.contourType);
    putWord(legend, Kw::palette, W::kContourPalette, c.contourPaletteType);
    putCount(legend, Kw::number_of_colors, unsigned(c.contourNbrOfColors));
    putWord(legend, Kw::mapping, W::kMapping, c.contourMappingType);
}

void writeMaterials(CXmlOutNode* structure, const CObjectStruct& object)
{
    // Each group is made at its first member, so "contacts" may come first.
    CXmlOutNode* materials = nullptr;
    CXmlOutNode* contacts = nullptr;
    for (const CObjectMaterial* material : object.materials()) {
        const bool electrode = material->isElectrode();
        // A reference to the pointer, so that the group made below is stored in contacts or
        // materials and found again by the next member. For the order contact, material, contact
        // the file gets contacts with two members, then materials with one.
        CXmlOutNode*& group = electrode ? contacts : materials;
        if (!group)
            group = child(structure, electrode ? Kw::contacts : Kw::materials);
        CXmlOutNode* node = child(group, electrode ? Kw::contact : Kw::material);
        put(node, Kw::name, material->name());
        putWord(node, Kw::draw_mode, W::kDrawMode, material->drawMode());
        putBool(node, Kw::contoured, material->isContoured());
        // A material without regions ends its pass here and gets no empty group, so anything every
        // material needs must be written above this line.
        if (material->regions().empty())
            continue;
        CXmlOutNode* regions = child(node, electrode ? Kw::electrodes : Kw::regions);
        for (const CObjectRegion* region : material->regions()) {
            CXmlOutNode* r = child(regions, electrode ? Kw::electrode : Kw::region);
            put(r, Kw::name, region->name());
            putBool(r, Kw::hidden, region->isHidden());
            putBool(r, Kw::transparent, region->isTransparent());
            putWord(r, Kw::draw_mode, W::kDrawMode, region->drawMode());
            CXmlOutNode* label = child(r, Kw::label);
            put(label, Kw::text, region->labelText());
            putColor(label, Kw::color, region->labelColor());
            // The file stores the opposite of the object's flag: a label that is shown is written
            // with hidden false.
            putBool(label, Kw::hidden, !region->showLabel());
        }
    }
}

// "shown": whether the view shows the plane now. The display mode keeps its
// switch on while the Cut Plane window is hidden (Cancel, its close button,
// another tool window), which takes the plane away: the file records what is
// seen, not the switch.
void writeCutplane(CXmlOutNode* structure, const DisplayCutplane& c, bool shown)
{
    // The inner call makes the cutplanes group and the outer one its single member; this function
    // runs once per document, for the display mode's one plane.
    CXmlOutNode* cutplane = child(child(structure, Kw::cutplanes), Kw::cutplane);
    putBool(cutplane, Kw::reverse_x, c.reverseX);
    putBool(cutplane, Kw::reverse_y, c.reverseY);
    putBool(cutplane, Kw::swap_xy, c.swapXY);
    putBool(cutplane, Kw::project_vector_quantities, c.projectVectors);
    putBool(cutplane, Kw::x_axis_hidden, !c.xAxisShown);
    putBool(cutplane, Kw::y_axis_hidden, !c.yAxisShown);
    putBool(cutplane, Kw::hidden, !shown);
    // The mode picks the one child that describes the plane, so only the fields of the current
    // mode reach the file. An unknown mode leaves the cutplane with its attributes alone.
    switch (c.mode) {
    case 0:
    case 1:
    case 2: {
        // Indexed by the mode, so the order must follow the case labels: mode 1 writes an xz_plane
        // with the position.
        const Kw planes[3] = {Kw::xy_plane, Kw::xz_plane, Kw::yz_plane};
        putReal(child(cutplane, planes[c.mode]), Kw::position, c.position);
        break;
    }
    case 3: {
        CXmlOutNode* node = child(cutplane, Kw::pan_pitch);
        putReal(node, Kw::pan, c.pan);
        putReal(node, Kw::pitch, c.pitch);
        putReal(node, Kw::elevation, c.elevation);
        break;
    }
    case 4: {
        CXmlOutNode* node = child(cutplane, Kw::three_points);
        for (const MPPoint3d& p : c.points)
            writePoint(node, p.x, p.y, p.z);
        break;
    }
    default:
        break;
    }
}

void writeVector(CXmlOutNode* structure, const CObjectVectorSet& set)
{
    CXmlOutNode* node = child(structure, Kw::vector);
    put(node, Kw::impurity, set.quantityName());
    putCount(node, Kw::x_samples, unsigned(set.sampleCount(0)));
    putCount(node, Kw::y_samples, unsigned(set.sampleCount(1)));
    putCount(node, Kw::z_samples, unsigned(set.sampleCount(2)));
    putBool(node, Kw::hidden, set.isHidden());
    putWord(node, Kw::palette, W::kVectorPalette, set.paletteType());
    // 7 is the position of "fixed" in kVectorPalette, and the two must change together. The other
    // palettes carry no colour; a value past the table, such as 8, is written as "rainbow" and
    // gets none either.
    if (set.paletteType() == 7)
        putColor(node, Kw::color, set.fixedColour());
    putWord(node, Kw::vector_draw_mode, W::kVectorDrawMode, set.vectorDrawMode());
    putInt(node, Kw::line_width, set.lineWidth());
    putCount(node, Kw::length, unsigned(set.glyphLength()));
    putCount(node, Kw::radius, unsigned(set.glyphRadius()));
    // The region list is written last, which is what allows the early return; an attribute added
    // after it would be lost for a set without selected regions.
    if (set.selectedRegions().empty())
        return;
    CXmlOutNode* regions = child(node, Kw::regions);
    for (const CObjectRegion* region : set.selectedRegions())
        put(child(regions, Kw::region), Kw::name, region->name());
}

QString isosurfaceQuantity(const CObjectIsosurface* isosurface)
{
    // The quantity is read through CIsosurfaceObject, hence the cast. Another class, or an object
    // without a quantity, gives a null string, which writeIsosurfaces uses as a group key like any
    // other.
    auto* object = dynamic_cast<const CIsosurfaceObject*>(isosurface);
    return object && object->quantity() ? object->quantity()->name : QString();
}

double isosurfaceValue(const CObjectIsosurface* isosurface)
{
    auto* object = dynamic_cast<const CIsosurfaceObject*>(isosurface);
    return object ? object->isoValue() : 0.0;
}

void writeIsosurfaces(CXmlOutNode* structure, const CObjectIsosurfaceContainer& container, const CDisplayMode& mode)
{
    CXmlOutNode* node = child(structure, Kw::isosurfaces);
    putWord(node, Kw::draw_mode, W::kIsosurfaceDrawMode, mode.isosurfaceDrawMode());
    // Grouped by quantity name in UTF-16 code-unit order (QString's operator<).
    std::map<QString, std::set<const CObjectIsosurface*>> byQuantity;
    // Collecting first and writing afterwards is what groups the surfaces: quantities A, B, A come
    // out as A, A, B. Within a quantity the set orders by pointer, so creation order is not kept.
    for (const CObjectIsosurface* isosurface : container.isosurfaces())
        byQuantity[isosurfaceQuantity(isosurface)].insert(isosurface);
    for (const auto& entry : byQuantity) {
        for (const CObjectIsosurface* isosurface : entry.second) {
            CXmlOutNode* iso = child(node, Kw::isosurface);
            putWord(iso, Kw::draw_mode, W::kIsosurfaceDrawMode, isosurface->drawMode());
            put(iso, Kw::impurity, entry.first);
            putReal(iso, Kw::value, isosurfaceValue(isosurface));
        }
    }
}

void writeRays(CXmlOutNode* structure, const CObjectRayContainer& container)
{
    // Made before the loop, so an empty ray container still gives a rays element; without a
    // container there is none, as buildDocument checks for it.
    CXmlOutNode* node = child(structure, Kw::rays);
    for (const CObjectRayTrace* trace : container.traces()) {
        CXmlOutNode* ray = child(node, Kw::ray);
        put(ray, Kw::name, trace->name());
        putBool(ray, Kw::hidden, trace->isHidden());
        auto* object = dynamic_cast<const CRayTraceObject*>(trace);
        // A trace that is not a CRayTraceObject is written black.
        putColor(ray, Kw::color, object ? object->colour() : QColor(Qt::black));
        putWord(ray, Kw::ray_draw_mode, W::kRayDrawMode, trace->drawMode());
        putInt(ray, Kw::line_width, trace->lineWidth());
    }
}

// Builds the complete tree in memory by handing the root, or the structure node, to each writer in
// turn, so the order of the calls is the order of the elements. Values come from the scene, the
// preferences and the light settings, and a part whose object is missing is skipped without
// stopping the rest.
std::unique_ptr<CXmlOutNode> buildDocument(Scene& scene)
{
    std::unique_ptr<CXmlOutNode> root(new CXmlOutNode(kw(Kw::setfile)));
    putInt(root.get(), Kw::version, 1);
    writeMatrix(root.get(), Kw::model_matrix, scene.camera().modelMatrix);
    writeMatrix(root.get(), Kw::view_matrix, scene.camera().viewMatrix);

    CXmlOutNode* projection = child(root.get(), Kw::projection);
    putWord(projection, Kw::type, W::kProjection, preferenceProjection());
    // Narrowed to float and widened again, so the text is made from the value a float can hold:
    // 0.1 is passed on as about 0.1000000015.
    putReal(projection, Kw::fovy, double(float(preferenceFovy())));
    putReal(projection, Kw::zoom_factor, double(scene.projection().zoom));

    CXmlOutNode* lights = child(root.get(), Kw::lights);
    writeLight(lights, 0, Zp5d::Settings::CLight0::instance());
    writeLight(lights, 1, Zp5d::Settings::CLight1::instance());

    writeAxes(root.get(), scene);
    writeLegend(root.get(), Kw::region_legend, scene.regionLegend());
    writeLegend(root.get(), Kw::contour_legend, scene.contourLegend());
    writeLegend(root.get(), Kw::vector_legend, scene.vectorLegend());
    writeTitle(root.get(), scene);
    writeMarkers(root.get(), scene);

    const CDisplayMode* mode = scene.displayMode();
    // Without a display mode the file has no display, contours, cutplanes or isosurfaces element,
    // and the structure element carries no draw mode.
    if (mode) {
        writeDisplay(root.get(), *mode);
        writeContours(root.get(), *mode);
    }
    // Made even when the scene holds no structure, because the draw mode and the cut plane below
    // depend on the display mode and not on the structure object.
    CXmlOutNode* structure = child(root.get(), Kw::structure);
    if (mode)
        putWord(structure, Kw::draw_mode, W::kDrawMode, mode->drawMode());
    const CObjectStruct* object = scene.structureObject();
    if (object)
        writeMaterials(structure, *object);
    // Both must hold for the plane to count as seen: with the switch on but no cut plane tool in
    // the scene, the plane is written as hidden.
    if (mode)
        writeCutplane(structure, mode->cutplane(), mode->cutplane().shown && scene.cutplaneTool());
    if (object && object->vectorSet())
        writeVector(structure, *object->vectorSet());
    if (object && object->isosurfaceContainer() && mode)
        writeIsosurfaces(structure, *object->isosurfaceContainer(), *mode);
    if (object && object->rayContainer())
        writeRays(structure, *object->rayContainer());
    return root;
}

} // namespace

// Works out how many elements of each kind a set file may hold for this scene. The format's own
// limits are the start; kinds written per material, region or ray trace then get a count taken
// from the structure. The sums follow the loops of the writers above, so a change in what those
// write needs a change here.
Zp5d::SetFileElementCount setFile3DElementCount(Scene& scene)
{
    Zp5d::SetFileElementCount count(Zp5d::SetFileFormat::Xml3D);
    // Markers already in the scene count along with the file's, so the more the scene holds, the
    // fewer a file may add.
    if (auto* markers = dynamic_cast<CMarkerContainerObject*>(scene.markers()))
        count.setHeld(kw(Kw::marker), (long long)markers->markers().size(), kw(Kw::markers));
    const CObjectStruct* object = scene.structureObject();
    if (!object)
        return count;
    // writeMaterials: per material and contact, its group of regions or
    // electrodes, each region and electrode with its label.
    long long materials = 0, contacts = 0, regions = 0, electrodes = 0;
    // Two materials with three regions between them and one contact with two electrodes give
    // materials 2, contacts 1, regions 3 and electrodes 2.
    for (const CObjectMaterial* material : object->materials()) {
        (material->isElectrode() ? contacts : materials) += 1;
        (material->isElectrode() ? electrodes : regions) += (long long)material->regions().size();
    }
    count.allow(kw(Kw::material), materials);
    count.allow(kw(Kw::contact), contacts);
    count.allow(kw(Kw::electrodes), contacts);
    count.allow(kw(Kw::electrode), electrodes);
    count.allow(kw(Kw::label), regions + electrodes);
    // writeVector: one more group, listing regions and electrodes alike.
    count.allow(kw(Kw::regions), materials + 1);
    // Regions count twice, once under their material and once in the vector set's list, where
    // electrodes may appear too: 3 + 3 + 2 = 8 for the numbers above.
    count.allow(kw(Kw::region), regions + regions + electrodes);
    // writeIsosurfaces: each surface once per material group; the surfaces
    // themselves are held to their own row.
    const long long groups = object->geometry() ? (long long)object->geometry()->materials.size() : 0;
    const QString& isosurfaces = kw(Kw::isosurfaces);
    // The surface limit is multiplied by the number of material groups in the geometry: a limit of
    // 10 and 4 groups give 40 elements. Without a geometry the product is 0.
    count.allow(kw(Kw::isosurface),
                count.limit(QLatin1String(Zp5d::kSetFileIsosurfaceRecord), isosurfaces) * groups, isosurfaces);
    // writeRays: one per ray trace of the structure.
    if (const CObjectRayContainer* rays = object->rayContainer())
        count.allow(kw(Kw::ray), (long long)rays->traces().size());
    return count;
}

// Saves in the order build, open, write, commit, and turns a failure of a file step into a status
// made from the file's name and the cause. The tree is complete before the file is opened, so the
// scene is not read while writing.
QKor::Error::Status WriteSetFile3D(const QString& fileName, Scene& scene)
{
    // A save file: a failed write leaves the previous file as it was.
    const std::unique_ptr<CXmlOutNode> root = buildDocument(scene);
    Zp5d::SaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return Zp5d::cannotWriteFileBecause(QDir::toNativeSeparators(fileName), file.cause());
    // The commit is reached only when the whole document was written, as the test stops at the
    // first failure; either failure takes its cause from the same file object.
    if (!Zp5d::writeXmlDocument(&file, QStringLiteral("SetFile-3D"), root.get()) || !file.commit())
        return Zp5d::cannotWriteFileBecause(QDir::toNativeSeparators(fileName), file.cause());
    return Zp5d::Errors::success();
}

} // namespace Zp3d
