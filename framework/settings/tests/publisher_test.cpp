/*
 * Tests how a publisher calls its subscribers: the order, repeated and unknown subscriptions, the
 * address passed, and removal during a notification. The subscribers write their names into one
 * log shared by the test, so a single comparison shows both who was called and when. The log is
 * cleared between steps, so that each comparison covers one notification round.
 */
#include <framework/settings/publisher.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zp5d {
namespace {

struct Log {
    std::vector<std::string> calls;
};

class Named : public CSubscriber {
public:
    // Keeps a reference to the log, so the log must be declared before the subscribers and outlive
    // them.
    Named(const char* name, Log& log) : m_name(name), m_log(log) {}
    void update(CPublisher* publisher) override
    {
        m_log.calls.push_back(m_name);
        lastPublisher = publisher;
    }
    CPublisher* lastPublisher = nullptr;

private:
    std::string m_name;
    Log& m_log;
};

using Calls = std::vector<std::string>;

TEST(Publisher, NotifiesInSubscriptionOrderAndUnsubscribeRemovesFirstMatch)
{
    Log log;
    Named a("A", log), b("B", log), c("C", log), unknown("U", log);
    CPublisher p;

    p.notifySubscribers();
    EXPECT_TRUE(log.calls.empty());

    p.subscribe(&a);
    p.subscribe(&b);
    p.subscribe(&c);
    p.notifySubscribers();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(log.calls, (Calls{"A", "B", "C"}));

    log.calls.clear();
    p.unsubscribe(&b);
    p.notifySubscribers();
    EXPECT_EQ(log.calls, (Calls{"A", "C"}));

    log.calls.clear();
    // Subscribing again appends: B held the second place before and now comes last, after C.
    p.subscribe(&b);
    p.notifySubscribers();
    EXPECT_EQ(log.calls, (Calls{"A", "C", "B"}));

    log.calls.clear();
    // Removing a subscriber that was never added must leave the list as it was.
    p.unsubscribe(&unknown);
    p.notifySubscribers();
    EXPECT_EQ(log.calls, (Calls{"A", "C", "B"}));
}

TEST(Publisher, DuplicateSubscriptionIsCalledTwiceAndKeepsItsLaterPlace)
{
    Log log;
    Named a("A", log), b("B", log);
    CPublisher p;
    p.subscribe(&a);
    p.subscribe(&b);
    p.subscribe(&a);
    p.notifySubscribers();
    EXPECT_EQ(log.calls, (Calls{"A", "B", "A"}));

    log.calls.clear();
    // Only the first entry goes: A, B, A becomes B, A. Removing the last match would give A, B,
    // and removing both would give B alone.
    p.unsubscribe(&a);
    p.notifySubscribers();
    EXPECT_EQ(log.calls, (Calls{"B", "A"}));
}

TEST(Publisher, EachPublisherPassesItsOwnAddress)
{
    Log log;
    Named a("A", log);
    CPublisher p1, p2;
    p1.subscribe(&a);
    p2.subscribe(&a);
    p1.notifySubscribers();
    EXPECT_EQ(a.lastPublisher, &p1);
    p2.notifySubscribers();
    EXPECT_EQ(a.lastPublisher, &p2);
}

// Breaks the no-change-during-notification contract: the walk must still
// stay within the list it started with.
class SelfRemover : public CSubscriber {
public:
    SelfRemover(CPublisher& p, Log& log) : m_p(p), m_log(log) {}
    void update(CPublisher*) override
    {
        m_log.calls.push_back("S");
        // Shrinks the list while the publisher is still walking it. With a plain index walk over
        // A, S, C, C would slide from index 2 to index 1 and be skipped.
        m_p.unsubscribe(this);
    }

private:
    CPublisher& m_p;
    Log& m_log;
};

TEST(Publisher, UpdateThatUnsubscribesItselfDoesNotDisturbTheOthers)
{
    Log log;
    CPublisher p;
    Named a("A", log), c("C", log);
    SelfRemover s(p, log);
    p.subscribe(&a);
    p.subscribe(&s);
    p.subscribe(&c);
    p.notifySubscribers();
    EXPECT_EQ(log.calls, (Calls{"A", "S", "C"}));

    log.calls.clear();
    // The second round shows that the removal made during the first one did take effect.
    p.notifySubscribers();
    EXPECT_EQ(log.calls, (Calls{"A", "C"}));
}

} // namespace
} // namespace Zp5d
