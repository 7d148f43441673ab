#include <framework/journal/mapper.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Its own class, so its registry starts at 0 whatever other tests did.
class Fresh : public Zp5d::Journal::CMapper<Fresh> {};

TEST(JournalMapper, IdsFindAndReassignment)
{
    EXPECT_EQ(Fresh::id(nullptr), 0u);
    EXPECT_EQ(Fresh::find(0), nullptr);
    EXPECT_EQ(Fresh::find(1), nullptr);

    auto a = std::make_unique<Fresh>();
    auto b = std::make_unique<Fresh>();
    EXPECT_EQ(Fresh::find(1), nullptr); // ids are given on first use
    EXPECT_EQ(Fresh::id(a.get()), 1u);
    EXPECT_EQ(Fresh::id(b.get()), 2u);
    EXPECT_EQ(Fresh::id(a.get()), 1u);
    EXPECT_EQ(Fresh::find(1), a.get());
    EXPECT_EQ(Fresh::find(2), b.get());

    // A destroyed object is no longer found.
    a.reset();
    EXPECT_EQ(Fresh::find(1), nullptr);

    // Re-created under its old id, without moving the counter.
    auto again = std::make_unique<Fresh>();
    EXPECT_EQ(Fresh::assignId(again.get(), 1), 1u);
    EXPECT_EQ(Fresh::find(1), again.get());
    auto c = std::make_unique<Fresh>();
    EXPECT_EQ(Fresh::id(c.get()), 3u);

    // assignId with 0 gives a new id.
    auto d = std::make_unique<Fresh>();
    EXPECT_EQ(Fresh::assignId(d.get(), 0), 4u);

    // Taking over a live object's id: the old holder's end does not remove
    // the new holder's entry.
    auto e = std::make_unique<Fresh>();
    Fresh::assignId(e.get(), 2);
    EXPECT_EQ(Fresh::find(2), e.get());
    b.reset();
    EXPECT_EQ(Fresh::find(2), e.get());

    // Moving an object to another id leaves nothing under the old one.
    Fresh::assignId(c.get(), 7);
    EXPECT_EQ(Fresh::find(3), nullptr);
    EXPECT_EQ(Fresh::find(7), c.get());
    c.reset();
    EXPECT_EQ(Fresh::find(7), nullptr);

    // A copy is a new object.
    Fresh copy(*e);
    EXPECT_EQ(Fresh::id(&copy), 5u);
    EXPECT_EQ(Fresh::find(2), e.get());
}

} // namespace
