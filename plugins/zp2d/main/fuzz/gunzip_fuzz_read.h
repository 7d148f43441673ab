#pragma once
// Inflates one fuzz input as an opened ".gz" (or ".Z") data file, in a
// folder of the process's own; whatever it leaves is removed.

#include <cstddef>
#include <cstdint>

void zp2dGunzipFuzzRead(const uint8_t* data, size_t size);
void zp2dUnlzwFuzzRead(const uint8_t* data, size_t size);
