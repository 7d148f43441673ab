// poissontool: the one-dimensional Poisson solver from the shell.
//   poissontool MODE [options] (-l LAYER ... | FILE)
// MODE is eq (equilibrium), bias (layer-bias sweep), gate (gate sweep and
// threshold voltage), bjt (bipolar analysis) or text (print the structure
// text built from the -l layers). A layer is MATERIAL:THICKNESS[:DOPING] with
// the thickness in micrometres and DOPING a comma list of nd=N, na=N
// (cm^-3); layers are stacked from the top.

#include <misc/misc_oldstructure.h>
#include <misclib/poisson/poisson.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns 2 so that callers can write "return usage()" and the shell can tell a bad command line
// from a failed solve, which exits with 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: poissontool eq|bias|gate|bjt|text [options] (-l MAT:THICK[:nd=N,na=N] ... | FILE)\n"
                 "  stack:   -l LAYER (repeat, top first)  --dx UM (largest spacing, 0.01)\n"
                 "           --dxmin UM (spacing at interfaces, 0.0005)\n"
                 "  physics: -T K  -w EV (gate work function)  --boltzmann  --no-field-mobility\n"
                 "           --incomplete  --poly-semi  --fixed-charge CM2\n"
                 "  gate:    --vg V0:V1:STEPS  --vb V  --holes\n"
                 "  bias:    -b LAYER=V (repeat)  --sweep LAYER:STEP:COUNT  --charge LAYER=CM2  --both\n"
                 "  bjt:     --rb-correction  --tau-n S  --tau-p S\n"
                 "  output:  -o BASE  --structures  --iv  --nodes  --verbose-errors\n"
                 "materials: gas sio2 si3n4 si poly al w ti tisix cosix or a material code\n");
    return 2;
}

// One layer of the stack as parseLayer fills it. The thickness is in micrometres and the dopings
// are in cm^-3; a doping missing from the argument stays zero. The zero thickness is a placeholder
// that parseLayer does not accept as input.
struct Layer {
    int material = 3;
    double thickness = 0.0;
    double Nd = 0.0, Na = 0.0;
};

// The command line after parsing. The initial values are what the solver gets when an option is
// absent. After a successful parse exactly one of layers and file is filled, and main uses that to
// choose between text and file input.
struct Options {
    std::string mode;
    std::vector<Layer> layers;
    std::string file;
    double dx = 0.01, dxmin = 0.0005;
    double T = 300.0, workFunction = 0.0, fixedCharge = 0.0;
    int fermiDirac = 1, fieldMobility = 1, incomplete = 0, polyMetal = 1;
    double vg0 = 0.0, vg1 = 0.0, vb = 0.0;
    int steps = 0, holes = 0;
    // The solver gets pointers into these two vectors through p1d_bias_spec, so they must stay
    // alive and unchanged until the solve has returned.
    std::vector<p1d_bias_entry> biases, charges;
    int sweptLayer = 0, stepCount = 0, both = 0;
    double step = 0.0;
    int rbCorrection = 0;
    double tauN = 1e-6, tauP = 1e-6;
    std::string base;
    int structures = 0, iv = 0, nodes = 0;
};

// Tries the names first, case-sensitively, and then reads the text as a decimal code: "poly" gives
// 4, "13" gives 13 and "4x" gives -1. A negative number comes back as it is, so callers must test
// for less than zero rather than for -1.
int materialCode(const std::string& name)
{
    static const struct {
        const char* name;
        int code;
    } table[] = {{"gas", 0},   {"sio2", 1}, {"oxide", 1}, {"si3n4", 2}, {"nitride", 2}, {"si", 3},
                 {"silicon", 3}, {"poly", 4}, {"al", 6},    {"aluminum", 6}, {"w", 13},   {"ti", 14},
                 {"tisix", 81}, {"cosix", 83}};
    for (const auto& entry : table)
        if (name == entry.name)
            return entry.code;
    char* end = nullptr;
    const long code = std::strtol(name.c_str(), &end, 10);
    // strtol leaves end at the terminator for an empty string too, so without the empty test a
    // missing name would become code 0, which is gas.
    return end && *end == '\0' && !name.empty() ? int(code) : -1;
}

