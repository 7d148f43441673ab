#pragma once
// Parses one fuzz input as a set-file XML document, as either document type.

#include <cstddef>
#include <cstdint>

void xmlSetFileFuzzRead(const uint8_t* data, size_t size);
