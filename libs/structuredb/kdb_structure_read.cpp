// The structure file reader fills a structure from an open record-file input.
// It is not part of this build yet; reading reports that and leaves the
// structure empty.
#include "kdb_structure.h"

#include <iostream>

void KDBStructure::read(KorFileIstream*)
{
    std::cerr << "KDBStructure::read: the structure file reader is not available\n";
}