// Empty parts in the middle are kept but a trailing one is not, because getline finds nothing
// after the last separator: "a::b" gives three parts, "a:" gives one and an empty text gives none.
// The callers' size checks depend on this.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Reads "si:0.5:nd=1e17,na=1e15" as material 3, 0.5 um, Nd 1e17 and Na 1e15. The layer is filled
// along the way, so after a false return it may be half set and must be thrown away, as parse
// does.
bool parseLayer(const std::string& text, Layer& layer)
{
    const std::vector<std::string> parts = split(text, ':');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    layer.material = materialCode(parts[0]);
    layer.thickness = std::strtod(parts[1].c_str(), nullptr);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // Text that is not a number is refused here as well, since strtod returns 0 for it.
    if (layer.material < 0 || !(layer.thickness > 0.0))
        return false;
    if (parts.size() == 3)
        for (const std::string& item : split(parts[2], ',')) {
            const std::vector<std::string> kv = split(item, '=');
            if (kv.size() != 2)
                return false;
            const double value = std::strtod(kv[1].c_str(), nullptr);
            if (kv[0] == "nd")
                layer.Nd = value;
            else if (kv[0] == "na")
                layer.Na = value;
            else
                return false;
        }
    return true;
}

// Serves both -b and --charge: "2=0.5" gives layer 2 the value 0.5. What the value means depends
// on the list that parse puts the entry in.
bool parseEntry(const std::string& text, p1d_bias_entry& entry)
{
    const std::vector<std::string> kv = split(text, '=');
    if (kv.size() != 2)
        return false;
    entry.layer = std::atoi(kv[0].c_str());
    entry.value = std::strtod(kv[1].c_str(), nullptr);
    return true;
}

// Offsets of the points of a layer from its top: fine at both interfaces,
// growing by a fixed ratio up to the largest spacing in the middle.
std::vector<double> layerOffsets(double thickness, double dxmin, double dx)
{
    constexpr double kGrowth = 1.2;
    std::vector<double> sizes;
    // Starting from the smaller of the two spacings keeps the first step within dx even when dxmin
    // is given larger than dx.
    double size = std::min(dxmin, dx), sum = 0.0;
    // Collects the steps of the upper half; the lower half reuses them in reverse. Stopping before
    // sum passes half the thickness keeps the two runs from overlapping. With 0.002 um and the
    // default spacings, 0.0005 fits but 0.0005 + 0.0006 exceeds 0.001, so one step is kept and the
    // offsets become 0, 0.0005, 0.0015 and 0.002.
    while (sum + size <= thickness / 2.0) {
        sizes.push_back(size);
        sum += size;
        size = std::min(size * kGrowth, dx);
    }
    // The loop ended because one more step would pass the half, so the middle is shorter than two
    // such steps and needs at most two pieces of up to dx. The small tolerance in the piece count
    // stops rounding from adding an extra piece when the middle is a whole multiple of dx.
    const double middle = thickness - 2.0 * sum;
    // A middle that the graded steps already cover needs no piece of its own.
    const int pieces = middle > 1e-9 * thickness ? std::max(1, int(std::ceil(middle / dx - 1e-9))) : 0;
    std::vector<double> offsets{0.0};
    for (double s : sizes)
        offsets.push_back(offsets.back() + s);
    for (int i = 0; i < pieces; ++i)
        offsets.push_back(offsets.back() + middle / pieces);
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it)
        offsets.push_back(offsets.back() + *it);
    // Replaces the accumulated sum by the exact thickness, so that rounding does not shift the
    // interface against the top of the next layer. At least one step or piece has been added by
    // now, so this does not overwrite the leading 0.
    offsets.back() = thickness;
    return offsets;
}

