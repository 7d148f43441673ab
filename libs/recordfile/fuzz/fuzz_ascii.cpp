// libFuzzer entry for the ascii decoder (built with Clang only).
#include <recordfile/fuzz/fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The whole input, header included: the scan picks the decoder.
    korFileFuzzRead("", data, size);
    return 0;
}
