// Mesh display statements: each group (contours, 3D projection, light rays,
// junctions, vectors) fills its part of the scratch display set one setting
// at a time; its apply statement hands the group to a 2D mesh plot in one
// undoable step and starts the scratch records afresh. The region statement
// applies at once.

#include <zp2d/cmdlang/zpcs_actions.h>

#include <zp2d/qtzpktf/quantityinfo.h>

namespace Zp2d {

namespace {

// Field groups of a mesh plot's display.
constexpr int kContourSetGroup = 0x100; // shifted left by the set's number - 1
// Goes along with the contour and light groups when they are applied, since both carry a colour
// scheme.
constexpr int kColourSchemeGroup = 0x2;
constexpr int kVectorGroup = 0x4;
constexpr int kLightGroup = 0x8;
constexpr int kJunctionGroup = 0x10;
constexpr int kRegionGroup = 0x20;
constexpr int kThreeDGroup = 0x40;

// 3D projection box flags.
constexpr int kBoxEdges = 1;
constexpr int kBoxYGrid = 2;
constexpr int kBoxXGrid = 4;
constexpr int kBoxMesh = 8;
constexpr int kBoxGrid = 16;
constexpr int kBoxLit = 32;

// Passes the groups named by the mask to the target view. Other plot types are skipped quietly,
// and as targetPlotType gives NoPlot without a target, the pointer needs no test of its own.
void applyToMesh(int mask)
{
    if (targetPlotType() == MeshPlot)
        zpcs_targetView->setDisplay(zpcs_display, mask);
}

// The display has to be handed over before the reset, while it still holds the collected settings.
// The reset also runs when the target is no mesh plot, so those settings do not wait for a later
// target.
void applyGroup(int mask)
{
    applyToMesh(mask);
    zpcs_reset();
}

// Contour sets are numbered 1 to 3 in the statements; others are ignored.
Scratch::ContourSet* contourSet(int n)
{
    return n >= 1 && n <= 3 ? &zpcs_display.mesh.contours[n - 1] : nullptr;
}

void setMaterialCount(std::vector<int>& list, int& count, int k)
{
    // A refused count leaves the earlier count and list as they were; 0 is accepted and empties
    // the list.
    if (k < 0 || k > kMaxListedMaterials)
        return;
    count = k;
    // Entries set before stay when the count grows: going from 2 to 3 keeps both and adds a 0.
    list.resize(size_t(k), 0);
}

// Entry j counts from 1 and must lie within the count set before.
void setMaterialEntry(std::vector<int>& list, int count, const QString& name, int j)
{
    // The second bound keeps the write inside the list even if the count and the list size differ.
    if (j < 1 || j > count || size_t(j) > list.size())
        return;
    list[size_t(j - 1)] = materialId(displayForm(name));
}

void setBoxFlag(int flag, bool on)
{
    int& flags = zpcs_display.mesh.threeD.boxFlags;
    // Turning the edges off in 17 (edges and grid) leaves 16, with the other flags untouched.
    flags = on ? (flags | flag) : (flags & ~flag);
}

bool contoursStatement(int rule, const ZpcsArgs& v)
{
    Scratch::ContourSet* c = contourSet(intArg(v, 0));
    // True means handled, so a set number out of range ends the statement here without a change.
    if (!c)
        return true;
    switch (rule) {
    case 73:
    case 74: {
        c->quantity = impurityId(displayForm(textArg(v, 1)));
        // This is set on the quantity, not in the scratch display, so it does not wait for the
        // apply statement. Any text other than "log" turns it off, while rule 73 leaves it alone.
        if (rule == 74)
            ImpurityInfo::setLogarithmic(c->quantity, v[2].value.text == "log");
        return true;
    }
    case 75: c->fill = 0; return true;
    case 76: c->fill = 1; return true;
    case 77: c->outline = onArg(v, 1); return true;
    case 78: c->colours = colourScheme(intArg(v, 1)); return true;
    case 79: c->autoMax = true; return true;
    case 80:
        // An explicit limit has to switch the automatic one off; the automatic case above leaves
        // the stored value in place.
        c->autoMax = false;
        c->maxValue = exprArg(v, 1);
        return true;
    case 81: c->autoMin = true; return true;
    case 82:
        c->autoMin = false;
        c->minValue = exprArg(v, 1);
        return true;
    case 83: c->steps = intArg(v, 1); return true;
    case 84: return true;
    case 85:
        // A count of 0 stands for all materials.
        c->materialCount = 0;
        c->materials.clear();
        return true;
    case 86: setMaterialCount(c->materials, c->materialCount, intArg(v, 1)); return true;
    case 87: setMaterialEntry(c->materials, c->materialCount, textArg(v, 1), intArg(v, 2)); return true;
    // The shift binds tighter than the bitwise or: set 3 gives 0x400 | 0x2 = 0x402. contourSet has
    // already held the number to 1 to 3, so the shift is at most 2.
    case 88: applyGroup(kContourSetGroup << (intArg(v, 0) - 1) | kColourSchemeGroup); return true;
    default: return false;
    }
}

} // namespace

bool zpcs_meshStatement(int rule, const ZpcsArgs& v)
{
    Scratch::Mesh2dDisplay& mesh = zpcs_display.mesh;
    if (rule >= 73 && rule <= 88)
        return contoursStatement(rule, v);
    switch (rule) {
    case 72:
        mesh.regions.selector = truncateToInt(exprArg(v, 0));
        // No reset follows here, so groups still being collected survive a region statement.
        applyToMesh(kRegionGroup);
        return true;

    case 89:
        mesh.threeD.quantity = impurityId(displayForm(textArg(v, 0)));
        mesh.threeD.logFlags = 0;
        // Naming the quantity clears the box flags, so the box statements have to come after it.
        mesh.threeD.boxFlags = 0;
        return true;
    case 90: setBoxFlag(kBoxEdges, onArg(v, 0)); return true;
    case 91: setBoxFlag(kBoxYGrid, onArg(v, 0)); return true;
    case 92: setBoxFlag(kBoxXGrid, onArg(v, 0)); return true;
    case 93:
    case 94:
    case 95: mesh.threeD.logFlags = 0; return true;
    case 96: setBoxFlag(kBoxMesh, onArg(v, 0)); return true;
    case 97: setBoxFlag(kBoxGrid, onArg(v, 0)); return true;
    case 98: setBoxFlag(kBoxLit, false); return true;
    case 99: setBoxFlag(kBoxLit, true); return true;
    case 100: applyGroup(kThreeDGroup); return true;

    case 102: mesh.light.beams = 0; return true;
    case 103: {
        // Beam k's bit is k modulo 32, negative numbers included.
        const unsigned bit = 1u << (unsigned(intArg(v, 0)) & 31u);
        // Unsigned arithmetic is used because beam 31 falls on the sign bit of the stored int.
        // Beam 33 lands on bit 1 and beam -1 on bit 31.
        unsigned beams = unsigned(mesh.light.beams);
        beams = onArg(v, 1) ? (beams | bit) : (beams & ~bit);
        mesh.light.beams = int(beams);
        return true;
    }
    case 104:
        mesh.light.materialCount = 0;
        mesh.light.materials.clear();
        return true;
    case 105: setMaterialCount(mesh.light.materials, mesh.light.materialCount, intArg(v, 0)); return true;
    case 106: setMaterialEntry(mesh.light.materials, mesh.light.materialCount, textArg(v, 0), intArg(v, 1)); return true;
    case 107: mesh.light.style = intArg(v, 0); return true;
    case 108: mesh.light.function = intArg(v, 0); return true;
    case 109: mesh.light.colours = colourScheme(intArg(v, 0)); return true;
    case 110: mesh.light.max = intArg(v, 0); return true;
    case 111: applyGroup(kLightGroup | kColourSchemeGroup); return true;

    case 112: mesh.junctions.show = 0; return true;
    // The bits add up: this rule followed by 114 gives 3, and rule 112 clears both.
    case 113: mesh.junctions.show |= 1; return true;
    case 114:
        mesh.junctions.show |= 2;
        // A contour value given earlier is overwritten, so rule 115 has to follow this one to take
        // effect.
        mesh.junctions.contourValue = 0.5;
        return true;
    case 115: mesh.junctions.contourValue = exprArg(v, 0); return true;
    case 116: applyGroup(kJunctionGroup); return true;

    case 118: {
        // A vector quantity is named by its X component.
        ImpurityInfo x;
        x.name = displayForm(textArg(v, 0) + QStringLiteral(" X"));
        x.resolve(ByName);
        mesh.vectors.mode = 0;
        mesh.vectors.quantityX = x.id;
        // If the lookup gave no id, both components become -1, and nextComponent is not used.
        mesh.vectors.quantityY = x.id == -1 ? -1 : x.nextComponent;
        return true;
    }
    case 119:
        mesh.vectors.quantityX = impurityId(displayForm(textArg(v, 0)));
        mesh.vectors.quantityY = impurityId(displayForm(textArg(v, 1)));
        // Mode 1 goes with two components named one by one, mode 0 with a pair found from a single
        // name.
        mesh.vectors.mode = 1;
        return true;
    case 120:
        mesh.vectors.materialCount = 0;
        mesh.vectors.materials.clear();
        return true;
    case 121: setMaterialCount(mesh.vectors.materials, mesh.vectors.materialCount, intArg(v, 0)); return true;
    case 122: setMaterialEntry(mesh.vectors.materials, mesh.vectors.materialCount, textArg(v, 0), intArg(v, 1)); return true;
    case 123: mesh.vectors.maxLength = exprArg(v, 0); return true;
    case 124: mesh.vectors.minLength = exprArg(v, 0); return true;
    case 125: mesh.vectors.autoMin = true; return true;
    case 126: mesh.vectors.autoMax = true; return true;
    case 127:
        mesh.vectors.minMagnitude = exprArg(v, 0);
        mesh.vectors.maxMagnitude = exprArg(v, 1);
        return true;
    case 128: mesh.vectors.colours = colourScheme(intArg(v, 0)); return true;
    case 129: mesh.vectors.linearInterpolation = onArg(v, 0); return true;
    case 130: mesh.vectors.gridX = truncateToInt(exprArg(v, 0)); return true;
    case 131: mesh.vectors.gridY = truncateToInt(exprArg(v, 0)); return true;
    case 132: applyGroup(kVectorGroup); return true;
    default: return false;
    }
}

} // namespace Zp2d
