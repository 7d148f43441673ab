/*
 * Wraps malloc, calloc, realloc and free so that a refused block becomes an exception and each
 * block's cost reaches the thread's innermost counter. Counters form a stack through a
 * thread-local pointer, so they must end in reverse order of their making, on the thread that made
 * them.
 */
#include <utility/dw_heap.h>

#include <algorithm>
#include <cstdlib>

#include <malloc.h>

namespace {

thread_local DW_KeptBytes* t_counting = nullptr;

// The heap's header beside the usable bytes of each block.
constexpr int64_t kBlockHeader = int64_t(sizeof(std::size_t));

} // namespace

DW_OutOfMemory::DW_OutOfMemory(const char* what, const char* cause)
    : m_text(std::string(what ? what : "heap") + ": " + cause)
{
}

std::string DW_memoryRanOutReason(const std::bad_alloc& failure)
{
    return std::string("There is not enough memory (") + failure.what() + ").";
}

void* DW_heapAllocate(std::size_t bytes, const char* what)
{
    if (bytes == 0)
        return nullptr;
    void* p = std::malloc(bytes);
    if (!p)
        throw DW_OutOfMemory(what);
    DW_KeptBytes::add(DW_KeptBytes::blockBytes(p));
    return p;
}

void* DW_heapAllocateZeroed(std::size_t count, std::size_t size, const char* what)
{
    if (count == 0 || size == 0)
        return nullptr;
    void* p = std::calloc(count, size);
    if (!p)
        throw DW_OutOfMemory(what);
    DW_KeptBytes::add(DW_KeptBytes::blockBytes(p));
    return p;
}

void* DW_heapReallocate(void* block, std::size_t bytes, const char* what)
{
    if (bytes == 0) {
        DW_heapFree(block);
        return nullptr;
    }
    // Read first, since realloc may free the old block, whose size could then no longer be asked.
    const int64_t before = DW_KeptBytes::blockBytes(block);
    // While the bytes move, the old block and the new one are both held.
    const int64_t moving = block ? int64_t(bytes) + kBlockHeader : 0;
    DW_KeptBytes::add(moving);
    void* p = std::realloc(block, bytes);
    // Taken back before the failure test: a refused resize leaves the count unchanged, though the
    // peak may have risen.
    DW_KeptBytes::add(-moving);
    if (!p)
        throw DW_OutOfMemory(what);
    DW_KeptBytes::add(DW_KeptBytes::blockBytes(p) - before);
    return p;
}

void DW_heapFree(void* block) noexcept
{
    if (!block)
        return;
    // A block taken before the counter began still lowers it, so the count can fall below zero.
    DW_KeptBytes::add(-DW_KeptBytes::blockBytes(block));
    std::free(block);
}

DW_KeptBytes::DW_KeptBytes() : m_outer(t_counting) { t_counting = this; }

DW_KeptBytes::~DW_KeptBytes()
{
    t_counting = m_outer;
    if (m_outer) {
        // Must precede adding m_bytes: with 100 held outside and an inner peak of 50, the outer
        // peak becomes at least 150.
        m_outer->m_peak = std::max(m_outer->m_peak, m_outer->m_bytes + m_peak);
        m_outer->m_largest = std::max(m_outer->m_largest, m_largest);
        m_outer->m_bytes += m_bytes;
    }
}

void DW_KeptBytes::add(int64_t bytes) noexcept
{
    if (DW_KeptBytes* counting = t_counting) {
        counting->m_bytes += bytes;
        if (counting->m_bytes > counting->m_peak)
            counting->m_peak = counting->m_bytes;
        if (bytes > counting->m_largest)
            counting->m_largest = bytes;
    }
}

int64_t DW_KeptBytes::blockBytes(void* block) noexcept
{
    // With no counter the size query is skipped, as add would drop the result.
    if (!block || !t_counting)
        return 0;
    return int64_t(malloc_usable_size(block)) + kBlockHeader;
}
