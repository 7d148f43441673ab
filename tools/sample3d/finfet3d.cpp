// The FinFET sample: a tensor grid graded toward the gate edges and the thin
// layers, each hexahedral cell given to the region that holds its centre and
// split into six tetrahedra around its main diagonal (conforming between
// cells, so region borders need no special care). Every pass is linear in
// the number of cells.
#include <tools/sample3d/finfet3d.h>

#include <structuredb/kdb_structure.h>

#include <platform/dw_savefile.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Sample3D {

using namespace FinFet;

const char* const kRegionNames[kRegionCount] = {"silicon",   "sti",    "gate_oxide", "spacer_source", "spacer_drain",
                                                "gate_poly", "source", "drain",      "gate",          "substrate"};

namespace {

enum Region { Silicon, Sti, GateOxide, SpacerSource, SpacerDrain, GatePoly, Source, Drain, Gate, Substrate };

// Codes of the material vocabulary.
constexpr int32_t kSiO2 = 1;
constexpr int32_t kSi3N4 = 2;
constexpr int32_t kSiliconMaterial = 3;
constexpr int32_t kPolysilicon = 4;
constexpr int32_t kAluminum = 6;
const int32_t kRegionMaterials[kRegionCount] = {kSiliconMaterial, kSiO2,     kSiO2,     kSi3N4,    kSi3N4,
                                                kPolysilicon,     kAluminum, kAluminum, kAluminum, kAluminum};

// The rest of the device outline (see finfet3d.h for the fin and gate).
constexpr double kOxideThickness = 0.002;
constexpr double kSpacerEnd = 0.035;
constexpr double kContactStart = 0.055;
constexpr double kDeviceEnd = 0.080;
constexpr double kGateHalfWidth = 0.035;
constexpr double kDeviceHalfWidth = 0.050;
constexpr double kSubstrateBottom = -0.050;
constexpr double kBackContactBottom = -0.055;
constexpr double kContactTop = 0.058;
constexpr double kPolyTop = 0.080;
constexpr double kGateContactTop = 0.085;

// Doping: a p-type body with a punch-through stopper at the fin's foot, n+
// source/drain plateaus with Gaussian flanks, an n+ gate.
constexpr double kBodyDoping = 1e17;
constexpr double kStopperPeak = 3e18;
constexpr double kStopperWidth = 0.012;
constexpr double kImplantPeak = 1e20;
constexpr double kImplantLateralWidth = 0.005;
constexpr double kImplantVerticalWidth = 0.008;
constexpr double kGateDoping = 1e20;

// Silicon at 300 K.
constexpr double kThermalVoltage = 0.025852;
constexpr double kIntrinsic = 1e10;
// Micrometres to centimetres, for fields in V/cm.
constexpr double kPerMicron = 1e4;
// The step of the central differences that give the field (0.01 nm).
constexpr double kFieldStep = 1e-5;

// One stretch of an axis: its end and the number of intervals at density 1.
struct Stretch {
    double end;
    int intervals;
};

// Half axes from 0 (mirrored) and the z axis from the back contact: fine at
// the gate edges, where the junctions are, and across the oxide.
const Stretch kHalfX[] = {{0.012, 6}, {kGateHalfLength, 8}, {0.028, 8}, {kSpacerEnd, 4},
                          {kContactStart, 5}, {kDeviceEnd, 5}};
const Stretch kHalfY[] = {{kFinHalfWidth, 8}, {kFinHalfWidth + kOxideThickness, 2}, {kGateHalfWidth, 5},
                          {kDeviceHalfWidth, 3}};
const Stretch kZ[] = {{kSubstrateBottom, 1}, {0.0, 6},    {kStiTop, 6},  {kFinTop, 14},
                      {kFinTop + kOxideThickness, 2}, {kContactTop, 2}, {kPolyTop, 4}, {kGateContactTop, 1}};

int scaled(int intervals, double density) { return std::max(1, int(std::lround(intervals * density))); }

template <size_t N>
std::vector<double> axis(double start, const Stretch (&stretches)[N], double density)
{
    std::vector<double> lines{start};
    for (const Stretch& s : stretches) {
        const double from = lines.back();
        const int n = scaled(s.intervals, density);
        for (int i = 1; i <= n; ++i)
            lines.push_back(i == n ? s.end : from + (s.end - from) * i / n);
    }
    return lines;
}

template <size_t N>
std::vector<double> mirroredAxis(const Stretch (&half)[N], double density)
{
    const std::vector<double> positive = axis(0.0, half, density);
    std::vector<double> lines;
    lines.reserve(2 * positive.size() - 1);
    for (size_t i = positive.size(); i > 1; --i)
        lines.push_back(-positive[i - 1]);
    lines.insert(lines.end(), positive.begin(), positive.end());
    return lines;
}

// The region of the cell whose centre is (x, y, z), or -1 for empty space.
int regionAt(double x, double y, double z)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (z < kSubstrateBottom)
        return Substrate;
    if (z < 0.0 || (z < kFinTop && ay < kFinHalfWidth))
        return Silicon;
    if (z < kStiTop)
        return Sti;
    if (ax < kGateHalfLength) {
        if (ay < kFinHalfWidth + kOxideThickness && z < kFinTop + kOxideThickness)
            return GateOxide;
        if (ay < kGateHalfWidth && z < kPolyTop)
            return GatePoly;
        if (ay < kGateHalfWidth)
            return Gate;
        return -1;
    }
    if (ax < kSpacerEnd)
        return ay < kGateHalfWidth && z < kPolyTop ? (x < 0 ? SpacerSource : SpacerDrain) : -1;
    if (ax > kContactStart && ay < kFinHalfWidth && z < kContactTop)
        return x < 0 ? Source : Drain;
    return -1;
}

