// libFuzzer entry for the inflation of an opened ".Z" data file.
#include <zp2d/main/fuzz/gunzip_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zp2dUnlzwFuzzRead(data, size);
    return 0;
}
