// libFuzzer entry for the incremental binary readers (built with Clang only).
#include <rawlib/fuzz/raw_fuzz_incremental.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rawFuzzIncremental(data, size);
    return 0;
}
