#pragma once
// Runs one fuzz input through the incremental binary readers (the fuzz
// target's entry and the replay test share it).

#include <cstddef>
#include <cstdint>

void rawFuzzIncremental(const uint8_t* data, size_t size);
