// Builds the n-MOSFET sample in memory with the structure library. The mesh is
// a tensor grid graded toward the surface, the gate edges and the
// source/drain junctions, two triangles per cell. The potential solves the
// nonlinear Poisson equation with Boltzmann carriers on that grid (box
// integration, relaxed by alternating column and row line solves): every
// electrode of the silicon sits at 0 V and the gate is insulated, so the
// carriers are in equilibrium and the gate bias only draws the inversion
// channel and the depletion regions. Electron and hole densities follow
// from the potential; the field is its negative gradient per region.
#include <tools/make_samples/mosfet_structure.h>

#include <tools/make_samples/mosfet_model.h>

#include <structuredb/kdb_structure.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace MakeSamples {

using namespace Mosfet;

namespace {

// Physical constants at 300 K (SI with lengths in cm).
constexpr double kCharge = 1.602176634e-19;   // C
constexpr double kVacuum = 8.8541878128e-14;  // F/cm
constexpr double kSiliconPermittivity = 11.7;
constexpr double kOxidePermittivity = 3.9;
constexpr double kThermalVoltage = 0.025852;  // V
constexpr double kIntrinsic = 1.0e10;         // cm^-3
constexpr double kMicron = 1e-4;              // cm

// The solve stops when no node moves by more than this, or after this many
// sweeps (a sweep is one pass of column and one of row line solves).
constexpr double kSolveTolerance = 1e-6; // V
constexpr int kMaxSweeps = 400;
// A Newton step of a line solve moves a node by at most this: the
// exponential carrier terms overshoot from a far start.
constexpr double kMaxStep = 0.2; // V

// Mesh grading: the spacing near a refinement point, its growth per unit of
// distance and its ceiling, in micrometres.
struct Grading {
    double finest;
    double growth;
    double coarsest;
};
constexpr Grading kLateralGrading = {0.0025, 0.22, 0.03};
constexpr Grading kDepthGrading = {0.0008, 0.12, 0.035};
constexpr Grading kJunctionDepthGrading = {0.003, 0.15, 0.035};
constexpr int kOxideLayers = 4;
constexpr int kPolyLayers = 10;
constexpr int kContactLayers = 2;
// The profile along the channel is taken this deep in the silicon: inside
// the inversion layer.
constexpr double kChannelCutDepth = 0.002; // um

// Material codes of the structure library's material table.
constexpr int32_t kOxideMaterial = 1;
constexpr int32_t kSiliconMaterial = 3;
constexpr int32_t kPolyMaterial = 4;
constexpr int32_t kAluminumMaterial = 6;

enum Part : int { None = -1, Silicon, Oxide, Poly, Gate, Source, Drain, Substrate, PartCount };

bool isConductor(int part) { return part >= Poly; }

// Lines through [a, b] whose spacing follows the grading around the
// refinement points, always holding a and b.
std::vector<double> gradedLines(double a, double b, const std::vector<double>& refine, const Grading& g)
{
    auto spacing = [&](double x) {
        double d = b - a;
        for (double r : refine)
            d = std::min(d, std::fabs(x - r));
        return std::min(g.coarsest, g.finest + g.growth * d);
    };
    std::vector<double> lines{a};
    double x = a;
    while (x < b) {
        const double h = spacing(x + 0.5 * spacing(x));
        if (x + 1.5 * h >= b)
            break;
        x += h;
        lines.push_back(x);
    }
    lines.push_back(b);
    return lines;
}

std::vector<double> evenLines(double a, double b, int cells)
{
    std::vector<double> lines;
    for (int k = 0; k <= cells; ++k)
        lines.push_back(a + (b - a) * k / cells);
    return lines;
}

void append(std::vector<double>& to, const std::vector<double>& lines)
{
    for (double v : lines)
        if (to.empty() || v > to.back() + 1e-12)
            to.push_back(v);
}

// The device on its grid: cell parts, node potentials and the solve.
class Device {
public:
    Device()
    {
        const double halfGate = 0.5 * kGateLength;
        const double spacer = halfGate + kSpacerWidth;
        // The lateral junction at the surface: refine the mesh around it.
        const double t = junctionOnSegment(0.0, 0.0, kHalfWidth, 0.0);
        const double junctionX = t < 0 ? halfGate : t * kHalfWidth;
        const double u = junctionOnSegment(kContactEdge, 0.0, kContactEdge, kSiliconDepth);
        const double junctionY = u < 0 ? 0.1 : u * kSiliconDepth;

        std::vector<double> right = gradedLines(0.0, kHalfWidth, {0.0, halfGate, junctionX, spacer, kContactEdge},
                                                kLateralGrading);
        // Exactly at the mask edges, so regions end on grid lines.
        for (double edge : {halfGate, spacer, kContactEdge}) {
            auto it = std::min_element(right.begin(), right.end(),
                                       [&](double p, double q) { return std::fabs(p - edge) < std::fabs(q - edge); });
            *it = edge;
        }
        std::sort(right.begin(), right.end());
        for (auto it = right.rbegin(); it != right.rend(); ++it)
            if (*it > 0.0)
                xs.push_back(-*it);
        append(xs, right);

        const double polyTop = -kOxideThickness - kPolyThickness;
        append(ys, evenLines(polyTop - kContactThickness, polyTop, kContactLayers));
        std::vector<double> poly = evenLines(polyTop, -kOxideThickness, kPolyLayers);
        // The source/drain contacts' top lies inside the poly's height.
        poly.push_back(-kContactThickness);
        std::sort(poly.begin(), poly.end());
        append(ys, poly);
        append(ys, evenLines(-kOxideThickness, 0.0, kOxideLayers));
        std::vector<double> depth = gradedLines(0.0, junctionY, {0.0}, kDepthGrading);
        append(ys, depth);
        append(ys, gradedLines(junctionY, kSiliconDepth, {junctionY}, kJunctionDepthGrading));
        append(ys, evenLines(kSiliconDepth, kSiliconDepth + kContactThickness, kContactLayers));

        nx = int(xs.size());
        ny = int(ys.size());
        parts.assign(size_t(nx - 1) * size_t(ny - 1), None);
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i)
                parts[cell(i, j)] = partAt(0.5 * (xs[i] + xs[i + 1]), 0.5 * (ys[j] + ys[j + 1]));
    }

