// libFuzzer entry for the inflation of an opened ".gz" data file.
#include <zp2d/main/fuzz/gunzip_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zp2dGunzipFuzzRead(data, size);
    return 0;
}
