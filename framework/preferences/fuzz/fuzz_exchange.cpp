// libFuzzer entry for the preference exchange file reader.
#include <framework/preferences/fuzz/exchange_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prefsExchangeFuzzRead(data, size);
    return 0;
}