    static int partAt(double x, double y)
    {
        const double ax = std::fabs(x);
        const double halfGate = 0.5 * kGateLength;
        const double polyTop = -kOxideThickness - kPolyThickness;
        if (y > kSiliconDepth)
            return Substrate;
        if (y > 0.0)
            return Silicon;
        if (ax > kContactEdge && y > -kContactThickness)
            return x < 0 ? Source : Drain;
        if (y > -kOxideThickness)
            return ax < kContactEdge ? Oxide : None;
        if (y > polyTop)
            return ax < halfGate ? Poly : ax < halfGate + kSpacerWidth ? Oxide : None;
        if (y > polyTop - kContactThickness && ax < halfGate)
            return Gate;
        return None;
    }

    size_t cell(int i, int j) const { return size_t(j) * size_t(nx - 1) + size_t(i); }
    size_t node(int i, int j) const { return size_t(j) * size_t(nx) + size_t(i); }
    int partOfCell(int i, int j) const
    {
        return i < 0 || j < 0 || i + 1 >= nx || j + 1 >= ny ? int(None) : parts[cell(i, j)];
    }
    // The parts of the four cells around a node.
    std::array<int, 4> around(int i, int j) const
    {
        return {partOfCell(i - 1, j - 1), partOfCell(i, j - 1), partOfCell(i - 1, j), partOfCell(i, j)};
    }

    static double equilibriumPotential(double net)
    {
        return kThermalVoltage * std::asinh(net / (2.0 * kIntrinsic));
    }
    static double conductorPotential(int part)
    {
        switch (part) {
        case Poly:
        case Gate:
            return kGateBias + equilibriumPotential(kPolyDonors);
        case Source:
        case Drain:
            return equilibriumPotential(kSourceDrainPeak);
        default:
            return equilibriumPotential(-kSubstrateAcceptors);
        }
    }

    double permittivity(int part) const
    {
        return kVacuum * (part == Silicon ? kSiliconPermittivity : part == Oxide ? kOxidePermittivity : 0.0);
    }

