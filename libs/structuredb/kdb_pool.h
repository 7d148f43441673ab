#pragma once
// Storage of the structure database's elements (points, nodes, edges and
// mesh elements): fixed-size blocks carved from large chunks, without a
// header per block, in memory the system may back with large pages.
//
// A structure of a million elements then costs one system allocation per
// chunk instead of one heap allocation per element, and its memory is
// provided in large steps: on a virtual machine, faulting in memory page by
// page can cost more than reading the file. Each thread carves blocks from
// chunks of its own, without a lock; a chunk goes back to the system when
// its last block is released (by any thread). Released blocks are not
// reused before that: elements are mostly made and freed together, with
// their structure.

#include <cstddef>
#include <cstdint>

namespace KDBPool {

// A block of at least size bytes, aligned for any element; blocks larger
// than maxBlock come from the heap. Blocks and spans are counted as kept by
// the thread that takes them (DW_KeptBytes) at their size.
void* allocate(std::size_t size);
// Releases a block of that size (the size given to allocate).
void release(void* block, std::size_t size) noexcept;
// Tells the pool that the calling thread is about to carve about count
// blocks of that size (a list's declared length): a chunk that these leave
// part empty is not backed by large pages, which are resident whole.
void expectBlocks(std::size_t size, int64_t count) noexcept;

// Advises the whole large pages inside [p, p + bytes) for large pages, when
// bytes is at least largeStorage: the system then provides a big list's
// memory in a few steps instead of one fault per small page.
constexpr std::size_t largeStorage = std::size_t(4) << 20;
void adviseLargePages(void* p, std::size_t bytes) noexcept;

// Bytes of the chunks and spans mapped now (all threads).
std::size_t mappedBytes();

// A span of bytes (a multiple of the page size) mapped for one list of
// elements stored by value, aligned to a chunk; largePages asks for large
// pages, as for chunks (not for a list's first span: a small structure must
// not cost a large page). Released with its size.
void* mapSpan(std::size_t bytes, bool largePages);
void unmapSpan(void* span, std::size_t bytes) noexcept;

// Bytes of a chunk (a large page of the processors in use) and the largest
// pooled block; the rest of the chunk after its header holds blocks.
constexpr std::size_t chunkBytes = std::size_t(2) << 20;
constexpr std::size_t maxBlock = 256;

// Whether element classes take their storage from the pool. Builds with an
// address or thread sanitizer keep every element a heap allocation of its
// own, so that the sanitizer sees each one (the leak check does not look
// into mapped chunks, so heap blocks held only by pooled elements would
// count as leaked). GCC names the sanitizers with macros, Clang through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KDB_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KDB_POOL_SANITIZED 1
#endif
#endif
#ifdef KDB_POOL_SANITIZED
constexpr bool inUse = false;
#else
constexpr bool inUse = true;
#endif

} // namespace KDBPool
