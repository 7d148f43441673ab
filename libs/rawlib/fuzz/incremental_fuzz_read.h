#pragma once
// Reads one fuzz input through the raw library's incremental binary readers.

#include <cstddef>
#include <cstdint>

void rawIncrementalFuzzRead(const uint8_t* data, size_t size);
