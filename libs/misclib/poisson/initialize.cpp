// Material parameters by code and temperature, and the initialisation that
// turns a freshly read stack into the starting state of every solve: contact
// kinds, doping, neutral carriers, sheets, conductor potentials and the
// result's layer and sheet lists.

#include <misclib/poisson/p1d_internal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The structure database's material codes end at 89.
constexpr int kLastMaterialCode = 89;
// Density-of-states masses of silicon every 50 K from 50 K to 500 K.
constexpr double kMassStep = 50.0;
// Both limits are inclusive and tie to the tables below: entry i belongs to 50 + 50 * i K, so the
// ten entries end exactly at 500 K. Limits, step and both tables must change together.
constexpr double kMassTemperatureLow = 50.0;
constexpr double kMassTemperatureHigh = 500.0;
constexpr double kElectronMass[] = {1.06, 1.06, 1.07, 1.08, 1.08, 1.09, 1.10, 1.11, 1.12, 1.13};
constexpr double kHoleMass[] = {0.69, 0.83, 0.95, 1.03, 1.10, 1.15, 1.19, 1.23, 1.29, 1.29};
// Effective density of states of a unit mass at 300 K, cm^-3.
constexpr double kDosAt300 = 2.5409333e19;
// Default work functions (eV) of metals and of polysilicon taken as a metal.
constexpr double kMetalWorkFunction = 4.1;
constexpr double kPolyWorkFunction = 4.17;
constexpr double kSiliconAffinity = 4.17;

bool isMetalCode(int code)
{
    return code == 6 || (code >= 10 && code <= 21) || (code >= 80 && code <= 89);
}

void setRegion(p1d_region* r, int cls, double eps, double gap, double ni, double Nc, double Nv, double affinity)
{
    r->cls = cls;
    r->eps = eps;
    r->band_gap = gap;
    r->ni = ni;
    r->Nc = Nc;
    r->Nv = Nv;
    r->affinity = affinity;
}

// Gap in eV from three fitted pieces that meet to within about 1 meV at 190 K and 250 K. At 300 K
// the last piece gives 1.206 - 0.0819 = 1.1241.
double siliconGap(double T)
{
    if (T < 190.0)
        return 1.17 + 1.059e-5 * T - 6.05e-7 * T * T;
    if (T < 250.0)
        return 1.1785 - 9.025e-5 * T - 3.05e-7 * T * T;
    return 1.206 - 2.73e-4 * T;
}

void initSilicon(p1d_region* r, double T, double Vt)
{
    double me = 0.0, mh = 0.0;
    // On failure the region keeps its old values, so callers have to check p1d_error_state before
    // using it.
    if (!p1d_dos_masses(T, &me, &mh))
        return;
    const double Eg = siliconGap(T);
    const double scale = std::pow(T / 300.0, 1.5);
    const double Nc = kDosAt300 * std::pow(me, 1.5) * scale;
    const double Nv = kDosAt300 * std::pow(mh, 1.5) * scale;
    // Eg in eV over Vt in volts is dimensionless, so ni follows from ni * ni = Nc * Nv * exp(-Eg /
    // Vt).
    setRegion(r, P1D_SEMICONDUCTOR, P1D_EPS_SI, Eg, std::sqrt(Nc * Nv * std::exp(-Eg / Vt)), Nc, Nv,
              kSiliconAffinity);
}

// Zero means no override was given; any other value replaces the default for metals and metallic
// polysilicon alike.
double workFunction(double materialDefault)
{
    return p1d_gate_work_function != 0.0 ? p1d_gate_work_function : materialDefault;
}

void say(const char* text)
{
    if (p1d_verbose)
        std::printf("%s", text);
}

} // namespace

bool p1d_dos_masses(double T, double* me, double* mh)
{
    // The range test is written in negated form so that a NaN temperature is rejected too.
    if (!(T >= kMassTemperatureLow && T <= kMassTemperatureHigh)) {
        P1D_FATAL("Temperature out of range");
        return false;
    }
    int i = static_cast<int>((T - kMassTemperatureLow) / kMassStep);
    const int last = static_cast<int>(sizeof kElectronMass / sizeof kElectronMass[0]) - 1;
    // At exactly 500 K the index would be 9 and the interpolation would read past the tables.
    // Stepping back to 8 makes f = 1, which yields the last entry. At 320 K, i = 5 and f = 0.4, so
    // the electron mass is 1.09 + 0.4 * 0.01 = 1.094.
    if (i >= last)
        i = last - 1;
    const double f = (T - (kMassTemperatureLow + i * kMassStep)) / kMassStep;
    *me = kElectronMass[i] + f * (kElectronMass[i + 1] - kElectronMass[i]);
    *mh = kHoleMass[i] + f * (kHoleMass[i + 1] - kHoleMass[i]);
    return true;
}