    void solve(MosfetSummary* summary)
    {
        const size_t n = size_t(nx) * size_t(ny);
        phi.assign(n, 0.0);
        fixed.assign(n, 0);
        net.assign(n, 0.0);
        volume.assign(n, 0.0);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const size_t k = node(i, j);
                net[k] = netDoping(xs[i], ys[j]);
                bool silicon = false;
                for (int p : around(i, j)) {
                    if (isConductor(p)) {
                        fixed[k] = 1;
                        phi[k] = conductorPotential(p);
                    }
                    silicon = silicon || p == Silicon;
                }
                if (!fixed[k] && silicon)
                    phi[k] = equilibriumPotential(net[k]);
                // The silicon quarter cells of the node's box, in cm^2.
                const std::array<int, 4> a = around(i, j);
                const double left = i > 0 ? 0.5 * (xs[i] - xs[i - 1]) : 0.0;
                const double rightW = i + 1 < nx ? 0.5 * (xs[i + 1] - xs[i]) : 0.0;
                const double up = j > 0 ? 0.5 * (ys[j] - ys[j - 1]) : 0.0;
                const double down = j + 1 < ny ? 0.5 * (ys[j + 1] - ys[j]) : 0.0;
                const double quarter[4] = {left * up, rightW * up, left * down, rightW * down};
                for (int q = 0; q < 4; ++q)
                    if (a[size_t(q)] == Silicon)
                        volume[k] += quarter[q] * kMicron * kMicron;
            }
        int sweep = 0;
        double change = 0.0;
        for (; sweep < kMaxSweeps; ++sweep) {
            change = 0.0;
            for (int i = 0; i < nx; ++i)
                change = std::max(change, relaxLine(i, true));
            for (int j = 0; j < ny; ++j)
                change = std::max(change, relaxLine(j, false));
            if (change < kSolveTolerance)
                break;
        }
        summary->sweeps = sweep + 1;
        summary->lastUpdate = change;
    }

    // The coupling (F/cm per cm of depth) between node (i, j) and its
    // neighbour (i + di, j + dj): the box method's flux coefficient.
    double coupling(int i, int j, int di, int dj) const
    {
        const int i2 = i + di, j2 = j + dj;
        if (i2 < 0 || j2 < 0 || i2 >= nx || j2 >= ny)
            return 0.0;
        if (di != 0) {
            const int ci = std::min(i, i2);
            const double length = xs[ci + 1] - xs[ci];
            const double above = j > 0 ? permittivity(partOfCell(ci, j - 1)) * 0.5 * (ys[j] - ys[j - 1]) : 0.0;
            const double below = j + 1 < ny ? permittivity(partOfCell(ci, j)) * 0.5 * (ys[j + 1] - ys[j]) : 0.0;
            return (above + below) / length;
        }
        const int cj = std::min(j, j2);
        const double length = ys[cj + 1] - ys[cj];
        const double left = i > 0 ? permittivity(partOfCell(i - 1, cj)) * 0.5 * (xs[i] - xs[i - 1]) : 0.0;
        const double rightW = i + 1 < nx ? permittivity(partOfCell(i, cj)) * 0.5 * (xs[i + 1] - xs[i]) : 0.0;
        return (left + rightW) / length;
    }

    // One Newton step of the nodes of column i (or row i) with the nodes
    // beside the line held; returns the largest change.
    double relaxLine(int line, bool column)
    {
        const int count = column ? ny : nx;
        lower.assign(size_t(count), 0.0);
        diag.assign(size_t(count), 1.0);
        upper.assign(size_t(count), 0.0);
        rhs.assign(size_t(count), 0.0);
        static const int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (int m = 0; m < count; ++m) {
            const int i = column ? line : m;
            const int j = column ? m : line;
            const size_t k = node(i, j);
            if (fixed[k])
                continue;
            double f = 0.0, d = 0.0;
            for (const auto& s : kSteps) {
                const double c = coupling(i, j, s[0], s[1]);
                if (c == 0.0)
                    continue;
                const size_t other = node(i + s[0], j + s[1]);
                f += c * (phi[other] - phi[k]);
                d -= c;
                const bool along = column ? s[0] == 0 : s[1] == 0;
                if (along && !fixed[other]) {
                    const int step = column ? s[1] : s[0];
                    (step < 0 ? lower : upper)[size_t(m)] = c;
                }
            }
            if (volume[k] > 0.0) {
                const double e = std::exp(phi[k] / kThermalVoltage);
                const double holes = kIntrinsic / e, electrons = kIntrinsic * e;
                f += kCharge * volume[k] * (holes - electrons + net[k]);
                d -= kCharge * volume[k] * (holes + electrons) / kThermalVoltage;
            }
            if (d == 0.0)
                continue; // a node of no dielectric and no silicon: left alone
            diag[size_t(m)] = d;
            rhs[size_t(m)] = -f;
        }
        // Thomas algorithm.
        for (int m = 1; m < count; ++m) {
            const double w = lower[size_t(m)] / diag[size_t(m - 1)];
            diag[size_t(m)] -= w * upper[size_t(m - 1)];
            rhs[size_t(m)] -= w * rhs[size_t(m - 1)];
        }
        double change = 0.0;
        double next = 0.0;
        for (int m = count - 1; m >= 0; --m) {
            const double delta = (rhs[size_t(m)] - (m + 1 < count ? upper[size_t(m)] * next : 0.0)) / diag[size_t(m)];
            next = delta;
            const int i = column ? line : m;
            const int j = column ? m : line;
            const size_t k = node(i, j);
            if (fixed[k])
                continue;
            const double step = std::max(-kMaxStep, std::min(kMaxStep, delta));
            phi[k] += step;
            change = std::max(change, std::fabs(step));
        }
        return change;
    }

    // -grad(phi) in V/cm over the cells of one part around node (i, j).
    std::array<double, 2> field(int i, int j, int part) const
    {
        double ex = 0.0, ey = 0.0;
        int cells = 0;
        for (int cj = j - 1; cj <= j; ++cj)
            for (int ci = i - 1; ci <= i; ++ci) {
                if (partOfCell(ci, cj) != part)
                    continue;
                const double hx = (xs[ci + 1] - xs[ci]) * kMicron;
                const double hy = (ys[cj + 1] - ys[cj]) * kMicron;
                const double p00 = phi[node(ci, cj)], p10 = phi[node(ci + 1, cj)];
                const double p01 = phi[node(ci, cj + 1)], p11 = phi[node(ci + 1, cj + 1)];
                ex -= 0.5 * ((p10 + p11) - (p00 + p01)) / hx;
                ey -= 0.5 * ((p01 + p11) - (p00 + p10)) / hy;
                ++cells;
            }
        if (cells == 0)
            return {0.0, 0.0};
        return {ex / cells, ey / cells};
    }

    std::vector<double> xs, ys;
    int nx = 0, ny = 0;
    std::vector<int> parts;
    std::vector<double> phi, net, volume;
    std::vector<char> fixed;
    std::vector<double> lower, diag, upper, rhs;
};

