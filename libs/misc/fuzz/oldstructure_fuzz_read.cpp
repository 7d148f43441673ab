#include <misc/fuzz/oldstructure_fuzz_read.h>

#include <misc/misc_oldstructure.h>

#include <string>

void miscOldStructureFuzzRead(const uint8_t* data, size_t size)
{
    // The parser reads a zero-terminated text, as misc_readOldStructure gives it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    misc_freeOldStructure(misc_parseOldStructure(text.c_str()));
}
