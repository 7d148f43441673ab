// libFuzzer entry for the set-file XML parser.
#include <framework/xmlsetfile/fuzz/xml_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xmlSetFileFuzzRead(data, size);
    return 0;
}
