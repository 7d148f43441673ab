#pragma once
// One input of the 3D set-file fuzz target: the bytes as a set file's text,
// parsed and applied to a fresh 3D view of the make_cube_str structure.

#include <cstddef>
#include <cstdint>

void setFile3DFuzzRead(const uint8_t* data, size_t size);
