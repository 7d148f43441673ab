// The registry hands a layer the provider an install gave it, or nothing.
// The dangers: a second provider silently chained onto or hidden behind the
// first, a lookup through a kind of the same name returning a provider of
// another type, and a walk that misses a slot the start-up test must see.

#include <framework/registry/registry.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct NumberKind {
    using Provider = std::function<int(int)>;
    static constexpr const char* name = "test.number";
};
// Same provider type, another name: never sees NumberKind's providers.
struct OtherNumberKind {
    using Provider = std::function<int(int)>;
    static constexpr const char* name = "test.other-number";
};
// Same name as NumberKind, another provider type.
struct ClashingKind {
    using Provider = std::function<std::string()>;
    static constexpr const char* name = "test.number";
};
struct PointerKind {
    using Provider = int (*)(int);
    static constexpr const char* name = "test.pointer";
};

int twice(int v) { return 2 * v; }

TEST(Registry, FindsWhatWasProvidedAndNothingElse)
{
    Zp5d::Registry r;
    EXPECT_EQ(r.find<NumberKind>(), nullptr);
    r.provide<NumberKind>([](int v) { return v + 1; });
    ASSERT_NE(r.find<NumberKind>(), nullptr);
    EXPECT_EQ((*r.find<NumberKind>())(1), 2);
    EXPECT_EQ(r.find<NumberKind>(1), nullptr) << "another key";
    EXPECT_EQ(r.find<OtherNumberKind>(), nullptr) << "another kind of the same provider type";
}

TEST(Registry, ProvidingAgainReplacesWithoutChaining)
{
    Zp5d::Registry r;
    int firstCalls = 0;
    r.provide<NumberKind>([&](int v) { ++firstCalls; return v; });
    const NumberKind::Provider kept = r.current<NumberKind>();
    r.provide<NumberKind>([](int v) { return -v; });
    EXPECT_EQ((*r.find<NumberKind>())(3), -3);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(r.provided().size(), 1u);
    // A copy taken before outlives the replacement (a test restoring a slot).
    EXPECT_EQ(kept(5), 5);
    r.provide<NumberKind>(kept);
    EXPECT_EQ((*r.find<NumberKind>())(4), 4);
}

TEST(Registry, KeysHoldSeparateProviders)
{
    Zp5d::Registry r;
    for (int key = 0; key < 4; ++key)
        r.provide<NumberKind>([key](int v) { return v * 10 + key; }, key);
    for (int key = 0; key < 4; ++key) {
        ASSERT_NE(r.find<NumberKind>(key), nullptr) << key;
        EXPECT_EQ((*r.find<NumberKind>(key))(1), 10 + key);
    }
    EXPECT_EQ(r.find<NumberKind>(4), nullptr);
}

TEST(Registry, AnEmptyProviderEmptiesTheSlot)
{
    Zp5d::Registry r;
    r.provide<NumberKind>([](int v) { return v; });
    r.provide<NumberKind>(nullptr);
    EXPECT_EQ(r.find<NumberKind>(), nullptr);
    r.provide<PointerKind>(&twice);
    ASSERT_NE(r.find<PointerKind>(), nullptr);
    EXPECT_EQ((*r.find<PointerKind>())(4), 8);
    r.provide<PointerKind>(nullptr);
    EXPECT_EQ(r.find<PointerKind>(), nullptr);
    EXPECT_TRUE(r.provided().empty());
}

TEST(Registry, OneNameKeepsOneProviderType)
{
    Zp5d::Registry r;
    r.provide<NumberKind>([](int v) { return v; });
    EXPECT_EQ(r.find<ClashingKind>(), nullptr);
    EXPECT_THROW(r.provide<ClashingKind>([] { return std::string("x"); }), std::logic_error);
    ASSERT_NE(r.find<NumberKind>(), nullptr);
    EXPECT_EQ((*r.find<NumberKind>())(7), 7);
}

TEST(Registry, ACopyPutsTheSlotsBack)
{
    Zp5d::Registry r;
    r.provide<NumberKind>([](int v) { return v; });
    const Zp5d::Registry saved = r;
    r.provide<NumberKind>([](int v) { return -v; });
    r.provide<PointerKind>(&twice);
    r = saved;
    ASSERT_NE(r.find<NumberKind>(), nullptr);
    EXPECT_EQ((*r.find<NumberKind>())(6), 6);
    EXPECT_EQ(r.find<PointerKind>(), nullptr);
}

TEST(Registry, WalksEverySlotAndNamesTheMissingOnes)
{
    Zp5d::Registry r;
    r.provide<PointerKind>(&twice);
    r.provide<NumberKind>([](int v) { return v; }, 2);
    r.provide<NumberKind>([](int v) { return v; }, 0);
    const std::vector<Zp5d::RegistrySlot> expected{{"test.number", 0}, {"test.number", 2}, {"test.pointer", 0}};
    EXPECT_EQ(r.provided(), expected);

    const std::vector<Zp5d::RegistrySlot> asked{Zp5d::slotOf<NumberKind>(0), Zp5d::slotOf<NumberKind>(1),
                                                Zp5d::slotOf<OtherNumberKind>(), Zp5d::slotOf<PointerKind>()};
    const std::vector<Zp5d::RegistrySlot> missing{{"test.number", 1}, {"test.other-number", 0}};
    EXPECT_EQ(r.missing(asked), missing);
}

} // namespace
