/*
 * Gives the solver tests their inputs, their reference values and their checks on failed writes.
 * Structure text built here goes either to the library entry or to Initialised, which parses it
 * and initialises a stack for tests of the inner steps. Sink and Initialised change library-wide
 * state, the print function in one and the settings and shared result in the other, and their
 * destructors put defaults back. Their scopes therefore bound the change, and two objects of the
 * same kind should not overlap.
 */
#include <misclib/poisson/tests/p1d_test_support.h>

#include <testsupport/file_size_limit.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace p1dtest {

// Static because p1d_print is a plain function pointer with no room for an object.
std::string Sink::text;

Sink::Sink()
{
    text.clear();
    p1d_print = &Sink::print;
}

Sink::~Sink()
{
    // Restores printf, not the function that was installed before, so a Sink nested in another
    // would leave the outer one without messages.
    p1d_print = std::printf;
}

int Sink::print(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Text beyond 2047 characters is cut, while the returned count is the full length, as with
    // printf.
    text += buffer;
    return n;
}

double thermalVoltage(double T)
{
    return T * P1D_K / P1D_Q;
}

namespace {
// Effective density of states per cm^3 for a relative mass; the factor applies at 300 K, so there
// is no temperature argument.
double dos(double mass) { return 2.5409333e19 * std::pow(mass, 1.5); }
} // namespace

double siliconNi300()
{
    const double Eg = 1.206 - 2.73e-4 * 300.0;
    // The gap is 1.1241 eV at 300 K, which gives about 1.09e10 per cm^3.
    return std::sqrt(dos(1.09) * dos(1.15) * std::exp(-Eg / thermalVoltage()));
}

double siliconPhiI300()
{
    const double Eg = 1.206 - 2.73e-4 * 300.0;
    return 4.17 + Eg / 2.0 + thermalVoltage() / 2.0 * std::log(dos(1.09) / dos(1.15));
}

namespace {

// Mesh offsets within one layer, with steps growing by 1.2 from both ends up to dx. For thickness
// 0.05, dxmin 0.005 and dx 0.01 the steps are 0.005, 0.006 and 0.0072; the middle 0.0136 is split
// into two, giving nine offsets. Both step sizes must be positive, or the loop would not end.
std::vector<double> offsets(double thickness, double dxmin, double dx)
{
    std::vector<double> sizes;
    double size = std::min(dxmin, dx), sum = 0.0;
    while (sum + size <= thickness / 2.0) {
        sizes.push_back(size);
        sum += size;
        size = std::min(size * 1.2, dx);
    }
    const double middle = thickness - 2.0 * sum;
    // A middle that the graded steps already cover needs no piece of its own.
    const int pieces = middle > 1e-9 * thickness ? std::max(1, int(std::ceil(middle / dx - 1e-9))) : 0;
    std::vector<double> out{0.0};
    for (double s : sizes)
        out.push_back(out.back() + s);
    for (int i = 0; i < pieces; ++i)
        out.push_back(out.back() + middle / pieces);
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it)
        out.push_back(out.back() + *it);
    // Removes the accumulated rounding error, so the layer ends exactly at its thickness.
    out.back() = thickness;
    return out;
}

} // namespace

std::string stackText(const std::vector<Layer>& layers, double dx, double dxmin)
{
    std::vector<double> x;
    std::ostringstream nodes;
    nodes.precision(12);
    int previous = -1;
    double top = 0.0;
    for (const Layer& layer : layers) {
        const std::vector<double> at = offsets(layer.thickness, dxmin, dx);
        size_t first = 0;
        if (!x.empty()) {
            // The boundary point already exists. A new material gets a second node on it; with the
            // same material the node is shared and keeps the doping of the layer above.
            if (layer.material != previous)
                nodes << "n " << x.size() - 1 << " " << layer.material << " " << layer.Nd << " " << layer.Na << "\n";
            first = 1;
        }
        for (size_t i = first; i < at.size(); ++i) {
            x.push_back(top + at[i]);
            nodes << "n " << x.size() - 1 << " " << layer.material << " " << layer.Nd << " " << layer.Na << "\n";
        }
        top += layer.thickness;
        previous = layer.material;
    }
    std::ostringstream text;
    text.precision(15);
    for (size_t i = 0; i < x.size(); ++i)
        text << "c " << i + 1 << " " << x[i] << " 0 0\n";
    text << "s 2 71 72\n" << nodes.str();
    return text.str();
}

// Needs at least two points, because the spacing divides by points - 1. Doping starts at zero, so
// the callback may set just one of the two values.
std::string profileText(double depth, int points, const std::function<void(double, double*, double*)>& doping)
{
    std::ostringstream c, n;
    c.precision(15);
    n.precision(12);
    for (int i = 0; i < points; ++i) {
        const double x = depth * i / (points - 1);
        double Nd = 0.0, Na = 0.0;
        doping(x, &Nd, &Na);
        c << "c " << i + 1 << " " << x << " 0 0\n";
        n << "n " << i << " 3 " << Nd << " " << Na << "\n";
    }
    return c.str() + "s 2 71 72\n" + n.str();
}

Initialised::Initialised(const std::string& text, double T, bool boltzmann)
{
    // The reset must come before the Boltzmann choice, which it would undo, and that choice must
    // precede p1d_initialize.
    p1d_reset_settings();
    p1d_free_result(p1d_result_object());
    if (boltzmann)
        p1d_fermi_dirac = 0;
    p1d_parse_structure_text(&stack, text.c_str());
    p1d_initialize(&stack, T, &Vt);
}

Initialised::~Initialised()
{
    p1d_free_stack(&stack);
    p1d_free_result(p1d_result_object());
    p1d_reset_settings();
}

// Returns the topmost node whose region has this class, or -1 if there is none.
int Initialised::firstNode(int cls) const
{
    for (int k = 0; k < stack.node_count; ++k)
        if (stack.regions[stack.nodes[k].region].cls == cls)
            return k;
    return -1;
}

int Initialised::lastNode(int cls) const
{
    for (int k = stack.node_count - 1; k >= 0; --k)
        if (stack.regions[stack.nodes[k].region].cls == cls)
            return k;
    return -1;
}

namespace {

// A missing file reads as empty, so a target that has vanished also counts as changed.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

::testing::AssertionResult failedWriteKeepsTarget(const std::string& folder, const std::string& target,
                                                  const std::function<void()>& call)
{
    // Shorter than any header the writers start with.
    constexpr rlim_t kWritableBytes = 24;
    const std::string path = folder + "/" + target;
    const std::string old = "old contents the user keeps\n";
    {
        // The old text is 28 bytes, more than the limit allows, so it is written and closed before
        // the limit starts.
        std::ofstream out(path, std::ios::binary);
        out << old;
    }
    Sink sink;
    {
        // The limit ends with this block, so the checks and their output run without it.
        ScopedFileSizeLimit full(kWritableBytes);
        if (!full.active())
            return ::testing::AssertionFailure() << "no write limit";
        call();
    }
    if (contents(path) != old)
        return ::testing::AssertionFailure() << target << " changed to:\n" << contents(path);
    const std::vector<std::string> left = entries(folder);
    // Also catches a partly written temporary file left behind; the folder must hold nothing else
    // beforehand.
    if (left != std::vector<std::string>{target}) {
        std::string names;
        for (const std::string& name : left)
            names += " " + name;
        return ::testing::AssertionFailure() << "left in the folder:" << names;
    }
    if (Sink::text.find(path + ": File too large") == std::string::npos)
        return ::testing::AssertionFailure() << "no cause in: " << Sink::text;
    return ::testing::AssertionSuccess();
}

} // namespace p1dtest
