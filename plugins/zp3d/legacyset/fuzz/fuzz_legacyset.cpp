// libFuzzer entry for the keyword set-file reader of 3D views.
#include <zp3d/legacyset/fuzz/legacyset_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    legacySetFileFuzzRead(data, size);
    return 0;
}
