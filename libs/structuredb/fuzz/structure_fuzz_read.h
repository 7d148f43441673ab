#pragma once
// Reads one fuzz input as a whole structure file through the structure's
// public read entry point, post-read repairs included.

#include <cstddef>
#include <cstdint>

void kdbStructureFuzzRead(const uint8_t* data, size_t size);