// Quantity ids of the structure library's node quantity table.
enum Column : int { Donors, Acceptors, Net, Total, Potential, Electrons, Holes, FieldX, FieldY, ColumnCount };
constexpr int32_t kColumnIds[ColumnCount] = {71, 72, 115, 149, 100, 106, 107, 120, 121};

struct RegionSpec {
    const char* materialName;
    int32_t material;
    const char* electrode; // null: not an electrode
};
constexpr RegionSpec kRegions[PartCount] = {
    {"Silicon", kSiliconMaterial, nullptr},   {"SiO2", kOxideMaterial, nullptr},
    {"Polysilicon", kPolyMaterial, nullptr},  {"Aluminum", kAluminumMaterial, "gate"},
    {"Aluminum", kAluminumMaterial, "source"}, {"Aluminum", kAluminumMaterial, "drain"},
    {"Aluminum", kAluminumMaterial, "substrate"},
};

void linkTriangles(KDBStructure& s)
{
    std::unordered_map<uint64_t, std::pair<int32_t, int>> open;
    open.reserve(size_t(s.triangleCount()) * 2);
    for (int32_t t = 0; t < s.triangleCount(); ++t) {
        KDBTriangle* tri = s.triangleList[t];
        for (int side = 0; side < 3; ++side) {
            int32_t a = tri->points[(side + 1) % 3], b = tri->points[(side + 2) % 3];
            if (a > b)
                std::swap(a, b);
            const uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
            auto it = open.find(key);
            if (it == open.end()) {
                open.emplace(key, std::make_pair(t, side));
                tri->neighbours[side] = KDBRegions::Ambient;
            } else {
                tri->neighbours[side] = it->second.first;
                s.triangleList[it->second.first]->neighbours[it->second.second] = t;
                open.erase(it);
            }
        }
    }
}

} // namespace

