#pragma once
// Reads one fuzz input as a structure file into a 2D data set: the structure
// reader, then the conversion that drops indices naming nothing. Shared by
// the libFuzzer target and the replay test.

#include <cstddef>
#include <cstdint>

void ktfConversionFuzzRead(const uint8_t* data, size_t size);
