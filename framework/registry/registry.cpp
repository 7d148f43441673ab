// The registry's storage: one entry per (kind name, key), holding the
// provider type-erased beside the type it was provided as, so that a lookup
// through another kind of the same name finds nothing instead of a provider
// of the wrong type.

#include <framework/registry/registry.h>

#include <map>
#include <string>

namespace Zp5d {

namespace {

struct Entry {
    const std::type_info* type = nullptr;
    std::shared_ptr<const void> provider;
};

} // namespace

struct Registry::Entries {
    std::map<RegistrySlot, Entry> slots;
    // The provider type of every name seen, so one name keeps one type.
    std::map<std::string_view, const std::type_info*> types;

    void claim(std::string_view kind, const std::type_info& type)
    {
        const auto it = types.emplace(kind, &type).first;
        if (*it->second != type)
            throw std::logic_error("registry: the kind " + std::string(kind) + " is already held with another provider type");
    }
};

Registry::Registry() : mEntries(std::make_unique<Entries>()) {}

Registry::~Registry() = default;

Registry::Registry(const Registry& other) : mEntries(std::make_unique<Entries>(*other.mEntries)) {}

Registry& Registry::operator=(const Registry& other)
{
    if (this != &other)
        *mEntries = *other.mEntries;
    return *this;
}

void Registry::put(std::string_view kind, int key, const std::type_info& type, std::shared_ptr<const void> provider)
{
    mEntries->claim(kind, type);
    Entry& entry = mEntries->slots[RegistrySlot{kind, key}];
    entry.type = &type;
    entry.provider = std::move(provider);
}

void Registry::take(std::string_view kind, int key, const std::type_info& type)
{
    mEntries->claim(kind, type);
    mEntries->slots.erase(RegistrySlot{kind, key});
}

const void* Registry::get(std::string_view kind, int key, const std::type_info& type) const
{
    const auto it = mEntries->slots.find(RegistrySlot{kind, key});
    if (it == mEntries->slots.end() || *it->second.type != type)
        return nullptr;
    return it->second.provider.get();
}

std::vector<RegistrySlot> Registry::provided() const
{
    std::vector<RegistrySlot> out;
    out.reserve(mEntries->slots.size());
    for (const auto& slot : mEntries->slots)
        out.push_back(slot.first);
    return out;
}

std::vector<RegistrySlot> Registry::missing(const std::vector<RegistrySlot>& asked) const
{
    std::vector<RegistrySlot> out;
    for (const RegistrySlot& slot : asked)
        if (mEntries->slots.count(slot) == 0)
            out.push_back(slot);
    return out;
}

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace Zp5d