// The structure text of the stack: a shared point carries two nodes where
// the material changes; within one material the lower layer starts below it.
std::string structureText(const Options& o)
{
    std::vector<double> x;
    // Node lines are gathered separately while the layers are walked, because in the finished text
    // they follow the coordinate lines and the "s" line, and the coordinates are known only once
    // the walk is over.
    std::ostringstream nodes;
    nodes.precision(10);
    int previousMaterial = -1;
    double top = 0.0;
    for (const Layer& layer : o.layers) {
        const std::vector<double> offsets = layerOffsets(layer.thickness, o.dxmin, o.dx);
        size_t first = 0;
        // The bottom point of the layer above is also the top of this one, so its index is
        // x.size() - 1 and offset 0 is skipped below. Two 0.002 um layers of different materials
        // give 7 points and 8 nodes; of the same material, 7 points and 7 nodes, where the shared
        // node keeps the upper layer's doping.
        if (!x.empty()) {
            if (layer.material != previousMaterial)
                nodes << "n " << x.size() - 1 << " " << layer.material << " " << layer.Nd << " " << layer.Na << "\n";
            first = 1;
        }
        for (size_t i = first; i < offsets.size(); ++i) {
            x.push_back(top + offsets[i]);
            nodes << "n " << x.size() - 1 << " " << layer.material << " " << layer.Nd << " " << layer.Na << "\n";
        }
        top += layer.thickness;
        previousMaterial = layer.material;
    }
    std::ostringstream text;
    // Twelve digits keep close points apart deep in the stack. At the stream's default of six,
    // 250.0996 and 250.1004 would both be written as 250.1.
    text.precision(12);
    // Coordinate lines are numbered from 1, while the node lines refer to points by their index
    // from 0. Keep the two apart when changing either.
    for (size_t i = 0; i < x.size(); ++i)
        text << "c " << i + 1 << " " << x[i] << " 0 0\n";
    text << "s 2 71 72\n" << nodes.str();
    return text.str();
}

// A kind other than the two tested constants is shown as an insulator.
const char* kindName(int kind)
{
    return kind == P1D_LAYER_CONDUCTOR ? "conductor" : kind == P1D_LAYER_SEMICONDUCTOR ? "semiconductor" : "insulator";
}

// Prints one row per layer, numbered from 0. Types other than 1 and 2 are shown as a dash.
void printLayers(const p1d_result* r)
{
    std::printf("device type %d, %d layers, %d sheets\n", r->device_type, r->layer_count, r->sheet_count);
    std::printf("%-6s %-9s %-14s %-5s %-6s %-14s %-14s %-14s\n", "layer", "material", "kind", "type", "sheet",
                "R_sheet", "R_n", "R_p");
    for (int l = 0; l < r->layer_count; ++l) {
        const p1d_layer& layer = r->layers[l];
        std::printf("%-6d %-9d %-14s %-5s %-6d %-14g %-14g %-14g\n", l, layer.material, kindName(layer.kind),
                    layer.type == 1 ? "n" : layer.type == 2 ? "p" : "-", layer.sheet, layer.sheet_resistance,
                    layer.electron_sheet_resistance, layer.hole_sheet_resistance);
    }
}

// Index of a solved quantity in the record's columns, or -1.
int column(const misc_OldStructure* s, int code)
{
    // Searching from the end means that the last column wins if a code is listed more than once.
    for (int i = s->valueCount - 1; i >= 0; --i)
        if (s->valueIds[i] == code)
            return i;
    return -1;
}

void printSolved(const misc_OldStructure* s, bool nodes)
{
    const int psi = column(s, 100), n = column(s, 6), p = column(s, 7), field = column(s, 103);
    const int phin = column(s, 111), phip = column(s, 112);
    // The potential, both carrier densities and the field must be present; otherwise nothing is
    // printed, not even the summary of the material runs.
    if (psi < 0 || n < 0 || p < 0 || field < 0)
        return;
    // The potential where each material run starts and ends shows built-in
    // potentials and band bending at a glance.
    std::printf("%-10s %-12s %-12s %-12s %-12s\n", "material", "top um", "bottom um", "psi top V", "psi bottom V");
    int start = 0;
    // Runs one past the last node so that the final run is closed too; the k < nodeCount test
    // comes first to keep that extra round from reading beyond the array. Regions 1 1 3 3 3 give a
    // row for nodes 0 to 1 at k = 2 and one for nodes 2 to 4 at k = 5. With no nodes the loop does
    // not start.
    for (int k = 1; k <= s->nodeCount; ++k) {
        if (k < s->nodeCount && s->nodes[k].region == s->nodes[start].region)
            continue;
        const misc_OldNode& a = s->nodes[start];
        const misc_OldNode& b = s->nodes[k - 1];
        std::printf("%-10d %-12g %-12g %-12.6g %-12.6g\n", a.region, s->coordinates[a.point], s->coordinates[b.point],
                    a.values[psi], b.values[psi]);
        start = k;
    }
    if (!nodes)
        return;
    std::printf("%-12s %-9s %-13s %-13s %-13s %-13s %-13s %-13s\n", "depth um", "material", "psi V", "n cm-3",
                "p cm-3", "field V/cm", "phi_n V", "phi_p V");
    for (int k = 0; k < s->nodeCount; ++k) {
        const misc_OldNode& node = s->nodes[k];
        std::printf("%-12g %-9d %-13.6g %-13.6g %-13.6g %-13.6g %-13.6g %-13.6g\n", s->coordinates[node.point],
                    node.region, node.values[psi], node.values[n], node.values[p], node.values[field],
                    node.values[phin], node.values[phip]);
    }
}