double plateau(double distance, double width) { return distance >= 0.0 ? 1.0 : std::exp(-(distance / width) * (distance / width)); }

// The equilibrium potential (from the intrinsic level) of the n and p sides,
// V_T ln(N / n_i), mixed by the donors' share of the doping. Where one kind
// dominates this is the charge-neutral V_T asinh(N / 2 n_i); across a
// junction it changes over the few nanometres where the share does, instead
// of the step asinh takes where |N| passes n_i, whose field would be absurd.
double potentialOfDoping(double donors, double acceptors)
{
    const double total = donors + acceptors;
    if (!(total > 0.0))
        return 0.0;
    const double share = donors / total;
    const double n = donors > 0.0 ? kThermalVoltage * std::log(donors / kIntrinsic) : 0.0;
    const double p = acceptors > 0.0 ? -kThermalVoltage * std::log(acceptors / kIntrinsic) : 0.0;
    return share * n + (1.0 - share) * p;
}

double siliconPotential(double x, double y, double z)
{
    return potentialOfDoping(donorConcentration(x, y, z), acceptorConcentration(x, y, z));
}

double gatePotential() { return potentialOfDoping(kGateDoping, 0.0); }

struct Box {
    double lo[3], hi[3];
    double distance(const double p[3], double nearest[3]) const
    {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            nearest[k] = std::min(std::max(p[k], lo[k]), hi[k]);
            d2 += (p[k] - nearest[k]) * (p[k] - nearest[k]);
        }
        return std::sqrt(d2);
    }
};

const Box kFinBox{{-kDeviceEnd, -kFinHalfWidth, 0.0}, {kDeviceEnd, kFinHalfWidth, kFinTop}};
const Box kSubstrateBox{{-kDeviceEnd, -kDeviceHalfWidth, kSubstrateBottom}, {kDeviceEnd, kDeviceHalfWidth, 0.0}};

