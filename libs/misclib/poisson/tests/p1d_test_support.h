#pragma once
// Helpers of the Poisson solver tests: stack texts built from layers or from
// a doping profile, a message sink in place of standard output, and a
// fixture that reads and initialises a stack the way the library entry does.

#include <misclib/poisson/p1d_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace p1dtest {

// Thermal voltage and silicon parameters at 300 K as the library defines them.
constexpr double kT300 = 300.0;
double thermalVoltage(double T = kT300);
double siliconNi300();
double siliconPhiI300();

struct Layer {
    int material;
    double thickness; // micrometres
    double Nd = 0.0;
    double Na = 0.0;
};

// Points graded from dxmin at every interface up to dx inside a layer.
std::string stackText(const std::vector<Layer>& layers, double dx = 0.005, double dxmin = 0.0005);

// One silicon layer of the given depth on a uniform mesh, doping (Nd, Na) of
// the depth in micrometres.
std::string profileText(double depth, int points, const std::function<void(double, double*, double*)>& doping);

// Everything the library prints goes here while a Sink lives.
struct Sink {
    Sink();
    ~Sink();
    static std::string text;
    static int print(const char* format, ...);
};

// A stack read from a text and initialised, with the process-wide state reset
// first and released afterwards.
struct Initialised {
    p1d_stack stack{};
    double Vt = 0.0;
    explicit Initialised(const std::string& text, double T = kT300, bool boltzmann = false);
    ~Initialised();
    int firstNode(int cls) const;
    int lastNode(int cls) const;
    double depth(int node) const { return stack.x[stack.nodes[node].point]; }
};

// Runs the call over an existing target in the folder while every write past
// a few bytes fails as on a full disk: success when the target is byte for
// byte what it was, nothing else is left in the folder and the messages name
// the cause.
::testing::AssertionResult failedWriteKeepsTarget(const std::string& folder, const std::string& target,
                                                  const std::function<void()>& call);

} // namespace p1dtest
