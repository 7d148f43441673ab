#include "gdb_storage.h"

#include <sys/mman.h>

namespace Zp3d {

namespace {

// The size of a large page, and the least storage worth advising for them.
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
constexpr size_t kLargeStorage = size_t(4) << 20;

} // namespace

void adviseLargePages(void* p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (!p || bytes < kLargeStorage)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace Zp3d