// Distance in the (y, z) section from (y, z) to a segment from (y0, z0) to (y1, z1)
// that runs along one axis.
double segmentDistance(double y, double z, double y0, double z0, double y1, double z1)
{
    const double dy = y - std::min(std::max(y, y0), y1), dz = z - std::min(std::max(z, z0), z1);
    return std::sqrt(dy * dy + dz * dz);
}

// Distance to the polysilicon: the gate box less the fin with its oxide.
// Continuous, so that the field from its differences stays bounded.
double gateDistance(double x, double y, double z)
{
    const double ay = std::fabs(y);
    const double holeHalfWidth = kFinHalfWidth + kOxideThickness, holeTop = kFinTop + kOxideThickness;
    double section;
    if (ay < holeHalfWidth && z < holeTop) {
        // Inside the hole's section: to its side wall or its roof within the gate.
        section = std::min(segmentDistance(ay, z, holeHalfWidth, kStiTop, holeHalfWidth, holeTop),
                           segmentDistance(ay, z, 0.0, holeTop, holeHalfWidth, holeTop));
    } else {
        const double dy = std::max(0.0, ay - kGateHalfWidth);
        const double dz = std::max({0.0, kStiTop - z, z - kPolyTop});
        section = std::sqrt(dy * dy + dz * dz);
    }
    const double along = std::max(0.0, std::fabs(x) - kGateHalfLength);
    return std::sqrt(along * along + section * section);
}

// In the insulators the potential goes linearly from the silicon surface to
// the gate, by the distances to both (a Laplace solution in the thin gate
// oxide, a plausible fill elsewhere). The surface potential is that of the
// nearest points of fin and substrate, weighted by inverse distance so that
// it does not jump where the nearer one changes.
double insulatorPotential(double x, double y, double z)
{
    // Keeps the weights finite on a silicon surface.
    constexpr double kTouching = 1e-9;
    const double p[3] = {x, y, z};
    double onFin[3], onSubstrate[3];
    const double dFin = kFinBox.distance(p, onFin);
    const double dSubstrate = kSubstrateBox.distance(p, onSubstrate);
    const double wFin = 1.0 / (dFin + kTouching), wSubstrate = 1.0 / (dSubstrate + kTouching);
    const double surface = (wFin * siliconPotential(onFin[0], onFin[1], onFin[2]) +
                            wSubstrate * siliconPotential(onSubstrate[0], onSubstrate[1], onSubstrate[2])) /
                           (wFin + wSubstrate);
    const double dSilicon = std::min(dFin, dSubstrate);
    const double dGate = gateDistance(x, y, z);
    if (dSilicon + dGate <= 0.0)
        return surface;
    return (dGate * surface + dSilicon * gatePotential()) / (dSilicon + dGate);
}

enum class Kind { Semiconductor, Gate, Insulator, OhmicContact, GateContact };

Kind kindOf(int region)
{
    switch (region) {
    case Silicon:
        return Kind::Semiconductor;
    case GatePoly:
        return Kind::Gate;
    case Source:
    case Drain:
    case Substrate:
        return Kind::OhmicContact;
    case Gate:
        return Kind::GateContact;
    default:
        return Kind::Insulator;
    }
}

double potentialIn(Kind kind, double x, double y, double z)
{
    switch (kind) {
    case Kind::Semiconductor:
    case Kind::OhmicContact:
        return siliconPotential(x, y, z);
    case Kind::Gate:
    case Kind::GateContact:
        return gatePotential();
    case Kind::Insulator:
        break;
    }
    return insulatorPotential(x, y, z);
}

// The node values in column order (kColumns).
const int32_t kColumns[] = {115, 71, 72, 149, 100, 103, 120, 121, 613};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

