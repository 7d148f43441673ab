// libFuzzer entry for the incremental readers (built with Clang only).
#include "incremental_fuzz_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rawIncrementalFuzzRead(data, size);
    return 0;
}
