#pragma once
// Reads one fuzz input as a preference exchange file (".spf") with the
// checked reader. Shared by the libFuzzer target and the replay test.

#include <cstddef>
#include <cstdint>

void prefsExchangeFuzzRead(const uint8_t* data, size_t size);
