#pragma once
// Files of every shape whose open the program must hold to their size: the
// structure files whose open makes much from little (layers of z-planes, a
// mesh given by tables, a grid from parameters, a region, a material or an
// electrode per element in 2D and 3D, points that coincide, a
// cross-section of a material per point, tables without rows or of new
// quantities each) and the set files of every kind, each written at the
// size asked for. The open-cost tests write them small, the benchmark and
// scripts/open-costs.sh (through the bench driver open_shape) at 20 MB; one
// generator per shape serves both.

#include <cstddef>
#include <string>
#include <vector>

namespace ZpTest {

struct OpenShape {
    // The name the driver and the tests know the shape by.
    const char* name;
    // The file's name ending, which the program reads its kind from.
    const char* suffix;
    // The view its open makes.
    int dimension;
    // A set file's structure (a file of samples/) that it is applied to;
    // null for a structure file, which is opened alone.
    const char* structure;
    // Whether a few bytes of the file declare far more than they hold (a
    // layered structure of as many planes as points): its open is refused,
    // or held to a bound of its own, rather than grown in proportion.
    bool declares;
    // Whether its open must draw it: a valid file within every limit whose
    // view has something to show. Else it may be refused with its reason
    // (nothing to show, no line that runs, more declared than it holds).
    bool drawn;
    // What its bytes hold, for the figures' readers.
    const char* what;
    // The file's text, about `bytes` long (at least the shape's smallest).
    std::string (*text)(std::size_t bytes);
};

// Every shape, structure files first.
const std::vector<OpenShape>& openShapes();
// The shape of that name, or null.
const OpenShape* openShape(const std::string& name);
// Writes the shape's text of about `bytes` to path; false with the reason.
bool writeOpenShape(const OpenShape& shape, std::size_t bytes, const std::string& path, std::string* error);

} // namespace ZpTest
