#include <structuredb/kdb_pool.h>

#include <structuredb/kdb_valuearrays.h>

#include <utility/dw_heap.h>

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Blocks are multiples of this: the alignment of every element's fields
// (no element holds a type aligned more strictly than a double or a pointer).
constexpr std::size_t kGrain = 8;
constexpr std::size_t kClasses = KDBPool::maxBlock / kGrain + 1;

// At the start of every chunk. live counts the blocks that are handed out
// or still to be handed out by the thread that carves the chunk; the chunk
// is unmapped when it drops to 0.
struct alignas(64) ChunkHeader {
    std::atomic<int64_t> live;
    std::size_t block = 0; // the size of its blocks
};
static_assert(sizeof(ChunkHeader) <= 64, "the header fits its first 64 bytes");

ChunkHeader* chunkOf(void* block)
{
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(block) & ~(KDBPool::chunkBytes - 1));
}

std::atomic<int64_t> gMappedChunks{0};
std::atomic<int64_t> gMappedSpanBytes{0};

// Which chunk-sized spans of the address space are chunks, one bit each, so
// that a block released by its address alone is told from a heap one. The
// table is reserved once; the system backs only the pages written (a page
// covers 64 GB of addresses).
constexpr unsigned kAddressBits = 48;
constexpr unsigned kChunkShift = 21;
static_assert((std::size_t(1) << kChunkShift) == KDBPool::chunkBytes, "a span is a chunk");
constexpr std::size_t kSpanWords = (std::size_t(1) << (kAddressBits - kChunkShift)) / 64;

std::atomic<uint64_t>* spanTable()
{
    static std::atomic<uint64_t>* const table = [] {
        void* p = mmap(nullptr, kSpanWords * sizeof(uint64_t), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(p);
    }();
    return table;
}

void markSpan(const void* chunk, bool isChunk)
{
    std::atomic<uint64_t>* table = spanTable();
    const uintptr_t span = reinterpret_cast<uintptr_t>(chunk) >> kChunkShift;
    if (!table || span / 64 >= kSpanWords)
        return;
    const uint64_t bit = uint64_t(1) << (span % 64);
    if (isChunk)
        table[span / 64].fetch_or(bit, std::memory_order_release);
    else
        table[span / 64].fetch_and(~bit, std::memory_order_release);
}

bool inChunk(const void* block)
{
    std::atomic<uint64_t>* table = spanTable();
    const uintptr_t span = reinterpret_cast<uintptr_t>(block) >> kChunkShift;
    if (!table || span / 64 >= kSpanWords)
        return false;
    return (table[span / 64].load(std::memory_order_acquire) >> (span % 64)) & 1;
}

// A chunk aligned to its own size, so that a block finds its header by
// masking its address; advised for large pages when many blocks of its size
// are wanted (a small structure must not cost a large page per size).
ChunkHeader* mapChunk(bool largePages)
{
    const std::size_t span = 2 * KDBPool::chunkBytes;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + KDBPool::chunkBytes - 1) & ~(KDBPool::chunkBytes - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    const uintptr_t end = start + span;
    if (end > aligned + KDBPool::chunkBytes)
        munmap(reinterpret_cast<void*>(aligned + KDBPool::chunkBytes), end - aligned - KDBPool::chunkBytes);
#ifdef MADV_HUGEPAGE
    if (largePages)
        madvise(reinterpret_cast<void*>(aligned), KDBPool::chunkBytes, MADV_HUGEPAGE);
#else
    (void)largePages;
#endif
    gMappedChunks.fetch_add(1, std::memory_order_relaxed);
    markSpan(reinterpret_cast<void*>(aligned), true);
    return new (reinterpret_cast<void*>(aligned)) ChunkHeader();
}

void drop(ChunkHeader* chunk, int64_t blocks)
{
    if (blocks > 0 && chunk->live.fetch_sub(blocks, std::memory_order_acq_rel) == blocks) {
        chunk->~ChunkHeader();
        markSpan(chunk, false);
        munmap(chunk, KDBPool::chunkBytes);
        gMappedChunks.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Where a thread carves the blocks of one size class.
struct Cursor {
    ChunkHeader* chunk;
    char* next;
    char* end;
    std::size_t block;
    int64_t chunks;   // chunks this thread carved blocks of this size from
    int64_t expected; // blocks still expected (0: no expectation)
};

// Plain data, so that it stays usable at thread exit after the retirer ran.
thread_local Cursor tCursors[kClasses];

void retire(Cursor& c)
{
    if (c.chunk)
        drop(c.chunk, int64_t((c.end - c.next) / std::ptrdiff_t(c.block)));
    const int64_t chunks = c.chunks, expected = c.expected;
    c = Cursor{};
    c.chunks = chunks;
    c.expected = expected;
}

// Gives the unused blocks of the thread's chunks back when the thread ends.
struct Retirer {
    ~Retirer()
    {
        for (Cursor& c : tCursors)
            retire(c);
    }
};
thread_local Retirer tRetirer;

} // namespace

void* KDBPool::allocate(std::size_t size)
{
    if (size > maxBlock || size == 0)
        return DW_heapAllocate(size ? size : 1, "KDBPool");
    const std::size_t block = (size + kGrain - 1) / kGrain * kGrain;
    Cursor& c = tCursors[block / kGrain];
    if (c.next == c.end) {
        (void)&tRetirer; // the retirer exists for every thread that carves
        retire(c);
        const std::size_t blocks = (chunkBytes - sizeof(ChunkHeader)) / block;
        // Large pages from the second chunk on, unless the blocks still
        // expected leave this one part empty.
        const bool filled = c.expected == 0 || c.expected >= int64_t(blocks);
        ChunkHeader* chunk = mapChunk(c.chunks > 0 && filled);
        char* first = reinterpret_cast<char*>(chunk) + sizeof(ChunkHeader);
        chunk->live.store(int64_t(blocks), std::memory_order_relaxed);
        chunk->block = block;
        c = Cursor{chunk, first, first + blocks * block, block, c.chunks + 1, c.expected};
    }
    if (c.expected > 0)
        --c.expected;
    void* p = c.next;
    c.next += block;
    DW_KeptBytes::add(int64_t(block));
    return p;
}

void KDBPool::expectBlocks(std::size_t size, int64_t count) noexcept
{
    if (size > maxBlock || size == 0)
        return;
    const std::size_t block = (size + kGrain - 1) / kGrain * kGrain;
    tCursors[block / kGrain].expected = count > 0 ? count : 0;
}

void KDBPool::release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size > maxBlock || size == 0) {
        DW_heapFree(block);
        return;
    }
    DW_KeptBytes::add(-int64_t((size + kGrain - 1) / kGrain * kGrain));
    ChunkHeader* chunk = chunkOf(block);
    Cursor& c = tCursors[(size + kGrain - 1) / kGrain];
    if (c.chunk == chunk && c.next != c.end) {
        // The chunk this thread is carving: once every block carved from it
        // is back, carving starts over at its beginning, so that a structure
        // read after one freed reuses the pages the chunk already holds.
        // (Blocks still to carve keep the chunk mapped; a chunk carved to its
        // end goes back as any other.)
        char* first = reinterpret_cast<char*>(chunk) + sizeof(ChunkHeader);
        const int64_t uncarved = int64_t((c.end - c.next) / std::ptrdiff_t(c.block));
        if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) - 1 == uncarved) {
            // No carved block is out: no other thread can touch the count.
            chunk->live.store(int64_t((c.end - first) / std::ptrdiff_t(c.block)), std::memory_order_relaxed);
            c.next = first;
        }
        return;
    }
    drop(chunk, 1);
}

