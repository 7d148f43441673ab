#pragma once
// KDBElementFlags: the flags byte that points and nodes carry;
// KDBObjectFlags: the flags word of elements with a virtual table.

#include <structuredb/kdb_pool.h>

#include <utility/dw_heap.h>

#include <cstddef>
#include <cstdint>
#include <new>

// The flag bits every element kind shares.
struct KDBFlagBits {
    enum : uint32_t {
        Defined = 1,      // set at construction; compaction drops elements without it
        Marked = 2,       // attached / in use (meaning depends on the element kind)
        OwnsValues = 4,   // a node owns its value array
        Retired = 8,      // replaced, collapsed, removed or built in; never deleted by a list
        BuiltIn = 16,     // only the built-in placeholder elements
        KeepVisible = 32, // a retired element that iterations still visit
        Visiting = 64,    // scratch mark of one pass over a list (clear outside it)
        Counted = 128     // a node whose point's node counts are checked by validation
    };
    // Built-in placeholder elements carry bits 0 to 4.
    static constexpr uint32_t Placeholder = 0x1f;
};

// The flags and pool storage, without a virtual table.
template <typename Word>
class KDBFlagsWord : public KDBFlagBits {
public:
    // Elements come by the million: their storage is the element pool's.
    static void* operator new(std::size_t size)
    {
        return KDBPool::inUse ? KDBPool::allocate(size) : DW_heapAllocate(size, "KDB element");
    }
    static void operator delete(void* p, std::size_t size) noexcept
    {
        if (KDBPool::inUse)
            KDBPool::release(p, size);
        else
            DW_heapFree(p);
    }

    KDBFlagsWord() = default;
    explicit KDBFlagsWord(uint32_t f) : flags(Word(f)) {}

    bool isDefined() const { return flags & Defined; }
    bool isRetired() const { return flags & Retired; }
    bool isPlaceholder() const { return flags & BuiltIn; }
    // Iterations skip retired elements unless bit 5 keeps them visible.
    bool isSkipped() const { return (flags & Retired) && !(flags & KeepVisible); }

    Word flags = Defined;

protected:
    ~KDBFlagsWord() = default;
};

// Points and nodes come by the hundred thousand and nothing derives from
// them: one byte of flags, so that their small fields pack beside it, and no
// virtual table. Never deleted as this base.
using KDBElementFlags = KDBFlagsWord<uint8_t>;

// The base of the element kinds with virtual members of their own (and bits
// of their own above the shared ones).
class KDBObjectFlags : public KDBFlagsWord<uint32_t> {
public:
    KDBObjectFlags() = default;
    explicit KDBObjectFlags(uint32_t f) : KDBFlagsWord<uint32_t>(f) {}
    virtual ~KDBObjectFlags() = default;
};
