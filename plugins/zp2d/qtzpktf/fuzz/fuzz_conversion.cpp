// libFuzzer entry for the 2D structure conversion (structure file to data set).
#include <zp2d/qtzpktf/fuzz/conversion_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ktfConversionFuzzRead(data, size);
    return 0;
}