void nodeValues(int region, double x, double y, double z, double* v)
{
    const Kind kind = kindOf(region);
    double donors = 0.0, acceptors = 0.0;
    if (kind == Kind::Semiconductor) {
        donors = donorConcentration(x, y, z);
        acceptors = acceptorConcentration(x, y, z);
    } else if (kind == Kind::Gate) {
        donors = kGateDoping;
    }
    v[0] = donors - acceptors;
    v[1] = donors;
    v[2] = acceptors;
    v[3] = donors + acceptors;
    v[4] = potentialIn(kind, x, y, z);
    double field[3] = {0.0, 0.0, 0.0};
    // Metals carry no field.
    if (kind != Kind::OhmicContact && kind != Kind::GateContact) {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            double a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
            a[k] += kFieldStep;
            b[k] -= kFieldStep;
            field[k] = -(potentialIn(kind, a[0], a[1], a[2]) - potentialIn(kind, b[0], b[1], b[2])) /
                       (2.0 * kFieldStep) * kPerMicron;
        }
    }
    v[5] = std::sqrt(field[0] * field[0] + field[1] * field[1] + field[2] * field[2]);
    // In the file's axes (see finfet3d.h).
    v[6] = field[0];
    v[7] = field[2];
    v[8] = -field[1];
}

// Six positively oriented tetrahedra of a cell around its main diagonal,
// as steps along the axes from the lowest corner.
const int kSteps[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
bool oddSteps(const int* s) { return (s[0] == 0 && s[1] == 2) || (s[0] == 1 && s[1] == 0) || (s[0] == 2 && s[1] == 1); }

// Pairs the faces of the tetrahedra: faces grouped by their lowest corner
// (a counting sort), matched inside each small group.
void linkTetrahedra(KDBStructure& s, int32_t pointCount)
{
    static const int kFaces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    struct Face {
        int32_t b, c, tetrahedron, slot;
    };
    const int32_t count = s.tetrahedronCount();
    std::vector<int32_t> start(size_t(pointCount) + 1, 0);
    std::vector<int32_t> lowest(size_t(count) * 4);
    std::vector<Face> faces(size_t(count) * 4);
    for (int32_t t = 0; t < count; ++t)
        for (int f = 0; f < 4; ++f) {
            const int32_t* c = s.items[t]->corners;
            int32_t v[3] = {c[kFaces[f][0]], c[kFaces[f][1]], c[kFaces[f][2]]};
            std::sort(v, v + 3);
            lowest[size_t(t) * 4 + f] = v[0];
            ++start[size_t(v[0]) + 1];
        }
    for (int32_t p = 0; p < pointCount; ++p)
        start[size_t(p) + 1] += start[size_t(p)];
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (int32_t t = 0; t < count; ++t)
        for (int f = 0; f < 4; ++f) {
            const int32_t* c = s.items[t]->corners;
            int32_t v[3] = {c[kFaces[f][0]], c[kFaces[f][1]], c[kFaces[f][2]]};
            std::sort(v, v + 3);
            faces[size_t(fill[size_t(v[0])]++)] = {v[1], v[2], t, f};
        }
    for (int32_t p = 0; p < pointCount; ++p) {
        for (int32_t i = start[size_t(p)]; i < start[size_t(p) + 1]; ++i) {
            Face& a = faces[size_t(i)];
            if (a.tetrahedron < 0)
                continue;
            s.items[a.tetrahedron]->neighbours[a.slot] = KDBRegions::Outside;
            for (int32_t j = i + 1; j < start[size_t(p) + 1]; ++j) {
                Face& b = faces[size_t(j)];
                if (b.tetrahedron < 0 || b.b != a.b || b.c != a.c)
                    continue;
                s.items[a.tetrahedron]->neighbours[a.slot] = b.tetrahedron;
                s.items[b.tetrahedron]->neighbours[b.slot] = a.tetrahedron;
                b.tetrahedron = -1;
                break;
            }
        }
    }
}

} // namespace

double donorConcentration(double x, double, double z)
{
    return kImplantPeak * plateau(std::fabs(x) - kImplantEdge, kImplantLateralWidth) *
           plateau(z - kImplantTop, kImplantVerticalWidth);
}

