#pragma once
// What the portable file front (dw_files.cpp) needs of the host. One source
// per host under its folder (linux/) implements it.

#include <cstdio>
#include <fstream>

namespace DW_platform {

// Narrow route: the path bytes as they are.
int openNarrow(const char* path, int flags, int permission);
FILE* fopenNarrow(const char* path, const char* mode);
bool openBufNarrow(std::filebuf& buf, const char* path, std::ios_base::openmode mode);

// Wide route: the converted UTF-16 path, with the UTF-8 original beside it for
// hosts whose file system takes UTF-8 bytes directly. The mode has been cut to
// at most 79 characters.
int openWide(const char16_t* widePath, const char* utf8Path, int flags, int permission);
FILE* fopenWide(const char16_t* widePath, const char* utf8Path, const char16_t* wideMode);
bool openBufWide(std::filebuf& buf, const char16_t* widePath, const char* utf8Path,
                 std::ios_base::openmode mode);

} // namespace DW_platform
