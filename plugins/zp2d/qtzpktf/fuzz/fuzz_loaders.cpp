// libFuzzer entry for the 2D data loaders (the first byte picks the loader).
#include <zp2d/qtzpktf/fuzz/loaders_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ktfLoadersFuzzRead(data, size);
    return 0;
}
