#pragma once
// Reads one fuzz input with one of the 2D data loaders: the first byte picks
// the loader (kLoaderCount of them, by its value modulo the count), the rest
// is the file. Shared by the libFuzzer target and the replay test.

#include <cstddef>
#include <cstdint>

// Statistics, HRX table, user data, CSV, spreadsheet conversion, technology,
// measured data, response surface.
constexpr int kKtfFuzzLoaderCount = 8;

void ktfLoadersFuzzRead(const uint8_t* data, size_t size);
