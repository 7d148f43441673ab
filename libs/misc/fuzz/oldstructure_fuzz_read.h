#pragma once
// Parses one fuzz input as an old one-dimensional structure text.

#include <cstddef>
#include <cstdint>

void miscOldStructureFuzzRead(const uint8_t* data, size_t size);
