// The mesh2d element of the 2D set file: the layers a mesh plot shows, the
// view's colour and display modes, the region selector, and one child per
// layer group (three contour sets, vectors, light rays, junctions, the 3D
// projection), followed by the coordinate shifts and cutlines. Quantities
// and materials travel by name, so a file fits any data that names them
// alike. Each child replaces the whole group it stands for: fields it does
// not mention return to their defaults.

#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dmesh.h>

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/view2d.h>

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <algorithm>
#include <array>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

// The layer bits of a mesh plot's special flag word, in written order.
struct MeshFlag {
    K key;
    int bit;
};
constexpr MeshFlag kMeshFlags[] = {
    {K::show_contours, MeshShowContours}, {K::show_edges, MeshShowEdges},
    {K::show_electrodes, MeshShowElectrodes}, {K::show_junctions, MeshShowJunctions},
    {K::show_light, MeshShowLight}, {K::show_materials, MeshShowMaterials},
    {K::show_mesh, MeshShowMesh}, {K::show_threed, MeshShowThreeD},
    {K::show_vectors, MeshShowVectors},
};

constexpr K kContourKeys[kMeshContourCount] = {K::contours_1, K::contours_2, K::contours_3};

// Field groups of a mesh plot's display (Plot::setDisplay).
constexpr unsigned kColourSchemeGroup = 0x2;
constexpr unsigned kFirstContourGroup = 0x100; // shifted left by the set's index
constexpr unsigned kVectorGroup = 0x4;
constexpr unsigned kLightGroup = 0x8;
constexpr unsigned kJunctionGroup = 0x10;
constexpr unsigned kRegionGroup = 0x20;
constexpr unsigned kThreeDGroup = 0x40;

// Junction flag bits.
constexpr int kJunctionLines = 0x1;
constexpr int kDepletionEdges = 0x2;
// "depletion" starts the depletion edges at this fraction.
constexpr double kDefaultDepletionValue = 0.5;

// The beam mask is one 32-bit word; further light_beam values are checked
// and dropped, as there is no beam they could switch.
constexpr int kBeamMaskBits = 32;

// A vector quantity is registered by its components, the X one named after
// the vector with this suffix.
const QLatin1String kVectorXSuffix(" X");