double acceptorConcentration(double, double, double z)
{
    return kBodyDoping + kStopperPeak * std::exp(-(z / kStopperWidth) * (z / kStopperWidth));
}

double junctionDistance(double z)
{
    return kImplantEdge - kImplantLateralWidth * std::sqrt(std::log(kImplantPeak / acceptorConcentration(0, 0, z)));
}

std::unique_ptr<KDBStructure> buildFinFet(const FinFetOptions& options)
{
    const double density = std::min(std::max(options.density, kMinDensity), kMaxDensity);
    const std::vector<double> xs = mirroredAxis(kHalfX, density);
    const std::vector<double> ys = mirroredAxis(kHalfY, density);
    const std::vector<double> zs = axis(kBackContactBottom, kZ, density);
    const int nx = int(xs.size()), ny = int(ys.size()), nz = int(zs.size());
    const int cx = nx - 1, cy = ny - 1, cz = nz - 1;
    auto gridPoint = [nx, ny](int i, int j, int k) { return size_t(i) + size_t(nx) * (size_t(j) + size_t(ny) * k); };
    auto cell = [cx, cy](int i, int j, int k) { return size_t(i) + size_t(cx) * (size_t(j) + size_t(cy) * k); };

    // Cells to regions; each grid point learns which regions touch it.
    std::vector<int8_t> cellRegion(size_t(cx) * cy * cz);
    std::vector<uint16_t> touching(size_t(nx) * ny * nz, 0);
    for (int k = 0; k < cz; ++k)
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i) {
                const int r = regionAt(0.5 * (xs[i] + xs[i + 1]), 0.5 * (ys[j] + ys[j + 1]), 0.5 * (zs[k] + zs[k + 1]));
                cellRegion[cell(i, j, k)] = int8_t(r);
                if (r < 0)
                    continue;
                for (int c = 0; c < 8; ++c)
                    touching[gridPoint(i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2))] |= uint16_t(1u << r);
            }

    std::unique_ptr<KDBStructure> s(new KDBStructure());
    s->setCreator(DW_String::fromCString("make_sample3d"));
    // The view's default title: the device, not the program that wrote it.
    s->aText = DW_String::fromCString("n-channel FinFET");
    std::vector<int32_t> pointIndex(touching.size(), -1);
    int32_t points = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                if (touching[gridPoint(i, j, k)]) {
                    pointIndex[gridPoint(i, j, k)] = points++;
                    new KDBCoordinate(-1, xs[i], zs[k], -ys[j], s.get());
                }

    KDBRegion* regions[kRegionCount];
    for (int r = 0; r < kRegionCount; ++r) {
        regions[r] = s->newRegion(-1, kRegionMaterials[r]);
        regions[r]->setTextAttribute43(kRegionNames[r]);
        if (r >= kFirstElectrode) {
            regions[r]->setIntegerAttribute42(1);
            regions[r]->setIntegerAttribute46(r - kFirstElectrode + 1);
        }
    }

    for (int k = 0; k < cz; ++k)
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i) {
                const int r = cellRegion[cell(i, j, k)];
                if (r < 0)
                    continue;
                for (const int* steps : kSteps) {
                    int at[3] = {i, j, k};
                    int32_t corners[4];
                    corners[0] = pointIndex[gridPoint(at[0], at[1], at[2])];
                    for (int step = 0; step < 3; ++step) {
                        ++at[steps[step]];
                        corners[step + 1] = pointIndex[gridPoint(at[0], at[1], at[2])];
                    }
                    if (oddSteps(steps))
                        std::swap(corners[1], corners[2]);
                    KDBTetrahedra::createTetrahedron(s.get(), corners[0], corners[1], corners[2], corners[3],
                                                     regions[r]->index);
                }
            }
    linkTetrahedra(*s, points);

    s->setValueColumns(kColumnCount, kColumns);
    double values[kColumnCount];
    for (size_t g = 0; g < touching.size(); ++g) {
        if (!touching[g])
            continue;
        KDBCoordinate* point = s->coordinate(pointIndex[g]);
        for (int r = 0; r < kRegionCount; ++r)
            if (touching[g] & (1u << r)) {
                nodeValues(r, point->x, -point->z, point->y, values);
                point->addRegionNode(regions[r], values);
            }
    }
    return s;
}