// Prints the threshold voltage and a row per gate voltage. With nodes set, the depth profile of
// the last bias point follows, provided the sweep has a point at all.
void printGate(const p1d_result* r, bool nodes)
{
    std::printf("threshold voltage %.6g V\n", r->threshold_voltage);
    std::printf("%-12s %-14s %-14s\n", "Vg V", "G S", "C F/cm2");
    for (int i = 0; i < r->bias_point_count; ++i) {
        const double* slot = r->bias_points[i].slot;
        std::printf("%-12g %-14g %-14g\n", slot[P1D_BP_GATE_VOLTAGE], slot[P1D_BP_CONDUCTANCE],
                    slot[P1D_BP_GATE_CHARGE]);
    }
    if (!nodes || r->bias_point_count == 0)
        return;
    const double* v = r->bias_points[r->bias_point_count - 1].node_values;
    std::printf("nodes at the last gate voltage:\n%-12s %-9s %-13s %-13s %-13s %-13s\n", "depth um", "material",
                "psi V", "n cm-3", "p cm-3", "field V/cm");
    for (int k = 0; k < r->node_count; ++k) {
        // node_values is one flat array with P1D_NV_COUNT doubles per node, in the order of
        // r->nodes. The cast makes the offset a size_t product rather than an int one.
        const double* nv = v + size_t(k) * P1D_NV_COUNT;
        std::printf("%-12g %-9d %-13.6g %-13.6g %-13.6g %-13.6g\n", r->coordinates[r->nodes[k].point],
                    r->nodes[k].material, nv[P1D_NV_PSI], nv[P1D_NV_N], nv[P1D_NV_P], nv[P1D_NV_FIELD]);
    }
}

// The points argument must not exceed the number of records in r->bias_points. main passes the
// step count plus one, so a sweep of 4 steps prints rows 0 to 4.
void printBias(const p1d_result* r, int points)
{
    std::printf("%-6s %-14s %-14s %-14s %-14s %-14s %-14s\n", "step", "C_top F/cm2", "E_top V/cm", "C_bot F/cm2",
                "E_bot V/cm", "iin", "iip");
    for (int i = 0; i < points; ++i) {
        const double* s = r->bias_points[i].slot;
        std::printf("%-6d %-14g %-14g %-14g %-14g %-14g %-14g\n", i, s[P1D_BP_TOP_CAP], s[P1D_BP_TOP_FIELD],
                    s[P1D_BP_BOTTOM_CAP], s[P1D_BP_BOTTOM_FIELD], s[P1D_BP_IIN], s[P1D_BP_IIP]);
    }
}

void printBipolar(const p1d_bipolar* b)
{
    // The order must follow the P1D_GP_ indices, because the loop at the end pairs names[i] with
    // parameters[i]. A new parameter needs its name at the same position; a list left short would
    // leave null pointers at its end.
    static const char* const names[P1D_GP_COUNT] = {"BF",  "NF",  "IS",  "NE",  "ISE", "CJE", "VJE", "MJE",
                                                    "RB",  "RBM", "IRB", "TF",  "CJC", "VJC", "MJC", "IKF",
                                                    "IKR", "NR",  "BR",  "ISC", "NC",  "TR"};
    std::printf("%s transistor: offset %g um, Xje %g, Xjb %g, Xjc %g, Xtot %g um\n", b->type == 1 ? "NPN" : "PNP",
                b->offset, b->Xje, b->Xjb, b->Xjc, b->Xtot);
    std::printf("forward sweep (%d points):\n%-10s %-13s %-13s %-13s %-10s\n", b->forward_count, "Veb V",
                "Ic A/cm2", "Ib A/cm2", "Rb ohm/sq", "gain");
    // The sweep is stored by column in one array: the voltages start at 0 and the other quantities
    // at their P1D_SWEEP_ offsets, so one k picks the same bias point from each block.
    for (int k = 0; k < b->forward_count; ++k)
        std::printf("%-10g %-13.6g %-13.6g %-13.6g %-10.5g\n", b->forward[k], b->forward[P1D_SWEEP_IC + k],
                    b->forward[P1D_SWEEP_IB + k], b->forward[P1D_SWEEP_RB + k], b->forward[P1D_SWEEP_GAIN + k]);
    std::printf("reverse sweep: %d points\nGummel-Poon parameters (per cm^2 of emitter):\n", b->reverse_count);
    for (int i = 0; i < P1D_GP_COUNT; ++i)
        std::printf("  %-4s %g\n", names[i], b->parameters[i]);
}