bool isWord(const QString& value, const char* word)
{
    return value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// ---- writing

// "all" for an empty list, else one attribute per material name in order.
void writeMaterials(Zp5d::CXmlOutNode& element, K key, const std::vector<int>& materials, int count)
{
    const int n = std::clamp(count, 0, int(materials.size()));
    if (n == 0) {
        element.setAttribute(kwName(key), QStringLiteral("all"));
        return;
    }
    for (int i = 0; i < n; ++i)
        element.setAttribute(kwName(key), materialName(materials[size_t(i)]));
}

void writeContourSet(const ContourSet& c, Zp5d::CXmlOutNode& element)
{
    ImpurityInfo quantity;
    quantity.id = c.quantity;
    quantity.resolve(ById);
    element.setAttribute(kwName(quantity.logarithmic ? K::cont_log_impurity : K::cont_lin_impurity), quantity.name);
    writeMaterials(element, K::cont_materials, c.materials, c.materialCount);
    element.setAttribute(kwName(K::cont_min), c.autoMin ? QStringLiteral("auto") : doubleText(c.minValue));
    element.setAttribute(kwName(K::cont_max), c.autoMax ? QStringLiteral("auto") : doubleText(c.maxValue));
    element.setAttribute(kwName(K::cont_nsteps), intText(c.steps));
    element.setAttribute(kwName(K::cont_type), fillStyleText(c.fill));
    element.setAttribute(kwName(K::cont_outline), boolText(c.outline));
    element.setAttribute(kwName(K::cont_color), paletteText(c.colours));
    if (c.colours == SchemeCustom) {
        const K keys[] = {K::cont_cust_color_start, K::cont_cust_color_mid, K::cont_cust_color_end};
        for (size_t i = 0; i < 3; ++i) {
            const QColor colour = i < c.customColours.size() ? c.customColours[i] : QColor();
            element.setAttribute(kwName(keys[i]), colorText(colour));
        }
    }
}

void writeVectorSet(const VectorSet& v, Zp5d::CXmlOutNode& element)
{
    if (v.mode == 0) {
        QString name = impurityName(v.quantityX);
        if (name.size() >= kVectorXSuffix.size())
            name.chop(kVectorXSuffix.size());
        element.setAttribute(kwName(K::vec_impurity), name);
    } else if (v.mode == 1) {
        element.setAttribute(kwName(K::vec_impurity_x_axis), impurityName(v.quantityX));
        element.setAttribute(kwName(K::vec_impurity_y_axis), impurityName(v.quantityY));
    }
    writeMaterials(element, K::vec_materials, v.materials, v.materialCount);
    // The colour range of the magnitudes: "auto", or the fixed bound in use.
    element.setAttribute(kwName(K::vec_min), v.autoMin ? QStringLiteral("auto") : doubleText(v.minMagnitude));
    element.setAttribute(kwName(K::vec_max), v.autoMax ? QStringLiteral("auto") : doubleText(v.maxMagnitude));
    element.setAttribute(kwName(K::vec_colors), paletteText(v.colours));
    element.setAttribute(kwName(K::vec_linear_interpolation), boolText(v.linearInterpolation));
    element.setAttribute(kwName(K::vec_grid_x), intText(v.gridX));
    element.setAttribute(kwName(K::vec_grid_y), intText(v.gridY));
}

void writeLightSet(const LightSet& l, Zp5d::CXmlOutNode& element)
{
    element.setAttribute(kwName(K::light_beam), QStringLiteral("none"));
    for (int bit = 0; bit < kLightBeamCount; ++bit)
        element.setAttribute(kwName(K::light_beam), boolText((unsigned(l.beams) >> unsigned(bit)) & 1u));
    writeMaterials(element, K::light_materials, l.materials, l.materialCount);
    element.setAttribute(kwName(K::light_function), intText(l.function));
    element.setAttribute(kwName(K::light_style), intText(l.style));
    element.setAttribute(kwName(K::light_color), paletteText(l.colours));
    element.setAttribute(kwName(K::light_max), intText(l.max));
}

void writeJunctionSet(const JunctionSet& j, Zp5d::CXmlOutNode& element)
{
    element.setAttribute(kwName(K::junc_show), QStringLiteral("none"));
    if (j.show & kJunctionLines)
        element.setAttribute(kwName(K::junc_show), QStringLiteral("junctions"));
    if (j.show & kDepletionEdges)
        element.setAttribute(kwName(K::junc_show), QStringLiteral("depletion"));
    element.setAttribute(kwName(K::junc_contours), doubleText(j.contourValue));
}

// ---- reading

// Appends the material of a name to a list; "all" leaves the list as it is.
void readMaterial(const QString& value, std::vector<int>& materials)
{
    if (!isWord(value, "all"))
        materials.push_back(materialId(value));
}

// "auto" turns the automatic bound on; a number turns it off and is the bound.
void readBound(const QString& value, const QString& tag, K key, bool& automatic, double& bound)
{
    if (isWord(value, "auto")) {
        automatic = true;
        return;
    }
    bound = parseDoubleAttribute(value, tag, kwName(key));
    automatic = false;
}

void readContourSet(const Zp5d::CXmlInNode& element, int index, PlotDisplaySet& scratch, Plot& plot)
{
    ContourSet& c = scratch.mesh.contours[size_t(index)];
    const QString& tag = kwName(kContourKeys[index]);
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        switch (key) {
        case K::cont_log_impurity:
        case K::cont_lin_impurity:
            c.quantity = impurityId(value);
            // The scale belongs to the quantity, shared by every plot.
            ImpurityInfo::setLogarithmic(c.quantity, key == K::cont_log_impurity);
            break;
        case K::cont_materials: readMaterial(value, c.materials); break;
        case K::cont_min: readBound(value, tag, key, c.autoMin, c.minValue); break;
        case K::cont_max: readBound(value, tag, key, c.autoMax, c.maxValue); break;
        case K::cont_nsteps: c.steps = parseIntAttribute(value, tag, name); break;
        case K::cont_type: c.fill = parseFillStyle(value, tag, name); break;
        case K::cont_outline: c.outline = parseBoolAttribute(value, tag, name); break;
        case K::cont_color: c.colours = parsePalette(value, tag, name); break;
        case K::cont_cust_color_start:
        case K::cont_cust_color_mid:
        case K::cont_cust_color_end: {
            const size_t slot = key == K::cont_cust_color_start ? 0 : key == K::cont_cust_color_mid ? 1 : 2;
            if (c.customColours.size() <= slot)
                c.customColours.resize(slot + 1);
            c.customColours[slot] = parseColorAttribute(value, tag, name);
            break;
        }
        default: break;
        }
    }
    c.materialCount = int(c.materials.size());
    plot.setDisplay(scratch, (kFirstContourGroup << unsigned(index)) | kColourSchemeGroup);
}