// Fills the region from its material code but leaves the contact kind alone, which p1d_initialize
// decides once the neighbouring classes are known.
void p1d_material_init(p1d_region* region, double T, double Vt)
{
    const int code = region->material;
    switch (code) {
    case 0:
        setRegion(region, P1D_INSULATOR, P1D_EPS0, 1000.0, 1.0, 1.0, 1.0, 0.0);
        return;
    case 1:
    case 34:
    case 35:
    case 36:
        setRegion(region, P1D_INSULATOR, 3.4531302e-13, 1000.0, 1.0, 1.0, 1.0, 0.0);
        return;
    case 2:
        say("Si3N4\n");
        setRegion(region, P1D_INSULATOR, 6.640635e-13, 1000.0, 1.0, 1.0, 1.0, 0.0);
        return;
    case 3:
        say("Silicon\n");
        initSilicon(region, T, Vt);
        return;
    case 4:
        // This choice sets the region's class, and so whether its nodes later get doping and
        // carriers or are handled as a contact with a fixed potential.
        if (p1d_poly_is_metal) {
            say("Poly-Metal\n");
            setRegion(region, P1D_CONDUCTOR, P1D_EPS_SI, 1.12, 1.0, 1.0, 1.0, workFunction(kPolyWorkFunction));
        } else {
            say("Poly-Semiconductor\n");
            say("Silicon\n");
            initSilicon(region, T, Vt);
        }
        return;
    default:
        break;
    }
    if (code >= 0 && code <= kLastMaterialCode && isMetalCode(code)) {
        // For a conductor the affinity field holds the work function, which p1d_initialize
        // subtracts from the reference potential of a gate.
        setRegion(region, P1D_CONDUCTOR, P1D_EPS0, 1.0, 1.0, 1.0, 1.0, workFunction(kMetalWorkFunction));
        return;
    }
    char message[96];
    std::snprintf(message, sizeof message, " Material %d is not implemented yet", code);
    P1D_FATAL(message);
}

// Depth of the intrinsic level below vacuum in the last semiconductor region, found by scanning
// backwards. Silicon at 300 K gives 4.17 + 0.562 - 0.001 = 4.731. Without a semiconductor the
// result is 0.
double p1d_reference_potential(const p1d_stack* stack, double Vt)
{
    for (int i = stack->region_count - 1; i >= 0; --i) {
        const p1d_region& r = stack->regions[i];
        if (r.cls == P1D_SEMICONDUCTOR)
            return r.affinity + r.band_gap / 2.0 + (Vt / 2.0) * std::log(r.Nc / r.Nv);
    }
    return 0.0;
}

// Returns one entry per node: the index of the semiconductor node an ohmic conductor touches, or
// -1. Classes and contact kinds must already be set. The caller frees the array; null means the
// allocation failed.
int* p1d_contacted_nodes(const p1d_stack* stack)
{
    const int count = stack->node_count;
    int* touched = P1D_ALLOC(count, int);
    if (!touched)
        return nullptr;
    // A contact prefers the semiconductor below it (the way its kind was
    // decided), else the one above; both found by one pass each way.
    int above = -1;
    // Conductors leave the remembered index alone, so it carries through a pile of adjoining
    // metals, while an insulator breaks the connection.
    for (int i = 0; i < count; ++i) {
        const p1d_node& node = stack->nodes[i];
        const int cls = stack->regions[node.region].cls;
        if (cls == P1D_SEMICONDUCTOR)
            above = i;
        else if (cls != P1D_CONDUCTOR)
            above = -1;
        touched[i] = cls == P1D_CONDUCTOR ? above : -1;
    }
    int below = -1;
    for (int i = count - 1; i >= 0; --i) {
        const p1d_node& node = stack->nodes[i];
        const int cls = stack->regions[node.region].cls;
        if (cls == P1D_SEMICONDUCTOR)
            below = i;
        else if (cls != P1D_CONDUCTOR)
            below = -1;
        // Overwrites the forward result, which gives the semiconductor below its preference. With
        // nodes S S C C S, both C nodes first get 1 and then end at 4.
        if (cls == P1D_CONDUCTOR && below >= 0)
            touched[i] = below;
        if (cls != P1D_CONDUCTOR || stack->regions[node.region].contact != P1D_OHMIC_CONTACT)
            touched[i] = -1;
    }
    return touched;
}

