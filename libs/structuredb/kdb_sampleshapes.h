#pragma once
// Structure files of the shapes whose open once cost more than linear time
// (a region or material for every cell, points at one position, tables by
// the hundred thousand), written as text of about a given size: for the
// benchmarks, the tests and kdbtool, so that such files are made from a
// shell without any other program.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace KDBSampleShapes {

struct Shape {
    const char* name;
    const char* description;
    // Writes a file of about `bytes` bytes (the shape's smallest when bytes
    // is smaller); the stream's state says whether it was written.
    void (*write)(std::ostream& out, int64_t bytes);
};

// Every shape, in a fixed order.
const std::vector<Shape>& shapes();
// The shape of this name, or null.
const Shape* shape(const std::string& name);

} // namespace KDBSampleShapes