void readVectorSet(const Zp5d::CXmlInNode& element, PlotDisplaySet& scratch, Plot& plot)
{
    VectorSet& v = scratch.mesh.vectors;
    const QString& tag = kwName(K::vectors);
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        switch (key) {
        case K::vec_impurity: {
            ImpurityInfo x;
            x.name = value + kVectorXSuffix;
            x.resolve(ByName);
            v.mode = 0;
            v.quantityX = x.id;
            v.quantityY = x.id == -1 ? -1 : x.nextComponent;
            break;
        }
        case K::vec_impurity_x_axis:
            v.quantityX = impurityId(value);
            v.mode = 1;
            break;
        case K::vec_impurity_y_axis:
            v.quantityY = impurityId(value);
            v.mode = 1;
            break;
        case K::vec_materials: readMaterial(value, v.materials); break;
        case K::vec_min: readBound(value, tag, key, v.autoMin, v.minMagnitude); break;
        case K::vec_max: readBound(value, tag, key, v.autoMax, v.maxMagnitude); break;
        case K::vec_colors: v.colours = parsePalette(value, tag, name); break;
        case K::vec_linear_interpolation: v.linearInterpolation = parseBoolAttribute(value, tag, name); break;
        case K::vec_grid_x: v.gridX = parseIntAttribute(value, tag, name); break;
        case K::vec_grid_y: v.gridY = parseIntAttribute(value, tag, name); break;
        default: break;
        }
    }
    v.materialCount = int(v.materials.size());
    plot.setDisplay(scratch, kVectorGroup);
}

// beamCounter belongs to the mesh2d element: it runs on over every light child.
void readLightSet(const Zp5d::CXmlInNode& element, PlotDisplaySet& scratch, Plot& plot, int& beamCounter)
{
    LightSet& l = scratch.mesh.light;
    const QString& tag = kwName(K::light);
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        switch (key) {
        case K::light_beam: {
            if (isWord(value, "none")) {
                l.beams = 0;
                break;
            }
            const bool on = parseBoolAttribute(value, tag, name);
            if (beamCounter < kBeamMaskBits) {
                unsigned beams = unsigned(l.beams);
                const unsigned bit = 1u << unsigned(beamCounter);
                beams = on ? (beams | bit) : (beams & ~bit);
                l.beams = int(beams);
            }
            ++beamCounter;
            break;
        }
        case K::light_materials: readMaterial(value, l.materials); break;
        case K::light_function: l.function = parseIntAttribute(value, tag, name); break;
        case K::light_style: l.style = parseIntAttribute(value, tag, name); break;
        case K::light_max: l.max = parseIntAttribute(value, tag, name); break;
        case K::light_color: l.colours = parsePalette(value, tag, name); break;
        default: break;
        }
    }
    l.materialCount = int(l.materials.size());
    plot.setDisplay(scratch, kLightGroup | kColourSchemeGroup);
}

void readJunctionSet(const Zp5d::CXmlInNode& element, PlotDisplaySet& scratch, Plot& plot)
{
    JunctionSet& j = scratch.mesh.junctions;
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        if (key == K::junc_show) {
            if (isWord(value, "none")) {
                j.show = 0;
            } else if (isWord(value, "junctions")) {
                j.show |= kJunctionLines;
            } else if (isWord(value, "depletion")) {
                j.show |= kDepletionEdges;
                j.contourValue = kDefaultDepletionValue;
            }
        } else if (key == K::junc_contours) {
            j.contourValue = parseDoubleAttribute(value, kwName(K::junctions), kwName(key));
        }
    }
    plot.setDisplay(scratch, kJunctionGroup);
}

void readThreeDSet(const Zp5d::CXmlInNode& element, PlotDisplaySet& scratch, Plot& plot)
{
    ThreeDSet& t = scratch.mesh.threeD;
    for (const auto& [id, value] : element.attributes()) {
        if (keywordOf(id) != K::threed_impurity)
            continue;
        t.quantity = impurityId(value);
        t.logFlags = 0;
        t.boxFlags = 0;
    }
    plot.setDisplay(scratch, kThreeDGroup);
}

} // namespace

