// libFuzzer entry for the detection of a 2D data file's kind.
#include <zp2d/qtzpktf/fuzz/filekind_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ktfFileKindFuzzRead(data, size);
    return 0;
}