// The cut plane runs along the fin's middle (file Z = 0) and shows Net
// Doping across source, channel and drain; the junction isosurface stands
// on it. Without the plane the isosurface shows through the silicon, which
// is transparent; the gate and spacers are outlines so that they do not hide
// the channel. The camera is the view's own. The contour key stands middle
// right, clear of the structure: bottom left it covered the Z axis' ticks.
QString finFetSetFileText()
{
    return QString::fromUtf8(R"xml(<!DOCTYPE SetFile-3D>
<setfile version="1" >
 <projection zoom_factor="0.75" />
 <contour_legend legend_position="middle_right" />
 <title title="n-channel FinFET" subtitle="Net Doping on the cut plane Z = 0, junction isosurface (Net Doping = 0)" />
 <display region_color_type="material" default_draw_mode="solid" >
  <flags regions="false" contours="true" rays="false" isosurfaces="true" vectors="false" cutplanes="true" />
 </display>
 <contours quantity="Net Doping" >
  <legend type="continuous" palette="rainbow" number_of_colors="30" mapping="auto" />
 </contours>
 <structure draw_mode="solid" >
  <materials>
   <material name="Silicon" contoured="true" >
    <regions>
     <region name="silicon" transparent="true" />
    </regions>
   </material>
   <material name="SiO2" contoured="false" >
    <regions>
     <region name="sti" draw_mode="edges" />
     <region name="gate_oxide" hidden="true" />
    </regions>
   </material>
   <material name="Si3N4" contoured="false" >
    <regions>
     <region name="spacer_source" draw_mode="edges" />
     <region name="spacer_drain" draw_mode="edges" />
    </regions>
   </material>
   <material name="Polysilicon" contoured="false" >
    <regions>
     <region name="gate_poly" draw_mode="edges" />
    </regions>
   </material>
  </materials>
  <contacts>
   <contact name="Aluminum" contoured="false" />
  </contacts>
  <cutplanes>
   <cutplane hidden="false" >
    <xy_plane position="0" />
   </cutplane>
  </cutplanes>
  <isosurfaces draw_mode="solid" >
   <isosurface draw_mode="solid" impurity="Net Doping" value="0" />
  </isosurfaces>
 </structure>
</setfile>
)xml");
}

bool writeFinFetSample(const QString& folder, const FinFetOptions& options, QString* error, int32_t* tetrahedra)
{
    auto fail = [error](const QString& cause) {
        if (error)
            *error = cause;
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("%1: the folder could not be made").arg(folder));
    const std::unique_ptr<KDBStructure> s = buildFinFet(options);
    if (tetrahedra)
        *tetrahedra = s->tetrahedronCount();
    const QString structurePath = QDir(folder).filePath(QLatin1String(kStructureFileName));
    std::string cause;
    if (!s->writeFile(QFile::encodeName(structurePath).constData(), &cause))
        return fail(QStringLiteral("%1: %2").arg(structurePath, QString::fromLocal8Bit(cause.c_str())));

    const QString setPath = QDir(folder).filePath(QLatin1String(kSetFileName));
    DW_SaveFile file;
    const QByteArray text = finFetSetFileText().toUtf8();
    if (!file.open(QFile::encodeName(setPath).constData()) || !file.write(text.constData(), size_t(text.size()))
        || !file.commit())
        return fail(QString::fromLocal8Bit(file.errorString().c_str()));
    return true;
}

} // namespace Sample3D