int parseDisplayMode(const QString& value)
{
    return parseDisplayModeText(value, kwName(K::mesh2d), kwName(K::display_mode));
}

int parseColorMode(const QString& value)
{
    return parseColorModeText(value, kwName(K::mesh2d), kwName(K::color_mode));
}

void writeMesh2dElement(Plot& plot, Zp5d::CXmlOutNode& element)
{
    const int special = plot.flags[1];
    // The modes live in the view; a plot shown nowhere has those of a new view.
    const auto* view = dynamic_cast<const View*>(plot.view);
    element.setAttribute(kwName(K::color_mode), colorModeText(view ? view->fillMode : 0));
    element.setAttribute(kwName(K::display_mode), displayModeText(view ? view->meshMode : 0));
    for (const MeshFlag& f : kMeshFlags)
        element.setAttribute(kwName(f.key), boolText((special & f.bit) != 0));

    const Mesh2dDisplay& mesh = plot.display.mesh;
    if (special & MeshShowContours) {
        std::array<Zp5d::CXmlOutNode*, kMeshContourCount> children{};
        for (int k = 0; k < kMeshContourCount; ++k)
            children[size_t(k)] = element.addChild(kwName(kContourKeys[k]));
        for (int k = 0; k < kMeshContourCount; ++k)
            writeContourSet(mesh.contours[size_t(k)], *children[size_t(k)]);
    }
    if (special & MeshShowVectors)
        writeVectorSet(mesh.vectors, *element.addChild(kwName(K::vectors)));
    if (special & MeshShowLight)
        writeLightSet(mesh.light, *element.addChild(kwName(K::light)));
    if (special & MeshShowJunctions)
        writeJunctionSet(mesh.junctions, *element.addChild(kwName(K::junctions)));
    if (special & MeshShowThreeD)
        element.addChild(kwName(K::threed))->setAttribute(kwName(K::threed_impurity),
                                                           impurityName(mesh.threeD.quantity));
    writeCoordShiftElements(plot, element);
    writeCutlineElements(plot, element);
    element.setAttribute(kwName(K::region_param), intText(mesh.regions.selector));
}

void readMesh2dElement(const Zp5d::CXmlInNode& element, View& view)
{
    Plot* plot = view.plot();
    if (!plot)
        return;
    const QString& tag = kwName(K::mesh2d);
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        switch (key) {
        // The view's choices and the region selector through their recording
        // setters: Undo of the load, and the rollback of a failed one, give
        // back the fill, the mesh style and the colouring the menus show.
        case K::color_mode: view.setViewChoices(parseColorMode(value), view.meshMode); break;
        case K::display_mode: view.setViewChoices(view.fillMode, parseDisplayMode(value)); break;
        case K::region_param: {
            PlotDisplaySet set = plot->display;
            set.mesh.regions.selector = parseIntAttribute(value, tag, kwName(key));
            plot->setDisplay(set, kRegionGroup);
            break;
        }
        default:
            for (const MeshFlag& f : kMeshFlags) {
                if (f.key == key)
                    plot->setFlagBits(1, f.bit, parseBoolAttribute(value, tag, kwName(key)));
            }
            break;
        }
    }

    // One scratch set for every child: a second child of a name goes on from
    // what the first left in it.
    PlotDisplaySet scratch;
    int beamCounter = 0;
    for (const Zp5d::CXmlInNode* child : element.children()) {
        const K key = keywordOf(child->id());
        switch (key) {
        case K::contours_1: readContourSet(*child, 0, scratch, *plot); break;
        case K::contours_2: readContourSet(*child, 1, scratch, *plot); break;
        case K::contours_3: readContourSet(*child, 2, scratch, *plot); break;
        case K::vectors: readVectorSet(*child, scratch, *plot); break;
        case K::light: readLightSet(*child, scratch, *plot, beamCounter); break;
        case K::junctions: readJunctionSet(*child, scratch, *plot); break;
        case K::threed: readThreeDSet(*child, scratch, *plot); break;
        case K::coord_coord_shift: readCoordShiftElement(*child, *plot); break;
        case K::cutline: readCutlineElement(*child, view); break;
        default: break;
        }
    }
}

} // namespace Zp2d
