#pragma once
// KDBElementFlags: the flags word that every structure element carries;
// KDBObjectFlags: the same for elements with a virtual table.

#include "kdb_pool.h"

#include <cstddef>
#include <cstdint>
#include <new>

// The flags word and pool storage, without a virtual table: points and
// nodes come by the hundred thousand and nothing derives from them, so they
// take this base and save its pointer each. Never deleted as this base.
class KDBElementFlags {
public:
    // Elements come by the million: their storage is the element pool's.
    static void* operator new(std::size_t size)
    {
        return KDBPool::inUse ? KDBPool::allocate(size) : ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) noexcept
    {
        if (KDBPool::inUse)
            KDBPool::release(p, size);
        else
            ::operator delete(p);
    }

    enum : uint32_t {
        Defined = 1,     // set at construction; compaction drops elements without it
        Marked = 2,      // attached / in use (meaning depends on the element kind)
        OwnsValues = 4,  // a node owns its value array
        Retired = 8,     // replaced, collapsed, removed or built in; never deleted by a list
        BuiltIn = 16,    // only the built-in placeholder elements
        KeepVisible = 32 // a retired element that iterations still visit
    };
    // Built-in placeholder elements carry bits 0 to 4.
    static constexpr uint32_t Placeholder = 0x1f;

    KDBElementFlags() = default;
    explicit KDBElementFlags(uint32_t f) : flags(f) {}

    bool isDefined() const { return flags & Defined; }
    bool isRetired() const { return flags & Retired; }
    bool isPlaceholder() const { return flags & BuiltIn; }
    // Iterations skip retired elements unless bit 5 keeps them visible.
    bool isSkipped() const { return (flags & Retired) && !(flags & KeepVisible); }

    uint32_t flags = Defined;

protected:
    ~KDBElementFlags() = default;
};

// The base of the element kinds with virtual members of their own.
class KDBObjectFlags : public KDBElementFlags {
public:
    KDBObjectFlags() = default;
    explicit KDBObjectFlags(uint32_t f) : KDBElementFlags(f) {}
    virtual ~KDBObjectFlags() = default;
};
