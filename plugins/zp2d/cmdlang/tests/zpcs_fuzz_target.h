#pragma once
// One hostile input through everything that reads outside text in the
// command language: the scanner over all its bytes, a whole evaluation and a
// formula evaluation; and through the user functions: macro expansion, the
// evaluation of a function over a small mesh and the definitions file.
// Shared by the replay test and the libFuzzer target.

#include <cstddef>
#include <cstdint>

int zpcsFuzzOneInput(const uint8_t* data, size_t size);
int zpcsFuzzFunctions(const uint8_t* data, size_t size);
