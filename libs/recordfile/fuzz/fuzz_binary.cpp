// libFuzzer entry for the binary decoder (built with Clang only).
#include <recordfile/fuzz/fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korFileFuzzRead("korvane.file binary\n", data, size);
    return 0;
}
