#pragma once
// One registry for everything a plug-in provides: each install hands over
// its providers keyed by kind, the layers that need one find it here, and
// the start-up test walks what was provided against what the plug-ins ask.
//
// A kind is a type that names itself and its provider's type:
//   struct ToolWindowKind {
//       using Provider = std::function<CToolWindow*(QWidget*)>;
//       static constexpr const char* name = "zp3d.tool-window";
//   };
// A kind with several providers (one per tool window) tells them apart by an
// int key; others use key 0. Providing again replaces; nothing chains.
// Installs provide on the main thread before the application runs; after
// that, lookups from any thread only read.

#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Zp5d {

// A slot: a kind's name and a key.
struct RegistrySlot {
    std::string_view kind;
    int key = 0;
    bool operator==(const RegistrySlot& o) const { return kind == o.kind && key == o.key; }
    bool operator<(const RegistrySlot& o) const { return kind < o.kind || (kind == o.kind && key < o.key); }
};

// A slot some layer asks for, as a plug-in declares it.
template <typename Kind>
RegistrySlot slotOf(int key = 0)
{
    return RegistrySlot{Kind::name, key};
}

class Registry {
public:
    Registry();
    ~Registry();
    // A copy holds the same providers: a test keeps one and assigns it back
    // after replacing slots of the program's registry.
    Registry(const Registry& other);
    Registry& operator=(const Registry& other);

    // Holds the provider for the kind and key, replacing one held before; an
    // empty provider (a null function) takes the slot's provider away.
    // Throws std::logic_error when another provider type holds the name.
    template <typename Kind>
    void provide(typename Kind::Provider provider, int key = 0)
    {
        using Provider = typename Kind::Provider;
        if (isEmpty(provider)) {
            take(Kind::name, key, typeid(Provider));
            return;
        }
        put(Kind::name, key, typeid(Provider), std::make_shared<const Provider>(std::move(provider)));
    }

    // The provider for the kind and key, or null while there is none (a part
    // that is not there). Valid until the slot is provided again.
    template <typename Kind>
    const typename Kind::Provider* find(int key = 0) const
    {
        return static_cast<const typename Kind::Provider*>(get(Kind::name, key, typeid(typename Kind::Provider)));
    }

    // The slot's provider as it is now (a copy: outlives a later replacement),
    // or an empty one.
    template <typename Kind>
    typename Kind::Provider current(int key = 0) const
    {
        const typename Kind::Provider* p = find<Kind>(key);
        return p ? *p : typename Kind::Provider{};
    }

    // Every slot held, in order of kind name and key.
    std::vector<RegistrySlot> provided() const;
    // The slots of the list that hold no provider.
    std::vector<RegistrySlot> missing(const std::vector<RegistrySlot>& asked) const;

private:
    template <typename P>
    static bool isEmpty(const P& provider)
    {
        if constexpr (std::is_constructible_v<bool, const P&>)
            return !static_cast<bool>(provider);
        else
            return false;
    }
    void put(std::string_view kind, int key, const std::type_info& type, std::shared_ptr<const void> provider);
    void take(std::string_view kind, int key, const std::type_info& type);
    const void* get(std::string_view kind, int key, const std::type_info& type) const;

    struct Entries;
    std::unique_ptr<Entries> mEntries;
};

// The program's registry, filled by the plug-ins' installs.
Registry& registry();

} // namespace Zp5d
