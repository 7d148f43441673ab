// libFuzzer entry for the structure-file reader.
#include <structuredb/fuzz/structure_fuzz_read.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kdbStructureFuzzRead(data, size);
    return 0;
}
