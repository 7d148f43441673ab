#include <utility/dw_growth.h>

#include <cstdio>
#include <cstdlib>

void DW_sizeOverflow(const char* what)
{
    std::fprintf(stderr, "%s: size overflow\n", what);
    std::abort();
}

void DW_outOfMemory(const char* what)
{
    std::fprintf(stderr, "%s: out of memory\n", what);
    std::abort();
}
