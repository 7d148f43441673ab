#pragma once
// Reads one fuzz input as a keyword set file into the scene of a small cube.

#include <cstddef>
#include <cstdint>

void legacySetFileFuzzRead(const uint8_t* data, size_t size);
