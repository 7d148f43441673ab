#pragma once
// The heap of the in-house libraries: their containers, strings and records
// take and give back their blocks here. A block that cannot be had is a
// failure its caller hears (DW_OutOfMemory, a std::bad_alloc that names who
// asked), never the end of the process; and a thread that counts what it
// keeps (DW_KeptBytes: a reader of an outside file, whose file's size
// bounds what it may build) sees every block taken and given back.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

// A block the heap would not give: what() is "<what>: out of memory" (or
// "<what>: size overflow" for a size no block can have).
class DW_OutOfMemory : public std::bad_alloc {
public:
    explicit DW_OutOfMemory(const char* what, const char* cause = "out of memory");
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

// Why work was refused for want of memory, in the words every refusal of a
// failed allocation gives (a file's read, a request, an image), one
// sentence: "There is not enough memory (KDBGrowArray: out of memory)."
std::string DW_memoryRanOutReason(const std::bad_alloc& failure);

// Blocks of the heap: malloc's, counted. Each throws DW_OutOfMemory (naming
// what) when the heap has no such block; a size of 0 gives null.
void* DW_heapAllocate(std::size_t bytes, const char* what);
void* DW_heapAllocateZeroed(std::size_t count, std::size_t size, const char* what);
// The block resized, its bytes kept (null: a new block; 0: freed, null).
// On failure the old block stays as it was.
void* DW_heapReallocate(void* block, std::size_t bytes, const char* what);
void DW_heapFree(void* block) noexcept;

// Objects of a class derived from this come from the counted heap.
struct DW_HeapObject {
    static void* operator new(std::size_t bytes) { return DW_heapAllocate(bytes ? bytes : 1, "object"); }
    static void* operator new[](std::size_t bytes) { return DW_heapAllocate(bytes ? bytes : 1, "object array"); }
    static void operator delete(void* block) noexcept { DW_heapFree(block); }
    static void operator delete[](void* block) noexcept { DW_heapFree(block); }
};

// The counted heap as a standard allocator, for the standard containers
// that hold what a reader keeps.
template <typename T>
struct DW_HeapAllocator {
    using value_type = T;
    DW_HeapAllocator() = default;
    template <typename U>
    DW_HeapAllocator(const DW_HeapAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw DW_OutOfMemory("DW_HeapAllocator", "size overflow");
        return static_cast<T*>(DW_heapAllocate(n * sizeof(T), "DW_HeapAllocator"));
    }
    void deallocate(T* block, std::size_t) noexcept { DW_heapFree(block); }
    template <typename U>
    bool operator==(const DW_HeapAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const DW_HeapAllocator<U>&) const noexcept
    {
        return false;
    }
};

// Counts, while it lives, the bytes the calling thread's in-house blocks
// hold: those taken less those given back, each at what the heap spends on
// it (its usable bytes and its header), so that a million small blocks cost
// what they cost. Blocks of the structure database's element pool are
// counted by that pool at their size. One counts at a time on a thread; an
// inner one adds its count to the outer one as it ends.
class DW_KeptBytes {
public:
    DW_KeptBytes();
    ~DW_KeptBytes();
    DW_KeptBytes(const DW_KeptBytes&) = delete;
    DW_KeptBytes& operator=(const DW_KeptBytes&) = delete;

    // Held now, and the most held at once so far (a block being resized
    // counts twice while its bytes move).
    int64_t bytes() const { return m_bytes; }
    int64_t peak() const { return m_peak; }
    // The largest block taken so far: a list grows by half again, so that
    // its next growth holds its block and one half as large again at once.
    int64_t largestBlock() const { return m_largest; }
    // What the count may reach before any further block comes: now, plus the
    // growth of the largest block by half again while both are held.
    int64_t withNextGrowth() const { return m_bytes + m_largest + m_largest / 2; }

    // Adds to the count of the calling thread (nothing when none counts).
    static void add(int64_t bytes) noexcept;
    // What the heap spends on a block it gave (null: nothing).
    static int64_t blockBytes(void* block) noexcept;

private:
    int64_t m_bytes = 0;
    int64_t m_peak = 0;
    int64_t m_largest = 0;
    DW_KeptBytes* m_outer;
};
