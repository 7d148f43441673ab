#pragma once
// The operations every fixed-item section applies to its items in
// declaration order. A section derives from TSection<Itself> and provides
// pageName() and forEachItem(f), which calls f on each item in order.

#include <framework/settings/item.h>
#include <framework/settings/publisher.h>

namespace Zp5d {
namespace Settings {

template <class Derived>
class TSection : public CPublisher {
public:
    void load(QSettings& settings)
    {
        self().forEachItem([&](auto& item) { item.load(settings); });
    }

    void save(QSettings& settings)
    {
        self().forEachItem([&](auto& item) { item.save(settings); });
    }

    void reset()
    {
        self().forEachItem([](auto& item) { item.reset(); });
    }

    // Visits every item, also after one reported a change, and notifies
    // once when any changed.
    bool import(ImportMap& values)
    {
        bool changed = false;
        self().forEachItem([&](auto& item) {
            if (item.import(values))
                changed = true;
        });
        if (changed)
            notifySubscribers();
        return changed;
    }

    QTreeWidgetItem* tree(QTreeWidgetItem* parent)
    {
        QTreeWidgetItem* node = sectionNode(parent, Derived::pageName());
        self().forEachItem([&](auto& item) { item.tree(node); });
        return node;
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

} // namespace Settings
} // namespace Zp5d
