// libFuzzer entry for the 3D set-file reader.
#include <zp3d/setfile/fuzz/setfile3d_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setFile3DFuzzRead(data, size);
    return 0;
}
