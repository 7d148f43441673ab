#pragma once
// Detects the kind of one fuzz input written as a data file: the first byte
// picks the file's name (the ".csv" rule looks at it), the rest is the file.

#include <cstddef>
#include <cstdint>

void ktfFileKindFuzzRead(const uint8_t* data, size_t size);