// Fills o from the arguments and returns false when main should show the usage. The mode is stored
// unchecked here; main handles "text" itself and leaves the rest to modeId.
bool parse(int argc, char** argv, Options& o)
{
    if (argc < 2)
        return false;
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves i past it, which is why i is captured by
        // reference. It does not look for a leading dash, so "-w -0.5" works. At the end of the
        // line it yields an empty string, which strtod turns into 0 and parseLayer refuses.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "-l") {
            Layer layer;
            const std::string text = value();
            if (!parseLayer(text, layer)) {
                std::fprintf(stderr, "poissontool: bad layer '%s'\n", text.c_str());
                return false;
            }
            o.layers.push_back(layer);
        } else if (a == "--dx") {
            o.dx = std::strtod(value().c_str(), nullptr);
        } else if (a == "--dxmin") {
            o.dxmin = std::strtod(value().c_str(), nullptr);
        } else if (a == "-T") {
            o.T = std::strtod(value().c_str(), nullptr);
        } else if (a == "-w") {
            o.workFunction = std::strtod(value().c_str(), nullptr);
        } else if (a == "--fixed-charge") {
            o.fixedCharge = std::strtod(value().c_str(), nullptr);
        } else if (a == "--boltzmann") {
            o.fermiDirac = 0;
        } else if (a == "--no-field-mobility") {
            o.fieldMobility = 0;
        } else if (a == "--incomplete") {
            o.incomplete = 1;
        } else if (a == "--poly-semi") {
            o.polyMetal = 0;
        } else if (a == "--vg") {
            const std::vector<std::string> parts = split(value(), ':');
            if (parts.size() != 3)
                return false;
            o.vg0 = std::strtod(parts[0].c_str(), nullptr);
            o.vg1 = std::strtod(parts[1].c_str(), nullptr);
            o.steps = std::atoi(parts[2].c_str());
        } else if (a == "--vb") {
            o.vb = std::strtod(value().c_str(), nullptr);
        } else if (a == "--holes") {
            o.holes = 1;
        } else if (a == "-b" || a == "--charge") {
            p1d_bias_entry entry;
            if (!parseEntry(value(), entry))
                return false;
            (a == "-b" ? o.biases : o.charges).push_back(entry);
        } else if (a == "--sweep") {
            const std::vector<std::string> parts = split(value(), ':');
            if (parts.size() != 3)
                return false;
            o.sweptLayer = std::atoi(parts[0].c_str());
            o.step = std::strtod(parts[1].c_str(), nullptr);
            o.stepCount = std::atoi(parts[2].c_str());
        } else if (a == "--both") {
            o.both = 1;
        } else if (a == "--rb-correction") {
            o.rbCorrection = 1;
        } else if (a == "--tau-n") {
            o.tauN = std::strtod(value().c_str(), nullptr);
        } else if (a == "--tau-p") {
            o.tauP = std::strtod(value().c_str(), nullptr);
        } else if (a == "-o") {
            o.base = value();
        } else if (a == "--structures") {
            o.structures = 1;
        } else if (a == "--iv") {
            o.iv = 1;
        } else if (a == "--nodes") {
            o.nodes = 1;
        } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
            o.file = a;
        } else {
            std::fprintf(stderr, "poissontool: unknown option '%s'\n", a.c_str());
            return false;
        }
    }
    // With a spacing of zero the loop in layerOffsets would add steps of no length and never end.
    // The negated form refuses NaN as well.
    if (!(o.dx > 0.0) || !(o.dxmin > 0.0))
        return false;
    // True when exactly one source is given: neither layers nor a file compares true with true,
    // and both together compare false with false, so both cases end in the usage text.
    return o.layers.empty() != o.file.empty();
}