void KDBPool::adviseLargePages(void* p, std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    if (!p || bytes < largeStorage)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + chunkBytes - 1) & ~(chunkBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(chunkBytes - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

std::size_t KDBPool::mappedBytes()
{
    return std::size_t(gMappedChunks.load(std::memory_order_relaxed)) * chunkBytes +
           std::size_t(gMappedSpanBytes.load(std::memory_order_relaxed));
}

void* KDBPool::mapSpan(std::size_t bytes, bool largePages)
{
    const std::size_t span = bytes + chunkBytes;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + chunkBytes - 1) & ~(chunkBytes - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + span > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), start + span - aligned - bytes);
#ifdef MADV_HUGEPAGE
    if (largePages)
        madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#else
    (void)largePages;
#endif
    gMappedSpanBytes.fetch_add(int64_t(bytes), std::memory_order_relaxed);
    DW_KeptBytes::add(int64_t(bytes));
    return reinterpret_cast<void*>(aligned);
}

void KDBPool::unmapSpan(void* span, std::size_t bytes) noexcept
{
    if (!span)
        return;
    munmap(span, bytes);
    gMappedSpanBytes.fetch_sub(int64_t(bytes), std::memory_order_relaxed);
    DW_KeptBytes::add(-int64_t(bytes));
}

// Without a span table (its reservation refused) every array is the heap's.
// Builds with a sanitizer take every array from malloc: a release by any
// other means (delete[]) is reported there.
double* KDBValueArrays::allocate(int32_t n)
{
    if (n <= 0)
        return nullptr;
    const std::size_t bytes = std::size_t(n) * sizeof(double);
    if (KDBPool::inUse && bytes <= KDBPool::maxBlock && spanTable())
        return static_cast<double*>(KDBPool::allocate(bytes));
    return static_cast<double*>(DW_heapAllocate(bytes, "KDBValueArrays"));
}

double* KDBValueArrays::allocateZeroed(int32_t n)
{
    double* values = allocate(n);
    if (values)
        std::memset(values, 0, std::size_t(n) * sizeof(double));
    return values;
}

void KDBValueArrays::release(double* values) noexcept
{
    if (!values)
        return;
    if (inChunk(values))
        KDBPool::release(values, chunkOf(values)->block);
    else
        DW_heapFree(values);
}
