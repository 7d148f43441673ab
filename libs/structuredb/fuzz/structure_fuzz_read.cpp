/*
 * Copies the fuzz bytes into a string stream and has a fresh structure read them on each call.
 */
#include <structuredb/fuzz/structure_fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <structuredb/kdb_structure.h>

#include <sstream>
#include <string>

void kdbStructureFuzzRead(const uint8_t* data, size_t size)
{
    ZpQuietOutput quiet;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    KDBStructure structure;
    structure.readStream(in);
}