// Returns 0 for an unknown name, which main takes as an error, so a mode constant must not be 0.
// "text" is not listed because main deals with it before calling this.
int modeId(const std::string& mode)
{
    if (mode == "eq")
        return P1D_MODE_EQUILIBRIUM;
    if (mode == "bias")
        return P1D_MODE_LAYER_BIAS;
    if (mode == "gate")
        return P1D_MODE_GATE_SWEEP;
    if (mode == "bjt")
        return P1D_MODE_BIPOLAR;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
        return usage();
    // Held in a local because the solve is given text.c_str(). It stays empty for a file, which is
    // how text mode with a FILE argument ends up at the usage message.
    const std::string text = o.layers.empty() ? std::string() : structureText(o);
    if (o.mode == "text") {
        if (text.empty())
            return usage();
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    const int mode = modeId(o.mode);
    if (!mode)
        return usage();

    p1d_bias_spec spec{};
    spec.bias_count = int(o.biases.size());
    spec.biases = o.biases.data();
    spec.charge_count = int(o.charges.size());
    spec.charges = o.charges.data();
    spec.swept_layer = o.sweptLayer;
    spec.step = o.step;
    spec.step_count = o.stepCount;
    // Filled for the eq and bias modes alone. The gate and bjt modes pass a null pointer in its
    // place, so it stays null and the solved printout below is skipped.
    misc_OldStructure* solved = nullptr;
    const bool fromFile = !o.file.empty();
    // After the structure, keys and values alternate up to P1D_END, so a value must stay directly
    // behind its key. Flags and counts are held as int and physical quantities as double in
    // Options; keep those types when adding a pair.
    p1d_result* r = solve_1d_poisson(
        mode, 1, fromFile ? P1D_STRUCTURE_FILE : P1D_STRUCTURE_TEXT, fromFile ? o.file.c_str() : text.c_str(),
        P1D_OUTPUT_NAME, o.base.empty() ? nullptr : o.base.c_str(), P1D_WRITE_STRUCTURES, o.structures,
        P1D_WRITE_IV, o.iv, P1D_SOLVED_STRUCTURE, (mode == P1D_MODE_GATE_SWEEP || mode == P1D_MODE_BIPOLAR) ? nullptr : &solved,
        P1D_POLY_IS_METAL, o.polyMetal, P1D_INCOMPLETE_IONIZATION, o.incomplete, P1D_FERMI_DIRAC, o.fermiDirac,
        P1D_FIELD_MOBILITY, o.fieldMobility, P1D_TEMPERATURE, o.T, P1D_GATE_WORK_FUNCTION, o.workFunction,
        P1D_FIXED_CHARGE, o.fixedCharge, P1D_GATE_FIRST, o.vg0, P1D_GATE_LAST, o.vg1, P1D_GATE_STEPS, o.steps,
        P1D_BULK_BIAS, o.vb, P1D_THRESHOLD_CARRIER, o.holes, P1D_BIAS_SPEC, &spec, P1D_BOTH_CARRIER_CONTACT, o.both,
        P1D_BJT_RB_CORRECTION, o.rbCorrection, P1D_BJT_TAU_N0, o.tauN, P1D_BJT_TAU_P0, o.tauP, P1D_END);
    if (!r) {
        std::fprintf(stderr, "poissontool: the solve failed\n");
        return 1;
    }
    // A file the solve could not write leaves the result, but the run failed.
    const bool failed = p1d_last_solve_failed();
    printLayers(r);
    if (mode == P1D_MODE_GATE_SWEEP)
        printGate(r, o.nodes != 0);
    if (mode == P1D_MODE_LAYER_BIAS)
        printBias(r, o.stepCount + 1);
    if (mode == P1D_MODE_BIPOLAR)
        printBipolar(r->bipolar);
    // The solved structure is a separate object from the result and is released by its own
    // function. The result is freed last, once the printers that read it are done.
    if (solved) {
        printSolved(solved, o.nodes != 0);
        misc_freeOldStructure(solved);
    }
    p1d_free_result(r);
    return failed ? 1 : 0;
}
