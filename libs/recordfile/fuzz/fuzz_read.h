#pragma once
// Reads one fuzz input as a record file: the header line picks the decoder,
// then every record and item is read and converted.

#include <cstddef>
#include <cstdint>

void korFileFuzzRead(const char* header, const uint8_t* data, size_t size);
