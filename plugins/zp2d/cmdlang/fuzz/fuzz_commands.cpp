// libFuzzer entry for the command language: legacy set-file lines, formulas,
// user functions and the definitions file (the entry the replay test shares).
#include <zp2d/cmdlang/tests/zpcs_fuzz_target.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zpcsFuzzOneInput(data, size);
    return zpcsFuzzFunctions(data, size);
}