std::unique_ptr<KDBStructure> buildMosfet(MosfetSummary* summary)
{
    Device device;
    device.solve(summary);

    std::unique_ptr<KDBStructure> s(new KDBStructure());
    s->setCreator(DW_String::fromCString("make_samples"));
    s->aText = DW_String::fromCString("n-MOSFET, 0.25 um gate, Vg = 1.5 V");

    KDBRegion* regions[PartCount];
    for (int p = 0; p < PartCount; ++p) {
        regions[p] = s->newRegion(-1, kRegions[p].material);
        regions[p]->setNameAttribute(DW_String::fromCString(kRegions[p].materialName));
        if (kRegions[p].electrode) {
            regions[p]->setTextAttribute43(kRegions[p].electrode);
            regions[p]->setIntegerAttribute42(1);
            regions[p]->setIntegerAttribute46(p - Gate + 1);
        }
    }

    // Points only where a cell of some part touches.
    std::vector<int32_t> pointOf(size_t(device.nx) * size_t(device.ny), -1);
    for (int j = 0; j < device.ny; ++j)
        for (int i = 0; i < device.nx; ++i) {
            bool used = false;
            for (int p : device.around(i, j))
                used = used || p != None;
            if (used)
                pointOf[device.node(i, j)] =
                    (new KDBCoordinate(-1, device.xs[size_t(i)], device.ys[size_t(j)], 0.0, s.get()))->index;
        }
    for (int j = 0; j + 1 < device.ny; ++j)
        for (int i = 0; i + 1 < device.nx; ++i) {
            const int part = device.partOfCell(i, j);
            if (part == None)
                continue;
            const int32_t p00 = pointOf[device.node(i, j)], p10 = pointOf[device.node(i + 1, j)];
            const int32_t p01 = pointOf[device.node(i, j + 1)], p11 = pointOf[device.node(i + 1, j + 1)];
            // Diagonals alternate with the cell's position, so that no
            // direction of the mesh is favoured.
            if ((i + j) % 2 == 0) {
                s->addTriangleByIndex(p00, p10, p11, regions[part]->index);
                s->addTriangleByIndex(p00, p11, p01, regions[part]->index);
            } else {
                s->addTriangleByIndex(p00, p10, p01, regions[part]->index);
                s->addTriangleByIndex(p10, p11, p01, regions[part]->index);
            }
        }
    linkTriangles(*s);
    s->rebuildBorders();
    s->collectElectrodes();

    s->setValueColumns(ColumnCount, kColumnIds);
    for (int j = 0; j < device.ny; ++j)
        for (int i = 0; i < device.nx; ++i) {
            const int32_t index = pointOf[device.node(i, j)];
            if (index < 0)
                continue;
            KDBCoordinate* point = s->coordinate(index);
            const std::array<int, 4> parts = device.around(i, j);
            const double x = device.xs[size_t(i)], y = device.ys[size_t(j)];
            const double potential = device.phi[device.node(i, j)];
            for (int part = 0; part < PartCount; ++part) {
                if (std::find(parts.begin(), parts.end(), part) == parts.end())
                    continue;
                double v[ColumnCount] = {};
                v[Potential] = potential;
                if (part == Silicon) {
                    v[Donors] = donors(x, y);
                    v[Acceptors] = acceptors(x, y);
                    const double e = std::exp(potential / kThermalVoltage);
                    v[Electrons] = kIntrinsic * e;
                    v[Holes] = kIntrinsic / e;
                } else if (part == Poly) {
                    v[Donors] = kPolyDonors;
                    v[Electrons] = kPolyDonors;
                    v[Holes] = kIntrinsic * kIntrinsic / kPolyDonors;
                }
                v[Net] = v[Donors] - v[Acceptors];
                v[Total] = v[Donors] + v[Acceptors];
                if (part == Silicon || part == Oxide) {
                    const std::array<double, 2> e = device.field(i, j, part);
                    v[FieldX] = e[0];
                    v[FieldY] = e[1];
                }
                point->addRegionNode(regions[part], v);
            }
        }
    // The profile along the channel, just under the oxide.
    int row = 0;
    for (int j = 0; j < device.ny; ++j)
        if (std::fabs(device.ys[size_t(j)] - kChannelCutDepth) < std::fabs(device.ys[size_t(row)] - kChannelCutDepth))
            row = j;
    summary->channelDepth = device.ys[size_t(row)];
    for (int i = 0; i < device.nx; ++i) {
        const double x = device.xs[size_t(i)], y = device.ys[size_t(row)];
        const double potential = device.phi[device.node(i, row)];
        const double e = std::exp(potential / kThermalVoltage);
        summary->channel.push_back({x, netDoping(x, y), kIntrinsic * e, kIntrinsic / e, potential});
    }
    summary->triangles = s->triangleCount();
    summary->points = s->pointCount();
    return s;
}

} // namespace MakeSamples
