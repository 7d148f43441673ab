// libFuzzer entry for the old one-dimensional structure text reader.
#include <misc/fuzz/oldstructure_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    miscOldStructureFuzzRead(data, size);
    return 0;
}