void p1d_initialize(p1d_stack* stack, double T, double* Vt)
{
    if (T <= 0.0)
        P1D_FATAL("T <= 0");
    if (p1d_error_state)
        return;
    *Vt = T * P1D_K / P1D_Q;
    const double vt = *Vt;
    p1d_result* result = p1d_result_object();

    for (int i = 0; i < stack->region_count; ++i) {
        p1d_material_init(&stack->regions[i], T, vt);
        if (p1d_error_state)
            return;
        // Every region starts as a gate contact, even insulators and semiconductors; only
        // conductors can be changed to ohmic below.
        stack->regions[i].contact = P1D_GATE_CONTACT;
    }
    const int last = stack->region_count - 1;
    for (int i = 0; i <= last; ++i) {
        p1d_region& r = stack->regions[i];
        if (r.cls != P1D_CONDUCTOR)
            continue;
        // The region below decides the kind; the one above counts only for the last region, which
        // has nothing below it.
        if (i < last && stack->regions[i + 1].cls == P1D_SEMICONDUCTOR)
            r.contact = P1D_OHMIC_CONTACT;
        if (i == last && i > 0 && stack->regions[i - 1].cls == P1D_SEMICONDUCTOR)
            r.contact = P1D_OHMIC_CONTACT;
    }
    // Spreads the ohmic kind through stacked conductors. Regions are visited in ascending order
    // and look at the next one, so each pass moves the mark up by one: for metal, metal, metal,
    // silicon, region 2 is already ohmic, the first pass marks 1 and the second marks 0.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i <= last; ++i) {
            p1d_region& r = stack->regions[i];
            if (r.cls != P1D_CONDUCTOR)
                continue;
            if (i < last && stack->regions[i + 1].cls == P1D_CONDUCTOR &&
                stack->regions[i + 1].contact == P1D_OHMIC_CONTACT)
                r.contact = P1D_OHMIC_CONTACT;
            if (i == last && i > 0 && stack->regions[i - 1].cls == P1D_CONDUCTOR &&
                stack->regions[i - 1].contact == P1D_OHMIC_CONTACT)
                r.contact = P1D_OHMIC_CONTACT;
        }
    }

    int running = 0;
    result->device_type = 0;
    result->sheet_count = 0;
    for (int i = 0; i <= last; ++i) {
        if (stack->regions[i].contact != P1D_GATE_CONTACT)
            continue;
        // The value is never reset, so a single gate conductor makes the device type -1 for the
        // rest of the scan.
        if (stack->regions[i].cls == P1D_CONDUCTOR)
            running = -1;
        result->device_type = running;
    }

    // A total donor or acceptor column takes precedence over the single species, so that no dopant
    // is counted twice. Each polarity is decided separately: total donors can be combined with
    // boron.
    int donorColumn = -1, acceptorColumn = -1;
    for (int c = 0; c < stack->impurity_count; ++c) {
        if (stack->impurity_codes[c] == P1D_CODE_DONORS)
            donorColumn = c;
        if (stack->impurity_codes[c] == P1D_CODE_ACCEPTORS)
            acceptorColumn = c;
    }

    for (int k = 0; k < stack->node_count; ++k) {
        p1d_node& node = stack->nodes[k];
        // Clearing comes before the class tests because conductor and insulator nodes leave the
        // loop early and keep these values.
        node.interface_charge = node.phi_n = node.phi_p = 0.0;
        node.Na = node.Nd = node.Na_ion = node.Nd_ion = 0.0;
        node.n = node.p = node.nie = node.dEg = node.psi = 0.0;
        node.mu_n = node.mu_p = node.sigma = 0.0;
        node.sheet = -1;
        const p1d_region& region = stack->regions[node.region];
        if (region.cls == P1D_CONDUCTOR) {
            node.type = P1D_TYPE_CONDUCTOR;
            continue;
        }
        if (region.cls != P1D_SEMICONDUCTOR) {
            node.type = P1D_TYPE_INSULATOR;
            continue;
        }
        for (int c = 0; c < stack->impurity_count; ++c) {
            const int code = stack->impurity_codes[c];
            const double v = node.impurities[c];
            if (donorColumn >= 0 ? c == donorColumn
                                 : (code == P1D_CODE_PHOSPHORUS || code == P1D_CODE_ARSENIC || code == P1D_CODE_ANTIMONY))
                node.Nd += v;
            if (acceptorColumn >= 0 ? c == acceptorColumn : code == P1D_CODE_BORON)
                node.Na += v;
        }
        // With carrier 0 or 1, the first semiconductor node replaces the device type found in the
        // contact scan; other carrier values keep it.
        if (result->threshold_carrier == 0)
            result->device_type = 1;
        else if (result->threshold_carrier == 1)
            result->device_type = 2;
        // Must run before the carrier formulas, which divide by node.nie, cleared above.
        p1d_band_gap_narrowing(stack, &node, vt);
        node.Nd_ion = p1d_ionized_density(node.Nd, true, vt);
        node.Na_ion = p1d_ionized_density(node.Na, false, vt);
        const double N = node.Nd_ion - node.Na_ion;
        if (p1d_fermi_dirac) {
            node.psi = vt * p1d_fermi_equilibrium(node.nie, N, region.Nc, region.Nv, &node.n, &node.p);
        } else if (N > 0.0) {
            // Solves neutrality, n - p = N, together with n * p = nie * nie. The majority carrier
            // comes from the root whose terms add, and the minority from the product, which avoids
            // subtracting nearly equal numbers. For N = 1e17 and nie = 1e10, n is about 1e17, p
            // about 1e3, and psi = vt * ln(1e7), about 0.417 V at 300 K.
            node.n = (std::sqrt(N * N + 4.0 * node.nie * node.nie) + N) / 2.0;
            node.p = node.nie * node.nie / node.n;
            node.psi = vt * std::log(node.n / node.nie);
        } else {
            // N = 0 lands here as well, giving n = p = nie, psi = 0 and type P.
            node.p = (std::sqrt(N * N + 4.0 * node.nie * node.nie) - N) / 2.0;
            node.n = node.nie * node.nie / node.p;
            node.psi = -vt * std::log(node.p / node.nie);
        }
        node.type = N > 0.0 ? P1D_TYPE_N : P1D_TYPE_P;
        const int previousType = k > 0 ? stack->nodes[k - 1].type : 0;
        // A sheet is a run of semiconductor nodes of one type. Regions are not compared, so
        // adjoining semiconductor regions of the same type share a sheet; types n, n, p give
        // sheets 0, 0, 1.
        if (k == 0 || previousType <= 0 || previousType != node.type)
            ++result->sheet_count;
        node.sheet = result->sheet_count - 1;
    }
    if (p1d_error_state)
        return;

    const double phiI = p1d_reference_potential(stack, vt);
    int* contacted = p1d_contacted_nodes(stack);
    if (!contacted)
        return;
    // Needs a second loop because a contact copies the potential of a node that may come later in
    // the stack.
    for (int k = 0; k < stack->node_count; ++k) {
        p1d_node& node = stack->nodes[k];
        const p1d_region& region = stack->regions[node.region];
        if (region.cls == P1D_INSULATOR) {
            node.psi = 0.0;
        } else if (region.cls == P1D_CONDUCTOR) {
            if (region.contact == P1D_OHMIC_CONTACT) {
                // An ohmic contact sits at the neutral potential of the
                // semiconductor it touches, so it adds no barrier of its own.
                node.psi = contacted[k] >= 0 ? stack->nodes[contacted[k]].psi : 0.0;
            } else if (region.contact == P1D_GATE_CONTACT) {
                // With silicon at 300 K and a work function of 4.1, the gate starts at 4.731 - 4.1
                // = 0.631 V.
                node.psi = phiI - region.affinity;
            } else {
                std::free(contacted);
                P1D_FATAL("Poisson internal error");
                return;
            }
        }
    }
    std::free(contacted);

    // Counts layers to size the array. The condition must stay identical to the one in the filling
    // loop, or that loop would write past the end. Unlike sheets, layers also split at region
    // borders: oxide over one silicon region with a junction gives three layers but two sheets.
    int layers = 0;
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        const bool semi = stack->regions[node.region].cls == P1D_SEMICONDUCTOR;
        if (k == 0 || node.region != stack->nodes[k - 1].region || (semi && node.type != stack->nodes[k - 1].type))
            ++layers;
    }
    result->layers = P1D_ALLOC(layers, p1d_layer);
    if (!result->layers)
        return;
    result->layer_count = layers;
    int j = -1;
    for (int k = 0; k < stack->node_count; ++k) {
        const p1d_node& node = stack->nodes[k];
        const int cls = stack->regions[node.region].cls;
        const bool semi = cls == P1D_SEMICONDUCTOR;
        if (!(k == 0 || node.region != stack->nodes[k - 1].region || (semi && node.type != stack->nodes[k - 1].type)))
            continue;
        // The first node of a layer supplies its values, since region and, in semiconductors, type
        // stay constant until the next layer starts.
        p1d_layer& layer = result->layers[++j];
        layer.region = node.region;
        layer.material = stack->regions[node.region].material;
        layer.sheet = semi ? node.sheet : -1;
        layer.type = semi ? node.type : 0;
        layer.kind = semi ? P1D_LAYER_SEMICONDUCTOR : cls == P1D_INSULATOR ? P1D_LAYER_INSULATOR : P1D_LAYER_CONDUCTOR;
    }
    // Only the storage is obtained here, one entry for each sheet counted in the node loop;
    // nothing in this function fills the entries.
    result->sheets = P1D_ALLOC(result->sheet_count, p1d_sheet);
}
