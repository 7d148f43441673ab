/*
 * Both failures throw one exception type, differing only in cause text.
 */
#include <utility/dw_growth.h>

#include <utility/dw_heap.h>

void DW_sizeOverflow(const char* what) { throw DW_OutOfMemory(what, "size overflow"); }

void DW_outOfMemory(const char* what) { throw DW_OutOfMemory(what); }
